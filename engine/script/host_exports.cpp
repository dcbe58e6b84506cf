// The process-wide table of routines the host answers for system libraries.
#include "script/host_exports.h"

#include "platform/gbk.h"

#include <tuple>
#include <vector>

namespace {
// Built on first use, so static initializers in other files may register into it before anything
// else touches the list.
std::vector<std::tuple<std::string, std::string, TKSHostExport>>& hostExports()
{
    static std::vector<std::tuple<std::string, std::string, TKSHostExport>> list;
    return list;
}
} // namespace

void RegisterHostExport(const std::string& library, const std::string& exportName, TKSHostExport routine)
{
    // Duplicates are kept; FindHostExport scans in registration order, so the first routine
    // registered for a library and export pair wins.
    hostExports().emplace_back(library, exportName, std::move(routine));
}

const TKSHostExport* FindHostExport(std::string_view library, std::string_view exportName)
{
    for (const auto& [lib, name, routine] : hostExports())
        if (platform::sameName(lib, library) && platform::sameName(name, exportName))
            return &routine;
    return nullptr;
}
