// Bindings of group SysUtils: Exception and its subclasses, text, number and
// date routines, double-byte helpers and the file-mode constants.
#include "scriptlib/bind_format.h"
#include "scriptlib/bind_util.h"
#include "scriptlib/bindings.h"

#include "expr/numberformat.h"
#include "platform/dialogs.h"
#include "platform/gbk.h"
#include "platform/uitexts.h"
#include "script/error.h"
#include "script/hostexception.h"

#include <cmath>

// Exception classes scripts can name that the interpreter itself never raises.
#define TK_SCRIPT_EXCEPTION(Type, Parent)                                                                  \
    class Type : public Parent {                                                                           \
    public:                                                                                                \
        TK_CLASS_INFO                                                                                      \
        using Parent::Parent;                                                                              \
    };                                                                                                     \
    const objectmodel::ClassInfo& Type::staticClassInfo()                                                     \
    {                                                                                                      \
        static const objectmodel::ClassInfo info = objectmodel::ClassInfo::define<Type>(#Type, &Parent::staticClassInfo()); \
        return info;                                                                                       \
    }

namespace {

// Each line expands to a class that inherits its parent's constructors and a staticClassInfo()
// that builds its ClassInfo once, as a function-local static named after the type and linked to
// the parent's ClassInfo. The script-side hierarchy therefore follows the C++ one: EInvalidOp,
// EOverflow and EUnderflow sit under EMathError, and the rest sit directly under Exception.
TK_SCRIPT_EXCEPTION(EAbort, Exception)
TK_SCRIPT_EXCEPTION(EOutOfMemory, Exception)
TK_SCRIPT_EXCEPTION(EInOutError, Exception)
TK_SCRIPT_EXCEPTION(EInvalidOp, EMathError)
TK_SCRIPT_EXCEPTION(EOverflow, EMathError)
TK_SCRIPT_EXCEPTION(EUnderflow, EMathError)
TK_SCRIPT_EXCEPTION(EInvalidPointer, Exception)
TK_SCRIPT_EXCEPTION(EInvalidCast, Exception)
TK_SCRIPT_EXCEPTION(EAccessViolation, Exception)
TK_SCRIPT_EXCEPTION(EPrivilege, Exception)
TK_SCRIPT_EXCEPTION(EControlC, Exception)
TK_SCRIPT_EXCEPTION(EPropReadOnly, Exception)
TK_SCRIPT_EXCEPTION(EPropWriteOnly, Exception)
TK_SCRIPT_EXCEPTION(EExternalException, Exception)
TK_SCRIPT_EXCEPTION(EAssertionFailed, Exception)
TK_SCRIPT_EXCEPTION(EAbstractError, Exception)
TK_SCRIPT_EXCEPTION(EIntfCastError, Exception)
TK_SCRIPT_EXCEPTION(EInvalidContainer, Exception)
TK_SCRIPT_EXCEPTION(EInvalidInsert, Exception)
TK_SCRIPT_EXCEPTION(EPackageError, Exception)
TK_SCRIPT_EXCEPTION(EOSError, Exception)

using namespace bind;

// Every class, function and constant in this file is registered under this unit name.
constexpr const char* kUnit = "SysUtils";

// Builds messages such as 'abc' is not a valid integer value. Because the function is noreturn,
// callers can use the parsed value right after the failure branch without adding a return.
[[noreturn]] void convertError(const std::string& text, const char* what)
{
    throw EConvertError("'" + text + "' is not a valid " + what);
}


// The format text comes from argument formatArg. The argument at arrayArg is turned into a vector
// of variants by formatArgumentList, and both are passed to the shared formatter.
std::string formatWith(const TKSInterpreterArgs& a, int formatArg, int arrayArg)
{
    const std::vector<Variant> items = formatArgumentList(a.arg(arrayArg));
    return formatArguments(text(a, formatArg), items);
}

// --- Exception --------------------------------------------------------------------

Exception* newException(const TKSInterpreterArgs& a, std::string message, int helpContext = 0)
{
    // The class comes from the object the constructor was called on, so calling Create on EAbort
    // gives an EAbort and not a plain Exception. Without a class no object is created, and the
    // cast check below then calls invalidCast.
    const objectmodel::ClassInfo* cls = classOf(a.object);
    std::unique_ptr<objectmodel::Object> object = cls ? cls->create() : nullptr;
    auto* exception = dynamic_cast<Exception*>(object.get());
    if (!exception)
        invalidCast();
    // Ownership stays with the unique_ptr until the cast is confirmed. The object is released only
    // then, so an object of a non-Exception class is deleted by the unique_ptr. The caller
    // receives the raw pointer and wraps it with makeObjectValue.
    object.release();
    exception->setMessage(std::move(message));
    exception->setHelpContext(helpContext);
    return exception;
}

// Registers Exception, its constructors and properties, every subclass, and the Abort,
// OutOfMemoryError and ShowException routines.
void registerException(TKSInterpreterAdapter& r)
{
    const objectmodel::ClassInfo& cls = Exception::staticClassInfo();
    r.RegisterHostClass(kUnit, &cls);
    // Turns the raw pointer returned by newException into a script object value. Each constructor
    // below passes its result through this lambda.
    auto created = [](Exception* e) { return makeObjectValue(e); };
    // Constructors are bound as getters with their parameter counts. Res variants load the message
    // by integer id through platform::loadText. Fmt variants format the message with the array
    // argument that follows. Help variants take the help context from the last argument; every
    // other constructor leaves it at 0.
    ClassBinder(r, cls)
        .get("Create", 1, [=](Variant& v, TKSInterpreterArgs& a) { v = created(newException(a, text(a, 0))); })
        .get("CreateFmt", 2, [=](Variant& v, TKSInterpreterArgs& a) { v = created(newException(a, formatWith(a, 0, 1))); })
        .get("CreateRes", 1, [=](Variant& v, TKSInterpreterArgs& a) {
            v = created(newException(a, platform::loadText(integer(a, 0))));
        })
        .get("CreateResFmt", 2, [=](Variant& v, TKSInterpreterArgs& a) {
            // The message is loaded by id and then formatted with argument 1, so the loaded text
            // acts as the format string.
            v = created(newException(a, formatArguments(platform::loadText(integer(a, 0)), formatArgumentList(a.arg(1)))));
        })
        .get("CreateHelp", 2, [=](Variant& v, TKSInterpreterArgs& a) {
            v = created(newException(a, text(a, 0), integer(a, 1)));
        })
        .get("CreateFmtHelp", 3, [=](Variant& v, TKSInterpreterArgs& a) {
            v = created(newException(a, formatWith(a, 0, 1), integer(a, 2)));
        })
        .get("CreateResHelp", 2, [=](Variant& v, TKSInterpreterArgs& a) {
            v = created(newException(a, platform::loadText(integer(a, 0)), integer(a, 1)));
        })
        .get("CreateResFmtHelp", 3, [=](Variant& v, TKSInterpreterArgs& a) {
            v = created(newException(a, formatArguments(platform::loadText(integer(a, 0)), formatArgumentList(a.arg(1))),
                                     integer(a, 2)));
        })
        .get("Message", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<Exception>(a).message()); })
        .set("Message", [](Variant& v, TKSInterpreterArgs& a) { self<Exception>(a).setMessage(v.toString()); })
        .get("HelpContext", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<Exception>(a).helpContext()); })
        .set("HelpContext", [](Variant& v, TKSInterpreterArgs& a) { self<Exception>(a).setHelpContext(v.toInteger()); });

    // Registers each subclass under the same unit. The list covers both the classes declared above
    // and those the interpreter raises itself, such as EDivByZero, ERangeError, EConvertError and
    // EVariantError.
    for (const objectmodel::ClassInfo* c :
         {&EAbort::staticClassInfo(), &EOutOfMemory::staticClassInfo(), &EInOutError::staticClassInfo(),
          &EIntError::staticClassInfo(), &EDivByZero::staticClassInfo(), &ERangeError::staticClassInfo(),
          &EIntOverflow::staticClassInfo(), &EMathError::staticClassInfo(), &EInvalidOp::staticClassInfo(),
          &EZeroDivide::staticClassInfo(), &EOverflow::staticClassInfo(), &EUnderflow::staticClassInfo(),
          &EInvalidPointer::staticClassInfo(), &EInvalidCast::staticClassInfo(), &EConvertError::staticClassInfo(),
          &EAccessViolation::staticClassInfo(), &EPrivilege::staticClassInfo(), &EControlC::staticClassInfo(),
          &EVariantError::staticClassInfo(), &EPropReadOnly::staticClassInfo(), &EPropWriteOnly::staticClassInfo(),
          &EExternalException::staticClassInfo(), &EAssertionFailed::staticClassInfo(),
          &EAbstractError::staticClassInfo(), &EIntfCastError::staticClassInfo(),
          &EInvalidContainer::staticClassInfo(), &EInvalidInsert::staticClassInfo(),
          &EPackageError::staticClassInfo(), &EOSError::staticClassInfo()})
        r.RegisterHostClass(kUnit, c);

    // Abort always raises EAbort with a fixed message, so scripts can catch it by class.
    function(r, kUnit, "Abort", 0, [](Variant&, TKSInterpreterArgs&) { throw EAbort("Operation aborted"); });
    // Raises EOutOfMemory with a fixed message.
    function(r, kUnit, "OutOfMemoryError", 0, [](Variant&, TKSInterpreterArgs&) { throw EOutOfMemory("Out of memory"); });
    // Only argument 0 is read. The message of that exception object is shown through the platform
    // message dialog.
    function(r, kUnit, "ShowException", 2, [](Variant&, TKSInterpreterArgs& a) {
        platform::showMessage(objectArg<Exception>(a, 0)->message());
    });
}

