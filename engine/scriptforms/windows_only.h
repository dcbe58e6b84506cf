// Members whose meaning belongs to the Windows platform (window handles,
// message procedures, input-method editors, help files, OLE): one clear error each.
#pragma once

#include "scriptlib/bind_util.h"

#include <string>

namespace bind {

// Registers `name` (and its setter when `writable`) to raise
// "<Class>.<name> is not available on this platform: <why>", as the other
// members without a counterpart do, and notes it in the stand-in list.
inline void windowsOnly(ClassBinder& b, const std::string& name, int params, const char* why, bool writable = false)
{
    b.unavailable(name, params, why, writable);
}

// The same for a function of a unit.
inline void windowsOnlyFunction(TKSInterpreterAdapter& r, const std::string& unit, const std::string& name,
                                int params, const char* why)
{
    unavailableFunction(r, unit, name, params, why);
}

// Reasons shared by many members: the Windows concepts are those of the
// script library's reasons; drawing outside paint events is the windows' own.
inline constexpr const char* kWindowHandles = why::kHandles;
inline constexpr const char* kMessages = why::kMessages;
inline constexpr const char* kIme = why::kIme;
inline constexpr const char* kHelpFiles = why::kHelp;
inline constexpr const char* kCtl3D = why::kLook;
inline constexpr const char* kOle = why::kCom;
inline constexpr const char* kResources = why::kResources;
inline constexpr const char* kOwnPaint =
    "a control is drawn by its own paint events here; draw on its window's Canvas in OnPaint, a TImage or a bitmap";

} // namespace bind
