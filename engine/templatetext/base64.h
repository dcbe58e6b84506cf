// Base64 of stored bytes (pictures, bodies the text does not spell out).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace templatetext {

std::string toBase64(std::string_view bytes);
// Nothing for a text that is not base64 (a stray character, a bad length).
std::optional<std::string> fromBase64(std::string_view text);

} // namespace templatetext