// --- Text -------------------------------------------------------------------------

std::string asciiCase(std::string s, bool upper)
{
    // Only the ASCII letters a–z and A–Z are changed. Bytes at 0x80 and above are left as they
    // are, so double-byte characters pass through unchanged.
    for (char& c : s) {
        if (upper && c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        else if (!upper && c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return s;
}

// Reduces a comparison result to -1, 0 or 1; for example, sign(-7) gives -1.
int sign(int n) { return (n > 0) - (n < 0); }

// CompareStr: the difference of the first differing bytes, else of the lengths.
int compareBytes(std::string_view a, std::string_view b)
{
    // Bytes are compared as unsigned values, so 0xB0 sorts after 'z'. For example, "abc" against
    // "abd" gives 'c' - 'd' = -1. When one text is a prefix of the other, the length difference
    // decides: "ab" against "abc" gives -1.
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i])
            return int(static_cast<unsigned char>(a[i])) - int(static_cast<unsigned char>(b[i]));
    return int(a.size()) - int(b.size());
}

std::string trimmed(std::string_view s, bool left, bool right)
{
    // Any byte up to and including the space character counts as blank, which covers tab, CR, LF
    // and the other control bytes. Bytes at 0x80 and above are never trimmed. For text that is
    // entirely blank, the right loop stops at begin and the result is empty.
    std::size_t begin = 0, end = s.size();
    while (left && begin < end && static_cast<unsigned char>(s[begin]) <= ' ')
        ++begin;
    while (right && end > begin && static_cast<unsigned char>(s[end - 1]) <= ' ')
        --end;
    return std::string(s.substr(begin, end - begin));
}

// Wraps the text in the quote character and doubles every quote inside it. For example, it's with
// an apostrophe becomes 'it''s'.
std::string quoted(std::string_view s, char quote)
{
    std::string out(1, quote);
    for (char c : s) {
        out += c;
        if (c == quote)
            out += quote;
    }
    return out + quote;
}

// The text inside leading quotes with doubled quotes undone; the rest of the
// text after the closing quote is returned through `rest`.
std::string dequoted(std::string_view s, char quote, std::string* rest = nullptr)
{
    // When the text does not start with the quote character, the result is empty and rest receives
    // the whole text.
    if (s.empty() || s[0] != quote) {
        if (rest)
            *rest = std::string(s);
        return {};
    }
    std::string out;
    // A pair of quotes stands for one quote character; a single quote closes the text. For
    // example, 'a''b'cd gives a'b with rest cd. Unterminated text such as 'ab gives ab with an
    // empty rest.
    std::size_t i = 1;
    while (i < s.size()) {
        if (s[i] == quote) {
            if (i + 1 < s.size() && s[i + 1] == quote) {
                out += quote;
                i += 2;
                continue;
            }
            ++i;
            break;
        }
        // The loop steps by whole characters, so a trail byte that happens to equal the quote byte
        // is copied and is not taken as a closing quote.
        const std::size_t n = platform::charLength(s, i);
        out.append(s.substr(i, n));
        i += n;
    }
    if (rest)
        *rest = std::string(s.substr(std::min(i, s.size())));
    return out;
}

// CR, LF and CRLF each become exactly one CRLF. For example, a CR b LF c CR LF becomes a CRLF b
// CRLF c CRLF. LF followed by CR counts as two line breaks.
std::string adjustLineBreaks(std::string_view s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r' || s[i] == '\n') {
            out += "\r\n";
            if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')
                ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The first character must be an ASCII letter or an underscore; the rest may also be digits. Empty
// text and any byte outside ASCII make the result false.
bool isValidIdent(std::string_view s)
{
    auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    if (s.empty() || !alpha(s[0]))
        return false;
    for (char c : s)
        if (!alpha(c) && !(c >= '0' && c <= '9'))
            return false;
    return true;
}

// The byte offset of each whole character's start.
std::vector<std::size_t> characterStarts(std::string_view s)
{
    // For example, for a, then a two-byte character, then b, the result is {0, 1, 3}. The size of
    // the result is the number of characters in the text.
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < s.size(); i += platform::charLength(s, i))
        starts.push_back(i);
    return starts;
}

// 0 single byte, 1 lead byte, 2 trail byte of the byte at a 0-based offset.
int byteType(std::string_view s, std::size_t offset)
{
    // A trail byte cannot be told apart when looked at alone, so the walk starts at the beginning
    // of the text. With the example above, offset 1 gives 1, offset 2 gives 2 and offset 3 gives
    // 0. An offset past the end also gives 0.
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = platform::charLength(s, i);
        if (offset < i + n)
            return n == 1 ? 0 : (offset == i ? 1 : 2);
        i += n;
    }
    return 0;
}

