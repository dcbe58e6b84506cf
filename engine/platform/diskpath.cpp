// Engine paths converted for the disk, and names from the disk converted
// to engine paths, bytes that are no UTF-8 carried through.
#include "platform/diskpath.h"

#include "platform/gbk.h"

#include <algorithm>

namespace platform {

namespace {

// UTF-8 of U+10FF80 + (byte - 0x80): F4 8F BE|BF 80..BF.
constexpr unsigned char kCarryLead = 0xF4, kCarrySecond = 0x8F;

bool isCarriedByte(std::string_view utf8, std::size_t at)
{
    return at + 3 < utf8.size() && static_cast<unsigned char>(utf8[at]) == kCarryLead
        && static_cast<unsigned char>(utf8[at + 1]) == kCarrySecond
        && (static_cast<unsigned char>(utf8[at + 2]) & 0xFE) == 0xBE
        && (static_cast<unsigned char>(utf8[at + 3]) & 0xC0) == 0x80;
}

} // namespace

std::string diskPathText(std::string_view gbkPath)
{
    std::string utf8 = gbkToUtf8(gbkPath);
    std::replace(utf8.begin(), utf8.end(), '\\', '/');
    if (utf8.find(char(kCarryLead)) == std::string::npos)
        return utf8;
    std::string bytes;
    bytes.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        if (isCarriedByte(utf8, i)) {
            bytes += char(0x80 | ((utf8[i + 2] & 1) << 6) | (utf8[i + 3] & 0x3F));
            i += 4;
        } else {
            bytes += utf8[i++];
        }
    }
    return bytes;
}

std::filesystem::path diskPath(std::string_view gbkPath) { return std::filesystem::path(diskPathText(gbkPath)); }

std::string gbkPathOfDiskName(std::string_view bytes)
{
    std::string utf8;
    utf8.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t bad = invalidUtf8At(bytes.substr(at));
        if (bad == std::string_view::npos) {
            utf8.append(bytes.substr(at));
            break;
        }
        utf8.append(bytes.substr(at, bad));
        at += bad;
        // One byte at a time: the rest may be UTF-8 again.
        const auto byte = static_cast<unsigned char>(bytes[at++]);
        utf8 += char(kCarryLead);
        utf8 += char(kCarrySecond);
        utf8 += char(0xBE | ((byte >> 6) & 1));
        utf8 += char(0x80 | (byte & 0x3F));
    }
    return utf8ToGbk(utf8);
}

} // namespace platform
