// Engine paths converted for the disk.
#include "platform/diskpath.h"

#include "platform/gbk.h"

#include <algorithm>

namespace platform {

std::string diskPathText(std::string_view gbkPath)
{
    std::string utf8 = gbkToUtf8(gbkPath);
    std::replace(utf8.begin(), utf8.end(), '\\', '/');
    return utf8;
}

std::filesystem::path diskPath(std::string_view gbkPath) { return std::filesystem::u8path(diskPathText(gbkPath)); }

} // namespace platform
