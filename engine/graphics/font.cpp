// The engine's font object: point size and pixel height kept consistent through the
// font's resolution, and its logical description for a device.
#include "graphics/font.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace graphics {

int mulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    std::int64_t num = std::int64_t(a) * b;
    // Adding |c| to 2|num| before dividing by 2|c| rounds half away from zero. For example,
    // mulDiv(-11, 72, 96) gives q = 1680 / 192 = 8, and the sign is applied afterwards to give -8.
    std::int64_t q = (std::llabs(num) * 2 + std::llabs(c)) / (std::int64_t(std::llabs(c)) * 2);
    return int((num < 0) != (c < 0) ? -q : q);
}

Font::Font() : name_("MS Sans Serif"), height_(-11), color_(clWindowText) {}

// With the default height -11 at 96 ppi, the size is -(-8) = 8 points.
int Font::size() const { return -mulDiv(height_, 72, pixelsPerInch_); }

void Font::setHeight(int pixels)
{
    // At 96 ppi the bound is mulDiv(1638, 96, 72) = 2184, so the height stays within ±2184 pixels.
    const int most = mulDiv(kMaxPoints, pixelsPerInch_, 72);
    height_ = std::clamp(pixels, -most, most);
}

void Font::setSize(int points) { setHeight(-mulDiv(std::clamp(points, -kMaxPoints, kMaxPoints), pixelsPerInch_, 72)); }

void Font::assign(const Font& other)
{
    name_ = other.name_;
    height_ = other.height_;
    style_ = other.style_;
    color_ = other.color_;
    charset_ = other.charset_;
    pitch_ = other.pitch_;
    // When the resolutions differ, the height is rebuilt from the other font's rounded point size.
    // For example, 8 points at 600 ppi gives -mulDiv(8, 600, 72) = -67.
    if (other.pixelsPerInch_ != pixelsPerInch_)
        setSize(other.size());
}

LogicalFont Font::logical(int deviceDpiY) const
{
    LogicalFont lf;
    lf.faceName = name_;
    lf.height = height_;
    // The device height is derived from the whole-point size, not scaled from height_ directly.
    if (deviceDpiY > 0 && deviceDpiY != pixelsPerInch_)
        lf.height = -mulDiv(size(), deviceDpiY, 72);
    lf.weight = (style_ & fsBold) ? kFontWeightBold : kFontWeightNormal;
    lf.italic = (style_ & fsItalic) != 0;
    lf.underline = (style_ & fsUnderline) != 0;
    lf.strikeOut = (style_ & fsStrikeOut) != 0;
    lf.charset = charset_;
    lf.pitch = pitch_;
    return lf;
}

} // namespace graphics
