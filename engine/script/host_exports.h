// Routines of system libraries answered by the host: an external routine a
// script declares is looked up here before the system's dynamic loader.
#pragma once

#include "script/args.h"

#include <functional>
#include <string>
#include <string_view>

// Routines of system libraries that this platform does not have, answered by
// the host instead (library and export names compare case-insensitively).
using TKSHostExport = std::function<Variant(TKSInterpreterArgs& args)>;
void RegisterHostExport(const std::string& library, const std::string& exportName, TKSHostExport routine);
const TKSHostExport* FindHostExport(std::string_view library, std::string_view exportName);