// AnsiPos: a match counts only when it starts on a character boundary.
int ansiPos(std::string_view sub, std::string_view s)
{
    // The result is a 1-based byte position, or 0 when there is no match. Empty search text always
    // gives 0. Stepping by characters means a match that would start on a trail byte is never
    // reported.
    if (sub.empty())
        return 0;
    for (std::size_t i = 0; i < s.size(); i += platform::charLength(s, i))
        if (s.substr(i, sub.size()) == sub)
            return int(i) + 1;
    return 0;
}

// Returns the whole last character, which may be two bytes long. Empty text gives empty text.
std::string lastCharacter(std::string_view s)
{
    const std::vector<std::size_t> starts = characterStarts(s);
    return starts.empty() ? std::string() : std::string(s.substr(starts.back()));
}

int lastDelimiter(std::string_view delimiters, std::string_view s)
{
    int found = 0;
    for (std::size_t i = 0; i < s.size(); i += platform::charLength(s, i))
        if (platform::charLength(s, i) == 1 && delimiters.find(s[i]) != std::string_view::npos)
            found = int(i) + 1;
    return found;
}

// index is 1-based. The result is false when index is out of range or when the byte there belongs
// to a double-byte character.
bool isDelimiterAt(std::string_view delimiters, std::string_view s, int index)
{
    if (index < 1 || std::size_t(index) > s.size() || byteType(s, std::size_t(index) - 1) != 0)
        return false;
    return delimiters.find(s[std::size_t(index) - 1]) != std::string_view::npos;
}

