// Figures of PainterCanvas: rectangles with their outline bands, rounded rectangles and
// ellipses drawn through the centres of the box's edge pixels.
#include "graphics/painter_canvas.h"

#include "graphics/canvas_coordinates.h"

#include <algorithm>
#include <cmath>

namespace graphics {

using canvas_coordinates::ellipsePathBox;
using canvas_coordinates::normalizeBox;

// Right and bottom are exclusive. Without a drawing pen, only the brush fill is painted.
void PainterCanvas::rectangle(int left, int top, int right, int bottom)
{
    normalizeBox(left, top, right, bottom);
    if (!beginMode())
        return;
    if (!penDraws()) {
        fillBrushRect(QRect(left, top, right - left - 1, bottom - top - 1));
        endMode();
        return;
    }
    int w = penWidth();
    // Centre lines of the outline: the box's edge pixels, moved inward for InsideFrame.
    int x0 = left, y0 = top, x1 = right - 1, y1 = bottom - 1;
    // For example, with w = 3, left = 10 and right = 20, the centre lines are x0 = 11 and x1 = 18.
    // The strokes then cover columns 10 to 12 and 17 to 19, all inside the box.
    if (pen_.style == PenStyle::InsideFrame && w > 1) {
        x0 = left + w / 2;
        y0 = top + w / 2;
        x1 = std::max(x0, right - w + w / 2);
        y1 = std::max(y0, bottom - w + w / 2);
    }
    // With w = 3 the offsets are -1 to 1; with w = 4 they are -2 to 1.
    int lo = -(w / 2), hi = lo + w - 1;  // offsets of a stroke's pixels from its centre line
    // The brush fills only the area between the inner edges of the four bands.
    fillBrushRect(QRect(QPoint(x0 + hi + 1, y0 + hi + 1), QPoint(x1 + lo - 1, y1 + lo - 1)));

    // The top and bottom bands include the corners. The side bands run only between them, so for a
    // box two or fewer strokes tall they are empty.
    QRect topBand(QPoint(x0 + lo, y0 + lo), QPoint(x1 + hi, y0 + hi));
    QRect bottomBand(QPoint(x0 + lo, y1 + lo), QPoint(x1 + hi, y1 + hi));
    QRect leftBand(QPoint(x0 + lo, y0 + hi + 1), QPoint(x0 + hi, y1 + lo - 1));
    QRect rightBand(QPoint(x1 + lo, y0 + hi + 1), QPoint(x1 + hi, y1 + lo - 1));
    if (pen_.style == PenStyle::Solid || pen_.style == PenStyle::InsideFrame) {
        // One region, so that overlapping bands of a tiny box are painted once (XOR).
        QRegion outline = QRegion(topBand) | bottomBand | leftBand | rightBand;
        QColor color = toQColor(penColor());
        for (const QRect& r : outline)
            painter_.fillRect(r, color);
    } else {
        // Each side's dashes start from its own corner, running clockwise. The checks skip a band
        // that lies on the opposite one when the box has zero height or width.
        strokeBand(topBand, true, false);
        if (y1 != y0)
            strokeBand(bottomBand, true, true);
        if (!leftBand.isEmpty())
            strokeBand(leftBand, false, true);
        if (!rightBand.isEmpty() && x1 != x0)
            strokeBand(rightBand, false, false);
    }
    endMode();
}

// Every path through this function calls endMode once beginMode has succeeded, including when the
// box comes out negative and nothing is drawn.
void PainterCanvas::drawCurvedFigure(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight,
                                     bool ellipse)
{
    normalizeBox(left, top, right, bottom);
    if (!beginMode())
        return;
    bool outline = penDraws();
    int w = penWidth();
    const QRectF box = ellipsePathBox(left, top, right, bottom, outline, pen_.style == PenStyle::InsideFrame, w);
    if (box.width() < 0 || box.height() < 0) {
        endMode();
        return;
    }

    painter_.setBrush(figureBrush());
    // A width of 1 is passed to Qt as 0, which makes a cosmetic pen.
    if (outline)
        painter_.setPen(qpen(w == 1 ? 0 : w));
    else
        painter_.setPen(Qt::NoPen);

    if (ellipse)
        painter_.drawEllipse(box);
    else
        painter_.drawRoundedRect(box, std::fabs(double(ellipseWidth)) / 2.0,
                                  std::fabs(double(ellipseHeight)) / 2.0);
    // The brush is cleared so that later painter calls do not fill with it.
    painter_.setBrush(Qt::NoBrush);
    endMode();
}

void PainterCanvas::roundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight)
{
    drawCurvedFigure(left, top, right, bottom, ellipseWidth, ellipseHeight, false);
}

void PainterCanvas::ellipse(int left, int top, int right, int bottom)
{
    drawCurvedFigure(left, top, right, bottom, 0, 0, true);
}

} // namespace graphics
