// Tests of nesting limits: scripts nested or recursing far beyond any real
// one end in a script error, not in a native stack overflow or a hang.
#include "support.h"

#include "scriptlib/bindings.h"


#include <functional>

namespace {

std::string repeated(std::string_view piece, int count)
{
    std::string out;
    out.reserve(piece.size() * std::size_t(count));
    for (int i = 0; i < count; ++i)
        out += piece;
    return out;
}

// A routine body around `statement`.
std::string body(const std::string& statement)
{
    return "var x: Integer; b: Boolean; begin x := 0; " + statement + " end";
}

constexpr int kDeep = 100000;

TEST(ScriptDepth, DeepNestingIsAScriptError)
{
    RegisterScriptBindings();  // Abs
    constexpr int tooComplex = kserr::TooComplex, stack = kserr::Internal;
    const struct {
        const char* name;
        std::function<std::string(int)> make;
        int code;  // of the error; 0: the script's own handler takes it
    } cases[] = {
        {"parentheses", [](int n) { return "x := " + repeated("(", n) + "1" + repeated(")", n) + ";"; }, tooComplex},
        {"unary minus", [](int n) { return "x := " + repeated("-", n) + "1;"; }, tooComplex},
        {"unary plus", [](int n) { return "x := " + repeated("+", n) + "1;"; }, tooComplex},
        {"minus before brackets", [](int n) { return "x := " + repeated("-(", n) + "1" + repeated(")", n) + ";"; },
         tooComplex},
        {"not", [](int n) { return "b := " + repeated("not ", n) + "True;"; }, tooComplex},
        {"calls", [](int n) { return "x := " + repeated("Abs(", n) + "1" + repeated(")", n) + ";"; }, tooComplex},
        {"priorities", [](int n) { return "x := " + repeated("1 + 2 * (", n) + "1" + repeated(")", n) + ";"; },
         tooComplex},
        {"begin end", [](int n) { return repeated("begin ", n) + "x := 1;" + repeated(" end", n) + ";"; }, tooComplex},
        {"if", [](int n) { return repeated("if x = 0 then ", n) + "x := 1;"; }, tooComplex},
        {"else if", [](int n) { return "if x = 1 then x := 2 " + repeated("else if x = 1 then x := 2 ", n) + ";"; },
         tooComplex},
        // Each loop level keeps a saved reading position: their stack ends first.
        {"while", [](int n) { return repeated("while x = 0 do ", n) + "x := 1;"; }, stack},
        {"repeat", [](int n) { return repeated("repeat ", n) + "x := 1;" + repeated(" until True;", n); }, tooComplex},
        {"for", [](int n) { return repeated("for x := 1 to 1 do ", n) + "b := True;"; }, tooComplex},
        {"case", [](int n) { return repeated("case x of 0: ", n) + "x := 1" + repeated(" end", n) + ";"; }, tooComplex},
        {"try finally", [](int n) { return repeated("try ", n) + "x := 1;" + repeated(" finally end;", n); },
         tooComplex},
        {"try except", [](int n) { return repeated("try ", n) + "x := 1;" + repeated(" except end;", n); }, 0},
        {"skipped if", [](int n) { return "if False then " + repeated("if x = 0 then ", n) + "x := 1;"; }, tooComplex},
        {"skipped repeat",
         [](int n) { return "if False then " + repeated("repeat ", n) + "x := 1;" + repeated(" until True;", n); },
         tooComplex},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto error = scriptError(body(c.make(kDeep)));
        if (c.code == 0) {
            EXPECT_FALSE(error.has_value()) << error->message;
        } else {
            ASSERT_TRUE(error.has_value());
            EXPECT_EQ(error->code, c.code) << error->message;
            EXPECT_NE(error->message.find(c.code == tooComplex ? "Expression is too complex - overflow"
                                                                : "Internal interpreter error: stack overflow"),
                      std::string::npos)
                << error->message;
        }
        // Nested as deep as real scripts go, the same forms run.
        const auto shallow = scriptError(body(c.make(20)));
        EXPECT_FALSE(shallow.has_value()) << shallow->message;
    }
}

// Skipped branches may nest without end: passing over them needs no depth.
TEST(ScriptDepth, DeepSkippedBranchesArePassedOver)
{
    for (const std::string& skipped :
         {"if False then " + repeated("begin ", kDeep) + "x := 1;" + repeated(" end", kDeep) + ";",
          "if False then x := " + repeated("(", kDeep) + "1" + repeated(")", kDeep) + ";",
          "if False then x := " + repeated("-", kDeep) + "1;"}) {
        EXPECT_FALSE(scriptError(body(skipped)).has_value());
    }
}

TEST(ScriptDepth, PrefixRunsKeepTheirValue)
{
    // Past the fast evaluator's nesting the ordinary reading gives the same value.
    for (int n : {1, 2, 15, 16, 17, 40, 41}) {
        SCOPED_TRACE(n);
        const Variant v = runScript("begin Result := " + repeated("-", n) + "7 + " + repeated("-(", n) + "1" +
                                    repeated(")", n) + " end");
        EXPECT_EQ(v.toInteger(), (n % 2 ? -8 : 8));
    }
}

// A routine that calls itself without end stops at the call depth with the
// interpreter's stack overflow error, whichever way it is called.
TEST(ScriptDepth, EndlessRecursionIsAStackOverflowError)
{
    const char* units[] = {
        "unit R; procedure P(n: Integer); begin P(n + 1); end; procedure Main; begin P(0); end; end.",
        "unit R; function F(n: Integer): Integer; begin Result := F(n) + 1; end;\n"
        "procedure Main; var x: Integer; begin x := F(0); end; end.",
        "unit R; function F(n: Integer): Integer; begin Result := 1 + F(n + 1); end;\n"
        "procedure Main; var x: Integer; begin x := F(0); end; end.",
        "unit R; function F(n: Integer): Integer; var s: string; begin s := 'a'; Result := F(n) end;\n"
        "procedure Main; begin F(0); end; end.",
    };
    for (const char* unit : units) {
        SCOPED_TRACE(unit);
        const auto error = scriptError(unit);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->code, kserr::Internal) << error->message;
        EXPECT_NE(std::string(error->message).find("stack overflow"), std::string::npos) << error->message;
    }
}

// An error unwinding through nested try statements runs every finally part
// and reaches the outer handler; handlers found once are found again.
TEST(ScriptDepth, ErrorsUnwindThroughNestedTryStatements)
{
    const std::string nested = repeated("try ", 300) + "x := x div 0;" + repeated(" finally f := f + 1 end;", 300);
    const Variant v = runScript("var x, f, i: Integer; begin Result := 0; for i := 1 to 3 do try " + nested +
                                " except Result := Result + f end end");
    EXPECT_EQ(v.toInteger(), 300 + 600 + 900);
}

} // namespace