// A negative limit gives empty text. A limit longer than the text keeps the whole text, because
// substr stops at the end. The cut is by bytes and can split a double-byte character.
std::string limited(std::string_view s, int maxLength)
{
    return std::string(s.substr(0, std::size_t(std::max(0, maxLength))));
}

// Binds the case, trim, quote, compare and double-byte routines. Most of them share the two
// wrapper lambdas defined here.
void registerTexts(TKSInterpreterAdapter& r)
{
    using F = std::string (*)(std::string_view);
    // Wraps a function from one string to one string as a script routine that takes one text
    // argument.
    auto textFunction = [&r](const char* name, F f) {
        function(r, kUnit, name, 1, [f](Variant& v, TKSInterpreterArgs& a) { v = Variant(f(text(a, 0))); });
    };
    // When params is 3, both texts are cut to the byte length given in the third argument before
    // they are compared. For example, StrLComp("abcX", "abcY", 3) gives 0.
    auto compareFunction = [&r](const char* name, int params, int (*f)(std::string_view, std::string_view)) {
        function(r, kUnit, name, params, [f, params](Variant& v, TKSInterpreterArgs& a) {
            std::string x = text(a, 0), y = text(a, 1);
            if (params == 3) {
                x = limited(x, integer(a, 2));
                y = limited(y, integer(a, 2));
            }
            v = Variant(f(x, y));
        });
    };
    // The plain names change ASCII letters only. The Ansi names go through the platform case
    // mapping, which can also change letters outside ASCII.
    F upperAscii = [](std::string_view s) { return asciiCase(std::string(s), true); };
    F lowerAscii = [](std::string_view s) { return asciiCase(std::string(s), false); };
    F upperAnsi = [](std::string_view s) { return platform::upperCase(s); };
    F lowerAnsi = [](std::string_view s) { return platform::lowerCase(s); };
    textFunction("UpperCase", upperAscii);
    textFunction("LowerCase", lowerAscii);
    textFunction("StrUpper", upperAscii);
    textFunction("StrLower", lowerAscii);
    textFunction("AnsiUpperCase", upperAnsi);
    textFunction("AnsiLowerCase", lowerAnsi);
    textFunction("AnsiStrUpper", upperAnsi);
    textFunction("AnsiStrLower", lowerAnsi);
    // The file-name variants use exactly the same mapping as AnsiUpperCase and AnsiLowerCase.
    textFunction("AnsiUpperCaseFileName", upperAnsi);
    textFunction("AnsiLowerCaseFileName", lowerAnsi);
    // StrPas returns a copy of its argument unchanged.
    textFunction("StrPas", [](std::string_view s) { return std::string(s); });
    textFunction("Trim", [](std::string_view s) { return trimmed(s, true, true); });
    textFunction("TrimLeft", [](std::string_view s) { return trimmed(s, true, false); });
    textFunction("TrimRight", [](std::string_view s) { return trimmed(s, false, true); });
    textFunction("QuotedStr", [](std::string_view s) { return quoted(s, '\''); });
    textFunction("AdjustLineBreaks", adjustLineBreaks);
    textFunction("AnsiLastChar", lastCharacter);
    textFunction("AnsiStrLastChar", lastCharacter);

    // The plain comparisons return the raw byte difference; for example, CompareText("abc", "ABD")
    // gives 'C' - 'D' = -1.
    auto bytes = [](std::string_view a, std::string_view b) { return compareBytes(a, b); };
    auto asciiText = [](std::string_view a, std::string_view b) {
        return compareBytes(asciiCase(std::string(a), true), asciiCase(std::string(b), true));
    };
    // The Ansi comparisons return only -1, 0 or 1. The case-insensitive ones use the platform
    // comparison instead of the ASCII upper-casing.
    auto ansiBytes = [](std::string_view a, std::string_view b) { return sign(compareBytes(a, b)); };
    auto ansiText = [](std::string_view a, std::string_view b) { return sign(platform::compareTextIgnoreCase(a, b)); };
    compareFunction("CompareStr", 2, bytes);
    compareFunction("CompareText", 2, asciiText);
    compareFunction("StrComp", 2, bytes);
    compareFunction("StrIComp", 2, asciiText);
    compareFunction("StrLComp", 3, bytes);
    compareFunction("StrLIComp", 3, asciiText);
    compareFunction("AnsiCompareStr", 2, ansiBytes);
    compareFunction("AnsiCompareText", 2, ansiText);
    compareFunction("AnsiStrComp", 2, ansiBytes);
    compareFunction("AnsiStrIComp", 2, ansiText);
    compareFunction("AnsiStrLComp", 3, ansiBytes);
    compareFunction("AnsiStrLIComp", 3, ansiText);
    compareFunction("AnsiCompareFileName", 2, ansiText);

    // Counts bytes up to the first NUL. When there is no NUL, find returns npos, so std::min gives
    // the full size.
    function(r, kUnit, "StrLen", 1, [](Variant& v, TKSInterpreterArgs& a) {
        const std::string s = text(a, 0);
        v = Variant(int(std::min(s.size(), s.find('\0'))));
    });
    // Only the first byte of the quote argument is used; an empty quote argument falls back to the
    // apostrophe.
    function(r, kUnit, "AnsiQuotedStr", 2, [](Variant& v, TKSInterpreterArgs& a) {
        const std::string q = text(a, 1);
        v = Variant(quoted(text(a, 0), q.empty() ? '\'' : q[0]));
    });
    // The flag list marks the first parameter as by-reference. After the quoted part is extracted,
    // that variable receives the text that follows the closing quote.
    function(r, kUnit, "AnsiExtractQuotedStr", 2, [](Variant& v, TKSInterpreterArgs& a) {
        const std::string q = text(a, 1);
        std::string rest;
        v = Variant(dequoted(text(a, 0), q.empty() ? '\'' : q[0], &rest));
        setVar(a, 0, Variant(rest));
    }, {kstype::VarParam | 256, 256});
    // Uses the same parse as AnsiExtractQuotedStr, but the remainder is dropped and no argument is
    // written back.
    function(r, kUnit, "ExtractQuotedString", 2, [](Variant& v, TKSInterpreterArgs& a) {
        const std::string q = text(a, 1);
        v = Variant(dequoted(text(a, 0), q.empty() ? '\'' : q[0]));
    });
    function(r, kUnit, "IsValidIdent", 1, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(isValidIdent(text(a, 0))); });
    // Returns the platform text stored under the given integer id.
    function(r, kUnit, "LoadStr", 1, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(platform::loadText(integer(a, 0))); });
    function(r, kUnit, "AnsiPos", 2, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(ansiPos(text(a, 0), text(a, 1))); });
    // ByteType takes a 1-based index, and values below 1 are treated as 1. StrByteType below takes
    // a 0-based offset, and negative offsets are treated as 0.
    function(r, kUnit, "ByteType", 2, [](Variant& v, TKSInterpreterArgs& a) {
        v = Variant(byteType(text(a, 0), std::size_t(std::max(1, integer(a, 1))) - 1));
    });
    function(r, kUnit, "StrByteType", 2, [](Variant& v, TKSInterpreterArgs& a) {
        v = Variant(byteType(text(a, 0), std::size_t(std::max(0, integer(a, 1)))));
    });
    // Counts the characters that start within the first n bytes. For example, a, then a two-byte
    // character, then b, with n = 2 gives 2, because the lead byte at offset 1 is a start even
    // though its trail byte is cut off.
    function(r, kUnit, "ByteToCharLen", 2, [](Variant& v, TKSInterpreterArgs& a) {
        const std::string s = text(a, 0);
        const std::vector<std::size_t> starts = characterStarts(limited(s, integer(a, 1)));
        v = Variant(int(starts.size()));
    });
    // starts[n] is where character n + 1 begins, which equals the byte length of the first n
    // characters. For a, a two-byte character, b, a count of 2 gives 3. A count at or beyond the
    // character total gives the full length, and a count of 0 or less gives 0.
    function(r, kUnit, "CharToByteLen", 2, [](Variant& v, TKSInterpreterArgs& a) {
        const std::string s = text(a, 0);
        const std::vector<std::size_t> starts = characterStarts(s);
        const int chars = integer(a, 1);
        v = Variant(chars <= 0 ? 0 : std::size_t(chars) >= starts.size() ? int(s.size()) : int(starts[std::size_t(chars)]));
    });
    // upper_bound counts the starts at or before the byte's offset, which is the 1-based number of
    // the character that holds that byte. For a, a two-byte character, b, byte index 3 (offset 2)
    // gives 2. An index out of range gives 0.
    function(r, kUnit, "ByteToCharIndex", 2, [](Variant& v, TKSInterpreterArgs& a) {
        const std::string s = text(a, 0);
        const int index = integer(a, 1);
        int result = 0;
        if (index >= 1 && std::size_t(index) <= s.size()) {
            const std::vector<std::size_t> starts = characterStarts(s);
            result = int(std::upper_bound(starts.begin(), starts.end(), std::size_t(index) - 1) - starts.begin());
        }
        v = Variant(result);
    });
    // Converts a 1-based character number to the 1-based byte index where it starts. With the same
    // text, character 3 gives starts[2] + 1 = 4. An index out of range gives 0.
    function(r, kUnit, "CharToByteIndex", 2, [](Variant& v, TKSInterpreterArgs& a) {
        const std::vector<std::size_t> starts = characterStarts(text(a, 0));
        const int index = integer(a, 1);
        v = Variant(index >= 1 && std::size_t(index) <= starts.size() ? int(starts[std::size_t(index) - 1]) + 1 : 0);
    });
    // Both backslash and forward slash count as path delimiters.
    function(r, kUnit, "IsPathDelimiter", 2, [](Variant& v, TKSInterpreterArgs& a) {
        v = Variant(isDelimiterAt("\\/", text(a, 0), integer(a, 1)));
    });
    function(r, kUnit, "IsDelimiter", 3, [](Variant& v, TKSInterpreterArgs& a) {
        v = Variant(isDelimiterAt(text(a, 0), text(a, 1), integer(a, 2)));
    });
    function(r, kUnit, "LastDelimiter", 2, [](Variant& v, TKSInterpreterArgs& a) {
        v = Variant(lastDelimiter(text(a, 0), text(a, 1)));
    });
}

