// Fills of PainterCanvas: solid, 8-pixel hatch and picture brushes anchored at
// the device origin, and the flood fill of a bounded region on image devices.
#include "graphics/painter_canvas.h"

#include "graphics/canvas_coordinates.h"

#include <QPaintDevice>

#include <algorithm>
#include <iterator>

namespace graphics {

using canvas_coordinates::toQRect;

namespace {

// One row per pattern, bit 7 is the leftmost pixel; rows and columns count from the
// device origin so that neighbouring fills continue each other's lines.
constexpr std::uint8_t kHatchRows[6][8] = {
    {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00},  // horizontal
    {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10},  // vertical
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // forward diagonal: top-left to bottom-right
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // backward diagonal: bottom-left to top-right
    {0x10, 0x10, 0x10, 0xFF, 0x10, 0x10, 0x10, 0x10},  // cross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // diagonal cross
};

} // namespace

QBrush PainterCanvas::hatchBrush() const
{
    int index = int(brush_.style) - int(BrushStyle::Horizontal);
    if (index < 0 || index >= int(std::size(kHatchRows)))
        return QBrush(toQColor(brush_.color));  // a damaged style value fills solid
    QImage tile(8, 8, QImage::Format_ARGB32_Premultiplied);
    QRgb line = toQColor(brush_.color).rgba();
    QRgb gap = backgroundMode_ == BackgroundMode::Opaque ? toQColor(backgroundColor_).rgba() : 0;
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col)
            tile.setPixel(col, row, (kHatchRows[index][row] & (0x80 >> col)) ? line : gap);
    return QBrush(tile);
}

QBrush PainterCanvas::figureBrush() const
{
    if (!pattern_.isNull())
        return QBrush(pattern_);
    if (brush_.style == BrushStyle::Clear)
        return QBrush(Qt::NoBrush);
    if (brush_.style == BrushStyle::Solid)
        return QBrush(toQColor(brush_.color));
    return hatchBrush();
}

void PainterCanvas::fillBrushRect(const QRect& rect)
{
    if (rect.isEmpty() || (pattern_.isNull() && brush_.style == BrushStyle::Clear))
        return;
    if (pattern_.isNull() && brush_.style == BrushStyle::Solid)
        painter_.fillRect(rect, toQColor(brush_.color));
    else
        painter_.fillRect(rect, figureBrush());
}

void PainterCanvas::fillRect(const Rect& rect)
{
    fillBrushRect(toQRect(rect));
}

// ---------------------------------------------------------------- flood fill

bool PainterCanvas::floodFill(int x, int y, Color color, FloodFillMode mode)
{
    if (device_.devType() != QInternal::Image)
        return false;
    const QImage& image = static_cast<const QImage&>(device_);
    QRegion allowed = effectiveClip() & QRegion(surfaceRect());
    if (!allowed.contains(QPoint(x, y)))
        return false;

    bool rgb = isRgbColor(color);
    QRgb key = toQColor(color).rgb() & 0xFFFFFFu;
    auto matches = [&](int px, int py) { return rgb && (image.pixel(px, py) & 0xFFFFFFu) == key; };
    auto fillable = [&](int px, int py) {
        return mode == FloodFillMode::Surface ? matches(px, py) : !matches(px, py);
    };
    if (!fillable(x, y))
        return false;

    const int width = image.width();
    const int height = image.height();
    std::vector<bool> inside(std::size_t(width) * std::size_t(height), false);
    for (const QRect& r : allowed)
        for (int py = r.top(); py <= r.bottom(); ++py)
            std::fill_n(inside.begin() + std::ptrdiff_t(py) * width + r.left(), r.width(), true);
    auto open = [&](int px, int py) {
        std::size_t i = std::size_t(py) * std::size_t(width) + std::size_t(px);
        return inside[i] && fillable(px, py);
    };

    // Scanline fill: every span found is marked closed at once, so each pixel is visited
    // a bounded number of times and the work list never grows beyond the surface.
    std::vector<QRect> spans;
    std::vector<QPoint> seeds{QPoint(x, y)};
    while (!seeds.empty()) {
        QPoint seed = seeds.back();
        seeds.pop_back();
        if (!open(seed.x(), seed.y()))
            continue;
        int l = seed.x(), r = seed.x();
        while (l > 0 && open(l - 1, seed.y()))
            --l;
        while (r + 1 < width && open(r + 1, seed.y()))
            ++r;
        std::size_t row = std::size_t(seed.y()) * std::size_t(width);
        std::fill(inside.begin() + std::ptrdiff_t(row + std::size_t(l)),
                  inside.begin() + std::ptrdiff_t(row + std::size_t(r) + 1), false);
        spans.emplace_back(l, seed.y(), r - l + 1, 1);
        for (int ny : {seed.y() - 1, seed.y() + 1}) {
            if (ny < 0 || ny >= height)
                continue;
            for (int px = l; px <= r; ++px)
                if (open(px, ny) && (px == l || !open(px - 1, ny)))
                    seeds.emplace_back(px, ny);
        }
    }
    for (const QRect& span : spans)
        fillBrushRect(span);
    return true;
}

} // namespace graphics
