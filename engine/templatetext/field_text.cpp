// Field values read from the text, each checked against its stored type.
#include "templatetext/field_text.h"

#include "templatetext/templatetext.h"

#include "graphics/graphic.h"
#include "objectmodel/formtext.h"
#include "objectmodel/formtext_lexer.h"
#include "platform/gbk.h"
#include "streams/streamio.h"

#include <charconv>
#include <limits>

namespace templatetext {

namespace {

using objectmodel::formtext::Lexer;
using objectmodel::formtext::Token;

// Errors carry the line and column of the token passed in, which callers choose as the token at
// fault.
[[noreturn]] void fail(const Token& at, const std::string& message)
{
    throw TemplateTextError(at.line, at.column, message);
}

// Inclusive bounds in 64 bits, wide enough to hold the Integer minimum and the LongWord maximum
// together.
struct Range {
    std::int64_t low, high;
};

Range rangeOf(FieldType type)
{
    // Each field is checked against the width it is stored in; e.g. a Word of 70000 is refused,
    // and any type not listed, such as Integer, takes the signed 32-bit range.
    switch (type) {
    case FieldType::Byte:
    case FieldType::Boolean:
    case FieldType::Char: return {0, 255};
    case FieldType::Version:
    case FieldType::Word: return {0, 65535};
    case FieldType::LongWord: return {0, std::numeric_limits<std::uint32_t>::max()};
    // Colours are often written as unsigned hex ($80000005): both halves are taken.
    case FieldType::Colour:
        return {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::uint32_t>::max()};
    default: return {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()};
    }
}

// Accepts an optional sign, then an optional '$' for hexadecimal, then digits with nothing after;
// e.g. "-$10" gives -16, while "+", "" or "12x" give nothing, as does a number beyond 64 bits.
std::optional<std::int64_t> parseNumber(const std::string& text)
{
    std::int64_t value = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    int base = 10;
    bool negative = false;
    if (begin < end && (*begin == '+' || *begin == '-')) {
        negative = *begin == '-';
        ++begin;
    }
    if (begin < end && *begin == '$') {
        base = 16;
        ++begin;
    }
    auto [stop, error] = std::from_chars(begin, end, value, base);
    if (error != std::errc() || stop != end || begin == end)
        return std::nullopt;
    return negative ? -value : value;
}

std::int64_t numberOf(const Token& token, const std::string& field, FieldType type)
{
    const std::optional<std::int64_t> value = parseNumber(token.text);
    // The range is checked on the 64-bit value before narrowing; e.g. Colour $80000005 is
    // 2147483653, inside the Colour range, and comes back as -2147483643, the Integer with the
    // same 32 bits.
    const Range range = rangeOf(type);
    if (!value || *value < range.low || *value > range.high)
        fail(token, field + " = " + token.text + " is out of range (" + std::to_string(range.low) + " to "
                        + std::to_string(range.high) + ")");
    // Stored as the 32 bits a colour has, whichever way it was written.
    if (type == FieldType::Colour)
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(*value));
    return *value;
}

// Empty entries in the table are skipped, so names a, (empty), b list as "a, b".
std::string choices(const NameTable& names)
{
    std::string text;
    for (const std::string& name : names.names)
        if (!name.empty())
            text += (text.empty() ? "" : ", ") + name;
    return text;
}

// A name's index in the field's table is its bit number; the result is the OR of those bits, and a
// repeated name sets the same bit again.
std::int64_t readSet(Lexer& lexer, const Field& field)
{
    const Token open = lexer.next();
    if (!open.isSymbol('['))
        fail(open, field.name + " takes a set: [name, ...]");
    std::int64_t value = 0;
    // The width follows the stored type: Byte sets hold bits 0 to 7, Word sets 0 to 15, any other
    // type 0 to 31.
    const int bits = field.type == FieldType::Byte ? 8 : field.type == FieldType::Word ? 16 : 32;
    while (!lexer.peek().isSymbol(']')) {
        // Once a bit is set, or whenever a comma comes next, a comma is consumed and checked, so
        // "[a b]" fails on b.
        if (value || lexer.peek().isSymbol(',')) {
            const Token comma = lexer.next();
            if (!comma.isSymbol(','))
                fail(comma, "',' or ']' expected in " + field.name);
        }
        const Token element = lexer.next();
        if (element.kind != Token::Kind::Identifier)
            fail(element, "a name expected in " + field.name);
        std::optional<int> bit = field.names->find(element.text);
        // A name not in the table is tried as Bit followed by a number below the width; e.g. Bit5
        // in a Byte set adds 32, while Bit8 there is refused.
        if (!bit && element.text.size() > 3 && platform::sameName(element.text.substr(0, 3), "Bit")) {
            const auto number = parseNumber(element.text.substr(3));
            if (number && *number >= 0 && *number < bits)
                bit = static_cast<int>(*number);
        }
        // A table name whose index is at or past the width is refused as well, so no bit beyond
        // the stored size is ever set.
        if (!bit || *bit >= bits)
            fail(element, "unknown element " + element.text + " of " + field.name + " (" + choices(*field.names)
                              + ", or BitN)");
        value |= std::int64_t(1) << *bit;
    }
    lexer.next();
    return value;
}

// Lookup order is the field's name table, then True and False for Boolean fields, then the TColor
// constants for colours or TCursor for a field named Cursor; the first match wins, so a table name
// shadows a constant of the same spelling.
std::int64_t readNamed(const Token& token, const Field& field)
{
    if (field.names)
        if (std::optional<int> index = field.names->find(token.text))
            return *index;
    if (field.type == FieldType::Boolean) {
        if (platform::sameName(token.text, "True"))
            return 1;
        if (platform::sameName(token.text, "False"))
            return 0;
    }
    const char* constants = field.type == FieldType::Colour ? "TColor" : field.name == "Cursor" ? "TCursor" : nullptr;
    if (constants)
        if (std::optional<int> value = objectmodel::integerConstant(constants, token.text))
            return *value;
    // A field with a name table lists its choices in the error; one without just asks for a
    // number.
    if (field.names)
        fail(token, "unknown value " + token.text + " of " + field.name + " (" + choices(*field.names) + ")");
    fail(token, field.name + " takes a number, not " + token.text);
}

// The first next() consumes the '(' that readFieldValue peeked; each quoted line gains CR LF, so
// ("a" "b") becomes "a\r\nb\r\n" and () an empty text.
std::string readLines(Lexer& lexer, const std::string& field)
{
    lexer.next();
    std::string block;
    while (!lexer.peek().isSymbol(')')) {
        const Token line = lexer.next();
        if (line.kind != Token::Kind::String)
            fail(line, "a quoted line or ')' expected in " + field);
        block += line.text;
        block += "\r\n";
    }
    lexer.next();
    return block;
}

} // namespace

