// Tests of statements: every statement form run as a routine body whose Result
// is checked, loops with break/continue/exit, exceptions, and their errors.
#include "support.h"

#include "scriptlib/bindings.h"

namespace {

// name only labels a failure. body is a routine body, and the value it leaves in Result is
// compared with expected through identicalTo.
struct BodyCase {
    const char* name;
    const char* body;
    Variant expected;
};

// Assignment converts to the variable's declared type: 2.6 becomes 3 in an Integer, true becomes
// 1, and 12 becomes '12' in a string. The bounds of a for loop are read once, and assigning the
// loop variable does not change how many passes run. A nested if takes the else into the inner if.
// A case with no matching label leaves Result as it was. The last two rows show that code in a
// branch not taken, or after exit, is never reported as a syntax error.
TEST(ScriptStatements, RunEveryStatementForm)
{
    // Uninitialised Integer locals count from 0 in these rows. continue: 1 + 3 + 5 = 9. continue
    // in repeat: i runs 1..4 with 2 skipped, so 1 + 3 + 4 = 8. break only inner loop: one
    // increment per outer pass, over 3 passes, gives 3. finally after exit: 1 + 10 + 100 = 111.
    const BodyCase cases[] = {
        {"assignment", "var a: Integer; begin a := 2; Result := a * 3 end", Variant(6)},
        {"typed conversion", "var a: Integer; begin a := 2.6; Result := a end", Variant(3)},
        {"boolean to integer", "var a: Integer; begin a := true; Result := a end", Variant(1)},
        {"string variable", "var s: string; begin s := 12; Result := s + 'x' end", Variant("12x")},
        {"if then", "begin Result := 1; if 1 < 2 then Result := 2 end", Variant(2)},
        {"if else", "begin if 1 > 2 then Result := 1 else Result := 3 end", Variant(3)},
        {"nested if", "begin if true then if false then Result := 1 else Result := 2 end", Variant(2)},
        {"while", "var i: Integer; begin i := 0; while i < 5 do i := i + 1; Result := i end", Variant(5)},
        {"repeat", "var i: Integer; begin i := 0; repeat i := i + 2 until i >= 7; Result := i end", Variant(8)},
        {"for to", "var i, s: Integer; begin s := 0; for i := 1 to 4 do s := s + i; Result := s end", Variant(10)},
        {"for downto", "var i: Integer; s: string; begin for i := 3 downto 1 do s := s + IntS(i); Result := s end",
         Variant("321")},
        {"empty for range", "var i, s: Integer; begin s := 7; for i := 5 to 1 do s := 0; Result := s end", Variant(7)},
        {"for bound read once",
         "var i, n, c: Integer; begin n := 3; for i := 1 to n do begin n := 10; c := c + 1 end; Result := c end",
         Variant(3)},
        {"for var change does not alter sequence",
         "var i, c: Integer; begin for i := 1 to 3 do begin c := c + 1; i := 100 end; Result := c end", Variant(3)},
        {"case single", "begin case 2 of 1: Result := 'a'; 2: Result := 'b'; 3: Result := 'c' end end", Variant("b")},
        {"case range and list", "begin case 7 of 1, 2: Result := 1; 5..8: Result := 2 end end", Variant(2)},
        {"case else", "begin case 9 of 1: Result := 1 else Result := 0 end end", Variant(0)},
        {"case no match", "begin Result := 5; case 9 of 1: Result := 1 end end", Variant(5)},
        {"break in nested block",
         "var i: Integer; begin i := 0; while true do begin i := i + 1; if i = 3 then begin break end end; Result := i end",
         Variant(3)},
        {"continue",
         "var i, s: Integer; begin for i := 1 to 5 do begin if i mod 2 = 0 then continue; s := s + i end; Result := s end",
         Variant(9)},
        {"continue in repeat",
         "var i, s: Integer; begin repeat i := i + 1; if i = 2 then continue; s := s + i until i >= 4; Result := s end",
         Variant(8)},
        {"break in repeat", "var i: Integer; begin repeat i := i + 1; if i = 3 then break until false; Result := i end",
         Variant(3)},
        {"break only inner loop",
         "var i, j, c: Integer; begin for i := 1 to 3 do for j := 1 to 10 do begin if j = 2 then break; c := c + 1 end; "
         "Result := c end",
         Variant(3)},
        {"exit leaves body", "var i: Integer; begin Result := 1; for i := 1 to 10 do begin Result := i; if i = 4 then exit end; Result := 99 end",
         Variant(4)},
        {"finally after exit",
         "begin Result := 0; try Result := 1; exit; Result := 2 finally Result := Result + 10; Result := Result + 100 end end",
         Variant(111)},
        {"except handles", "begin try Result := 1 div 0 except Result := 'caught' end end", Variant("caught")},
        {"except skipped without error", "begin try Result := 1 except Result := 2 end end", Variant(1)},
        {"finally then reraise handled outside",
         "begin Result := ''; try try Foo := 1 finally Result := 'f' end except Result := Result + 'e' end end",
         Variant("fe")},
        {"on clause else", "begin try Result := 1 div 0 except on E: TObject do Result := 'obj' else Result := 'else' end end",
         Variant("obj")},
        {"bare raise reraises to outer",
         "begin Result := ''; try try Result := 1 div 0 except Result := 'in'; raise end except Result := Result + 'out' end end",
         Variant("inout")},
        {"error in handler handled outside",
         "begin try try Result := 1 div 0 except Result := Undefined end except Result := 'outer' end end",
         Variant("outer")},
        {"const section", "var X: Integer; const K = 6; begin Result := K * 7 end", Variant(42)},
        {"string index", "var s: string; begin s := 'abc'; Result := s[2] end", Variant("b")},
        {"string element assignment", "var s: string; begin s := 'abc'; s[2] := 'x'; Result := s end", Variant("axc")},
        {"case-insensitive names", "var Counter: Integer; BEGIN counter := 4; RESULT := COUNTER End", Variant(4)},
        {"comments and empty statements", "begin { a } ; (* b *) ; // c\r\n Result := 1; ; end", Variant(1)},
        {"syntax error in branch never taken", "begin if false then Result := := ) else Result := 2 end", Variant(2)},
        {"bad statement after exit not reached", "begin Result := 1; exit; Result := ) end", Variant(1)},
    };
    for (const BodyCase& c : cases) {
        TKSInterpreterProgram p;
        // A small host function used by a few cases.
        p.adapter().RegisterHostClass("Test", &objectmodel::Object::staticClassInfo());
        // Returns its one argument as a string. The for downto row uses it to build '321'.
        p.adapter().RegisterFunction("Test", "IntS", 1, {3}, 256, [](Variant& r, TKSInterpreterArgs& a) {
            r = Variant(a.arg(0).toString());
        });
        try {
            const Variant v = runScript(c.body, &p);
            EXPECT_TRUE(v.identicalTo(c.expected)) << c.name << " gave " << v.toString() << " of " << v.typeName();
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.name << ": " << e.what();
        }
    }
}

// Every statement form the runner executes must also be passed over by the
// skip walk that reads branches not taken; a form it misreads turns into a
// syntax error in code that never runs. Each form runs once and is skipped in
// every kind of branch not taken.
TEST(ScriptStatements, EveryStatementFormIsKnownToTheSkipWalk)
{
    // Forms that end in an 'if' without 'else' take the 'else' that follows
    // them (Pascal's dangling else); the shape that follows a form with
    // 'else' then reads differently, and the expected value says so.
    struct Form {
        const char* text;
        bool endsInOpenIf = false;
    };
    // The forms include an empty statement, a string full of keywords that the skip walk must read
    // as one literal, nested blocks, a case with a list, a range and an else, the three try
    // shapes, raise, and break/continue/exit.
    const Form forms[] = {
        {"x := x + 1"},
        {"a[2] := x * 3"},
        {"s := Copy('abc', 1, 2) + IntS(-x)"},
        {"s := 'begin end if then else case try'"},
        {"begin x := 1; s := 'a'; end"},
        {"begin begin x := 1 end; begin end end"},
        {"if x > 0 then x := 2", true},
        {"if x > 0 then x := 2 else x := 3"},
        {"if x > 0 then if x < 5 then x := 2 else x := 3", true},
        {"while x < 3 do x := x + 1"},
        {"while x < 3 do begin x := x + 1; s := s + 'w' end"},
        {"repeat x := x + 1; s := s + 'r' until x > 2"},
        {"for i := 1 to 3 do x := x + i"},
        {"for i := 3 downto 1 do begin x := x + i end"},
        {"case x of 0: x := 1; 1, 2: x := 2; 3..5: begin x := 3 end else x := 4 end"},
        {"try x := 1 div 0 except on E: Exception do s := E.Message end"},
        {"try x := 1 except x := 2 end"},
        {"try x := 1 finally x := 2 end"},
        {"try raise Exception.Create('r') except s := 'caught' end"},
        {"for i := 1 to 3 do begin if i = 2 then continue; if i = 3 then break end"},
        {"if x > 100 then exit", true},
        {""},
    };
    // The first shape runs the form. The others place it where it is skipped: the false branch of
    // an if, the branch not taken after True, an unmatched case label, a while that never runs, an
    // empty for range, an except part not entered, and an if False inside repeat. Each shape then
    // sets x to 7.
    const char* shapes[] = {
        "%s; Result := 7",
        "if False then %s else x := 7; Result := x",
        "if True then x := 7 else %s; Result := x",
        "case 2 of 1: %s; 2: x := 7 end; Result := x",
        "while False do %s; x := 7; Result := x",
        "for i := 2 to 1 do %s; x := 7; Result := x",
        "try x := 7 except %s end; Result := x",
        "repeat x := 7; if False then %s until True; Result := x",
    };
    RegisterScriptBindings();  // Copy, Exception
    for (const Form& form : forms) {
        for (const char* shape : shapes) {
            std::string body(shape);
            body.replace(body.find("%s"), 2, form.text);
            const bool elseFollows = std::string(shape).find("%s else") != std::string::npos;
            // Example: "if x > 0 then x := 2" in the second shape reads as "if False then if x > 0
            // then x := 2 else x := 7". The else belongs to the inner if and the outer if has
            // none, so x stays 0.
            const int expected = form.endsInOpenIf && elseFollows ? 0 : 7;
            // Declares i, x, s and a, so every form's names resolve. x is set to 0 explicitly, and
            // the expected value 0 of the open-if case depends on that.
            body = "var i, x: Integer; s: string; a: array[1..3] of Integer; begin x := 0; " + body + " end";
            TKSInterpreterProgram p;
            p.adapter().RegisterHostClass("Test", &objectmodel::Object::staticClassInfo());
            p.adapter().RegisterFunction("Test", "IntS", 1, {3}, 256, [](Variant& r, TKSInterpreterArgs& a) {
                r = Variant(a.arg(0).toString());
            });
            try {
                EXPECT_EQ(runScript(body, &p).toInteger(), expected) << body;
            } catch (const std::exception& e) {
                ADD_FAILURE() << body << "\n  raised " << e.what();
            }
        }
    }
}

// A position of -1 or a null message leaves that part unchecked. Positions are byte offsets into
// the text. In "begin if true do …", 14 is where `do` starts. In "begin Result := 1", End of File
// is reported at 17, the length of the text.
TEST(ScriptStatements, ErrorsCarryCodeMessageAndPosition)
{
    const struct {
        const char* body;
        int code;
        const char* message;
        int position;
    } cases[] = {
        {"begin if 1 then Result := 1 end", kserr::BooleanRequired, "Type of expression must be boolean", -1},
        {"var i: Integer; begin for i := 1.5 to 3 do ; end", kserr::IntegerRequired,
         "Type of expression must be integer", -1},
        {"begin while 1 do ; end", kserr::BooleanRequired, "Type of expression must be boolean", 11},
        {"begin if true do Result := 1 end", kserr::Expected, "'then' expected but 'do' found", 14},
        {"begin if true Result := 1 end", kserr::MissingOperator, "Missing operator or semicolon", 20},
        {"begin Result := 1 (2) end", kserr::Expected, "';' expected but '(' found", 18},
        {"begin Result := 1 Result := 2 end", kserr::MissingOperator, "Missing operator or semicolon", 24},
        {"begin Result = 1 end", kserr::Expected, "';' expected but '=' found", 13},
        {"begin x := 1 end", kserr::Undeclared, "Undeclared Identifier 'x'", 6},
        {"begin Result : 1 end", kserr::Expected, "'=' expected but '1' found", 15},
        {"begin Result := 1", kserr::Expected, "';' expected but End of File found", 17},
        {"begin Result := 1;", kserr::Expected, "'end' expected but End of File found", 18},
        {"begin for 1 to 2 do ; end", kserr::Expected, "Identifier expected but '1' found", 10},
        {"var i: Integer; begin for i := 1 do ; end", kserr::Expected, "'to' or 'downto' expected but 'do' found", 33},
        {"begin case 1 of 1 do Result := 1 end end", kserr::Expected, "':' expected but 'do' found", 18},
        {"begin case 'a' of 1: ; end end", kserr::IntegerRequired, nullptr, -1},
        {"begin try Result := 1 end", kserr::Expected, "'finally' expected but 'end' found", 22},
        {"begin repeat Result := 1 end", kserr::Expected, "'until' expected but 'end' found", 25},
        {"begin raise end", kserr::ReRaise, "Re-raising an exception only allowed in exception handler", -1},
        {"begin raise 5 end", kserr::ClassRequired, "Class type required", -1},
        {"var a: Integer; a: string; begin end", kserr::Redeclared, "Identifier redeclared: 'a'", -1},
        {"var a: array [1..2, 1..2, 1..2, 1..2, 1..2, 1..2, 1..2, 1..2, 1..2, 1..2, 1..2] of Integer; begin end",
         kserr::InvalidDimension, "Invalid array dimension", -1},
        {"var a: array [3..1] of Integer; begin end", kserr::InvalidRange, "Invalid array range", -1},
        {"var a: array 5 of Integer; begin end", kserr::Expected, "'[' or 'Of' expected but '5' found", 13},
        {"var a: array [1 2] of Integer; begin end", kserr::Expected, "'..' expected but '2' found", 16},
        {"var x: Integer; const K 5; begin end", kserr::Expected, "= expected but '5' found", 24},
        {"x := 1", kserr::Undeclared, "Undeclared Identifier 'x'", 0},
        {"var s: string; begin Result := s[1] end", kserr::ExternalInUnit, nullptr, -1},
        {"var s: string; begin s := 'ab'; Result := s[1, 2] end", kserr::TooManyBounds, "Too many array bounds", -1},
        {"var i: Integer; begin Result := i[1] end", kserr::ArrayRequired, "Array type required", -1},
        // An error inside a handler replaces the handled one: a failing
        // script must not end as if it had succeeded.
        {"begin try Result := 1 div 0 except Result := Undefined end end", kserr::Undeclared,
         "Undeclared Identifier 'Undefined'", -1},
        {"var a: array [0..2] of Integer; begin try Result := 1 div 0 except a[5] := 1 end end",
         kserr::IndexOutOfBounds, "Array index out of bounds", -1},
        {"begin try Result := 1 div 0 except on E: TObject do Result := Undefined end end", kserr::Undeclared,
         nullptr, -1},
    };
    for (const auto& c : cases) {
        TKSInterpreterProgram p;
        try {
            runScript(c.body, &p);
            ADD_FAILURE() << c.body << " ran";
        } catch (const EKSInterpreterError& e) {
            EXPECT_EQ(e.code, c.code) << c.body << ": " << e.message;
            if (c.message) {
                EXPECT_EQ(e.message, c.message) << c.body;
            }
            if (c.position >= 0) {
                EXPECT_EQ(e.position, c.position) << c.body;
            }
        } catch (const std::exception& e) {
            // Any other exception must come from outside the script's checks and be recorded as
            // ExternalInUnit. The only such row reads s[1] of an empty string, and its text must
            // be "range check error".
            EXPECT_EQ(c.code, kserr::ExternalInUnit) << c.body << ": " << e.what();
            EXPECT_EQ(p.lastError().code, kserr::ExternalInUnit) << c.body;
            if (c.code == kserr::ExternalInUnit) {
                EXPECT_STREQ(e.what(), "range check error");
            }
        }
    }
}

TEST(ScriptStatements, StatementHookStopsAnEndlessLoop)
{
    TKSInterpreterProgram p;
    int statements = 0;
    bool terminated = false;
    // Counts statements as they run. From the 1000th on, the terminated flag makes every call
    // throw UserBreak, so the endless loop ends with that error and the message "User break".
    p.OnStatement = [&](TKSInterpreterProgram&) {
        if (++statements == 1000)
            terminated = true;  // what a report's cancel button does
        if (terminated)
            throw EKSInterpreterError(kserr::UserBreak);
    };
    auto error = scriptError("begin while true do begin end end", &p);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, kserr::UserBreak);
    EXPECT_EQ(error->message, "User break");
}

