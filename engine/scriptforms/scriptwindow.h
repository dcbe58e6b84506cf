// TKSInterpreterForm: a window of a class declared in a script unit, laid out
// by the unit's window description and handled by the unit's routines.
#pragma once

#include "hostui/controls_form.h"

#include <memory>
#include <string>
#include <vector>

class TKSInterpreterEvent;
class TKSInterpreterFm;

class TKSInterpreterForm : public hostui::Form {
public:
    TK_CLASS_INFO
    TKSInterpreterForm(TKSInterpreterFm* interpreter, std::string className, std::string unitName);
    ~TKSInterpreterForm() override;

    // Null once the interpreter is gone; then the window's handlers do nothing.
    TKSInterpreterFm* Interpreter = nullptr;
    bool OwnsInterpreter = false;
    std::string ScriptClassName;
    std::string ScriptUnitName;
    // Handler names read from the description (the placeholders' names).
    std::vector<std::string> HandlerNames;
    // The bindings of the window's event properties to unit routines.
    std::vector<std::shared_ptr<TKSInterpreterEvent>> Events;
    bool Loaded = false;

    // Cuts the handlers loose from the interpreter (it is being destroyed).
    void detachInterpreter();
};

// Reads a window description into a script window: every handler name becomes
// a placeholder (the name, no code, the window as object) added to the
// window's handler names, instead of being looked up as a host method.
class TKSInterpreterReader {
public:
    explicit TKSInterpreterReader(TKSInterpreterForm& window) : window_(window) {}
    // FormTextError (with the line) for damaged text, unknown classes or properties.
    void read(std::string_view text);

private:
    TKSInterpreterForm& window_;
};

// Loads a window of its declared class (description, placeholders, handler
// binding, creation event) and hides it. Errors 57, 58, and description
// errors naming file and line.
void LoadScriptWindow(TKSInterpreterFm& interpreter, TKSInterpreterForm& window);
