/*
 * Reads and extends a template script through the interpreter's lexer. The joined lines are
 * tokenised, procedure names come from Procedure-Identifier pairs, and a new procedure is spliced
 * in above the last End-Dot pair. Free names come from asking ScriptNames about base, base2, base3
 * and so on, so comments and strings don't count and case is ignored.
 */
#include "designer/scriptroutines.h"

#include "designer/scriptnames.h"
#include "script/lexer.h"
#include "script/tokens.h"

#include <algorithm>

namespace designer {

namespace {

// Each line gets a trailing newline, so counting the newlines before a token's offset gives its
// 0-based line.
std::string joined(const std::vector<std::string>& lines)
{
    std::string source;
    for (const std::string& line : lines) {
        source += line;
        source += '\n';
    }
    return source;
}

// A script of only spaces, tabs and carriage returns counts as empty, and so does one with no
// lines.
bool blank(const std::vector<std::string>& lines)
{
    return std::all_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find_first_not_of(" \t\r") == std::string::npos;
    });
}

} // namespace

std::vector<std::string> scriptProcedures(const std::vector<std::string>& scriptLines)
{
    std::vector<std::string> names;
    const auto stream = TKSInterpreterParser::tokenize(joined(scriptLines));
    const auto& tokens = stream->tokens;
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
        if (tokens[i].code != tok::Procedure || tokens[i + 1].code != tok::Identifier)
            continue;
        // "procedure TForm.Click": a class's method, not a routine of its own.
        if (i + 2 < tokens.size() && tokens[i + 2].code == tok::Dot)
            continue;
        // A name that follows procedure twice is listed once, at its first place.
        if (std::find(names.begin(), names.end(), tokens[i + 1].text) == names.end())
            names.push_back(tokens[i + 1].text);
    }
    return names;
}

std::optional<std::string> eventParameters(const std::string& eventType)
{
    if (eventType == "TNotifyEvent")
        return "Sender: TObject";
    if (eventType == "TKSPreviewClickEvent")
        return "Sender: TObject; Button: TMouseButton; Shift: TShiftState; var Modified: Boolean";
    if (eventType == "TKSBeginPageEvent" || eventType == "TKSEndPageEvent")
        return "PageNo: Integer";
    return std::nullopt;
}

std::string freeRoutineName(const std::vector<std::string>& scriptLines, const std::string& base)
{
    std::string name = base;
    // For base Click, when the script names Click and Click2 the loop returns Click3; case does
    // not matter, so click2 also rules out Click2.
    for (int n = 2; ScriptNames(scriptLines, name); ++n)
        name = base + std::to_string(n);
    return name;
}

AddedProcedure addProcedure(const std::vector<std::string>& scriptLines, const std::string& name,
                            const std::string& parameters)
{
    const std::vector<std::string> routine = {"procedure " + name + (parameters.empty() ? "" : "(" + parameters + ")") + ";",
                                              "begin", "  ", "end;", ""};
    AddedProcedure added;
    if (blank(scriptLines)) {
        added.lines = {"unit Report;", "", "interface", "", "implementation", ""};
        // Six header lines put the procedure's line at 6, begin at 7 and the empty body line at 8.
        added.bodyLine = int(added.lines.size()) + 2;
        added.lines.insert(added.lines.end(), routine.begin(), routine.end());
        added.lines.push_back("end.");
        return added;
    }
    // Before the unit's closing "end." (the last "end" followed by a dot).
    const std::string source = joined(scriptLines);
    const auto stream = TKSInterpreterParser::tokenize(source);
    const auto& tokens = stream->tokens;
    // With no End followed by Dot, the procedure goes after the last line.
    int atLine = int(scriptLines.size());
    // Walks backwards, so the last End-Dot pair wins over any earlier one.
    for (std::size_t i = tokens.size(); i-- > 1;)
        if (tokens[i].code == tok::Dot && tokens[i - 1].code == tok::End) {
            atLine = int(std::count(source.begin(), source.begin() + tokens[i - 1].start, '\n'));
            break;
        }
    added.lines = scriptLines;
    added.lines.insert(added.lines.begin() + atLine, routine.begin(), routine.end());
    added.bodyLine = atLine + 2;
    return added;
}

} // namespace designer