// Quoted pieces joined by '+' are concatenated; kMaxTemplateText is checked after each join, so a
// text without '+' is not measured here.
std::string readStringValue(Lexer& lexer, const std::string& field)
{
    Token token = lexer.next();
    if (token.kind != Token::Kind::String)
        fail(token, field + " takes a quoted text");
    std::string text = std::move(token.text);
    while (lexer.peek().isSymbol('+')) {
        lexer.next();
        Token more = lexer.next();
        if (more.kind != Token::Kind::String)
            fail(more, "a quoted text expected after '+'");
        text += more.text;
        if (text.size() > kMaxTemplateText)
            fail(more, field + " is too long");
    }
    return text;
}

std::int64_t readNumberValue(Lexer& lexer, const std::string& field, FieldType type)
{
    const Token token = lexer.next();
    if (token.kind != Token::Kind::Integer)
        fail(token, field + " takes a whole number");
    return numberOf(token, field, type);
}

void readFieldValue(Lexer& lexer, const Field& field, FieldValue& value)
{
    // The peeked token is copied into at before anything is consumed, so error positions stay
    // valid after next() moves on.
    const Token& start = lexer.peek();
    switch (field.type) {
    case FieldType::String: {
        const Token at = start;
        value.text = readStringValue(lexer, field.name);
        // A String field must also fit the 16-bit count of a stored String; here it is refused
        // rather than cut as writeString would.
        if (value.text.size() > kMaxStoredStringLength)
            fail(at, field.name + " is longer than the " + std::to_string(kMaxStoredStringLength)
                         + " bytes a stored text may have");
        return;
    }
    case FieldType::Char: {
        const Token at = start;
        const std::string text = readStringValue(lexer, field.name);
        // One byte exactly: "AB" or "" is refused, and the byte is kept as 0 to 255.
        if (text.size() != 1)
            fail(at, field.name + " takes one single-byte character");
        value.number = static_cast<unsigned char>(text[0]);
        return;
    }
    case FieldType::TextBlock:
        // A text block is given either as a parenthesised list of quoted lines or as one quoted
        // text taken as is.
        value.text = start.isSymbol('(') ? readLines(lexer, field.name) : readStringValue(lexer, field.name);
        return;
    default:
        break;
    }
    // The text types return above, so isSet only matters for numeric fields.
    if (field.isSet) {
        value.number = readSet(lexer, field);
        return;
    }
    const Token token = lexer.next();
    // A name goes through the table and constants; a number through the type's range check.
    if (token.kind == Token::Kind::Identifier)
        value.number = readNamed(token, field);
    else if (token.kind == Token::Kind::Integer)
        value.number = numberOf(token, field.name, field.type);
    else
        fail(token, field.name + " takes " + (field.names ? "a name or a whole number" : "a whole number"));
}

// The caller must pass at least one byte: the first is the picture kind, the rest its data.
void checkPicture(const std::string& field, const std::string& bytes, TextPosition at)
{
    const auto kind = static_cast<unsigned char>(bytes[0]);
    const std::string_view data = std::string_view(bytes).substr(1);
    auto refuse = [&](const std::string& why) { throw TemplateTextError(at.line, at.column, field + ": " + why); };
    // Kinds above Jpeg are refused; kind 0 is an empty picture, so a single zero byte passes.
    if (kind > static_cast<unsigned char>(graphics::GraphicKind::Jpeg))
        refuse("unknown picture kind " + std::to_string(kind));
    if (kind == 0) {
        if (!data.empty())
            refuse("a picture of kind 0 holds no data");
        return;
    }
    if (data.empty())
        refuse("the picture holds no data");
    // The data is decoded in full only to check it; the Graphic is discarded afterwards.
    graphics::Graphic graphic(static_cast<graphics::GraphicKind>(kind));
    graphic.loadFromBytes(std::string(data));
    // Metafiles are drawn by the platform's own player; the others must decode.
    if (graphic.kind() != graphics::GraphicKind::Metafile && (!graphic.drawable() || graphic.image().isNull()))
        refuse("the picture's data cannot be decoded (a damaged picture)");
}

} // namespace templatetext