// --- Numbers ---------------------------------------------------------------------

long long integerOf(const std::string& s)
{
    // Accepts any value from INT32_MIN to UINT32_MAX, so both signed and unsigned 32-bit texts
    // pass. Anything outside that range, or text that does not parse, raises EConvertError.
    const std::optional<std::int64_t> n = values::parseInteger(s);
    if (!n || *n < INT32_MIN || *n > UINT32_MAX)
        convertError(s, "integer value");
    return *n;
}

// Text that parseFloat rejects raises EConvertError, naming it a floating point value.
double floatOf(const std::string& s)
{
    const std::optional<double> d = values::parseFloat(s);
    if (!d)
        convertError(s, "floating point value");
    return *d;
}

// FloatToStrF formats: general, exponent, fixed, number, currency.
std::string floatToStrF(double value, int format, int precision, int digits)
{
    // Precision is clamped to 1–18 and digits to 0–18, so out-of-range script values never reach
    // the pattern builder.
    precision = std::clamp(precision, 1, 18);
    digits = std::clamp(digits, 0, 18);
    // Built by appending: GCC 12 warns falsely (-Wrestrict) about "literal" + string temporaries.
    auto pattern = [](const char* integer, int decimals, int exponentDigits = 0) {
        std::string text = integer;
        if (decimals > 0)
            text.append(".").append(std::size_t(decimals), '0');
        if (exponentDigits > 0)
            text.append("E+").append(std::size_t(exponentDigits), '0');
        return text;
    };
    // Format 1 puts precision minus 1 digits after the point and uses at least one exponent digit;
    // precision 4 with digits 2 gives 0.000E+00. Formats 3 and 4 share the grouped pattern. Format
    // 0 and any unknown format fall back to general formatting at the given precision.
    switch (format) {
    case 1: return numberformat::formatNumber(pattern("0", precision - 1, std::max(1, digits)), value);
    case 2: return numberformat::formatNumber(pattern("0", digits), value);
    case 3:
    case 4: return numberformat::formatNumber(pattern("#,##0", digits), value);
    default: return values::formatFloat(value, precision);
    }
}

