// Host members that call script routines back (TList.Sort with a compare
// function) and ExceptObject, the exception a running handler handles.
#include "script/support.h"

#include "scriptlib/bindings.h"

namespace {

// Bindings are registered once for the suite, while each case builds its own
// TKSInterpreterProgram, so no script state carries from one case to the next.
class ScriptCallbacks : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterScriptBindings(); }

    // Main of a unit with `declarations` before it; its result, or the error text.
    static std::string runMain(const std::string& declarations, const std::string& body)
    {
        TKSInterpreterProgram p;
        p.setSource("unit Sorting;\r\n" + declarations + "\r\nfunction Main: Variant;\r\n" + body + "\r\nend.");
        // A thrown error becomes text that starts with "error: ", so one string comparison covers
        // both outcomes. The refusal test below searches that text for the expected message.
        try {
            return p.Run().toString();
        } catch (const std::exception& e) {
            return std::string("error: ") + e.what();
        }
    }
};

// This opens Main's begin and fills L with 5 3 9 1 7 3. The repeated 3 lets each sort case check
// that duplicates survive.
constexpr const char* kFill =
    "var L: TList; I: Integer; S: string;\r\n"
    "begin\r\n"
    "  L := TList.Create;\r\n"
    "  L.Add(5); L.Add(3); L.Add(9); L.Add(1); L.Add(7); L.Add(3);\r\n";

// Each item is followed by a space, so the sorted list reads "1 3 3 5 7 9 " with a trailing space.
constexpr const char* kJoin =
    "  S := '';\r\n"
    "  for I := 0 to L.Count - 1 do S := S + IntToStr(L[I]) + ' ';\r\n"
    "  Result := S;\r\n";

TEST_F(ScriptCallbacks, ListSortCallsTheCompareRoutine)
{
    struct Case {
        const char* what;
        const char* declarations;
        const char* sort;  // after kFill; kJoin follows
        const char* expected;
    };
    // In "inconsistent", Odd answers -1 for every pair, and Up must still yield all six items. In
    // "raises", the expected text is the fill order, showing that Sort left L untouched. If the
    // handled message were not 'no nines', L.Clear would make the result empty and the case would
    // fail.
    const Case cases[] = {
        {"ascending", "function Up(A, B: Integer): Integer; begin Result := A - B end;", "L.Sort('Up');",
         "1 3 3 5 7 9 "},
        {"descending", "function Down(A, B: Integer): Integer; begin Result := B - A end;", "L.Sort('Down');",
         "9 7 5 3 3 1 "},
        // An answer that contradicts itself still leaves every item once.
        {"inconsistent",
         "function Odd(A, B: Integer): Integer; begin Result := -1 end;\r\n"
         "function Up(A, B: Integer): Integer; begin Result := A - B end;",
         "L.Sort('Odd'); L.Sort('Up');", "1 3 3 5 7 9 "},
        // The routine raises: the list stays as it was and the script can handle the error.
        {"raises",
         "function Bad(A, B: Integer): Integer; begin if A = 9 then raise Exception.Create('no nines'); "
         "Result := A - B end;",
         "try L.Sort('Bad') except S := ExceptObject.Message end; if S <> 'no nines' then L.Clear;",
         "5 3 9 1 7 3 "},
    };
    // Each script is kFill, the case's sort line, kJoin, then "end;" to close Main.
    for (const Case& c : cases)
        EXPECT_EQ(runMain(c.declarations, std::string(kFill) + "  " + c.sort + "\r\n" + kJoin + "end;"), c.expected)
            << c.what;
}

TEST_F(ScriptCallbacks, ListSortRefusesARoutineThatFreesOrChangesTheList)
{
    struct Case {
        const char* what;
        const char* declarations;
        const char* expected;
    };
    const Case cases[] = {
        {"frees", "var Shared: TList;\r\nfunction Cmp(A, B: Integer): Integer; begin Shared.Free; Result := 0 end;",
         "TList.Sort: the compare routine freed the list"},
        {"grows", "var Shared: TList;\r\nfunction Cmp(A, B: Integer): Integer; begin Shared.Add(0); Result := 0 end;",
         "TList.Sort: the compare routine changed the list's size"},
        {"no such routine", "var Shared: TList;", "Undeclared Identifier 'Cmp'"},
    };
    for (const Case& c : cases) {
        // Shared aliases L, so Cmp can free or grow the very list being sorted. 'sorted' is
        // returned only if Sort comes back normally.
        const std::string out =
            runMain(c.declarations, std::string(kFill) + "  Shared := L; L.Sort('Cmp');\r\n  Result := 'sorted';\r\nend;");
        // A substring search is used because the text carries the "error: " prefix and may hold
        // more.
        EXPECT_NE(out.find(c.expected), std::string::npos) << c.what << ": " << out;
    }
}

TEST_F(ScriptCallbacks, ExceptObjectIsTheHandledException)
{
    // Inside the handler E must be ExceptObject. Once the handler ends, ExceptObject must be nil
    // again, or Result is overwritten with 'still set'.
    EXPECT_EQ(runMain("", "begin\r\n"
                          "  try raise Exception.Create('inner') except\r\n"
                          "    on E: Exception do\r\n"
                          "      if E = ExceptObject then Result := ExceptObject.Message else Result := 'other';\r\n"
                          "  end;\r\n"
                          "  if ExceptObject <> nil then Result := 'still set';\r\n"
                          "end;"),
              "inner");
    // A host error handled without a name.
    EXPECT_EQ(runMain("", "var L: TList;\r\nbegin\r\n"
                          "  L := TList.Create;\r\n"
                          "  try L.Delete(4) except Result := ExceptObject.Message end;\r\n"
                          "  L.Free;\r\n"
                          "end;"),
              "List index out of bounds (4)");
}

} // namespace
