// The script lexer: skipping of blanks and comments, token scanning and the
// classification of token texts into codes and literal values.
#include "script/lexer.h"

#include "script/error.h"
#include "script/symbols.h"

#include "platform/gbk.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <climits>

using values::Variant;

namespace {

// ASCII only: bytes of multi-byte characters are neither letters nor digits, so they never join a
// number or an identifier.
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Byte offsets of a scanned token and its text; the text differs from the source slice for quoted
// strings and '#' character codes.
struct Scanned {
    int start = 0;
    int end = 0;
    std::string text;
};

// The source up to its terminating zero byte: nothing after a zero is ever read.
std::string_view effectiveText(std::string_view source)
{
    auto zero = source.find('\0');
    return zero == std::string_view::npos ? source : source.substr(0, zero);
}

// Skips blanks and comments from pos; returns the new position.
int skipBlanks(std::string_view s, int pos)
{
    const int n = int(s.size());
    // Repeats until a pass moves nothing, so any run of blanks and comments is consumed.
    for (;;) {
        const int before = pos;
        while (pos < n && (s[pos] == ' ' || s[pos] == '\t' || s[pos] == '\n' || s[pos] == '\r'))
            ++pos;
        if (pos < n && s[pos] == '{') {
            // Braces do not nest: in "{a{b}c}" the first '}' closes the comment, "c" is read as a
            // token and the final '}' raises Remark on the next skip.
            auto close = s.find('}', std::size_t(pos) + 1);
            if (close == std::string_view::npos)
                throw EKSInterpreterError(kserr::Remark, pos);
            pos = int(close) + 1;
        } else if (pos + 1 < n && s[pos] == '(' && s[pos + 1] == '*') {
            auto close = s.find("*)", std::size_t(pos) + 2);
            if (close == std::string_view::npos)
                throw EKSInterpreterError(kserr::Remark, pos);
            pos = int(close) + 2;
        } else if (pos + 1 < n && s[pos] == '/' && s[pos + 1] == '/') {
            // Stops before the line break; the next pass eats it as a blank.
            while (pos < n && s[pos] != '\n' && s[pos] != '\r')
                ++pos;
        } else if (pos < n && s[pos] == '}') {
            // A closing '}' or '*)' with no opener is an error at its own offset, while an
            // unclosed opener reports the opener's offset.
            throw EKSInterpreterError(kserr::Remark, pos);
        } else if (pos + 1 < n && s[pos] == '*' && s[pos + 1] == ')') {
            throw EKSInterpreterError(kserr::Remark, pos);
        }
        if (pos == before)
            return pos;
    }
}

Scanned scanQuoted(std::string_view s, int pos)
{
    const int n = int(s.size());
    // The text keeps both quotes and collapses each doubled quote to one: source 'it''s' gives
    // text 'it's', and end lies just past the final quote.
    Scanned out{pos, pos, "'"};
    int i = pos + 1;
    for (;;) {
        if (i >= n) {  // no closing quote: the rest of the text, classified as invalid
            out.end = n;
            return out;
        }
        if (s[i] == '\'') {
            if (i + 1 < n && s[i + 1] == '\'') {
                out.text += '\'';
                i += 2;
                continue;
            }
            out.text += '\'';
            out.end = i + 1;
            return out;
        }
        out.text += s[i++];
    }
}

Scanned scanToken(std::string_view s, int pos)
{
    const int n = int(s.size());
    Scanned out{pos, pos, {}};
    if (pos >= n)
        return out;
    const char c = s[pos];
    int i = pos;
    if (isDigit(c)) {
        // Dots join a number but '..' ends it, so "1..5" scans as 1, .. and 5; "1.2.3" scans whole
        // and then fails the one-dot test in classify.
        while (i < n && (isDigit(s[i]) || s[i] == '.')) {
            if (s[i] == '.' && i + 1 < n && s[i + 1] == '.')
                break;
            ++i;
        }
    } else if (isLetter(c)) {
        while (i < n && (isLetter(s[i]) || isDigit(s[i])))
            ++i;
    } else if (c == '$' && i + 1 < n && isHexDigit(s[i + 1])) {
        ++i;
        while (i < n && isHexDigit(s[i]))
            ++i;
    } else if (c == '\'') {
        return scanQuoted(s, pos);
    } else if (c == '#' && i + 1 < n && isDigit(s[i + 1])) {
        ++i;
        // The code is reduced mod 256 after each digit, e.g. #300 gives 3, 30, then 300 % 256 =
        // 44; the result is a one-character quoted text, so classify treats it as a string
        // literal.
        unsigned code = 0;
        while (i < n && isDigit(s[i]))
            code = (code * 10 + unsigned(s[i++] - '0')) % 256;
        out.end = i;
        out.text = std::string("'") + char(code) + "'";
        return out;
    } else if (i + 1 < n && ((c == '.' && s[i + 1] == '.') || (c == '>' && s[i + 1] == '=') ||
                             (c == '<' && (s[i + 1] == '=' || s[i + 1] == '>')))) {
        i += 2;
    } else {
        // Any other byte is a token of its own, as scripts have always lexed
        // (a double-byte character's lead byte alone). A four-byte character
        // is one token: its second and fourth bytes are digits, which must
        // never read as a number.
        const std::size_t len = platform::charLength(s, std::size_t(pos));
        i += len == 4 ? 4 : 1;
    }
    out.end = i;
    out.text.assign(s.substr(std::size_t(pos), std::size_t(i - pos)));
    return out;
}

bool onlyDigitsAndOneDot(std::string_view text, bool& hasDot)
{
    hasDot = false;
    for (char c : text) {
        if (c == '.') {
            if (hasDot)
                return false;
            hasDot = true;
        } else if (!isDigit(c)) {
            return false;
        }
    }
    return true;
}

} // namespace

