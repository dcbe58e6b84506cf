// File attributes and dates as the SysUtils routines answer them: attribute
// bits from permissions and names, DOS date-times from local file times.
#include "scriptlib/file_info.h"

#include "platform/gbk.h"
#include "script/error.h"
#include "values/variant_date.h"

#include <algorithm>
#include <sys/stat.h>

namespace bind::fileinfo {

namespace fs = std::filesystem;

// DOS date-time: the packed form FileAge and FileGetDate answer.
int toFileDate(double dateTime)
{
    const values::DateTimeParts p = values::decodeDateTime(dateTime);
    if (p.year < 1980 || p.year > 2107)
        return 0;
    return int(unsigned(p.year - 1980) << 25 | unsigned(p.month) << 21 | unsigned(p.day) << 16 | unsigned(p.hour) << 11
               | unsigned(p.minute) << 5 | unsigned(p.second / 2));
}

double fromFileDate(int fileDate)
{
    const unsigned d = unsigned(fileDate);
    const std::optional<double> date = values::tryEncodeDate(int(d >> 25) + 1980, int(d >> 21 & 15), int(d >> 16 & 31));
    const std::optional<double> time = values::tryEncodeTime(int(d >> 11 & 31), int(d >> 5 & 63), int(d & 31) * 2, 0);
    if (!date || !time)
        throw EKSHostError("Invalid argument to date encode");
    return *date + *time;
}

// Local date-time day number of a file's modification time; nothing when missing.
std::optional<double> modificationTime(const fs::path& path)
{
    // The file's own seconds: going through the file clock's offset to the
    // system clock, measured at two moments, could lose one.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return localDateTime(info.st_mtime);
}

double localDateTime(std::time_t seconds)
{
    std::tm local{};
    localtime_r(&seconds, &local);
    values::DateTimeParts p{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                              std::min(local.tm_sec, 59), 0};
    return values::encodeDateTime(p);
}

std::optional<std::time_t> fileDateToTime(int fileDate)
{
    const unsigned d = unsigned(fileDate);
    const int year = int(d >> 25) + 1980, month = int(d >> 21 & 15), day = int(d >> 16 & 31);
    const int hour = int(d >> 11 & 31), minute = int(d >> 5 & 63), second = int(d & 31) * 2;
    if (!values::tryEncodeDate(year, month, day) || !values::tryEncodeTime(hour, minute, second, 0))
        return std::nullopt;
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;  // whatever daylight saving the date has
    return std::mktime(&local);
}

int fileAttributes(const fs::path& path, const fs::directory_entry* entry)
{
    std::error_code error;
    const fs::file_status status = entry ? entry->status(error) : fs::status(path, error);
    if (error || !fs::exists(status))
        return -1;
    int attr = fs::is_directory(status) ? faDirectory : faArchive;
    if ((status.permissions() & fs::perms::owner_write) == fs::perms::none)
        attr |= faReadOnly;
    const std::string name = path.filename().string();
    if (name.size() > 1 && name[0] == '.' && name != "..")
        attr |= faHidden;
    return attr;
}

} // namespace bind::fileinfo
