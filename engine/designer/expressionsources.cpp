/*
 * Collects what the editors list: library functions, the template's variables and the built-in
 * variable names. It also turns a parser fault's byte offset into an editor character index and a
 * message.
 */
#include "designer/expressionsources.h"

#include "core/report.h"
#include "designer/texts.h"
#include "expr/functionlibrary.h"
#include "platform/qtext.h"

#include <algorithm>

namespace designer {

std::vector<FunctionEntry> libraryFunctions()
{
    std::vector<FunctionEntry> entries;
    for (TKSCustomFunctionLibrary* library : FunctionLibraries())
        for (const TKSFunctionDesc& desc : library->FunctionDescs()) {
            FunctionEntry entry;
            entry.name = platform::toQString(desc.FuncName);
            // A name that contains '(' already shows its arguments and is inserted as it is;
            // "Date" becomes "Date()".
            entry.call = entry.name.contains('(') ? entry.name : entry.name + "()";
            entry.category = platform::toQString(desc.Category);
            entry.description = platform::toQString(desc.Description);
            entries.push_back(std::move(entry));
        }
    return entries;
}

QStringList templateVariables(const TKSReport& report)
{
    QStringList names;
    for (const TKSDictionary::Entry& entry : report.Dictionary.Variables)
        names << platform::toQString(entry.Name);
    return names;
}

QStringList builtInVariables()
{
    return {"_KS_Page", "_KS_TotalPages", "_KS_Line", "_KS_LineThough", "_KS_Date",
            "_KS_Time", "_KS_DateTime", "_KS_Column", "_KS_Current", "_KS_ApplicationPath"};
}

// The byte prefix is converted and its QString length counted, so two double-byte GBK characters
// with offset 4 give 2. An offset past the end is clamped to the text.
int problemCharacter(std::string_view text, const ExpressionProblem& problem)
{
    // Bytes of engine text up to the fault, as characters of the editor.
    return int(platform::toQString(std::string(text.substr(0, std::min(problem.offset, text.size())))).size());
}

QString problemMessage(int character, const ExpressionProblem& problem)
{
    // The index is shown counting from 1: character 0 reads as 1.
    return uiText(text::ExpressionError, "表达式错误（第 %1 个字符）：%2")
        .arg(character + 1)
        .arg(platform::toQString(problem.message));
}

} // namespace designer
