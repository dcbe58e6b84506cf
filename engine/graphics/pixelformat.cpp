// Pixel formats: palettes, reduction to a format's colours and row bytes.
#include "graphics/pixelformat.h"

#include <array>
#include <climits>

namespace graphics {
namespace {

// The index of a colour here is the 4-bit value rowByte stores and setRowByte reads back, so
// reordering it changes what stored bytes mean.
constexpr std::array<QRgb, 16> kVga = {
    0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080, 0xFF008080, 0xFFC0C0C0,
    0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00, 0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF,
};

// Squared RGB distance with alpha ignored; at most 3 * 255 * 255 = 195075, well within int.
int distance(QRgb a, QRgb b)
{
    const int r = qRed(a) - qRed(b), g = qGreen(a) - qGreen(b), bl = qBlue(a) - qBlue(b);
    return r * r + g * g + bl * bl;
}

// The strict < keeps the lowest index on ties, so equally near colours always pick the earlier
// entry.
int nearestVga(QRgb rgb)
{
    int best = 0, bestDistance = INT_MAX;
    for (int i = 0; i < int(kVga.size()); ++i)
        if (const int d = distance(rgb, kVga[std::size_t(i)]); d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    return best;
}

// A channel of `bits` bits widened to 8, the high bits repeated (full stays full).
int widen(int value, int bits)
{
    // Example: 3-bit 5 (101) gives 160, then ORs 160 >> 3 = 20 and 160 >> 6 = 2, giving 182
    // (10110110); 7 gives 224 | 28 | 3 = 255.
    int out = value << (8 - bits);
    for (int shift = bits; shift < 8; shift += bits)
        out |= value << (8 - bits) >> shift;
    return out & 0xFF;
}

// Keeps the top 3 bits of red in bits 7-5, of green in bits 4-2, and the top 2 of blue in bits
// 1-0.
int index8(QRgb rgb) { return (qRed(rgb) >> 5) << 5 | (qGreen(rgb) >> 5) << 2 | qBlue(rgb) >> 6; }

QRgb color8(int index) { return qRgb(widen(index >> 5 & 7, 3), widen(index >> 2 & 7, 3), widen(index & 3, 2)); }

// Both words drop each channel's low bits; from15 and from16 restore them with widen, which keeps
// the high bits, so word15(from15(w)) == w.
std::uint16_t word15(QRgb rgb) { return std::uint16_t((qRed(rgb) >> 3) << 10 | (qGreen(rgb) >> 3) << 5 | qBlue(rgb) >> 3); }
std::uint16_t word16(QRgb rgb) { return std::uint16_t((qRed(rgb) >> 3) << 11 | (qGreen(rgb) >> 2) << 5 | qBlue(rgb) >> 3); }
QRgb from15(unsigned w) { return qRgb(widen(w >> 10 & 31, 5), widen(w >> 5 & 31, 5), widen(w & 31, 5)); }
QRgb from16(unsigned w) { return qRgb(widen(w >> 11 & 31, 5), widen(w >> 5 & 63, 6), widen(w & 31, 5)); }

// Weighted luminance against half scale: grey 128 gives exactly 128000 and counts as white.
bool white(QRgb rgb) { return qRed(rgb) * 299 + qGreen(rgb) * 587 + qBlue(rgb) * 114 >= 128 * 1000; }

} // namespace

QRgb reducedColor(QRgb rgb, PixelFormat format)
{
    switch (format) {
    case PixelFormat::Bits1: return white(rgb) ? 0xFFFFFFFF : 0xFF000000;
    case PixelFormat::Bits4: return kVga[std::size_t(nearestVga(rgb))];
    case PixelFormat::Bits8: return color8(index8(rgb));
    case PixelFormat::Bits15: return from15(word15(rgb));
    case PixelFormat::Bits16: return from16(word16(rgb));
    // Device, Bits24 and Bits32 keep the colour and only force alpha to opaque.
    default: return rgb | 0xFF000000;
    }
}

int rowBytes(PixelFormat format, int width)
{
    switch (format) {
    // Partial bytes round up: a width of 10 takes 2 bytes at 1 bit and 5 bytes at 4 bits.
    case PixelFormat::Bits1: return (width + 7) / 8;
    case PixelFormat::Bits4: return (width + 1) / 2;
    case PixelFormat::Bits8: return width;
    case PixelFormat::Bits15:
    case PixelFormat::Bits16: return width * 2;
    case PixelFormat::Bits24: return width * 3;
    default: return width * 4;
    }
}

std::uint8_t rowByte(const QRgb* row, int width, PixelFormat format, int index)
{
    switch (format) {
    // Bits of the last byte past the row's width stay 0.
    case PixelFormat::Bits1: {
        int byte = 0;
        for (int bit = 0; bit < 8; ++bit)
            if (const int x = index * 8 + bit; x < width && white(row[x]))
                byte |= 0x80 >> bit;
        return std::uint8_t(byte);
    }
    case PixelFormat::Bits4: {
        const int x = index * 2;
        const int high = nearestVga(row[x]);
        // With an odd width, the last byte's low nibble has no pixel and is 0.
        const int low = x + 1 < width ? nearestVga(row[x + 1]) : 0;
        return std::uint8_t(high << 4 | low);
    }
    case PixelFormat::Bits8: return std::uint8_t(index8(row[index]));
    case PixelFormat::Bits15:
    case PixelFormat::Bits16: {
        const std::uint16_t w = format == PixelFormat::Bits15 ? word15(row[index / 2]) : word16(row[index / 2]);
        return std::uint8_t(index % 2 ? w >> 8 : w & 0xFF);  // little-endian words
    }
    case PixelFormat::Bits24: {
        const QRgb p = row[index / 3];
        const int part = index % 3;
        // Bytes of a pixel run blue, green, red, the byte order of a 24-bit row.
        return std::uint8_t(part == 0 ? qBlue(p) : part == 1 ? qGreen(p) : qRed(p));
    }
    default: {
        const QRgb p = row[index / 4];
        const int part = index % 4;
        // The fourth byte always reads as 0xFF, whatever the pixel's alpha.
        return std::uint8_t(part == 0 ? qBlue(p) : part == 1 ? qGreen(p) : part == 2 ? qRed(p) : 0xFF);
    }
    }
}

void setRowByte(QRgb* row, int width, PixelFormat format, int index, std::uint8_t value)
{
    switch (format) {
    case PixelFormat::Bits1:
        // Bits past the width are ignored, so padding in the last byte changes no pixel.
        for (int bit = 0; bit < 8; ++bit)
            if (const int x = index * 8 + bit; x < width)
                row[x] = value & (0x80 >> bit) ? 0xFFFFFFFF : 0xFF000000;
        return;
    case PixelFormat::Bits4: {
        const int x = index * 2;
        row[x] = kVga[value >> 4];
        if (x + 1 < width)
            row[x + 1] = kVga[value & 15];
        return;
    }
    case PixelFormat::Bits8: row[index] = color8(value); return;
    case PixelFormat::Bits15:
    case PixelFormat::Bits16: {
        QRgb& p = row[index / 2];
        const bool is15 = format == PixelFormat::Bits15;
        // The pixel's current word is rebuilt so the byte not written keeps its value; this
        // round-trips because widen keeps the high bits.
        unsigned w = is15 ? word15(p) : word16(p);
        w = index % 2 ? (w & 0x00FF) | unsigned(value) << 8 : (w & 0xFF00) | value;
        p = is15 ? from15(w) : from16(w);
        return;
    }
    case PixelFormat::Bits24:
    default: {
        // Device and Bits32 share this path with 4 bytes per pixel, matching rowBytes' default.
        QRgb& p = row[index / (format == PixelFormat::Bits24 ? 3 : 4)];
        const int part = index % (format == PixelFormat::Bits24 ? 3 : 4);
        // Part 0 is blue, as in rowByte; qRgb also leaves the pixel opaque.
        if (part == 0)
            p = qRgb(qRed(p), qGreen(p), value);
        else if (part == 1)
            p = qRgb(qRed(p), value, qBlue(p));
        else if (part == 2)
            p = qRgb(value, qGreen(p), qBlue(p));
        return;  // the fourth byte of a 32-bit pixel holds nothing
    }
    }
}

} // namespace graphics
