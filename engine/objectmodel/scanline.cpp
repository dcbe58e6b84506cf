// Scan lines: bytes of one bitmap row in the bitmap's pixel format.
#include "objectmodel/scanline.h"

#include "graphics/pixelformat.h"
#include "objectmodel/reflection_graphics.h"

namespace objectmodel {

// Registers ScanLineObject under the script class name "TScanLine" with Object as its base.
TK_DEFINE_PLAIN_CLASS_INFO(ScanLineObject, "TScanLine", Object)

int ScanLineObject::size() const
{
    // rowBytes is computed from the bitmap's current pixel format and width, so the size follows
    // later changes to either; a row at or beyond the current height has size 0.
    return row_ < bitmap_.height() ? graphics::rowBytes(bitmap_.pixelFormat(), bitmap_.width()) : 0;
}

void ScanLineObject::checkIndex(int index) const
{
    // The row is checked before the offset, so a row lost to a smaller bitmap reports the row
    // number and not an offset range of "0..-1".
    if (row_ >= bitmap_.height())
        throw GraphicsError("Scan line index out of range (" + std::to_string(row_) + ")");
    const int n = size();
    if (index < 0 || index >= n)
        throw GraphicsError("Scan line offset " + std::to_string(index) + " out of range (0.." +
                            std::to_string(n - 1) + ")");
}

int ScanLineObject::byte(int index) const
{
    checkIndex(index);
    const auto* row = reinterpret_cast<const QRgb*>(bitmap_.pixelRow(row_));
    return graphics::rowByte(row, bitmap_.width(), bitmap_.pixelFormat(), index);
}

void ScanLineObject::setByte(int index, int value)
{
    checkIndex(index);
    auto* row = reinterpret_cast<QRgb*>(bitmap_.pixelRow(row_));
    graphics::setRowByte(row, bitmap_.width(), bitmap_.pixelFormat(), index, std::uint8_t(value));
    // Signals the bitmap that its pixels changed after each single-byte write.
    bitmap_.touched();
}

} // namespace objectmodel
