// Checks of a whole template text before it is read.
#include "templatetext/text_check.h"

#include "templatetext/model.h"
#include "templatetext/templatetext.h"

#include <cstdio>
#include <string>

namespace templatetext {

namespace {

// Line and column (in characters) of a byte offset.
TextPosition placeOf(std::string_view text, std::size_t offset)
{
    // Lines are counted at '\n'. Columns advance only at bytes that are not UTF-8 continuation
    // bytes (10xxxxxx), so a column counts characters. For example, after "é" (two bytes), the
    // byte at offset 2 is column 2.
    TextPosition at{1, 1};
    for (std::size_t i = 0; i < offset; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            ++at.line;
            at.column = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++at.column;
        }
    }
    return at;
}

[[noreturn]] void fail(std::string_view text, std::size_t offset, const std::string& message)
{
    const TextPosition at = placeOf(text, offset);
    throw TemplateTextError(at.line, at.column, message);
}

// Length of the UTF-8 sequence at i; 0 when it is not one (overlong forms,
// surrogates and code points beyond U+10FFFF included).
std::size_t sequenceLength(std::string_view text, std::size_t i)
{
    // Lead bytes 0x80 to 0xC1 get length 0. That covers stray continuation bytes and the overlong
    // two-byte leads C0 and C1.
    const auto b0 = static_cast<unsigned char>(text[i]);
    if (b0 < 0x80)
        return 1;
    std::size_t length = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC2 ? 2 : 0;
    // The length is checked against the text size before any continuation byte is read.
    if (length == 0 || b0 > 0xF4 || i + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
            return 0;
    const auto b1 = static_cast<unsigned char>(text[i + 1]);
    // These second-byte limits refuse overlong three- and four-byte forms (E0, F0), UTF-16
    // surrogates (ED A0 and above) and code points above U+10FFFF (F4 90 and above).
    if ((b0 == 0xE0 && b1 < 0xA0) || (b0 == 0xED && b1 >= 0xA0) || (b0 == 0xF0 && b1 < 0x90)
        || (b0 == 0xF4 && b1 >= 0x90))
        return 0;
    return length;
}

std::string hexByte(unsigned char byte)
{
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02X", byte);
    return buffer;
}

} // namespace

std::string_view checkTemplateText(std::string_view text)
{
    // The size is checked on the whole input, before the byte-order mark is removed.
    if (text.size() > kMaxTemplateText)
        fail(text, kMaxTemplateText, "the text is larger than the " + std::to_string(kMaxTemplateText >> 20)
                                         + " MB a template text may have");
    // Offsets below are relative to the text after the mark, so reported lines and columns start
    // after it.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Tab, LF and CR are the only control characters allowed; DEL (0x7F) is refused as well.
        if ((c < 0x20 && c != '\n' && c != '\r' && c != '\t') || c == 0x7F)
            fail(text, i, "control character " + std::to_string(c) + " in the text (write it as #"
                              + std::to_string(c) + " outside the quotes)");
        const std::size_t length = sequenceLength(text, i);
        if (length == 0)
            fail(text, i, "invalid UTF-8 (byte " + hexByte(c) + ")");
        i += length;
    }
    return text;
}

} // namespace templatetext
