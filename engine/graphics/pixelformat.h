// Pixel formats of bitmaps as scripts see them: the colours each format has
// and the bytes of a row in that format, over a 32-bit picture.
#pragma once

#include <QRgb>

#include <cstdint>

namespace graphics {

// TPixelFormat order: pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit,
// pf24bit, pf32bit. Device means the display's: 32 bits here.
enum class PixelFormat : std::uint8_t { Device, Bits1, Bits4, Bits8, Bits15, Bits16, Bits24, Bits32 };

// Palettes: pf1bit black and white; pf4bit the 16 VGA colours; pf8bit
// 3 bits of red, 3 of green and 2 of blue (index rrrgggbb).
// The colour of the format nearest to `rgb` (what setting the format leaves).
QRgb reducedColor(QRgb rgb, PixelFormat format);

// Bytes of a row of `width` pixels: 1 bit, 4 bits, 8 bits, 2, 2, 3 or 4
// bytes per pixel, the leftmost pixel in the high bits of a byte.
int rowBytes(PixelFormat format, int width);
// Byte `index` (0 <= index < rowBytes) of a row held as 32-bit pixels.
std::uint8_t rowByte(const QRgb* row, int width, PixelFormat format, int index);
// Writes byte `index`: the pixels it covers take the colours it now says.
void setRowByte(QRgb* row, int width, PixelFormat format, int index, std::uint8_t value);

} // namespace graphics
