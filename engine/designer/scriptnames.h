// Whether a report's script names an object: renaming an object the script
// reaches by name (the sheet's Memo1 … Memo31) breaks the script silently,
// so the designer asks first.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace designer {

// True when an identifier of the script (GBK lines) is `name`, compared as the
// language compares names (ASCII letters in any case). Words in comments and
// strings do not count.
bool ScriptNames(const std::vector<std::string>& scriptLines, std::string_view name);

} // namespace designer
