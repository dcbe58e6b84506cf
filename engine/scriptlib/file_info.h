// File attributes and dates as the SysUtils routines answer them: the
// attribute bits, the packed DOS date-time, and local day numbers of file times.
#pragma once

#include <ctime>
#include <filesystem>
#include <optional>

namespace bind::fileinfo {

inline constexpr int faReadOnly = 1, faHidden = 2, faSysFile = 4, faVolumeID = 8, faDirectory = 0x10,
                     faArchive = 0x20;

// DOS date-time of a local day number; 0 outside the years it can hold (1980 .. 2107).
int toFileDate(double dateTime);
// The local day number of a DOS date-time; EKSHostError when it names no date.
double fromFileDate(int fileDate);
// The local time of a DOS date-time as seconds since the epoch; nothing when
// it names no date.
std::optional<std::time_t> fileDateToTime(int fileDate);

// The local day number of a moment.
double localDateTime(std::time_t seconds);
// Local day number of a file's modification time; nothing when missing.
std::optional<double> modificationTime(const std::filesystem::path& path);

// The attribute bits of a file or folder (-1 when missing). Hidden is a name
// starting with a dot; read-only is a file its owner may not write.
int fileAttributes(const std::filesystem::path& path, const std::filesystem::directory_entry* entry = nullptr);

} // namespace bind::fileinfo
