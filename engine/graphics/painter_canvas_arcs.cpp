// Figures of PainterCanvas bounded by part of an ellipse (arc, chord, pie) and
// polygons, drawn through the centres of the edge pixels as ellipse() draws.
#include "graphics/painter_canvas.h"

#include "graphics/canvas_coordinates.h"

#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace graphics {

using canvas_coordinates::clampCoordinate;
using canvas_coordinates::ellipsePathBox;
using canvas_coordinates::normalizeBox;

namespace {

// The parameter (degrees, counter-clockwise from 3 o'clock, y up) of the
// point where the ray from the box's centre through (x, y) meets the
// ellipse: GDI takes the radial's crossing, Qt's arcs take the parameter.
double ellipseAngle(const QRectF& box, double x, double y)
{
    const double dx = x - box.center().x();
    const double dy = box.center().y() - y;
    const double a = box.width() / 2, b = box.height() / 2;
    const double t = a > 0 && b > 0 ? std::atan2(dy / b, dx / a) : std::atan2(dy, dx);
    return t * 180 / std::numbers::pi;
}

} // namespace

void PainterCanvas::arcFigure(ArcFigure figure, int left, int top, int right, int bottom, int startX, int startY,
                                  int endX, int endY)
{
    normalizeBox(left, top, right, bottom);
    if (!beginMode())
        return;
    const bool outline = penDraws();
    if (figure == ArcFigure::Arc && !outline) {
        endMode();
        return;
    }
    const int w = penWidth();
    const QRectF box = ellipsePathBox(left, top, right, bottom, outline, pen_.style == PenStyle::InsideFrame, w);
    if (box.width() < 0 || box.height() < 0) {
        endMode();
        return;
    }
    // Counter-clockwise from the start radial to the end radial; the same
    // radial twice is the whole ellipse.
    const double start = ellipseAngle(box, clampCoordinate(startX) + 0.5, clampCoordinate(startY) + 0.5);
    double sweep = ellipseAngle(box, clampCoordinate(endX) + 0.5, clampCoordinate(endY) + 0.5) - start;
    if (sweep <= 0)
        sweep += 360;
    QPainterPath path;
    if (figure == ArcFigure::Pie) {
        path.moveTo(box.center());
        path.arcTo(box, start, sweep);
        path.closeSubpath();
    } else {
        path.arcMoveTo(box, start);
        path.arcTo(box, start, sweep);
        if (figure == ArcFigure::Chord)
            path.closeSubpath();
    }
    painter_.setBrush(figure == ArcFigure::Arc ? QBrush(Qt::NoBrush) : figureBrush());
    painter_.setPen(outline ? qpen(w == 1 ? 0 : w) : QPen(Qt::NoPen));
    painter_.drawPath(path);
    painter_.setBrush(Qt::NoBrush);
    endMode();
}

void PainterCanvas::polygon(const std::vector<Point>& points, bool winding)
{
    if (points.size() < 2 || !beginMode())
        return;
    QPolygonF polygon;
    polygon.reserve(qsizetype(points.size()));
    for (const Point& p : points)
        polygon << QPointF(clampCoordinate(p.x) + 0.5, clampCoordinate(p.y) + 0.5);
    painter_.setBrush(figureBrush());
    const int w = penWidth();
    painter_.setPen(penDraws() ? qpen(w == 1 ? 0 : w) : QPen(Qt::NoPen));
    painter_.drawPolygon(polygon, winding ? Qt::WindingFill : Qt::OddEvenFill);
    painter_.setBrush(Qt::NoBrush);
    endMode();
}

} // namespace graphics
