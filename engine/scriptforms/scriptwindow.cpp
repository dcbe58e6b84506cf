// Script windows: class description, the placeholder reader, and loading with
// handler binding.
#include "scriptforms/scriptwindow.h"

#include "objectmodel/formtext.h"
#include "platform/dialogs.h"
#include "platform/gbk.h"
#include "script/adapter.h"
#include "script/error.h"
#include "script/event.h"
#include "script/fm.h"

#include <algorithm>

using objectmodel::ClassInfo;

const ClassInfo& TKSInterpreterForm::staticClassInfo()
{
    // The window class is named after the C++ class and marked noFactory; windows are built
    // through the three-argument constructor.
    static const ClassInfo info =
        ClassInfo::define<TKSInterpreterForm>("TKSInterpreterForm", &hostui::Form::staticClassInfo()).noFactory();
    return info;
}

TKSInterpreterForm::TKSInterpreterForm(TKSInterpreterFm* interpreter, std::string className, std::string unitName)
    : Interpreter(interpreter), ScriptClassName(std::move(className)), ScriptUnitName(std::move(unitName))
{
}

TKSInterpreterForm::~TKSInterpreterForm()
{
    // Detaching comes first: the bound events lose their owner, and a borrowed interpreter becomes
    // null before any component is destroyed.
    detachInterpreter();
    // Components go first: their handlers point into this window.
    destroyComponents();
    // An owned interpreter is deleted last, after the components whose handlers used it.
    if (OwnsInterpreter)
        delete Interpreter;
}

void TKSInterpreterForm::detachInterpreter()
{
    // Clearing each event's owner is how handlers are cut off from the window and interpreter.
    for (const auto& event : Events)
        event->owner = nullptr;
    if (!OwnsInterpreter)
        Interpreter = nullptr;
}

void TKSInterpreterReader::read(std::string_view text)
{
    // No host method is looked up for a handler name. The name is recorded, and a placeholder with
    // null code and the window as data is returned for the property.
    objectmodel::readForm(text, window_, [this](std::string_view handler) -> std::optional<objectmodel::MethodValue> {
        window_.HandlerNames.emplace_back(handler);
        return objectmodel::MethodValue{nullptr, &window_, std::string(handler)};
    });
}

namespace {

bool isPlaceholder(const TKSInterpreterForm& window, const objectmodel::MethodValue& method)
{
    // A bound method already has code, and methods of another object have other data, so both are
    // rejected before the names are compared.
    if (method.code || method.data != &window)
        return false;
    // Names are compared with platform::sameName against every recorded handler name.
    return std::any_of(window.HandlerNames.begin(), window.HandlerNames.end(),
                       [&](const std::string& name) { return platform::sameName(name, method.name); });
}

// Every placeholder of the object's event properties becomes a binding to the
// unit routine of that name.
void bindHandlers(TKSInterpreterFm& fm, TKSInterpreterForm& window, objectmodel::Object& object)
{
    // Only method-kind (event) properties can hold placeholders; the rest are skipped.
    for (const objectmodel::PropInfo* prop : object.classInfo().properties()) {
        if (prop->kind() != objectmodel::PropKind::Method)
            continue;
        const objectmodel::MethodValue placeholder = prop->getMethod(object);
        if (!isPlaceholder(window, placeholder))
            continue;
        // The routine must exist in the window's unit; otherwise the error names the missing
        // handler.
        if (!fm.findRoutine(window.ScriptUnitName, placeholder.name))
            throw EKSInterpreterError(kserr::Undeclared, -1, placeholder.name);
        std::shared_ptr<TKSInterpreterEvent> event;
        // The interpreter's own adapter is asked first and the global adapter second. If neither
        // has a binding for the property's event type, EventNotRegistered names that type.
        objectmodel::MethodValue method = fm.adapter().createEventBinding(window.ScriptUnitName, placeholder.name,
                                                                       prop->typeName(), &window, &fm, &event);
        if (!method)
            method = fm.globalAdapter().createEventBinding(window.ScriptUnitName, placeholder.name,
                                                           prop->typeName(), &window, &fm, &event);
        if (!method)
            throw EKSInterpreterError(kserr::EventNotRegistered, -1, prop->typeName());
        // The bound method keeps the handler name from the description.
        method.name = placeholder.name;
        prop->setMethod(object, std::move(method));
        // Keeping the event in Events lets detachInterpreter clear its owner later.
        window.Events.push_back(std::move(event));
    }
}

} // namespace

void LoadScriptWindow(TKSInterpreterFm& fm, TKSInterpreterForm& window)
{
    // A window can be loaded once; a second call throws before anything is read.
    if (window.Loaded)
        throw EKSHostError("The window " + window.ScriptClassName + " is loaded already");
    std::string unitName;
    // The form class is looked up in the interpreter's adapter, then the global one. The unit
    // found there replaces any unit name given at construction.
    if (!fm.adapter().findFormClass(window.ScriptClassName, &unitName) &&
        !fm.globalAdapter().findFormClass(window.ScriptClassName, &unitName))
        throw EKSInterpreterError(kserr::Undeclared, -1, window.ScriptClassName);
    window.ScriptUnitName = unitName;
    std::string fileName;
    const std::string text = fm.windowDescription(unitName, fileName);
    try {
        TKSInterpreterReader(window).read(text);
    } catch (const objectmodel::FormTextError& e) {
        // Description errors are rethrown as host errors prefixed with the description's file
        // name.
        throw EKSHostError(fileName + ": " + e.what());
    }
    // Loaded is set before binding, so a window whose binding throws still counts as loaded and
    // cannot be loaded again.
    window.Loaded = true;
    bindHandlers(fm, window, window);
    // The window's own event properties are bound first, then those of each owned component.
    for (objectmodel::Component* component : window.components())
        bindHandlers(fm, window, *component);
    if (window.onCreate) {
        // A failing creation handler is reported and does not stop the load.
        try {
            objectmodel::EventArgs none;
            window.onCreate(&window, none);
        } catch (const std::exception& e) {
            platform::messageBox(e.what(), platform::applicationTitle(), platform::MB_ICONERROR);
        }
    }
    // A loaded window ends hidden; showing it is left to the caller.
    window.hide();
}
