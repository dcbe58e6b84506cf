// Tokens of the window description format: identifiers, numbers, strings with
// quotes and character codes, symbols, and the hex digits of binary data.
#include "objectmodel/formtext_lexer.h"

#include "objectmodel/formtext.h"
#include "platform/gbk.h"

#include <cctype>
#include <charconv>

namespace objectmodel::formtext {

namespace {

// Goes through unsigned char because passing a negative char, such as a UTF-8 lead byte, to
// std::isalpha is undefined.
bool isIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
// ASCII digits only, whatever the locale.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Gives 0 to 15 for a hex digit in either case and -1 for anything else; callers use -1 to stop
// scanning or to fail.
int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// UTF-8 of one Unicode code point.
std::string utf8Of(char32_t cp)
{
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        // Two bytes cover up to 11 bits. U+00E9 gives 0xC0|3 = 0xC3, then 0x80|0x29 = 0xA9.
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        // Four bytes for supplementary code points. readCodeNumber caps codes at 0x10FFFF, so the
        // lead byte here is at most 0xF4.
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

} // namespace

void Lexer::fail(const std::string& message) const
{
    // Reports the position the lexer has reached, which can lie inside or past the token being
    // read, not the token's start.
    throw FormTextError(line_, columnOf(pos_), message);
}

int Lexer::columnOf(std::size_t pos) const
{
    // The cached count is reused when pos lies on the current line at or after it; otherwise
    // counting restarts at lineStart_. Walking forward along one line therefore costs linear time
    // overall.
    if (countedTo_ < lineStart_ || countedTo_ > pos) {
        countedTo_ = lineStart_;
        countedColumn_ = 1;
    }
    for (; countedTo_ < pos && countedTo_ < text_.size(); ++countedTo_)
        if ((static_cast<unsigned char>(text_[countedTo_]) & 0xC0) != 0x80)
            ++countedColumn_;
    return countedColumn_;
}

Token Lexer::next()
{
    // Returns the current token and lexes the following one, so peek() always holds one token of
    // lookahead; the constructor's advance() fills the first.
    Token token = current_;
    advance();
    return token;
}

void Lexer::skipBlanks()
{
    while (pos_ < text_.size()) {
        char c = text_[pos_];
        // Line breaks between tokens are counted here, and inside binary data by readBinary.
        // Quoted strings refuse line breaks, so no other token spans lines.
        if (c == '\n') {
            ++line_;
            lineStart_ = pos_ + 1;
        } else if (c != ' ' && c != '\t' && c != '\r') {
            return;
        }
        ++pos_;
    }
}

void Lexer::advance()
{
    skipBlanks();
    current_ = Token{};
    current_.line = line_;
    current_.column = columnOf(pos_);
    // At end of text, current_ stays a Kind::End token that still carries the final line and
    // column for error messages.
    if (pos_ >= text_.size())
        return;
    char c = text_[pos_];
    if (isIdentStart(c)) {
        std::size_t start = pos_;
        while (pos_ < text_.size() && isIdentChar(text_[pos_]))
            ++pos_;
        current_.kind = Token::Kind::Identifier;
        current_.text = std::string(text_.substr(start, pos_ - start));
    } else if (c == '\'' || c == '#') {
        readString(current_);
    } else if (isDigit(c) || c == '$' || ((c == '-' || c == '+') && pos_ + 1 < text_.size() &&
                                          (isDigit(text_[pos_ + 1]) || text_[pos_ + 1] == '.'))) {
        // Reached for a digit, '$', or a sign directly followed by a digit or '.'. So "-5" and
        // "+.5" are numbers, while a '+' before a string stays a symbol and joins string pieces.
        readNumber(current_);
    } else if (c == '{') {
        readBinary(current_);
    } else if (std::string_view("=:[](),+<>.").find(c) != std::string_view::npos) {
        current_.kind = Token::Kind::Symbol;
        current_.text = std::string(1, c);
        ++pos_;
    } else {
        // Any other character, including a stray '}' or a non-ASCII byte outside a string, stops
        // the read here.
        fail("Unexpected character '" + std::string(1, c) + "'");
    }
}

void Lexer::readString(Token& token)
{
    token.kind = Token::Kind::String;
    // Quoted parts and character codes written with no blanks between them join into one token:
    // 'Tear'#39's' yields Tear's. A blank ends the token.
    while (pos_ < text_.size()) {
        if (text_[pos_] == '\'')
            readQuoted(token.text);
        else if (text_[pos_] == '#')
            readCharCode(token.text);
        else
            break;
    }
}

// 'text' with '' for a quote; the UTF-8 text becomes GBK.
void Lexer::readQuoted(std::string& out)
{
    std::string utf8;
    ++pos_;
    while (true) {
        // A quoted part must close on its own line; longer texts are split with '+', which the
        // reader joins.
        if (pos_ >= text_.size() || text_[pos_] == '\n' || text_[pos_] == '\r')
            fail("Unterminated string");
        char c = text_[pos_++];
        if (c == '\'') {
            // A doubled quote adds one quote character and scanning goes on; a single quote closes
            // the part.
            if (pos_ < text_.size() && text_[pos_] == '\'') {
                utf8 += '\'';
                ++pos_;
                continue;
            }
            break;
        }
        utf8 += c;
    }
    // Each quoted part is converted from UTF-8 to GBK on its own before being appended.
    out += platform::utf8ToGbk(utf8);
}

// #NNN or #$HH: a byte below 256, else a Unicode code point; a UTF-16
// surrogate pair written as two codes (#55362#57271) is one character.
void Lexer::readCharCode(std::string& out)
{
    unsigned long code = readCodeNumber();
    // Pairing is tried only when a high surrogate is followed at once by '#'. For #55362#57271:
    // 0xD842 and 0xDFB7 give 0x10000 + (0x42 << 10) + 0x3B7 = 0x20BB7.
    if (code >= 0xD800 && code <= 0xDBFF && pos_ < text_.size() && text_[pos_] == '#') {
        const std::size_t second = pos_;
        const unsigned long low = readCodeNumber();
        if (low >= 0xDC00 && low <= 0xDFFF)
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        else
            pos_ = second;
    }
    if (code >= 0xD800 && code <= 0xDFFF)
        fail("Unpaired surrogate #" + std::to_string(code) + " in a string");
    // Codes below 256 are raw bytes of the GBK text, not Unicode, so #233 appends byte 0xE9.
    if (code < 256)
        out += static_cast<char>(code);
    else
        out += platform::utf8ToGbk(utf8Of(static_cast<char32_t>(code)));
}

// The number of one #NNN or #$HH, the "#" included.
unsigned long Lexer::readCodeNumber()
{
    ++pos_;
    unsigned long code = 0;
    int base = 10;
    if (pos_ < text_.size() && text_[pos_] == '$') {
        base = 16;
        ++pos_;
    }
    std::size_t start = pos_;
    while (pos_ < text_.size() && (base == 16 ? hexValue(text_[pos_]) >= 0 : isDigit(text_[pos_])))
        ++pos_;
    auto [end, err] = std::from_chars(text_.data() + start, text_.data() + pos_, code, base);
    // Fails on no digits, overflow of unsigned long, or a value above 0x10FFFF. So "#" or "#$"
    // alone is an error.
    if (start == pos_ || err != std::errc() || code > 0x10FFFF)
        fail("Invalid character code");
    return code;
}

void Lexer::readNumber(Token& token)
{
    // Keeps the number's text for the reader to convert. The token stays Integer unless a fraction
    // or an exponent follows.
    std::size_t start = pos_;
    token.kind = Token::Kind::Integer;
    // A '$' hex number has no sign, fraction or exponent, because advance() treats a sign as
    // numeric only before a digit or '.'.
    if (text_[pos_] == '$') {
        ++pos_;
        while (pos_ < text_.size() && hexValue(text_[pos_]) >= 0)
            ++pos_;
        if (pos_ == start + 1)
            fail("Invalid number");
        token.text = std::string(text_.substr(start, pos_ - start));
        return;
    }
    if (text_[pos_] == '-' || text_[pos_] == '+')
        ++pos_;
    while (pos_ < text_.size() && isDigit(text_[pos_]))
        ++pos_;
    // A '.' is a fraction only when a digit follows, so in "1." the '.' is left as a symbol.
    if (pos_ < text_.size() && text_[pos_] == '.' && pos_ + 1 < text_.size() && isDigit(text_[pos_ + 1])) {
        token.kind = Token::Kind::Float;
        ++pos_;
        while (pos_ < text_.size() && isDigit(text_[pos_]))
            ++pos_;
    }
    // An 'e' or 'E' is an exponent only when digits follow it, after an optional sign. Otherwise,
    // as in "1e", the check below fails because 'e' is an identifier character.
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
        std::size_t exp = pos_ + 1;
        if (exp < text_.size() && (text_[exp] == '+' || text_[exp] == '-'))
            ++exp;
        if (exp < text_.size() && isDigit(text_[exp])) {
            token.kind = Token::Kind::Float;
            pos_ = exp;
            while (pos_ < text_.size() && isDigit(text_[pos_]))
                ++pos_;
        }
    }
    token.text = std::string(text_.substr(start, pos_ - start));
    // Refuses a decimal number glued to a letter, digit or '_', such as "12px".
    if (pos_ < text_.size() && isIdentChar(text_[pos_]))
        fail("Invalid number");
}

// {hex digits}, blanks and line breaks allowed between the digits.
void Lexer::readBinary(Token& token)
{
    token.kind = Token::Kind::Binary;
    ++pos_;
    // high holds the first hex digit of a pending byte, or -1 when none is pending. "{0A0B0C}"
    // yields the bytes 0x0A, 0x0B and 0x0C.
    int high = -1;
    while (true) {
        if (pos_ >= text_.size())
            fail("Unterminated binary data");
        char c = text_[pos_++];
        if (c == '}')
            break;
        // Line breaks inside the data keep line numbering in step for the tokens after it.
        if (c == '\n') {
            ++line_;
            lineStart_ = pos_;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r')
            continue;
        int digit = hexValue(c);
        if (digit < 0)
            fail("Invalid binary data");
        if (high < 0) {
            high = digit;
        } else {
            token.text += static_cast<char>(high * 16 + digit);
            high = -1;
        }
    }
    if (high >= 0)
        fail("Binary data has an odd number of hex digits");
}

} // namespace objectmodel::formtext
