// The script's procedures as events are offered them, and the empty one a
// new binding adds: placed before the unit's end, named apart from every
// name the script uses, and compiling.
#include "designer/scriptroutines.h"

#include "core/engine_init.h"
#include "core/report.h"
#include "script/fm.h"

#include <gtest/gtest.h>

using namespace designer;

namespace {

// A unit that already has a variable named Memo1BeforePrint, one procedure Main, a function Total,
// and a procedure that appears only inside a comment.
const std::vector<std::string> kScript = {
    "unit Report;", "", "interface", "", "implementation", "",
    "var Memo1BeforePrint: Integer;  { a name in use }", "",
    "procedure Main;", "begin", "  Memo1BeforePrint := 1;", "end;", "",
    "function Total(a: Integer): Integer;", "begin", "  Result := a;", "end;", "",
    "{ procedure Commented; }",
    "end."};

// Makes the report's interpreter compile the lines after initialising the engine. Any
// std::exception thrown while loading or compiling counts as a failure.
bool compiles(const std::vector<std::string>& lines)
{
    InitTabellomatics();
    TKSReport report;
    try {
        report.Interpreter().setPas(lines);
        report.Interpreter().Compile();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

TEST(ScriptRoutines, ProceduresAreTheScriptsOwnNotMethodsOrComments)
{
    // Only Main is listed: the function Total and the procedure inside the comment are left out.
    EXPECT_EQ(scriptProcedures(kScript), std::vector<std::string>{"Main"});
    // A procedure whose name is qualified by a class (TShop.Open) is a method and is excluded. A
    // plain procedure with a parameter list is still listed.
    EXPECT_EQ(scriptProcedures({"procedure TShop.Open;", "procedure Close(Sender: TObject);"}),
              std::vector<std::string>{"Close"});
    EXPECT_TRUE(scriptProcedures({}).empty());
}

TEST(ScriptRoutines, ANewProcedureGoesBeforeTheUnitsEndUnderAFreeName)
{
    // The wanted name is taken by the variable in kScript, so a suffix 2 is added.
    const std::string name = freeRoutineName(kScript, "Memo1BeforePrint");
    EXPECT_EQ(name, "Memo1BeforePrint2");
    const AddedProcedure added = addProcedure(kScript, name, "Sender: TObject");
    // Five lines are added: the header, begin, the body line at bodyLine, end;, and one more. The
    // unit's closing "end." stays last.
    ASSERT_EQ(added.lines.size(), kScript.size() + 5);
    EXPECT_EQ(added.lines.back(), "end.");
    EXPECT_EQ(added.lines[added.bodyLine - 2], "procedure Memo1BeforePrint2(Sender: TObject);");
    EXPECT_EQ(added.lines[added.bodyLine - 1], "begin");
    EXPECT_EQ(added.lines[added.bodyLine + 1], "end;");
    EXPECT_EQ(scriptProcedures(added.lines), (std::vector<std::string>{"Main", "Memo1BeforePrint2"}));
    EXPECT_TRUE(compiles(added.lines));
    // A malformed unit fails to compile, which shows that compiles() can return false and that the
    // earlier pass is meaningful.
    EXPECT_FALSE(compiles({"unit Report;", "implementation", "procedure ;", "end."}));  // the check can fail
}

TEST(ScriptRoutines, AnEmptyScriptBecomesAUnitWithTheProcedure)
{
    // An empty vector and a script of only blank lines are both treated as empty, so each becomes
    // a new unit named Report.
    for (const std::vector<std::string>& empty : {std::vector<std::string>{}, std::vector<std::string>{"", "  "}}) {
        const AddedProcedure added = addProcedure(empty, "Band1AfterPrint", "Sender: TObject");
        EXPECT_EQ(added.lines.front(), "unit Report;");
        EXPECT_EQ(added.lines.back(), "end.");
        EXPECT_EQ(added.lines[added.bodyLine - 2], "procedure Band1AfterPrint(Sender: TObject);");
        EXPECT_TRUE(compiles(added.lines));
    }
}

TEST(ScriptRoutines, EventTypesTheScriptHandles)
{
    EXPECT_EQ(eventParameters("TNotifyEvent"), "Sender: TObject");
    EXPECT_EQ(eventParameters("TKSBeginPageEvent"), "PageNo: Integer");
    // TKSBandEvent has no parameter list here, so eventParameters returns an empty optional.
    EXPECT_FALSE(eventParameters("TKSBandEvent").has_value());
}
