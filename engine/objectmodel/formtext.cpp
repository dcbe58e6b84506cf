// Window description format: its error type and the named integer constants
// (colours, cursors) that property values may use.
#include "objectmodel/formtext.h"

#include "graphics/colors.h"
#include "platform/gbk.h"

#include <map>
#include <mutex>

namespace objectmodel {

FormTextError::FormTextError(int line, const std::string& message)
    : platform::Error("Line " + std::to_string(line) + ": " + message), line_(line), detail_(message)
{
}

// Builds the same what() text as the two-argument form; the column is stored for column() but is
// not shown in the message.
FormTextError::FormTextError(int line, int column, const std::string& message)
    : platform::Error("Line " + std::to_string(line) + ": " + message), line_(line), column_(column), detail_(message)
{
}

namespace {

using ConstantList = std::vector<std::pair<std::string, int>>;

// Builds a new list on each call; tables() calls it once, when the shared tables are first made.
ConstantList colorConstants()
{
    return {
        {"clBlack", graphics::clBlack}, {"clMaroon", graphics::clMaroon}, {"clGreen", graphics::clGreen}, {"clOlive", graphics::clOlive},
        {"clNavy", graphics::clNavy}, {"clPurple", graphics::clPurple}, {"clTeal", graphics::clTeal}, {"clGray", graphics::clGray},
        {"clSilver", graphics::clSilver}, {"clRed", graphics::clRed}, {"clLime", graphics::clLime}, {"clYellow", graphics::clYellow},
        {"clBlue", graphics::clBlue}, {"clFuchsia", graphics::clFuchsia}, {"clAqua", graphics::clAqua}, {"clWhite", graphics::clWhite},
        {"clMoneyGreen", graphics::clMoneyGreen}, {"clSkyBlue", graphics::clSkyBlue}, {"clCream", graphics::clCream},
        {"clMedGray", graphics::clMedGray}, {"clNone", graphics::clNone}, {"clDefault", graphics::clDefault},
        {"clScrollBar", graphics::clScrollBar}, {"clBackground", graphics::clBackground}, {"clActiveCaption", graphics::clActiveCaption},
        {"clInactiveCaption", graphics::clInactiveCaption}, {"clMenu", graphics::clMenu}, {"clWindow", graphics::clWindow},
        {"clWindowFrame", graphics::clWindowFrame}, {"clMenuText", graphics::clMenuText}, {"clWindowText", graphics::clWindowText},
        {"clCaptionText", graphics::clCaptionText}, {"clActiveBorder", graphics::clActiveBorder},
        {"clInactiveBorder", graphics::clInactiveBorder}, {"clAppWorkSpace", graphics::clAppWorkSpace},
        {"clHighlight", graphics::clHighlight}, {"clHighlightText", graphics::clHighlightText}, {"clBtnFace", graphics::clBtnFace},
        {"clBtnShadow", graphics::clBtnShadow}, {"clGrayText", graphics::clGrayText}, {"clBtnText", graphics::clBtnText},
        {"clInactiveCaptionText", graphics::clInactiveCaptionText}, {"clBtnHighlight", graphics::clBtnHighlight},
        {"cl3DDkShadow", graphics::cl3DDkShadow}, {"cl3DLight", graphics::cl3DLight}, {"clInfoText", graphics::clInfoText},
        {"clInfoBk", graphics::clInfoBk}, {"clHotLight", graphics::clHotLight},
        {"clGradientActiveCaption", graphics::clGradientActiveCaption},
        {"clGradientInactiveCaption", graphics::clGradientInactiveCaption}, {"clMenuHighlight", graphics::clMenuHighlight},
        {"clMenuBar", graphics::clMenuBar},
    };
}

// Values are kept exactly as listed. Order matters to integerConstantName, which returns the first
// name listed for a value.
ConstantList cursorConstants()
{
    return {
        {"crDefault", 0}, {"crNone", -1}, {"crArrow", -2}, {"crCross", -3}, {"crIBeam", -4},
        {"crSizeNESW", -6}, {"crSizeNS", -7}, {"crSizeNWSE", -8}, {"crSizeWE", -9}, {"crUpArrow", -10},
        {"crHourGlass", -11}, {"crDrag", -12}, {"crNoDrop", -13}, {"crHSplit", -14}, {"crVSplit", -15},
        {"crMultiDrag", -16}, {"crSQLWait", -17}, {"crNo", -18}, {"crAppStart", -19}, {"crHelp", -20},
        {"crHandPoint", -21}, {"crSizeAll", -22},
    };
}

// The process-wide constant lists, keyed by the upper-cased type name so that a lookup of "tcolor"
// and one of "TColor" reach the same list. Every read and every registration takes the mutex.
struct ConstantTables {
    std::mutex mutex;
    std::map<std::string, ConstantList> byType;  // upper-case type name
    ConstantTables()
    {
        // Only these two types start filled; any other type name has entries only after
        // registerIntegerConstants adds them.
        byType["TCOLOR"] = colorConstants();
        byType["TCURSOR"] = cursorConstants();
    }
};

ConstantTables& tables()
{
    // A function-local static, so the tables are built on first use, and C++ makes that first
    // construction happen once even with several threads.
    static ConstantTables t;
    return t;
}

} // namespace

// Appends rather than replaces. Registering a name or value that is already listed adds a second
// entry, and both lookups stop at the earliest match, so the older entry keeps winning.
void registerIntegerConstants(std::string typeName, std::vector<std::pair<std::string, int>> constants)
{
    std::lock_guard lock(tables().mutex);
    // operator[] creates an empty list the first time a type name is seen.
    ConstantList& list = tables().byType[platform::upperCase(typeName)];
    list.insert(list.end(), constants.begin(), constants.end());
}

// Linear search in registration order, with names compared through platform::sameName. Returns
// nothing for an unknown type or an unknown name.
std::optional<int> integerConstant(std::string_view typeName, std::string_view name)
{
    std::lock_guard lock(tables().mutex);
    auto it = tables().byType.find(platform::upperCase(typeName));
    if (it == tables().byType.end())
        return std::nullopt;
    for (const auto& [constant, value] : it->second) {
        if (platform::sameName(constant, name))
            return value;
    }
    return std::nullopt;
}

// Reverse lookup. The first constant holding the value wins, so when two names share a value, the
// one listed earlier is returned.
std::optional<std::string> integerConstantName(std::string_view typeName, int value)
{
    std::lock_guard lock(tables().mutex);
    auto it = tables().byType.find(platform::upperCase(typeName));
    if (it == tables().byType.end())
        return std::nullopt;
    for (const auto& [constant, v] : it->second) {
        if (v == value)
            return constant;
    }
    return std::nullopt;
}

} // namespace objectmodel
