// TForm2: the about box: the emblem, the program's title and version, and
// two lines; Escape closes it.
#pragma once

#include "hostui/controls.h"

class TForm2 : public hostui::Form {
public:
    TK_CLASS_INFO
    // Reads the window from its stored form data.
    explicit TForm2(objectmodel::Component* owner = nullptr);

    hostui::Image* Image1 = nullptr;
    hostui::GroupBox* GroupBox1 = nullptr;
    hostui::Label* Label1 = nullptr;
    hostui::Label* Label2 = nullptr;
    hostui::Label* Label3 = nullptr;
    hostui::Label* Label4 = nullptr;  // the version

protected:
    bool widgetEvent(QEvent* event) override;
};
