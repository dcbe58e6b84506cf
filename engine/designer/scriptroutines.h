// The routines of a template's script as the designer offers them to
// events: the procedures it declares, and a new empty one added to it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace designer {

// The names of the procedures the script declares (not class methods), in
// the order written; GBK lines.
std::vector<std::string> scriptProcedures(const std::vector<std::string>& scriptLines);

// The parameter list a handler of that event type is called with; nothing
// for a type the script cannot handle.
std::optional<std::string> eventParameters(const std::string& eventType);

// A name the script does not use yet: `base`, else base2, base3...
std::string freeRoutineName(const std::vector<std::string>& scriptLines, const std::string& base);

struct AddedProcedure {
    std::vector<std::string> lines;  // the whole script with it
    int bodyLine = 0;                // 0-based line between its begin and end
};
// The script with an empty procedure added before the unit's closing
// "end."; an empty script becomes a unit holding just that procedure.
AddedProcedure addProcedure(const std::vector<std::string>& scriptLines, const std::string& name,
                            const std::string& parameters);

} // namespace designer