// The host's watch runs every few thousand statements (not at every one),
// and its stop request passes every except handler of the script; finally
// parts still run.
TEST(ScriptStatements, StatementWatchStopsScriptsThatCatchEverything)
{
    TKSInterpreterProgram p;
    int watched = 0;
    // Throws on the third call, so the loop must survive two watch calls and their intervals, each
    // pass going through the catch-all except.
    p.setStatementWatch([&] {
        if (++watched == 3)
            throw EKSInterpreterError(kserr::UserBreak);
    });
    p.adapter().RegisterHostClass("Test", &objectmodel::Object::staticClassInfo());
    int finallyRuns = 0;
    p.adapter().RegisterFunction("Test", "CountFinally", 0, {}, 0, [&](Variant&, TKSInterpreterArgs&) { ++finallyRuns; });
    auto error = scriptError("var i: Integer; begin while true do try try i := i + 1 finally CountFinally end "
                             "except on E: TObject do ; else ; end end",
                             &p);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, kserr::UserBreak);
    EXPECT_EQ(watched, 3);
    // The bound assumes a loop pass runs at most 8 statements. At least two full intervals lie
    // before the third watch call, so more than 2 * kWatchInterval / 8 passes, and as many finally
    // runs, must have happened.
    EXPECT_GT(finallyRuns, 2 * TKSInterpreterFunction::kWatchInterval / 8) << "statements between two watches";
}

