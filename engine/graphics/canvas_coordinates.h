// Pixel range of the Qt canvases (painting, text recording): coordinates clamped
// so that no pixel arithmetic can overflow.
#pragma once

#include "graphics/canvas.h"

#include <QRect>
#include <QRectF>

#include <algorithm>

namespace graphics::canvas_coordinates {

// Coordinates are clamped to 27 bits, so that no pixel arithmetic can overflow and no
// stroke loop can outgrow the surface it is clipped to.
constexpr int kMaxCoordinate = 1 << 26;

inline int clampCoordinate(long long v)
{
    return int(std::clamp<long long>(v, -kMaxCoordinate, kMaxCoordinate));
}

// A figure's bounding box within the drawable range, corners in order.
inline void normalizeBox(int& left, int& top, int& right, int& bottom)
{
    left = clampCoordinate(left);
    top = clampCoordinate(top);
    right = clampCoordinate(right);
    bottom = clampCoordinate(bottom);
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
}

// The rectangle an ellipse's path runs through: the centres of the box's edge
// pixels, pulled in by half the pen for an inside-frame pen wider than one,
// and the box's own edges when there is no outline. Negative sizes: nothing
// to draw.
inline QRectF ellipsePathBox(int left, int top, int right, int bottom, bool outline, bool insideFrame, int penWidth)
{
    QRectF box(left + 0.5, top + 0.5, right - left - 1, bottom - top - 1);
    if (outline && insideFrame && penWidth > 1)
        box.adjust((penWidth - 1) / 2.0, (penWidth - 1) / 2.0, -(penWidth - 1) / 2.0, -(penWidth - 1) / 2.0);
    if (!outline)
        box.adjust(-0.5, -0.5, -0.5, -0.5);
    return box;
}

inline QRect toQRect(const Rect& r)
{
    if (r.isEmpty())
        return {};
    int left = clampCoordinate(r.left), top = clampCoordinate(r.top);
    return QRect(left, top, clampCoordinate(r.right) - left, clampCoordinate(r.bottom) - top);
}

} // namespace graphics::canvas_coordinates
