// The rest of group SysUtils: the null-terminated string routines over script
// strings (a script string is its own buffer, so the destination arguments
// only shape the result), system error texts, and the routines that need raw
// memory, which scripts do not have.
#include "scriptlib/bind_format.h"
#include "scriptlib/bind_util.h"

#include "platform/beep.h"
#include "script/function.h"

#include <cerrno>
#include <cstring>
#include <span>

void registerSysUtilsStringBindings(TKSInterpreterAdapter& registry);

namespace {

using namespace bind;

constexpr const char* kUnit = "SysUtils";

// Clamps a negative count to zero and lets a count past the end keep the whole text:
// limited("hello", 3) gives "hel", limited("hello", -2) gives empty text, limited("hi", 10) gives
// "hi".
std::string limited(const std::string& s, int count) { return s.substr(0, std::size_t(std::max(count, 0))); }

// The tail of `s` from a found position, or empty text (nil) when not found.
std::string from(const std::string& s, std::size_t at) { return at == std::string::npos ? std::string() : s.substr(at); }

// A string argument gives its first character, and empty text gives '\0'. Any other value is read
// as an integer and narrowed to char, so 65 gives 'A'.
char firstChar(const Variant& v)
{
    if (v.isString()) {
        const std::string s = v.toString();
        return s.empty() ? '\0' : s.front();
    }
    return char(v.toInteger());
}


// The C library's message for an errno value. The numbered text is used only when strerror yields
// null.
std::string systemErrorText(int code)
{
    const char* text = std::strerror(code);
    return text ? text : "Unknown error " + std::to_string(code);
}

[[noreturn]] void raiseLastError()
{
    // errno is read once, before the message is built, and that value is used throughout. A code
    // of 0 gives the generic text; 2 gives "System Error.  Code: 2.\r\n" followed by strerror's
    // text.
    const int code = errno;
    throw EKSHostError(code == 0 ? std::string("A call to an OS function failed")
                                 : "System Error.  Code: " + std::to_string(code) + ".\r\n" + systemErrorText(code));
}

// A script string is its own buffer, so the destination argument (index 0) is never written. Each
// routine returns its result as a new value instead. StrEnd and StrECopy answer empty text, the
// tail after the last character.
void registerCopies(TKSInterpreterAdapter& r)
{
    // Captures the registry by reference; it is used only while this function runs.
    auto fn = [&r](const char* name, int params, TKSWrapper w) { function(r, kUnit, name, params, std::move(w)); };
    fn("StrEnd", 1, [](Variant& v, TKSInterpreterArgs&) { v = Variant(std::string()); });
    fn("StrCopy", 2, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(text(a, 1)); });
    fn("StrPCopy", 2, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(text(a, 1)); });
    fn("StrECopy", 2, [](Variant& v, TKSInterpreterArgs&) { v = Variant(std::string()); });
    // The source is argument 1 and the count is argument 2. StrMove('', 'abcdef', 3) gives "abc".
    fn("StrMove", 3, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(limited(text(a, 1), integer(a, 2))); });
    fn("StrLCopy", 3, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(limited(text(a, 1), integer(a, 2))); });
    fn("StrPLCopy", 3, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(limited(text(a, 1), integer(a, 2))); });
    // Destination first, then source: StrCat('ab', 'cd') gives "abcd".
    fn("StrCat", 2, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(text(a, 0) + text(a, 1)); });
    // MaxLen counts the whole result.
    fn("StrLCat", 3, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(limited(text(a, 0) + text(a, 1), integer(a, 2))); });
    fn("StrNew", 1, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(text(a, 0)); });
    fn("StrAlloc", 1, [](Variant& v, TKSInterpreterArgs&) { v = Variant(std::string()); });
    // Counts the terminating NUL as well, so "abc" gives 4.
    fn("StrBufSize", 1, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(int(text(a, 0).size()) + 1); });
    // Nothing is freed, since the value belongs to the script.
    fn("StrDispose", 1, [](Variant&, TKSInterpreterArgs&) {});
}

