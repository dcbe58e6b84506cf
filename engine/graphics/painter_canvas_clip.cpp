// Clipping of PainterCanvas: the clip region, its intersection and exclusion of boxes,
// and painting held within a region.
#include "graphics/painter_canvas.h"

#include "graphics/canvas_coordinates.h"

#include <QPaintDevice>

namespace graphics {

using canvas_coordinates::toQRect;

QRect PainterCanvas::surfaceRect() const
{
    return QRect(0, 0, device_.width(), device_.height());
}

QRegion PainterCanvas::effectiveClip() const
{
    return clip_ ? *clip_ : QRegion(surfaceRect());
}

void PainterCanvas::setPainterClip(const QRegion& region)
{
    // An empty region would switch clipping off; a rectangle off the surface clips all.
    if (region.isEmpty())
        painter_.setClipRect(QRect(-2, -2, 1, 1));
    else
        painter_.setClipRegion(region);
}

void PainterCanvas::selectClipRegion(const std::optional<QRegion>& region)
{
    clip_ = region;
    if (clip_)
        setPainterClip(*clip_);
    else
        painter_.setClipping(false);
}

void PainterCanvas::intersectClipRect(const Rect& rect)
{
    selectClipRegion(effectiveClip() & QRegion(toQRect(rect)));
}

void PainterCanvas::excludeClipRect(const Rect& rect)
{
    selectClipRegion(effectiveClip() - QRegion(toQRect(rect)));
}

bool PainterCanvas::rectVisible(const Rect& rect) const
{
    QRect r = toQRect(rect);
    return !r.isEmpty() && (clip_ ? clip_->intersects(r) : surfaceRect().intersects(r));
}

void PainterCanvas::fillWithin(const QRegion& region, const QColor& color)
{
    for (const QRect& r : region)
        painter_.fillRect(r, color);
}

} // namespace graphics
