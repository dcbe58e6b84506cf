// The Font primitive: face, size, style bits in their stored order, colour and
// character set.
#include "graphics/font_record.h"

#include "streams/streamio.h"

namespace {

// Stored order swaps bold and italic against the in-memory style set.
constexpr std::uint16_t kStoredItalic = 1, kStoredBold = 2, kStoredUnderline = 4, kStoredStrikeOut = 8;

graphics::FontStyles stylesFromStored(std::uint16_t bits)
{
    graphics::FontStyles style = 0;
    if (bits & kStoredItalic)
        style |= graphics::fsItalic;
    if (bits & kStoredBold)
        style |= graphics::fsBold;
    if (bits & kStoredUnderline)
        style |= graphics::fsUnderline;
    if (bits & kStoredStrikeOut)
        style |= graphics::fsStrikeOut;
    return style;
}

std::uint16_t storedFromStyles(graphics::FontStyles style)
{
    std::uint16_t bits = 0;
    if (style & graphics::fsItalic)
        bits |= kStoredItalic;
    if (style & graphics::fsBold)
        bits |= kStoredBold;
    if (style & graphics::fsUnderline)
        bits |= kStoredUnderline;
    if (style & graphics::fsStrikeOut)
        bits |= kStoredStrikeOut;
    return bits;
}

} // namespace

void readFont(streams::Stream& s, graphics::Font& font)
{
    std::string name = readString(s);
    const std::int32_t size = readInteger(s);
    const std::uint16_t style = readWord(s);
    const std::int32_t colour = readColour(s);
    const std::uint16_t charset = readWord(s);
    // Assign only once the whole record is read: a damaged record leaves the font as it was.
    font.setName(std::move(name));
    font.setPixelsPerInch(graphics::Font::kScreenPixelsPerInch);
    if (size < 0)
        font.setHeight(size);
    else
        font.setSize(size);
    font.setStyle(stylesFromStored(style));
    font.setColor(colour);
    font.setCharset(charset);
}

void writeFont(streams::Stream& s, const graphics::Font& font)
{
    std::int32_t height = font.height();
    if (font.pixelsPerInch() != graphics::Font::kScreenPixelsPerInch)
        height = -graphics::mulDiv(font.size(), graphics::Font::kScreenPixelsPerInch, 72);
    writeString(s, font.name());
    writeInteger(s, height);
    writeWord(s, storedFromStyles(font.style()));
    writeColour(s, font.color());
    writeWord(s, static_cast<std::uint16_t>(font.charset()));
}