void registerNumbers(TKSInterpreterAdapter& r)
{
    // The value is read as 64-bit, so integers beyond the 32-bit range print in full.
    function(r, kUnit, "IntToStr", 1, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(std::to_string(a.arg(0).toInt64())); });
    // The digit count, clamped to 0–32, becomes the precision of an x conversion; for example, 4
    // gives the pattern %.4x.
    function(r, kUnit, "IntToHex", 2, [](Variant& v, TKSInterpreterArgs& a) {
        Variant args[] = {a.arg(0)};
        const int digits = std::clamp(integer(a, 1), 0, 32);
        v = Variant(formatArguments("%." + std::to_string(digits) + "x", args));
    });
    function(r, kUnit, "StrToInt", 1, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(int(integerOf(text(a, 0)))); });
    // Uses the same range check as integerOf. A text that fails the check returns the second
    // argument and raises no exception.
    function(r, kUnit, "StrToIntDef", 2, [](Variant& v, TKSInterpreterArgs& a) {
        const std::optional<std::int64_t> n = values::parseInteger(text(a, 0));
        v = Variant(n && *n >= INT32_MIN && *n <= UINT32_MAX ? int(*n) : integer(a, 1));
    });
    function(r, kUnit, "StrToFloat", 1, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(floatOf(text(a, 0))); });
    // The text is parsed as a double, with the same EConvertError on failure, and then converted
    // with Currency::fromDouble.
    function(r, kUnit, "StrToCurr", 1, [](Variant& v, TKSInterpreterArgs& a) {
        v = Variant(values::Currency::fromDouble(floatOf(text(a, 0))));
    });
    function(r, kUnit, "FloatToStr", 1, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(values::formatFloat(number(a, 0))); });
    // Formats the scaled currency value directly, so it does not round-trip through double.
    function(r, kUnit, "CurrToStr", 1, [](Variant& v, TKSInterpreterArgs& a) {
        v = Variant(values::formatCurrency(a.arg(0).toCurrency().scaled));
    });
    function(r, kUnit, "FloatToStrF", 4, [](Variant& v, TKSInterpreterArgs& a) {
        v = Variant(floatToStrF(number(a, 0), integer(a, 1), integer(a, 2), integer(a, 3)));
    });
    // Precision is fixed at 18, the largest value floatToStrF allows, so general formatting keeps
    // full precision.
    function(r, kUnit, "CurrToStrF", 3, [](Variant& v, TKSInterpreterArgs& a) {
        v = Variant(floatToStrF(number(a, 0), integer(a, 1), 18, integer(a, 2)));
    });
    // FormatFloat and FormatCurr share one implementation. The value is read as a double in both.
    for (const char* name : {"FormatFloat", "FormatCurr"})
        function(r, kUnit, name, 2, [](Variant& v, TKSInterpreterArgs& a) {
            v = Variant(numberformat::formatNumber(text(a, 0), number(a, 1)));
        });
    function(r, kUnit, "Format", 2, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(formatWith(a, 0, 1)); });
    // The first parameter is by-reference and receives the formatted text. The format comes from
    // argument 1 and the array from argument 2.
    function(r, kUnit, "FmtStr", 3, [](Variant&, TKSInterpreterArgs& a) { setVar(a, 0, Variant(formatWith(a, 1, 2))); },
             {kstype::VarParam | 256, 256, 0});
}

