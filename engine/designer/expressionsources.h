// What an expression may name, for the editors that help to write one (the
// memo editor and the expression editor): the registered functions with
// their categories and descriptions, the variables, and the way a fault
// the parser found is shown in the text being edited.
#pragma once

#include "designer/expressioncheck.h"

#include <QString>
#include <QStringList>

#include <string_view>
#include <vector>

class TKSReport;

namespace designer {

struct FunctionEntry {
    QString name;         // as the library lists it, maybe with its arguments
    QString call;         // what is inserted: the name with "()" when it has none
    QString category;
    QString description;
};

// Every function of the registered libraries, library by library.
std::vector<FunctionEntry> libraryFunctions();
// The template's variables; the built-in ones every report knows.
QStringList templateVariables(const TKSReport& report);
QStringList builtInVariables();

// Where a fault of engine text (GBK) lies, counted in editor characters.
int problemCharacter(std::string_view text, const ExpressionProblem& problem);
// The status line for a fault at that character.
QString problemMessage(int character, const ExpressionProblem& problem);

} // namespace designer
