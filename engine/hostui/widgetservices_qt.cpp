// The table of Qt widget services and the hidden forms it makes.
#include "hostui/widgetservices_qt.h"

#include "hostui/controls_form.h"
#include "platform/widgetservices.h"

namespace hostui {
namespace {

Form* hiddenForm(const char* name)
{
    auto* form = new Form();
    form->setName(name);
    form->setBorderStyle(BorderStyle::None);
    form->setBounds(-1000, -1000, 1, 1);
    return form;
}

void deleteForm(Form* form)
{
    delete form;
}

const platform::WidgetServices kQtServices{qtMessageBox, qtInputBox, qtPrinterProperties, hiddenForm, deleteForm};

} // namespace

void installQtWidgetServices()
{
    platform::installWidgetServices(kQtServices);
}

} // namespace hostui
