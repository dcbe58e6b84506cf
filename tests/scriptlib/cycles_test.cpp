// Arrays and records that would hold themselves: refused with an error, so
// that no reference cycle outlives the script (the leak checker sees none).
#include "script/support.h"

#include "scriptlib/bindings.h"

namespace {

class ScriptValueCycles : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterScriptBindings(); }
};

TEST_F(ScriptValueCycles, ContainersRefuseToHoldThemselves)
{
    struct Case {
        const char* what;
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"itself", "var A: array of Variant; begin SetLength(A, 1); A[0] := A end", "An array cannot hold itself"},
        {"through another array",
         "var A, B: array of Variant; begin SetLength(A, 1); SetLength(B, 2); B[1] := A; A[0] := B end",
         "An array cannot hold itself"},
        {"three deep",
         "var A, B, C: array of Variant; begin SetLength(A, 1); SetLength(B, 1); SetLength(C, 1); "
         "C[0] := A; B[0] := C; A[0] := B end",
         "An array cannot hold itself"},
    };
    for (const Case& c : cases) {
        std::string message;
        try {
            runScript(c.script);
        } catch (const std::exception& e) {
            message = e.what();
        }
        EXPECT_NE(message.find(c.message), std::string::npos) << c.what << ": " << message;
    }
}

// Arrays inside arrays without a cycle are kept and read back.
TEST_F(ScriptValueCycles, NestedArraysWithoutACycleAreKept)
{
    EXPECT_EQ(runScript("var A, B: array of Variant; begin SetLength(A, 1); SetLength(B, 1); B[0] := 7; A[0] := B; "
                        "A[0] := B; Result := B[0] end")
                  .toInteger(),
              7);
}

} // namespace