void TKSInterpreterParser::setSource(std::string source)
{
    source_ = std::move(source);
    position_ = 0;
    tokenStart_ = 0;
}

void TKSInterpreterParser::setPosition(int position)
{
    // Clamped to the text before any zero byte, e.g. -3 becomes 0 and a position past the end
    // becomes that text's length.
    position_ = std::max(0, std::min(position, int(effectiveText(source_).size())));
}

std::string TKSInterpreterParser::readToken()
{
    std::string_view text = effectiveText(source_);
    // Text only: nothing is classified here, and at the end scanToken yields an empty text with
    // the position unchanged.
    position_ = skipBlanks(text, position_);
    Scanned scanned = scanToken(text, position_);
    tokenStart_ = scanned.start;
    position_ = scanned.end;
    return std::move(scanned.text);
}

int TKSInterpreterParser::classify(std::string_view text)
{
    if (text.empty())
        return tok::EndOfText;
    // A lone digit is an integer literal and a lone letter or '_' an identifier; any other single
    // byte, including a lone quote or '$', is Invalid.
    if (text.size() == 1) {
        switch (text[0]) {
        case '(': return tok::LParen;
        case ')': return tok::RParen;
        case '*': return tok::Star;
        case '+': return tok::Plus;
        case ',': return tok::Comma;
        case '-': return tok::Minus;
        case '.': return tok::Dot;
        case '/': return tok::Slash;
        case ':': return tok::Colon;
        case ';': return tok::Semicolon;
        case '<': return tok::Less;
        case '=': return tok::Equal;
        case '>': return tok::Greater;
        case '[': return tok::LBracket;
        case ']': return tok::RBracket;
        case '"': return tok::DoubleQuote;
        default:
            if (isDigit(text[0]))
                return tok::IntegerLit;
            if (isLetter(text[0]))
                return tok::Identifier;
            return tok::Invalid;
        }
    }
    // A '$' followed only by hex digits is an integer literal, e.g. $FF.
    if (text[0] == '$' && text.size() > 1) {
        bool allHex = true;
        for (char c : text.substr(1))
            allHex = allHex && isHexDigit(c);
        if (allHex)
            return tok::IntegerLit;
    }
    if (text == "..")
        return tok::DotDot;
    if (text == "<=")
        return tok::LessEqual;
    if (text == "<>")
        return tok::NotEqual;
    if (text == ">=")
        return tok::GreaterEqual;
    bool hasDot = false;
    // Requires a leading digit; a trailing dot, as in "5.", still counts as a float.
    if (onlyDigitsAndOneDot(text, hasDot) && isDigit(text[0]))
        return hasDot ? tok::FloatLit : tok::IntegerLit;
    if (text.front() == '\'' && text.back() == '\'')
        return tok::StringLit;
    // keywordCode returns 0 for non-keywords; keywords are checked before identifiers so reserved
    // words get their own codes.
    if (int code = keywordCode(text))
        return code;
    if (isLetter(text[0])) {
        for (char c : text) {
            if (!isLetter(c) && !isDigit(c))
                return tok::Invalid;
        }
        return tok::Identifier;
    }
    return tok::Invalid;
}

