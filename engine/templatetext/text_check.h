// What a template text must be before it is read: not too large, UTF-8, and
// free of control characters (which the notation writes as #NNN).
#pragma once

#include <string_view>

namespace templatetext {

// The text without its byte-order mark; TemplateTextError at the first fault.
std::string_view checkTemplateText(std::string_view text);

} // namespace templatetext
