// Engine paths on the disk. Engine paths are GBK text and may separate
// folders with "\"; the disk wants UTF-8 and "/". The text is converted
// first and the separators replaced afterwards, so a GBK character whose
// trail byte is the "\" byte (淺, 禱 ...) stays whole.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// The UTF-8 path text with "/" separators.
std::string diskPathText(std::string_view gbkPath);
std::filesystem::path diskPath(std::string_view gbkPath);

} // namespace platform
