// Pixel range of the Qt canvases (painting, text recording): coordinates clamped
// so that no pixel arithmetic can overflow.
#pragma once

#include "graphics/canvas.h"

#include <QRect>

#include <algorithm>

namespace platform::canvas_coordinates {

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

inline QRect toQRect(const Rect& r)
{
    if (r.isEmpty())
        return {};
    int left = clampCoordinate(r.left), top = clampCoordinate(r.top);
    return QRect(left, top, clampCoordinate(r.right) - left, clampCoordinate(r.bottom) - top);
}

} // namespace platform::canvas_coordinates
