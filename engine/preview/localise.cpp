// The preview's windows take the engine dialogs' font.
#include "preview/localise.h"

#include "print/dialogs/dialogfont.h"

void LocaliseFont(platform::Control& control)
{
    LocaliseDialogFont(control);
}