// --- Dates -----------------------------------------------------------------------

double dateOf(const std::string& s, const char* what)
{
    // The what text names the expected kind in the error, for example 'x' is not a valid date.
    const std::optional<double> d = values::parseDateTime(s);
    if (!d)
        convertError(s, what);
    return *d;
}

// Months are counted from year 0 as year * 12 + month - 1. The shift is applied, the count is
// split back into year and month, and the day is clamped to the last day of the target month. The
// time fields are carried over unchanged. For example, 31 Jan 2024 plus 1 gives count 24289, which
// is February 2024, day 29. March 2024 minus 3 gives count 24287, which is December 2023.
double incMonth(double date, int months)
{
    values::DateTimeParts p = values::decodeDateTime(date);
    long long month = (long long)p.year * 12 + (p.month - 1) + months;
    p.year = int(month / 12);
    p.month = int(month % 12) + 1;
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int last = days[p.month - 1] + (p.month == 2 && values::isLeapYear(p.year) ? 1 : 0);
    p.day = std::min(p.day, last);
    return values::encodeDateTime(p);
}

void registerDates(TKSInterpreterAdapter& r)
{
    // Wraps a double day count as a date variant, so scripts see a date rather than a plain float.
    auto date = [](double d) { return Variant::fromDate(d); };
    function(r, kUnit, "EncodeDate", 3, [=](Variant& v, TKSInterpreterArgs& a) {
        v = date(values::encodeDate(integer(a, 0), integer(a, 1), integer(a, 2)));
    });
    function(r, kUnit, "EncodeTime", 4, [=](Variant& v, TKSInterpreterArgs& a) {
        v = date(values::encodeTime(integer(a, 0), integer(a, 1), integer(a, 2), integer(a, 3)));
    });
    // Marks the output parameters of DecodeDate and DecodeTime as by-reference, so setVar can
    // write back to the caller's variables.
    const int var = kstype::VarParam;
    function(r, kUnit, "DecodeDate", 4, [](Variant&, TKSInterpreterArgs& a) {
        const values::DateTimeParts p = values::decodeDateTime(a.arg(0).toDate());
        setVar(a, 1, Variant(p.year));
        setVar(a, 2, Variant(p.month));
        setVar(a, 3, Variant(p.day));
    }, {0, var, var, var});
    function(r, kUnit, "DecodeTime", 5, [](Variant&, TKSInterpreterArgs& a) {
        const values::DateTimeParts p = values::decodeDateTime(a.arg(0).toDate());
        setVar(a, 1, Variant(p.hour));
        setVar(a, 2, Variant(p.minute));
        setVar(a, 3, Variant(p.second));
        setVar(a, 4, Variant(p.msec));
    }, {0, var, var, var, var});
    function(r, kUnit, "DayOfWeek", 1, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(values::dayOfWeek(a.arg(0).toDate())); });
    function(r, kUnit, "Date", 0, [=](Variant& v, TKSInterpreterArgs&) { v = date(values::currentDate()); });
    function(r, kUnit, "Now", 0, [=](Variant& v, TKSInterpreterArgs&) { v = date(values::currentDateTime()); });
    // The result is the fraction after the whole day, so it holds only the time of day.
    function(r, kUnit, "Time", 0, [=](Variant& v, TKSInterpreterArgs&) {
        const double now = values::currentDateTime();
        v = date(now - std::floor(now));
    });
    function(r, kUnit, "IncMonth", 2, [=](Variant& v, TKSInterpreterArgs& a) { v = date(incMonth(a.arg(0).toDate(), integer(a, 1))); });
    function(r, kUnit, "IsLeapYear", 1, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(values::isLeapYear(integer(a, 0))); });
    // DateToStr uses the current short date format and TimeToStr uses the long time format, both
    // taken from formatSettings.
    function(r, kUnit, "DateToStr", 1, [](Variant& v, TKSInterpreterArgs& a) {
        v = Variant(values::formatDateTime(values::formatSettings().ShortDateFormat, a.arg(0).toDate()));
    });
    function(r, kUnit, "TimeToStr", 1, [](Variant& v, TKSInterpreterArgs& a) {
        v = Variant(values::formatDateTime(values::formatSettings().LongTimeFormat, a.arg(0).toDate()));
    });
    function(r, kUnit, "DateTimeToStr", 1, [](Variant& v, TKSInterpreterArgs& a) {
        v = Variant(values::dateTimeToString(a.arg(0).toDate()));
    });
    // floor drops the time of day and keeps only the date. StrToTime below keeps only the
    // fraction. Both share dateOf, so failures raise EConvertError that names the expected kind.
    function(r, kUnit, "StrToDate", 1, [=](Variant& v, TKSInterpreterArgs& a) {
        v = date(std::floor(dateOf(text(a, 0), "date")));
    });
    function(r, kUnit, "StrToTime", 1, [=](Variant& v, TKSInterpreterArgs& a) {
        const double d = dateOf(text(a, 0), "time");
        v = date(d - std::floor(d));
    });
    function(r, kUnit, "StrToDateTime", 1, [=](Variant& v, TKSInterpreterArgs& a) { v = date(dateOf(text(a, 0), "date and time")); });
    function(r, kUnit, "FormatDateTime", 2, [](Variant& v, TKSInterpreterArgs& a) {
        v = Variant(values::formatDateTime(text(a, 0), a.arg(1).toDate()));
    });
    // The first parameter is by-reference and receives the text produced from the format in
    // argument 1 and the date in argument 2.
    function(r, kUnit, "DateTimeToString", 3, [](Variant&, TKSInterpreterArgs& a) {
        setVar(a, 0, Variant(values::formatDateTime(text(a, 1), a.arg(2).toDate())));
    }, {var | 256, 256, 0});
}

} // namespace

