// Engine text: GB 18030 bytes in std::string, exactly as stored. Its one- and
// two-byte characters are GBK's, so the text of every earlier version keeps its
// bytes and meaning; every other Unicode character is a four-byte sequence
// (lead byte, digit, lead byte, digit). Conversions to Unicode happen only at
// the Qt edge (qtext.h) and in the tool. The names still say GBK: that is the
// code page the engine's texts, files and callers grew up with.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// True for a lead byte (0x81..0xFE): it starts a two- or four-byte character.
constexpr bool isLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// True for the second and fourth byte of a four-byte character ('0'..'9').
constexpr bool isFourByteDigit(unsigned char c) { return c >= 0x30 && c <= 0x39; }

// Byte length (1, 2 or 4) of the character starting at pos: the one boundary
// rule every walk over engine text uses. Lead, digit, lead, digit is one
// four-byte character; a lead byte followed by anything else is a pair (as GBK
// always read it); a lead byte at the end of the text counts as one byte.
// Text is not self-synchronising (a digit or a letter may be part of a
// character), so walks start at a known boundary and go forward. Inline: text
// layout asks for every character.
inline std::size_t charLength(std::string_view text, std::size_t pos)
{
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    if (pos + 1 >= text.size() || !isLeadByte(at(pos)))
        return 1;
    if (pos + 3 < text.size() && isFourByteDigit(at(pos + 1)) && isLeadByte(at(pos + 2)) && isFourByteDigit(at(pos + 3)))
        return 4;
    return 2;
}

// Number of characters of the text (charLength steps).
std::size_t charCount(std::string_view text);

// Start of the last character that begins before `end` (end itself when the
// text before it is empty): where a backward step lands.
std::size_t previousCharStart(std::string_view text, std::size_t end);

// GB 18030-2022 <-> UTF-8. Bytes that are no character become U+FFFD; UTF-8
// that is malformed (a cut sequence, an encoded surrogate) becomes '?'. Every
// Unicode character converts both ways; the single byte 0x80 reads as the
// euro sign and the euro sign is written as 0x80, as the engine's GBK (the
// Windows code page 936) always did.
std::string gbkToUtf8(std::string_view gbk);
std::string utf8ToGbk(std::string_view utf8);

// Where a conversion above would substitute: the byte offset of the first
// bytes that are not UTF-8 text, and of the first bytes that are no engine
// character; npos when the whole text converts.
std::size_t invalidUtf8At(std::string_view utf8);
std::size_t invalidGbkAt(std::string_view gbk);

// Why utf8ToGbk would substitute in this text, for messages naming the
// offending bytes: "the unpaired surrogate U+D800 is no character" or "bytes
// that are not UTF-8 text: E5 9C"; empty when the whole text converts.
std::string utf8ToGbkProblem(std::string_view utf8);

// Case mapping of the single-byte letters; multi-byte characters are left intact
// (a trail byte in the ASCII letter range is never changed).
std::string upperCase(std::string_view gbk);
std::string lowerCase(std::string_view gbk);

// Case-insensitive comparison (<0, 0, >0) of engine texts: single-byte letters
// fold, the bytes of other characters compare as they are.
int compareTextIgnoreCase(std::string_view a, std::string_view b);

// The engine name rule: equal byte length and case-insensitively equal.
bool sameName(std::string_view a, std::string_view b);

} // namespace platform
