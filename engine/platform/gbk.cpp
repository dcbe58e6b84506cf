// Engine text helpers: the character boundary rule, GB 18030-2022 conversion to
// and from UTF-8 (iconv for the two-byte and BMP tables, the supplementary
// planes by formula, a few code points fixed here), ASCII-only case mapping
// and the engine's name comparison.
#include "platform/gbk.h"

#include "platform/invariant.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <iconv.h>

namespace platform {

namespace {

constexpr char kReplacementUtf8[] = "\xEF\xBF\xBD";  // U+FFFD

bool isTrailByte(unsigned char c) { return c >= 0x40 && c <= 0xFE && c != 0x7F; }

bool isAscii(std::string_view text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

unsigned char byteAt(std::string_view text, std::size_t pos) { return static_cast<unsigned char>(text[pos]); }

// Code points the host converter does not give as GB 18030-2022 does, or not
// at all, keyed by the character's bytes read as a big-endian number. iconv of
// another edition (2005 swaps the first two groups) or another vendor's choice
// for the third group cannot change what the engine's bytes mean.
struct Remap {
    std::uint32_t code;
    char32_t cp;
};
constexpr Remap kRemaps[] = {
    // Code page 936's euro sign: earlier versions wrote it as this byte.
    {0x80, 0x20AC},
    // Vertical forms and CJK radicals that the 2022 edition moved from the
    // private use area to their standard code points ...
    {0xA6D9, 0xFE10}, {0xA6DA, 0xFE12}, {0xA6DB, 0xFE11}, {0xA6DC, 0xFE13}, {0xA6DD, 0xFE14}, {0xA6DE, 0xFE15},
    {0xA6DF, 0xFE16}, {0xA6EC, 0xFE17}, {0xA6ED, 0xFE18}, {0xA6F3, 0xFE19}, {0xFE59, 0x9FB4}, {0xFE61, 0x9FB5},
    {0xFE66, 0x9FB6}, {0xFE67, 0x9FB7}, {0xFE6D, 0x9FB8}, {0xFE7E, 0x9FB9}, {0xFE90, 0x9FBA}, {0xFEA0, 0x9FBB},
    // ... and the four-byte codes those characters had before, which now
    // carry the private-use code points, so that those still convert.
    {0x84318236, 0xE78D}, {0x84318238, 0xE78E}, {0x84318237, 0xE78F}, {0x84318239, 0xE790},
    {0x84318330, 0xE791}, {0x84318331, 0xE792}, {0x84318332, 0xE793}, {0x84318333, 0xE794},
    {0x84318334, 0xE795}, {0x84318335, 0xE796}, {0x82359037, 0xE81E}, {0x82359038, 0xE826},
    {0x82359039, 0xE82B}, {0x82359130, 0xE82C}, {0x82359131, 0xE832}, {0x82359132, 0xE843},
    {0x82359133, 0xE854}, {0x82359134, 0xE864},
    // Six codes stay private use: their standard characters (plane 2) have
    // four-byte codes of their own. glibc reads them as those characters,
    // which leaves the private-use code points without any form.
    {0xFE51, 0xE816}, {0xFE52, 0xE817}, {0xFE53, 0xE818}, {0xFE6C, 0xE831}, {0xFE76, 0xE83B}, {0xFE91, 0xE855},
};

std::uint32_t codeOf(std::string_view text, std::size_t pos, std::size_t length)
{
    std::uint32_t code = 0;
    for (std::size_t k = 0; k < length; ++k)
        code = (code << 8) | byteAt(text, pos + k);
    return code;
}

// Only characters starting with these bytes are in kRemaps; everything else
// skips the table.
bool mayBeRemapped(unsigned char lead) { return lead == 0x80 || lead == 0x82 || lead == 0x84 || lead == 0xA6 || lead == 0xFE; }

const Remap* remapOfCode(std::uint32_t code)
{
    for (const Remap& r : kRemaps)
        if (r.code == code)
            return &r;
    return nullptr;
}

const Remap* remapOfCodePoint(char32_t cp)
{
    if (cp != 0x20AC && !(cp >= 0xFE10 && cp <= 0xFE19) && !(cp >= 0x9FB4 && cp <= 0x9FBB)
        && !(cp >= 0xE78D && cp <= 0xE864))
        return nullptr;
    for (const Remap& r : kRemaps)
        if (r.cp == cp)
            return &r;
    return nullptr;
}

// Supplementary planes: four-byte codes from 90 30 81 30 on, in code point order.
constexpr char32_t kFirstSupplementary = 0x10000;
constexpr std::uint32_t kFourByteSpan = 10 * 126 * 10;  // codes per first byte

bool isSupplementaryLead(unsigned char c) { return c >= 0x90 && c <= 0xE3; }

char32_t supplementaryOf(std::string_view text, std::size_t pos)
{
    const std::uint32_t linear = (byteAt(text, pos) - 0x90u) * kFourByteSpan + (byteAt(text, pos + 1) - 0x30u) * 1260
                                 + (byteAt(text, pos + 2) - 0x81u) * 10 + (byteAt(text, pos + 3) - 0x30u);
    const char32_t cp = kFirstSupplementary + linear;
    return cp <= 0x10FFFF ? cp : 0;
}

void appendSupplementary(std::string& out, char32_t cp)
{
    std::uint32_t linear = cp - kFirstSupplementary;
    const char b4 = char(0x30 + linear % 10);
    linear /= 10;
    const char b3 = char(0x81 + linear % 126);
    linear /= 126;
    const char b2 = char(0x30 + linear % 10);
    const char b1 = char(0x90 + linear / 10);
    out += b1;
    out += b2;
    out += b3;
    out += b4;
}

void appendCode(std::string& out, std::uint32_t code)
{
    bool started = false;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto b = static_cast<unsigned char>(code >> shift);
        if (b != 0 || started || shift == 0) {
            out += char(b);
            started = true;
        }
    }
}

void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// One UTF-8 character: its code point and byte length. A malformed sequence
// (no lead byte, a missing continuation byte, an overlong form, a surrogate,
// beyond U+10FFFF) has cp 0 and the length of its lead byte and the
// continuation bytes present.
struct Utf8Char {
    char32_t cp;
    std::size_t length;
};

Utf8Char utf8CharAt(std::string_view utf8, std::size_t at)
{
    const unsigned char lead = byteAt(utf8, at);
    if (lead < 0x80)
        return {lead, 1};
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    if (length == 0)
        return {0, 1};
    char32_t cp = lead & (0x7Fu >> length);
    std::size_t n = 1;
    for (; n < length && at + n < utf8.size(); ++n) {
        const unsigned char next = byteAt(utf8, at + n);
        if ((next & 0xC0) != 0x80)
            return {0, n};
        cp = (cp << 6) | (next & 0x3Fu);
    }
    const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (n < length || cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return {0, n};
    return {cp, length};
}

// One iconv descriptor per direction and thread, opened on first use.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter()
    {
        if (valid())
            iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts as much as possible; on return `in` points behind what was consumed.
    // Returns false at a byte sequence that does not convert.
    bool convert(const char*& in, std::size_t& inLeft, std::string& out)
    {
        char buffer[1024];
        while (inLeft > 0) {
            char* outPtr = buffer;
            std::size_t outLeft = sizeof buffer;
            char* inPtr = const_cast<char*>(in);
            std::size_t rc = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
            int error = errno;
            in = inPtr;
            out.append(buffer, std::size_t(outPtr - buffer));
            if (rc == std::size_t(-1) && error != E2BIG) {
                iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // reset shift state
                return false;
            }
        }
        return true;
    }

private:
    iconv_t cd_;
};

Converter& gbDecoder()
{
    thread_local Converter converter("UTF-8", "GB18030");
    return converter;
}

Converter& gbEncoder()
{
    thread_local Converter converter("GB18030", "UTF-8");
    return converter;
}

// Decodes engine text, calling onInvalid(offset) for each piece that is no
// character; it returns false to stop. The two-byte and BMP four-byte
// characters go to iconv in runs; remapped, supplementary and bad ones are
// handled here.
template <class OnInvalid>
void decodeGb(std::string_view gbk, std::string& out, OnInvalid onInvalid)
{
    std::size_t run = 0;  // start of the characters not yet handed to iconv
    auto flush = [&](std::size_t end) {
        const char* in = gbk.data() + run;
        std::size_t left = end - run;
        while (left > 0) {
            if (gbDecoder().valid() && gbDecoder().convert(in, left, out))
                break;
            // One bad character: a well-formed pair or quadruple that maps to
            // nothing, or a stray byte (a lead byte before a blank keeps the blank).
            const auto at = std::size_t(in - gbk.data());
            std::size_t skip = gbDecoder().valid() ? charLength(gbk.substr(0, end), at) : left;
            if (skip == 2 && !isTrailByte(byteAt(gbk, at + 1)))
                skip = 1;
            out += kReplacementUtf8;
            if (!onInvalid(at))
                return false;
            in += skip;
            left -= skip;
        }
        return true;
    };
    std::size_t pos = 0;
    while (pos < gbk.size()) {
        const unsigned char lead = byteAt(gbk, pos);
        const std::size_t length = charLength(gbk, pos);
        if (lead < 0x80) {
            pos += 1;
            continue;
        }
        char32_t cp = 0;
        bool handled = false;
        if (mayBeRemapped(lead)) {
            if (const Remap* r = remapOfCode(codeOf(gbk, pos, length))) {
                cp = r->cp;
                handled = true;
            }
        }
        if (!handled && length == 4 && lead >= 0x85) {
            cp = isSupplementaryLead(lead) ? supplementaryOf(gbk, pos) : 0;
            handled = true;
        }
        if (!handled) {
            pos += length;
            continue;
        }
        if (!flush(pos))
            return;
        if (cp != 0) {
            appendUtf8(out, cp);
        } else {
            out += kReplacementUtf8;
            if (!onInvalid(pos))
                return;
        }
        pos += length;
        run = pos;
    }
    flush(gbk.size());
}

// Encodes UTF-8, calling onInvalid(offset) for each malformed sequence (then
// written as '?'); it returns false to stop.
template <class OnInvalid>
void encodeGb(std::string_view utf8, std::string& out, OnInvalid onInvalid)
{
    std::size_t run = 0;
    auto flush = [&](std::size_t end) {
        const char* in = utf8.data() + run;
        std::size_t left = end - run;
        // Every well-formed BMP character has a GB 18030 code; a failure here
        // means the host has no converter, and the run becomes '?'.
        if (left > 0 && !(gbEncoder().valid() && gbEncoder().convert(in, left, out)))
            out += '?';
    };
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        if (byteAt(utf8, pos) < 0x80) {
            ++pos;
            continue;
        }
        const Utf8Char c = utf8CharAt(utf8, pos);
        const Remap* r = c.cp != 0 ? remapOfCodePoint(c.cp) : nullptr;
        if (c.cp != 0 && c.cp < kFirstSupplementary && r == nullptr) {
            pos += c.length;
            continue;
        }
        flush(pos);
        if (r != nullptr) {
            appendCode(out, r->code);
        } else if (c.cp != 0) {
            appendSupplementary(out, c.cp);
        } else {
            out += '?';
            if (!onInvalid(pos))
                return;
        }
        pos += c.length;
        run = pos;
    }
    flush(utf8.size());
}

constexpr bool kGoOn = true;

char upperAscii(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

template <class MapChar>
std::string mapSingleBytes(std::string_view gbk, MapChar map)
{
    std::string out(gbk);
    for (std::size_t i = 0; i < out.size(); i += charLength(out, i))
        if (charLength(out, i) == 1)
            out[i] = map(out[i]);
    return out;
}

} // namespace

std::size_t charCount(std::string_view text)
{
    std::size_t count = 0;
    std::size_t pos = 0;
    for (; pos < text.size(); pos += charLength(text, pos))
        ++count;
    TK_INVARIANT(pos == text.size(), "a walk by the boundary rule ends exactly at the text's end");
    return count;
}

std::size_t previousCharStart(std::string_view text, std::size_t end)
{
    TK_INVARIANT(end <= text.size(), "a backward step starts inside the text or at its end");
    std::size_t start = 0;
    for (std::size_t pos = 0; pos < end && pos < text.size(); pos += charLength(text, pos))
        start = pos;
    return start;
}

std::string gbkToUtf8(std::string_view gbk)
{
    if (isAscii(gbk))
        return std::string(gbk);
    std::string out;
    out.reserve(gbk.size() * 3 / 2);
    decodeGb(gbk, out, [](std::size_t) { return kGoOn; });
    return out;
}

std::string utf8ToGbk(std::string_view utf8)
{
    if (isAscii(utf8))
        return std::string(utf8);
    std::string out;
    out.reserve(utf8.size());
    encodeGb(utf8, out, [](std::size_t) { return kGoOn; });
    return out;
}

std::size_t invalidUtf8At(std::string_view utf8)
{
    for (std::size_t pos = 0; pos < utf8.size();) {
        const Utf8Char c = utf8CharAt(utf8, pos);
        if (c.cp == 0 && byteAt(utf8, pos) != 0)
            return pos;
        pos += c.length;
    }
    return std::string_view::npos;
}

std::size_t invalidGbkAt(std::string_view gbk)
{
    if (isAscii(gbk))
        return std::string_view::npos;
    std::size_t at = std::string_view::npos;
    std::string scratch;
    decodeGb(gbk, scratch, [&](std::size_t offset) {
        at = offset;
        return false;
    });
    return at;
}

std::string utf8ToGbkProblem(std::string_view utf8)
{
    const std::size_t at = invalidUtf8At(utf8);
    if (at == std::string_view::npos)
        return {};
    // Named by code point or bytes: the message itself is engine text, and the
    // offending bytes are what cannot go into it.
    char name[16];
    const Utf8Char c = utf8CharAt(utf8, at);
    if (c.length == 3 && byteAt(utf8, at) == 0xED && byteAt(utf8, at + 1) >= 0xA0) {
        const unsigned surrogate = 0xD000u | ((byteAt(utf8, at + 1) & 0x3Fu) << 6) | (byteAt(utf8, at + 2) & 0x3Fu);
        std::snprintf(name, sizeof name, "U+%04X", surrogate);
        return std::string("the unpaired surrogate ") + name + " is no character";
    }
    std::string problem = "bytes that are not UTF-8 text:";
    for (std::size_t k = 0; k < c.length; ++k) {
        std::snprintf(name, sizeof name, " %02X", unsigned(byteAt(utf8, at + k)));
        problem += name;
    }
    return problem;
}

std::string upperCase(std::string_view gbk) { return mapSingleBytes(gbk, upperAscii); }
std::string lowerCase(std::string_view gbk) { return mapSingleBytes(gbk, lowerAscii); }

int compareTextIgnoreCase(std::string_view a, std::string_view b)
{
    // Both texts are walked byte by byte; a byte folds only when it is a
    // single-byte character of its own text (never inside a longer one).
    std::size_t nextA = 0, nextB = 0;
    bool singleA = false, singleB = false;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (i == nextA) {
            const std::size_t length = charLength(a, i);
            singleA = length == 1;
            nextA = i + length;
        }
        if (i == nextB) {
            const std::size_t length = charLength(b, i);
            singleB = length == 1;
            nextB = i + length;
        }
        const auto ca = static_cast<unsigned char>(singleA ? upperAscii(a[i]) : a[i]);
        const auto cb = static_cast<unsigned char>(singleB ? upperAscii(b[i]) : b[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool sameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && compareTextIgnoreCase(a, b) == 0;
}

} // namespace platform
