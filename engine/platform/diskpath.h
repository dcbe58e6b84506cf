// Engine paths on the disk. Engine paths are GBK text and may separate
// folders with "\"; the disk wants UTF-8 and "/". The text is converted
// first and the separators replaced afterwards, so a GBK character whose
// trail byte is the "\" byte (淺, 禱 ...) stays whole.
//
// A name on the disk need not be UTF-8 (one made on another system, or
// given so on purpose). Its bytes that are no UTF-8 travel in engine text as
// the characters U+10FF80 .. U+10FFFF, one per byte (the last of the private
// use planes, which no name in practice holds), and are those bytes again on
// the disk: such a name is written and read as given, never as "?".
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// The path text with "/" separators as the disk takes it: UTF-8, with the
// carried bytes in place.
std::string diskPathText(std::string_view gbkPath);
std::filesystem::path diskPath(std::string_view gbkPath);

// Engine text of a name as the system gives it (a command's argument, a
// folder entry): UTF-8 converted, other bytes carried.
std::string gbkPathOfDiskName(std::string_view bytes);

} // namespace platform
