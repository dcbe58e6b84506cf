// The common ancestor of the script dialog classes (TCommonDialog), shared by
// the files that bind the file, colour, font, find and print dialogs.
#pragma once

#include "objectmodel/component.h"

class CommonDialogObject : public objectmodel::Component {
public:
    TK_CLASS_INFO
    using Component::Component;
};