// The null-terminated string routines and the rest (bind_sysutils_strings.cpp).
void registerSysUtilsStringBindings(TKSInterpreterAdapter& registry);

// Registers the exception classes, text, number and date routines, then the file and string
// bindings, and finally the constants. In fmOpen values the access mode sits in the low bits and
// the share mode in 0x10 to 0x40, so the two can be combined with or. faAnyFile is 0x3F, the union
// of the six attribute bits 1, 2, 4, 8, 0x10 and 0x20.
void registerSysUtilsBindings(TKSInterpreterAdapter& registry)
{
    registerException(registry);
    registerTexts(registry);
    registerNumbers(registry);
    registerDates(registry);
    registerSysUtilsFileBindings(registry);
    registerSysUtilsStringBindings(registry);
    constants(registry, kUnit,
              {{"fmOpenRead", 0},        {"fmOpenWrite", 1},       {"fmOpenReadWrite", 2},   {"fmShareCompat", 0},
               {"fmShareExclusive", 0x10}, {"fmShareDenyWrite", 0x20}, {"fmShareDenyRead", 0x30},
               {"fmShareDenyNone", 0x40}, {"faReadOnly", 1},        {"faHidden", 2},          {"faSysFile", 4},
               {"faVolumeID", 8},        {"faDirectory", 0x10},    {"faArchive", 0x20},      {"faAnyFile", 0x3F}});
}
