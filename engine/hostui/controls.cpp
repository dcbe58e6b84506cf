// Host controls: registration of the control classes and their named constants,
// and of the widget side of boxes and dialogs.
#include "hostui/controls.h"

#include "hostui/widgetservices_qt.h"
#include "objectmodel/formtext.h"

#include <mutex>

namespace hostui {

void registerHostControls()
{
    // call_once runs the body once, however many times the function is called and from however
    // many threads.
    static std::once_flag once;
    std::call_once(once, [] {
        installQtWidgetServices();
        // Calling each staticClassInfo builds that class's function-local ClassInfo now, before
        // any form text needs it. The loop does nothing else with the result.
        for (const objectmodel::ClassInfo* info : {&Control::staticClassInfo(), &WinControl::staticClassInfo(),
                                      &Form::staticClassInfo(), &Edit::staticClassInfo(), &Label::staticClassInfo(),
                                      &GroupBox::staticClassInfo(), &Button::staticClassInfo(),
                                      &BitBtn::staticClassInfo(), &Image::staticClassInfo(),
                                      &CheckBox::staticClassInfo(), &ComboBox::staticClassInfo(),
                                      &Memo::staticClassInfo(), &objectmodel::Picture::staticClassInfo(),
                                      &objectmodel::FontObject::staticClassInfo(), &objectmodel::Strings::staticClassInfo(),
                                      &objectmodel::StringList::staticClassInfo()})
            (void)info;
        // Publishes the modal results under the type name TModalResult, so that form text and
        // scripts can name them instead of using their numbers.
        objectmodel::registerIntegerConstants("TModalResult", {{"mrNone", mrNone}, {"mrOk", mrOk}, {"mrCancel", mrCancel},
                                                  {"mrAbort", mrAbort}, {"mrRetry", mrRetry}, {"mrIgnore", mrIgnore},
                                                  {"mrYes", mrYes}, {"mrNo", mrNo}, {"mrAll", mrAll},
                                                  {"mrNoToAll", mrNoToAll}, {"mrYesToAll", mrYesToAll}});
    });
}

} // namespace hostui