void TKSInterpreterParser::decodeLiteral(TKSToken& token)
{
    const std::string& t = token.text;
    switch (token.code) {
    case tok::IntegerLit: {
        const bool hex = t[0] == '$';
        std::string_view digits = std::string_view(t).substr(hex ? 1 : 0);
        uint64_t value = 0;
        bool overflow = false;
        for (char c : digits) {
            // Setting bit 0x20 lowercases a hex letter, so 'A' and 'a' both give 10.
            unsigned d = isDigit(c) ? unsigned(c - '0') : unsigned((c | 0x20) - 'a' + 10);
            // Checked before each digit: the bound keeps value * 16 + 15 within 64 bits, and any
            // literal reaching it is far beyond 32 bits, so overflow only means the float becomes
            // HUGE_VAL.
            if (value > (UINT64_MAX >> 4) / 10) {  // keeps the arithmetic below exact
                overflow = true;
                break;
            }
            value = value * (hex ? 16 : 10) + d;
        }
        token.kind = TKSLiteralKind::Integer;
        token.value = Variant(0);
        // Decimal literals up to 2147483647 stay integers, so 2147483648 becomes the float
        // 2147483648.0; hex literals take all 32 bits, so $80000000 reads as -2147483648 and
        // $100000000 becomes a float.
        if (!overflow && !hex && value <= uint64_t(INT32_MAX)) {
            token.intValue = int32_t(value);
        } else if (!overflow && hex && value <= UINT32_MAX) {
            token.intValue = int32_t(uint32_t(value));  // $FFFFFFFF reads as -1
        } else {
            // Beyond 32 bits the literal keeps its magnitude as a float.
            token.bigInteger = true;
            token.floatValue = overflow ? HUGE_VAL : double(value);
        }
        token.value = token.bigInteger ? Variant(token.floatValue) : Variant(int(token.intValue));
        break;
    }
    case tok::FloatLit: {
        double value = 0;
        // A trailing dot is completed, so "5." converts as "5.0"; leftover characters or a value
        // out of double range raise the error at the token's start.
        std::string digits = t.back() == '.' ? t + "0" : t;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (ec != std::errc() || end != digits.data() + digits.size())
            throw EKSInterpreterError(kserr::Internal, token.start, "invalid floating literal " + t);
        token.kind = TKSLiteralKind::Float;
        token.floatValue = value;
        token.value = Variant(value);
        break;
    }
    case tok::StringLit:
        token.kind = TKSLiteralKind::String;
        // Strips the outer quotes; doubled quotes were already collapsed when scanning.
        token.stringValue = t.substr(1, t.size() - 2);
        token.value = Variant(token.stringValue);
        break;
    case tok::True:
    case tok::False:
        token.kind = TKSLiteralKind::Boolean;
        // Booleans carry 0 or 1 in intValue and a boolean Variant in value.
        token.intValue = token.code == tok::True;
        token.value = Variant(token.code == tok::True);
        break;
    default:
        break;
    }
    // Keywords, including the True and False literals, get a symbol too, not just identifiers.
    if (token.code == tok::Identifier || keywordCode(t) != 0)
        token.symbol = internSymbol(t);
}

std::shared_ptr<const TKSTokenStream> TKSInterpreterParser::tokenize(std::string source)
{
    auto stream = std::make_shared<TKSTokenStream>();
    stream->source = std::move(source);
    // The view points into the stream's own string, so it lives as long as the returned stream.
    std::string_view text = effectiveText(stream->source);
    int pos = 0;
    for (;;) {
        TKSToken token;
        try {
            pos = skipBlanks(text, pos);
            Scanned scanned = scanToken(text, pos);
            token.start = scanned.start;
            token.end = scanned.end;
            token.text = std::move(scanned.text);
            token.code = classify(token.text);
            // The float conversion error raised here is caught below like a comment error.
            decodeLiteral(token);
        } catch (const EKSInterpreterError& e) {
            token = TKSToken{};
            // Lexing stops at the first error: an error token placed at the error's offset (or the
            // current position when it has none) is followed by an end token at the text's length,
            // keeping the stream's last token an end-of-text one.
            token.start = token.end = e.position < 0 ? pos : e.position;
            token.errorCode = e.code;
            token.errorPosition = e.position;
            token.text = e.name1;
            stream->tokens.push_back(std::move(token));
            TKSToken end;
            end.start = end.end = int(text.size());
            stream->tokens.push_back(std::move(end));
            return stream;
        }
        // Each token's end is where the next skip starts; the empty token at the end is classified
        // EndOfText and closes the stream.
        pos = token.end;
        const bool atEnd = token.code == tok::EndOfText;
        stream->tokens.push_back(std::move(token));
        if (atEnd)
            return stream;
    }
}
