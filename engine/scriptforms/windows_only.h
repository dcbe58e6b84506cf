// Members whose meaning belongs to the Windows platform (window handles,
// message procedures, input-method editors, help files, OLE): one clear error each.
#pragma once

#include "scriptlib/bind_util.h"

#include <string>

namespace bind {

// Registers `name` (and its setter when `writable`) to raise
// "<Class>.<name> is not available: <why>" and notes it in the stand-in list.
inline void windowsOnly(ClassBinder& b, const std::string& name, int params, const std::string& why,
                        bool writable = false)
{
    const std::string message = b.classInfo().name() + "." + name + " is not available: " + why;
    NoteStandIn(b.classInfo().name() + "." + name, "error: " + why);
    b.get(name, params, [message](Variant&, TKSInterpreterArgs&) -> void { throw EKSHostError(message); });
    if (writable)
        b.set(name, [message](Variant&, TKSInterpreterArgs&) -> void { throw EKSHostError(message); });
}

// The same for a function of a unit.
inline void windowsOnlyFunction(TKSInterpreterAdapter& r, const std::string& unit, const std::string& name,
                                int params, const std::string& why)
{
    const std::string message = name + " is not available: " + why;
    NoteStandIn(name, "error: " + why);
    r.RegisterFunction(unit, name, params, {}, 0, [message](Variant&, TKSInterpreterArgs&) -> void {
        throw EKSHostError(message);
    });
}

// Reasons shared by many members.
inline constexpr const char* kWindowHandles = "window handles belong to the Windows platform";
inline constexpr const char* kMessages = "window messages and message procedures belong to the Windows platform";
inline constexpr const char* kIme = "input-method editors are the Windows platform's";
inline constexpr const char* kHelpFiles = "Windows help files are not supported here";
inline constexpr const char* kCtl3D = "the 3-D control look is a Windows setting";
inline constexpr const char* kOle = "OLE belongs to the Windows platform";
inline constexpr const char* kOwnPaint =
    "a control is drawn by its own paint events here; draw on a TPaintBox, a TImage or a bitmap";
inline constexpr const char* kResources = "Windows resources are not part of this program";

} // namespace bind
