// The Font primitive: face, size, style bits in their stored order, colour and
// character set.
#include "graphics/font_record.h"

#include "streams/streamio.h"

namespace {

// Stored order swaps bold and italic against the in-memory style set.
constexpr std::uint16_t kStoredItalic = 1, kStoredBold = 2, kStoredUnderline = 4, kStoredStrikeOut = 8;

platform::FontStyles stylesFromStored(std::uint16_t bits)
{
    platform::FontStyles style = 0;
    if (bits & kStoredItalic)
        style |= platform::fsItalic;
    if (bits & kStoredBold)
        style |= platform::fsBold;
    if (bits & kStoredUnderline)
        style |= platform::fsUnderline;
    if (bits & kStoredStrikeOut)
        style |= platform::fsStrikeOut;
    return style;
}

std::uint16_t storedFromStyles(platform::FontStyles style)
{
    std::uint16_t bits = 0;
    if (style & platform::fsItalic)
        bits |= kStoredItalic;
    if (style & platform::fsBold)
        bits |= kStoredBold;
    if (style & platform::fsUnderline)
        bits |= kStoredUnderline;
    if (style & platform::fsStrikeOut)
        bits |= kStoredStrikeOut;
    return bits;
}

} // namespace

void readFont(platform::Stream& s, platform::Font& font)
{
    std::string name = readString(s);
    const std::int32_t size = readInteger(s);
    const std::uint16_t style = readWord(s);
    const std::int32_t colour = readColour(s);
    const std::uint16_t charset = readWord(s);
    // Assign only once the whole record is read: a damaged record leaves the font as it was.
    font.setName(std::move(name));
    font.setPixelsPerInch(platform::Font::kScreenPixelsPerInch);
    if (size < 0)
        font.setHeight(size);
    else
        font.setSize(size);
    font.setStyle(stylesFromStored(style));
    font.setColor(colour);
    font.setCharset(charset);
}

void writeFont(platform::Stream& s, const platform::Font& font)
{
    std::int32_t height = font.height();
    if (font.pixelsPerInch() != platform::Font::kScreenPixelsPerInch)
        height = -platform::mulDiv(font.size(), platform::Font::kScreenPixelsPerInch, 72);
    writeString(s, font.name());
    writeInteger(s, height);
    writeWord(s, storedFromStyles(font.style()));
    writeColour(s, font.color());
    writeWord(s, static_cast<std::uint16_t>(font.charset()));
}