// Element writes convert to the element type: '7' becomes 7, and the unset a[1] adds 0, giving 7.
// b := a makes b share a's storage, so b[1] := 5 shows up in a[1]. A record is copied on
// assignment instead. The error rows cover an index outside the declared range, too few or too
// many indexes, and index 0 of an empty dynamic array.
TEST(ScriptStatements, ArraysShareAndCheckBounds)
{
    const BodyCase cases[] = {
        {"element types", "var a: array [1..3] of Integer; begin a[2] := '7'; Result := a[2] + a[1] end", Variant(7)},
        {"two dimensions",
         "var a: array [0..1, 1..3] of string; begin a[1, 3] := 'x'; a[0, 1] := 'y'; Result := a[0, 1] + a[1, 3] end",
         Variant("yx")},
        {"negative bounds", "var a: array [-2..2] of Double; begin a[-2] := 1.5; Result := a[-2] end", Variant(1.5)},
        {"arrays are shared on assignment",
         "var a, b: array [1..2] of Integer; begin a[1] := 1; b := a; b[1] := 5; Result := a[1] end", Variant(5)},
        {"variant elements start empty", "var a: array [1..2] of Variant; begin Result := a[1] end", Variant()},
    };
    for (const BodyCase& c : cases) {
        try {
            const Variant v = runScript(c.body);
            EXPECT_TRUE(v.identicalTo(c.expected)) << c.name << " gave " << v.toString();
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.name << ": " << e.what();
        }
    }
    const struct {
        const char* body;
        int code;
    } errors[] = {
        {"var a: array [1..3] of Integer; begin Result := a[4] end", kserr::IndexOutOfBounds},
        {"var a: array [1..3] of Integer; begin a[0] := 1 end", kserr::IndexOutOfBounds},
        {"var a: array [1..3, 1..2] of Integer; begin Result := a[1] end", kserr::NotEnoughBounds},
        {"var a: array [1..3] of Integer; begin Result := a[1, 1] end", kserr::TooManyBounds},
        {"var a: array of Integer; begin Result := a[0] end", kserr::IndexOutOfBounds},
    };
    for (const auto& c : errors) {
        auto error = scriptError(c.body);
        ASSERT_TRUE(error) << c.body;
        EXPECT_EQ(error->code, c.code) << c.body << ": " << error->message;
    }
}

} // namespace
