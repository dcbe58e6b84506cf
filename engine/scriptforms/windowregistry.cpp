// The live script windows: made, recognised, freed and bounded here. A
// script's later use of a freed window is refused by the object values.
#include "scriptforms/scriptforms.h"
#include "scriptforms/scriptwindow.h"

#include "platform/application.h"
#include "script/error.h"
#include "script/fm.h"
#include "scriptlib/bindings.h"

#include <algorithm>

namespace {

// Keeps the script windows in a single list, so every check against it is a search by pointer
// identity. A window is a member from newWindow until release, and load and release work only on
// members.
class WindowRegistry : public TKSScriptWindows {
public:
    // True only for a pointer that newWindow handed out and that release has not yet freed.
    bool isWindow(const objectmodel::Object* object) const override { return find(object) != live_.end(); }

    objectmodel::Object* newWindow(TKSInterpreterFm& fm, const std::string& className, const std::string& unitName) override
    {
        // The cap is checked before anything is made, so a refused call allocates nothing and
        // leaves the list unchanged.
        if (int(live_.size()) >= kMaxScriptWindows)
            throw EKSHostError("Too many windows (" + std::to_string(kMaxScriptWindows) + ")");
        auto* window = new TKSInterpreterForm(&fm, className, unitName);
        // New windows start hidden; the script decides when to show them.
        window->hide();
        live_.push_back(window);
        return window;
    }

    objectmodel::Object* load(TKSInterpreterFm& fm, objectmodel::Object* object) override
    {
        // windowOf throws "Not a script window" for any pointer not in the list.
        LoadScriptWindow(fm, *windowOf(object));
        return object;
    }

    void release(objectmodel::Object* object) override
    {
        TKSInterpreterForm* window = windowOf(object);
        // windowOf has already found the window, so this find never returns the end. Removing it
        // before the delete means the list never holds a freed pointer.
        live_.erase(find(window));
        delete window;
    }

    // Windows whose handlers would call a destroyed interpreter are freed
    // with it: they can do nothing any more.
    void interpreterGone(TKSInterpreterFm& fm) override
    {
        // The matches are collected first because release erases from live_, which would break the
        // range loop over it.
        std::vector<TKSInterpreterForm*> orphans;
        for (TKSInterpreterForm* window : live_)
            if (window->Interpreter == &fm && !window->OwnsInterpreter)
                orphans.push_back(window);
        for (TKSInterpreterForm* window : orphans) {
            // The window drops its interpreter link before it is deleted.
            window->detachInterpreter();
            release(window);
        }
    }

    int count() const { return int(live_.size()); }

    void freeAll()
    {
        // Releasing from the back each time ends when the list is empty, whatever order the
        // windows were made in.
        while (!live_.empty())
            release(live_.back());
    }

private:
    std::vector<TKSInterpreterForm*>::const_iterator find(const objectmodel::Object* object) const
    {
        return std::find(live_.begin(), live_.end(), object);
    }
    TKSInterpreterForm* windowOf(objectmodel::Object* object) const
    {
        auto it = find(object);
        if (it == live_.end())
            throw EKSHostError("Not a script window");
        return *it;
    }
    std::vector<TKSInterpreterForm*> live_;
};

WindowRegistry& registry()
{
    // A function-local static, made on first use and shared by every caller.
    static WindowRegistry windows;
    return windows;
}

void freeScriptWindows() { registry().freeAll(); }

} // namespace

void InstallScriptWindows()
{
    // Repeated calls return here, so the binding groups and the teardown hook are added only once.
    static bool done = false;
    if (done)
        return;
    done = true;
    AddBindingGroup(BindingSlot::Controls, registerControlsBindings);
    AddBindingGroup(BindingSlot::StdCtrls, registerStdCtrlsBindings);
    AddBindingGroup(BindingSlot::Forms, registerFormsBindings);
    SetScriptWindows(&registry());
    // The application owns the windows: they go before its widgets do.
    platform::atApplicationTeardown(freeScriptWindows);
}

int ScriptWindowCount() { return registry().count(); }
