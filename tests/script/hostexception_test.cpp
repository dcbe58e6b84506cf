// Host exceptions seen by script handlers: `on E: Class do` binds E to an
// object of the host exception's class, matched along its class chain.
#include "script/hostexception.h"
#include "support.h"

#include <stdexcept>

namespace {

// A unit whose Check function runs `body` inside try and the given handlers.
std::string unitWith(const std::string& body, const std::string& handlers)
{
    // Builds the source of unit Report with one function, Check. The body and handlers are pasted
    // verbatim between try and except, so each handler string must be a complete handler list.
    // Result starts as 'none', so a case where no statement of the handlers ran would return that
    // text. Lines end in CRLF.
    return "unit Report;\r\n"
           "function Check: string;\r\n"
           "begin\r\n"
           "  Result := 'none';\r\n"
           "  try\r\n    " + body + ";\r\n"
           "  except\r\n    " + handlers + "\r\n"
           "  end;\r\n"
           "end;\r\n"
           "end.";
}

// Makes the exception classes known to scripts, so `on` clauses can name them, and adds two host
// functions that fail from C++. The two failures differ in kind: FailConvert throws one of the
// registered classes, EConvertError, while FailPlain throws a std::runtime_error that belongs to
// no script class.
void registerExceptionHost(TKSInterpreterAdapter& r)
{
    r.RegisterHostUnit("Test");
    // Each class is registered one by one under the same host unit. An `on E: X do` clause can
    // only name a class listed here.
    for (const objectmodel::ClassInfo* cls :
         {&Exception::staticClassInfo(), &EScriptError::staticClassInfo(), &EConvertError::staticClassInfo(),
          &EVariantError::staticClassInfo(), &EIntError::staticClassInfo(), &EDivByZero::staticClassInfo(),
          &EMathError::staticClassInfo(), &EZeroDivide::staticClassInfo()})
        r.RegisterHostClass("Test", cls);
    r.RegisterFunction("Test", "FailConvert", 0, {}, 0,
                       [](Variant&, TKSInterpreterArgs&) { throw EConvertError("'x1' is not a valid integer value"); });
    r.RegisterFunction("Test", "FailPlain", 0, {}, 0,
                       [](Variant&, TKSInterpreterArgs&) { throw std::runtime_error("plain failure"); });
}

} // namespace

// Handlers are chosen along the class chain, as the cases expect. `1 div 0` is caught by
// EDivByZero and also by its ancestor EIntError. `1 / 0` passes over EIntError and lands in
// EMathError. A plain std::runtime_error still reaches `on E: Exception`, and its what() text
// becomes E.Message. When no `on` clause matches, the `else` of the handler list runs. A script
// error such as an undeclared name is bound too, with its formatted message.
TEST(ScriptHostExceptions, HandlerBindsTheHostExceptionByClass)
{
    const struct {
        const char* body;
        const char* handlers;
        const char* expected;
    } cases[] = {
        {"Result := 1 div 0", "on E: EDivByZero do Result := E.Message;", "Division by zero"},
        {"Result := 1 div 0", "on E: EIntError do Result := E.Message;", "Division by zero"},
        {"Result := 1 / 0", "on E: EIntError do Result := 'int'; on E: EMathError do Result := E.Message;",
         "Floating point division by zero"},
        {"Result := 1 div 0", "on E: EZeroDivide do Result := 'real'; on E: Exception do Result := 'any';", "any"},
        {"FailConvert", "on E: EConvertError do Result := E.Message;", "'x1' is not a valid integer value"},
        {"FailConvert", "on E: EVariantError do Result := 'variant' else Result := 'else';", "else"},
        {"FailPlain", "on E: EConvertError do Result := 'convert'; on E: Exception do Result := E.Message;",
         "plain failure"},
        {"Result := 'a' - 1", "on E: EKSInterpreterError do Result := 'script';", "script"},
        {"Result := Undeclared1", "on E: Exception do Result := 'bound ' + E.Message;",
         "bound Undeclared Identifier 'Undeclared1'"},
        // The handler's name is writable like any local and gone after the handler.
        {"FailPlain", "on E: Exception do begin E.Message := 'changed'; Result := E.Message end;", "changed"},
        // The handler's object belongs to the exception: freeing it there must
        // not free it twice.
        {"FailConvert", "on E: Exception do begin Result := E.Message; E.Free end;",
         "'x1' is not a valid integer value"},
        {"Result := 1 div 0", "on E: Exception do begin E.Free; E.Free; Result := 'freed' end;", "freed"},
    };
    // Each case gets a fresh program and a fresh registration, so nothing compiled or registered
    // carries over between cases.
    for (const auto& c : cases) {
        TKSInterpreterProgram p;
        registerExceptionHost(p.adapter());
        p.setSource(unitWith(c.body, c.handlers));
        try {
            p.Compile();
            // The body and handlers are streamed into the failure text because they are the only
            // thing that tells the table rows apart.
            EXPECT_EQ(p.callRoutine("Check", {}).toString(), c.expected) << c.body << " / " << c.handlers;
        } catch (const std::exception& e) {
            // A compile or run error becomes a failure for this case only, and the loop goes on to
            // the remaining cases.
            ADD_FAILURE() << c.body << " / " << c.handlers << ": " << e.what();
        }
    }
}

// When no handler matches, the host exception leaves callRoutine with its own C++ type and
// message. The catch names EConvertError itself, not a script error wrapping it.
TEST(ScriptHostExceptions, UnmatchedHostExceptionLeavesUnchanged)
{
    TKSInterpreterProgram p;
    registerExceptionHost(p.adapter());
    p.setSource(unitWith("FailConvert", "on E: EMathError do Result := 'math';"));
    p.Compile();
    try {
        p.callRoutine("Check", {});
        FAIL() << "the exception should leave the routine";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'x1' is not a valid integer value");
    }
}

// hostExceptionFor turns a caught exception_ptr into a script-side Exception object. Library
// exceptions map to script classes: std::out_of_range becomes ERangeError and the variant
// conversion error becomes EVariantError. Script errors keep their formatted message. Something
// that is not even a std::exception, the int 42 here, becomes a base Exception with the text
// "Unknown exception".
TEST(ScriptHostExceptions, MapsCaughtErrorsToTheirClasses)
{
    const struct {
        std::exception_ptr error;
        const char* className;
        const char* message;
    } cases[] = {
        {std::make_exception_ptr(EDivByZero("d")), "EDivByZero", "d"},
        {std::make_exception_ptr(values::VariantError(values::VariantError::Kind::Conversion, "c")),
         "EVariantError", "c"},
        {std::make_exception_ptr(std::out_of_range("r")), "ERangeError", "r"},
        {std::make_exception_ptr(EKSInterpreterError(kserr::Undeclared, -1, "X")), "EKSInterpreterError",
         "Undeclared Identifier 'X'"},
        {std::make_exception_ptr(42), "Exception", "Unknown exception"},
    };
    for (const auto& c : cases) {
        // A null result would make every later line dereference nothing, so ASSERT stops the case
        // first.
        std::shared_ptr<Exception> e = hostExceptionFor(c.error);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->className(), c.className);
        EXPECT_EQ(e->message(), c.message);
        // Every mapped object must descend from Exception, which is what lets an `on E: Exception`
        // handler catch any host failure.
        EXPECT_TRUE(e->inheritsFrom("Exception"));
    }
}
