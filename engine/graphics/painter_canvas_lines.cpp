// Lines of PainterCanvas: straight strokes as bands of pixels with their dashes, thin
// diagonals pixel by pixel, wide ones as polygons; the current pen position.
#include "graphics/painter_canvas.h"

#include "graphics/canvas_coordinates.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace graphics {

using canvas_coordinates::clampCoordinate;

namespace {

// On/off lengths in multiples of the pen width.
std::vector<int> dashPattern(PenStyle style)
{
    switch (style) {
    case PenStyle::Dash: return {6, 2};
    case PenStyle::Dot: return {2, 2};
    case PenStyle::DashDot: return {6, 2, 2, 2};
    case PenStyle::DashDotDot: return {6, 2, 2, 2, 2, 2};
    default: return {};
    }
}

} // namespace

// A band is the pixels a straight horizontal or vertical stroke covers; dashes run from
// the stroke's start, which is the band's far end when the line was drawn backwards.
void PainterCanvas::strokeBand(const QRect& band, bool horizontal, bool reversed)
{
    QColor color = toQColor(penColor());
    std::vector<int> pattern = dashPattern(pen_.style);
    if (pattern.empty()) {
        painter_.fillRect(band, color);
        return;
    }
    const int width = penWidth();
    const int cycle = std::accumulate(pattern.begin(), pattern.end(), 0) * width;
    const int start = horizontal ? band.left() : band.top();
    const int length = horizontal ? band.width() : band.height();
    // Only the runs over the surface are walked; the pattern stays anchored at the start.
    QRect surface = surfaceRect();
    int visibleFrom = std::max(start, horizontal ? surface.left() : surface.top());
    int visibleTo = std::min(start + length, horizontal ? surface.right() + 1 : surface.bottom() + 1);
    if (visibleFrom >= visibleTo)
        return;
    int firstOffset = reversed ? start + length - visibleTo : visibleFrom - start;
    int lastOffset = reversed ? start + length - visibleFrom : visibleTo - start;
    int offset = firstOffset / cycle * cycle;
    for (std::size_t k = 0; offset < lastOffset; k = (k + 1) % pattern.size()) {
        int run = std::min(pattern[k] * width, length - offset);
        if (k % 2 == 0) {
            int from = reversed ? length - offset - run : offset;
            QRect piece = horizontal ? QRect(band.left() + from, band.top(), run, band.height())
                                     : QRect(band.left(), band.top() + from, band.width(), run);
            painter_.fillRect(piece, color);
        }
        offset += run;
    }
}

QPen PainterCanvas::qpen(int width) const
{
    QPen pen(toQColor(penColor()));
    pen.setWidth(width);
    pen.setCapStyle(pen_.cap == PenCap::Square ? Qt::SquareCap : Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    std::vector<int> pattern = dashPattern(pen_.style);
    if (!pattern.empty())
        pen.setDashPattern(QList<qreal>(pattern.begin(), pattern.end()));
    return pen;
}

void PainterCanvas::strokeLine(Point from, Point to)
{
    int w = penWidth();
    int across = w / 2;  // a wide stroke covers [c - w/2, c - w/2 + w) across its centre c
    bool square = pen_.cap == PenCap::Square;
    if (from == to) {
        if (square)
            painter_.fillRect(QRect(from.x - across, from.y - across, w, w), toQColor(penColor()));
        return;
    }
    if (from.y == to.y || from.x == to.x) {
        bool horizontal = from.y == to.y;
        int a = horizontal ? from.x : from.y;
        int b = horizontal ? to.x : to.y;
        int lo, hi;  // covered pixels along the line, inclusive
        if (square) {
            lo = std::min(a, b) - w / 2;
            hi = std::max(a, b) + (w + 1) / 2 - 1;
        } else {
            lo = a < b ? a : b + 1;
            hi = a < b ? b - 1 : a;
        }
        QRect band = horizontal ? QRect(lo, from.y - across, hi - lo + 1, w)
                                : QRect(from.x - across, lo, w, hi - lo + 1);
        strokeBand(band, horizontal, b < a);
        return;
    }
    if (w == 1) {
        strokeThinDiagonal(from, to);
        return;
    }
    // Wide strokes are filled polygons sampled at pixel centres.
    painter_.setPen(qpen(w));
    painter_.setBrush(Qt::NoBrush);
    painter_.drawLine(QPointF(from.x + 0.5, from.y + 0.5), QPointF(to.x + 0.5, to.y + 0.5));
}

// One pixel per step along the major axis, rounded to the nearest pixel across it, the
// end point left out; consecutive pixels of one row (or column) are filled as one run.
void PainterCanvas::strokeThinDiagonal(Point from, Point to)
{
    const int dx = to.x - from.x, dy = to.y - from.y;
    const int steps = std::max(std::abs(dx), std::abs(dy));
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    const std::vector<int> pattern = dashPattern(pen_.style);
    const int cycle = std::accumulate(pattern.begin(), pattern.end(), 0);
    auto on = [&](int i) {
        if (pattern.empty())
            return true;
        int phase = i % cycle;
        for (std::size_t k = 0; k < pattern.size(); phase -= pattern[k], ++k)
            if (phase < pattern[k])
                return k % 2 == 0;
        return false;
    };
    auto nearest = [steps](long long a) {  // a / steps rounded half away from zero
        return int((2 * a + (a < 0 ? -steps : steps)) / (2LL * steps));
    };
    // Only the steps whose major coordinate lies on the surface are walked.
    const QRect surface = surfaceRect();
    const int major0 = xMajor ? from.x : from.y;
    const int direction = (xMajor ? dx : dy) > 0 ? 1 : -1;
    const int low = xMajor ? surface.left() : surface.top();
    const int high = xMajor ? surface.right() : surface.bottom();
    int firstStep = std::max(0, direction > 0 ? low - major0 : major0 - high);
    int lastStep = std::min(steps, (direction > 0 ? high - major0 : major0 - low) + 1);

    const QColor color = toQColor(penColor());
    bool open = false;
    QPoint first, last;
    auto flush = [&] {
        if (open)
            painter_.fillRect(QRect(QPoint(std::min(first.x(), last.x()), std::min(first.y(), last.y())),
                                    QPoint(std::max(first.x(), last.x()), std::max(first.y(), last.y()))),
                              color);
        open = false;
    };
    for (int i = firstStep; i < lastStep; ++i) {
        QPoint p(from.x + nearest(1LL * i * dx), from.y + nearest(1LL * i * dy));
        if (!on(i)) {
            flush();
            continue;
        }
        bool continues = open && (xMajor ? p.y() == last.y() : p.x() == last.x());
        if (!continues) {
            flush();
            first = p;
            open = true;
        }
        last = p;
    }
    flush();
}

void PainterCanvas::moveTo(int x, int y)
{
    penPos_ = {clampCoordinate(x), clampCoordinate(y)};
}

void PainterCanvas::lineTo(int x, int y)
{
    Point from = penPos_;
    moveTo(x, y);
    if (!penDraws() || !beginMode())
        return;
    strokeLine(from, penPos_);
    endMode();
}

} // namespace graphics