void registerSearches(TKSInterpreterAdapter& r)
{
    // Each routine shares one wrapper under two names. StrScan('a,b,c', ',') gives ",b,c",
    // StrRScan gives ",c", and a character that is not found gives empty text.
    for (const char* name : {"StrScan", "AnsiStrScan"})
        function(r, kUnit, name, 2, [](Variant& v, TKSInterpreterArgs& a) {
            const std::string s = text(a, 0);
            v = Variant(from(s, s.find(firstChar(a.arg(1)))));
        });
    for (const char* name : {"StrRScan", "AnsiStrRScan"})
        function(r, kUnit, name, 2, [](Variant& v, TKSInterpreterArgs& a) {
            const std::string s = text(a, 0);
            v = Variant(from(s, s.rfind(firstChar(a.arg(1)))));
        });
    for (const char* name : {"StrPos", "AnsiStrPos"})
        function(r, kUnit, name, 2, [](Variant& v, TKSInterpreterArgs& a) {
            const std::string s = text(a, 0);
            v = Variant(from(s, s.find(text(a, 1))));
        });
    // The buffer (argument 0) is ignored. The format is argument 1 and its values come from the
    // open array in argument 2.
    function(r, kUnit, "StrFmt", 3, [](Variant& v, TKSInterpreterArgs& a) {
        const std::vector<Variant> items = openArrayElements(a.arg(2));
        v = Variant(formatArguments(text(a, 1), items));
    });
    function(r, kUnit, "StrLFmt", 4, [](Variant& v, TKSInterpreterArgs& a) {
        const std::vector<Variant> items = openArrayElements(a.arg(3));
        // Formats the whole text first, then cuts it to MaxLen (argument 1).
        v = Variant(limited(formatArguments(text(a, 2), items), integer(a, 1)));
    });
}

void registerSystem(TKSInterpreterAdapter& r)
{
    function(r, kUnit, "SysErrorMessage", 1, [](Variant& v, TKSInterpreterArgs& a) {
        v = Variant(systemErrorText(integer(a, 0)));
    });
    // Always throws, using whatever errno holds at the time of the call.
    function(r, kUnit, "RaiseLastWin32Error", 0, [](Variant&, TKSInterpreterArgs&) { raiseLastError(); });
    function(r, kUnit, "Win32Check", 1, [](Variant& v, TKSInterpreterArgs& a) {
        // A false argument raises the errno error, and a true one answers true.
        if (!boolean(a, 0))
            raiseLastError();
        v = Variant(true);
    });
    // Registers GetLocaleStr and GetLocaleChar in this same unit.
    registerSysUtilsLocaleBindings(r);
    // Formatting reads the locale's settings each time: there is no copy of
    // them to load again.
    function(r, kUnit, "GetFormatSettings", 0, [](Variant&, TKSInterpreterArgs&) {});
    function(r, kUnit, "Beep", 0, [](Variant&, TKSInterpreterArgs&) { platform::beep(); });
    // The exception the running except handler handles; nil outside handlers.
    function(r, kUnit, "ExceptObject", 0, [](Variant& v, TKSInterpreterArgs& a) {
        // Only an interpreter running a function can report a handled exception; any other
        // interpreter gets a nil object value.
        auto* script = dynamic_cast<TKSInterpreterFunction*>(a.interpreter);
        v = script ? script->handledException() : makeObjectValue(nullptr);
    });
    unavailableFunction(r, kUnit, "ExceptAddr", 0, why::kRawMemory);
    // Raw memory and packages are not a script's to hold.
    unavailableFunction(r, kUnit, "AllocMem", 1, why::kRawMemory);
    unavailableFunction(r, kUnit, "CompareMem", 3, why::kRawMemory);
    unavailableFunction(r, kUnit, "FormatBuf", 5, why::kRawMemory);
    unavailableFunction(r, kUnit, "ExceptionErrorMessage", 4, why::kRawMemory);
    unavailableFunction(r, kUnit, "LoadPackage", 1, why::kPackages);
    unavailableFunction(r, kUnit, "UnloadPackage", 1, why::kPackages);
    // Handle routines are registered last, after every routine above.
    registerSysUtilsHandleBindings(r);
}

} // namespace

void registerSysUtilsStringBindings(TKSInterpreterAdapter& registry)
{
    // Registers copies, then searches, then system routines.
    registerCopies(registry);
    registerSearches(registry);
    registerSystem(registry);
}
