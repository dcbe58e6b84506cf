// TKSInterpreterFm: the report's interpreter. Adds the file-based unit search
// (name.pas beside the program or along a search path) to the program form,
// and the script windows: window classes declared in units, loaded from a
// window description file and running their handlers with the window's
// components visible by name.
#pragma once

#include "script/program.h"

#include <functional>
#include <string>

class TKSInterpreterFm;

// What the interpreter needs from the window layer (which lives above the
// language): making, recognising and loading script windows. Installed once
// with SetScriptWindows; without it no window class can be created.
class TKSScriptWindows {
public:
    virtual ~TKSScriptWindows() = default;
    // The object is a script window (alive).
    virtual bool isWindow(const objectmodel::Object* object) const = 0;
    // A new, empty window of a declared window class.
    virtual objectmodel::Object* newWindow(TKSInterpreterFm& interpreter, const std::string& className,
                                        const std::string& unitName) = 0;
    // Reads the window's description and binds its handlers; the window.
    virtual objectmodel::Object* load(TKSInterpreterFm& interpreter, objectmodel::Object* window) = 0;
    // Frees a script window (Free from a script).
    virtual void release(objectmodel::Object* window) = 0;
    // The interpreter goes: its windows lose their handlers' interpreter.
    virtual void interpreterGone(TKSInterpreterFm& interpreter) = 0;
};
void SetScriptWindows(TKSScriptWindows* windows);
TKSScriptWindows* ScriptWindows();

class TKSInterpreterFm : public TKSInterpreterProgram {
public:
    using DfmFileNameHook = std::function<void(TKSInterpreterFm& sender, const std::string& unitName, bool& done,
                                               std::string& fileName)>;
    // The description text itself (in place of a stream).
    using DfmTextHook = std::function<void(TKSInterpreterFm& sender, const std::string& unitName, bool& done,
                                           std::string& text)>;

    ~TKSInterpreterFm() override;

    // When false (the default) a uses clause in an interface section loads an
    // empty unit instead of the unit's source.
    bool InterfaceUses = false;
    // Folders searched for unit files, separated by ';'.
    std::string SearchPath;
    // A file whose folder is searched for units and window descriptions too.
    std::string FileName;

    DfmTextHook OnCreateDfmStream;
    DfmFileNameHook OnGetDfmFileName;

    // The window description of a unit and the file it came from (for error
    // messages); error 58 when there is none.
    std::string windowDescription(const std::string& unitName, std::string& fileName);

    bool GetValue(int symbol, const std::string& identifier, Variant& value, TKSInterpreterArgs& args) override;
    bool SetValue(int symbol, const std::string& identifier, const Variant& value, TKSInterpreterArgs& args) override;
    bool fastCall(bool statementLevel, Variant& value) override;
    using TKSInterpreterUnit::callRoutine;
    Variant callRoutine(objectmodel::Object* instance, const std::string& unitName, const std::string& name,
                        TKSInterpreterArgs* args, const std::vector<Variant>& values) override;

protected:
    bool unitSource(const std::string& name, std::string& source) override;

private:
    bool runsForWindow() const;
    bool getInWindow(objectmodel::Object* window, int symbol, const std::string& identifier, Variant& value,
                     TKSInterpreterArgs& args, bool plainName);
};
