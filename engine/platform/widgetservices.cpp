// The installed widget services and the entry points that go to them.
#include "platform/widgetservices.h"

#include "platform/application.h"
#include "platform/printer_properties.h"

#include <atomic>

namespace platform {
namespace {

std::atomic<const WidgetServices*> installed{nullptr};

} // namespace

void installWidgetServices(const WidgetServices& services)
{
    // Only the address is kept, so the services object must outlive every call through it; a later
    // install replaces the earlier one.
    installed.store(&services);
}

const WidgetServices* widgetServices()
{
    return installed.load();
}

hostui::Form* createHiddenForm(const char* name)
{
    const WidgetServices* services = widgetServices();
    // Without installed services no form is made and the caller gets nullptr.
    return services ? services->createHiddenForm(name) : nullptr;
}

void destroyForm(hostui::Form* form)
{
    // Does nothing for a null form or when no services are installed.
    if (const WidgetServices* services = widgetServices(); services && form)
        services->destroyForm(form);
}

bool showPrinterProperties(std::string_view printerName, PrinterProperties& properties)
{
    const WidgetServices* services = widgetServices();
    // The three checks match the cases of the header (no services installed, no widget
    // application, console mode), and each gives false without showing the dialog.
    if (!services || !widgetApplicationExists() || dialogMode() == DialogMode::Console)
        return false;
    return services->printerProperties(printerName, properties);
}

} // namespace platform
