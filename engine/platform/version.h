// The engine's product name and version.
#pragma once

namespace platform {
inline constexpr const char* kProductName = "Tabellomatics";
inline constexpr const char* kVersion = TK_VERSION;
} // namespace platform
