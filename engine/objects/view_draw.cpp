// The common drawing steps of views: the drawing transform, background fill
// (solid and hatched), frame lines and diagonal lines.
#include "objects/view.h"

#include "objects/design_transform.h"
#include "streams/units.h"

#include <algorithm>
#include <cmath>
#include <limits>

using graphics::Pen;
using graphics::PenStyle;

namespace {

double px(int mm) { return fromMMThousandths(mm, ksutScreenPixels); }
int rnd(double v) { return roundHalfEven(v); }

// The drawing offset in internal units. Every view of a page is drawn at the
// same offset, so the last conversion of each axis is kept.
struct OffsetUnits {
    double offset = std::numeric_limits<double>::quiet_NaN();
    std::int32_t units = 0;
    std::int32_t operator()(double value)
    {
        if (!(value == offset)) {
            offset = value;
            units = toMMThousandths(value, ksutScreenPixels);
        }
        return units;
    }
};
thread_local OffsetUnits offsetUnitsX, offsetUnitsY;

// Hatch pattern of each stored brush style (the stored diagonal names are swapped).
graphics::BrushStyle hatchOf(graphics::BrushStyle stored)
{
    using B = graphics::BrushStyle;
    switch (stored) {
    case B::Clear: return B::BDiagonal;
    case B::BDiagonal: return B::DiagCross;
    case B::DiagCross: return B::BDiagonal;
    default: return stored;
    }
}

} // namespace

void TKSView::BeginDraw()
{
    if (drawing_)
        EndDraw();
    if (Designing()) {
        // In design mode the designer's zoom and page origin decide, not the caller.
        const TKSDesignTransform design = DesignTransform();
        OffsetX = design.OffsetX;
        OffsetY = design.OffsetY;
        ScaleX = ScaleY = design.Scale;
    }
    saved_ = {umLeft, umTop, umWidth, umHeight, umGapLeft, umGapTop,
              {LeftFrame.umWidth, TopFrame.umWidth, RightFrame.umWidth, BottomFrame.umWidth}};
    drawing_ = true;
    clampGeometry();

    umLeft = offsetUnitsX(OffsetX) + rnd(umLeft * ScaleX);
    umTop = offsetUnitsY(OffsetY) + rnd(umTop * ScaleY);
    umWidth = rnd(umWidth * ScaleX);
    umHeight = rnd(umHeight * ScaleY);
    ScaleExtra(ScaleX);
    umGapLeft = rnd(umGapLeft * ScaleX);
    umGapTop = rnd(umGapTop * ScaleY);
    for (int side = 0; side < 4; ++side) {
        TKSFrameLine& f = Frame(side);
        if (!f.Visible)
            f.umWidth = 0;
        f.umWidth = rnd(f.umWidth * ScaleX);  // all sides by ScaleX, as the frame pens are
    }

    double wl = FramePixels(0), wt = FramePixels(1), wr = FramePixels(2), wb = FramePixels(3);
    double L = px(umLeft), T = px(umTop), R = px(umLeft + umWidth), B = px(umTop + umHeight);
    DrawRect = {rnd(wl / 2) + rnd(L), rnd(wt / 2) + rnd(T), rnd(R) - rnd((wr - 1) / 2) + 1,
                rnd(B) - rnd((wb - 1) / 2) + 1};
    if (LeftFrame.DoubleFrame)
        DrawRect.left += rnd(2 * wl);
    if (TopFrame.DoubleFrame)
        DrawRect.top += rnd(2 * wt);
    if (RightFrame.DoubleFrame)
        DrawRect.right -= rnd(2 * wr);
    if (BottomFrame.DoubleFrame)
        DrawRect.bottom -= rnd(2 * wb);
}

// Fields set directly by the engine's own code may still lie beyond the
// limit; drawing takes them at it so that the integer arithmetic of the
// transform cannot overflow (EndDraw restores the stored values).
void TKSView::clampGeometry()
{
    for (int* v : {&umLeft, &umTop, &umWidth, &umHeight, &umGapLeft, &umGapTop})
        *v = ClampedLength(*v);
    for (int side = 0; side < 4; ++side)
        Frame(side).umWidth = std::clamp(Frame(side).umWidth, 0, kMaxLength);
}

void TKSView::EndDraw()
{
    if (!drawing_)
        return;
    drawing_ = false;
    umLeft = saved_.left;
    umTop = saved_.top;
    umWidth = saved_.width;
    umHeight = saved_.height;
    umGapLeft = saved_.gapLeft;
    umGapTop = saved_.gapTop;
    for (int side = 0; side < 4; ++side)
        Frame(side).umWidth = saved_.frames[side];
    RestoreExtra();
}

void TKSView::ShowBackground()
{
    graphics::Canvas* c = this->Canvas;
    if (!c)
        return;
    bool designing = Designing();
    if (!designing && FillColor == graphics::clNone && BrushStyle == graphics::BrushStyle::Solid)
        return;
    graphics::Brush oldBrush = c->brush();
    auto oldMode = c->backgroundMode();
    auto oldBack = c->backgroundColor();

    if (designing) {
        double L = px(umLeft), T = px(umTop), R = px(umLeft + umWidth), B = px(umTop + umHeight);
        c->setBrush({graphics::clWhite, graphics::BrushStyle::Solid});
        c->fillRect({rnd(L - FramePixels(0) / 2), rnd(T - FramePixels(1) / 2), rnd(R + FramePixels(2) / 2) + 1,
                     rnd(B + FramePixels(3) / 2) + 1});
    }
    graphics::Color fill = FillColor == graphics::clNone && designing ? graphics::clWhite : FillColor;
    c->setBackgroundMode(graphics::BackgroundMode::Opaque);
    if (BrushStyle == graphics::BrushStyle::Solid) {
        c->setBrush({fill, graphics::BrushStyle::Solid});
    } else {
        // The gaps show the fill colour when there is one, else the canvas's background colour.
        if (graphics::isRgbColor(fill))
            c->setBackgroundColor(fill);
        c->setBrush({TopFrame.Color, hatchOf(BrushStyle)});
    }
    c->fillRect(DrawRect);

    c->setBrush(oldBrush);
    c->setBackgroundMode(oldMode);
    c->setBackgroundColor(oldBack);
}

namespace {

// A geometric frame pen; nothing to draw for psClear.
bool framePen(const TKSFrameLine& line, double widthPixels, Pen& pen)
{
    if (line.Style == PenStyle::Clear)
        return false;
    pen.color = line.Color;
    pen.width = std::max(1, rnd(widthPixels));
    // Inside-frame and styles unknown to this system (damaged records) draw solid.
    pen.style = line.Style >= PenStyle::InsideFrame ? PenStyle::Solid : line.Style;
    pen.cap = graphics::PenCap::Square;
    return true;
}

void line(graphics::Canvas& c, int x1, int y1, int x2, int y2)
{
    c.moveTo(x1, y1);
    c.lineTo(x2, y2);
}

bool sameLook(const TKSFrameLine& a, const TKSFrameLine& b)
{
    return a.Visible && b.Visible && a.Style == b.Style && a.Color == b.Color && a.umWidth == b.umWidth;
}

} // namespace

void TKSReportView::ShowFrame()
{
    graphics::Canvas* c = this->Canvas;
    if (!c)
        return;
    bool designing = Designing();
    bool anyVisible = LeftFrame.Visible || TopFrame.Visible || RightFrame.Visible || BottomFrame.Visible;
    if (!designing && !anyVisible && DiagonalLines == 0)
        return;
    if (!designing && !Flag(ksf::PrintFrame) && !(ParentReport ? ParentReport->PrintBackground() : true))
        return;

    // Far edges from the untransformed sums keep neighbouring cells edge to edge at any zoom.
    const SavedGeometry& u = drawing_ ? saved_ : SavedGeometry{umLeft, umTop, umWidth, umHeight, 0, 0, {}};
    int x1 = rnd(px(umLeft)), y1 = rnd(px(umTop));
    int x2 = rnd(px(rnd((double(u.left) + u.width) * ScaleX)) + OffsetX);
    int y2 = rnd(px(rnd((double(u.top) + u.height) * ScaleY)) + OffsetY);
    Pen oldPen = c->pen();

    if (designing && umWidth > 0 && umHeight > 0) {
        c->setPen({graphics::clBlack, 1, PenStyle::Solid, graphics::PenMode::Copy, graphics::PenCap::Flat});
        line(*c, x1, y1 + 3, x1, y1), line(*c, x1, y1, x1 + 4, y1);
        line(*c, x1, y2 - 3, x1, y2), line(*c, x1, y2, x1 + 4, y2);
        line(*c, x2 - 3, y1, x2, y1), line(*c, x2, y1, x2, y1 + 4);
        line(*c, x2 - 3, y2, x2, y2), line(*c, x2, y2, x2, y2 - 4);
    }

    Pen pen;
    if (sameLook(LeftFrame, TopFrame) && sameLook(LeftFrame, RightFrame) && sameLook(LeftFrame, BottomFrame)) {
        double w = FramePixels(0);
        if (framePen(LeftFrame, w, pen)) {
            c->setPen(pen);
            int d = 0;
            for (int pass = 0; pass < (LeftFrame.DoubleFrame ? 2 : 1); ++pass, d = rnd(2 * w)) {
                line(*c, x1 + d, y1 + d, x1 + d, y2 - d);
                line(*c, x1 + d, y1 + d, x2 - d, y1 + d);
                line(*c, x2 - d, y1 + d, x2 - d, y2 - d);
                line(*c, x1 + d, y2 - d, x2 - d, y2 - d);
            }
        }
    } else {
        // Per side: the line, and its inward twin for a double side.
        struct Side { int ax, ay, bx, by, dx, dy; };
        const Side sides[4] = {{x1, y1, x1, y2, 1, 0}, {x1, y1, x2, y1, 0, 1},
                               {x2, y1, x2, y2, -1, 0}, {x1, y2, x2, y2, 0, -1}};
        for (int s = 0; s < 4; ++s) {
            const TKSFrameLine& f = Frame(s);
            double w = FramePixels(s);
            if (!f.Visible || !framePen(f, w, pen))
                continue;
            c->setPen(pen);
            const Side& sd = sides[s];
            line(*c, sd.ax, sd.ay, sd.bx, sd.by);
            if (f.DoubleFrame) {
                int d = rnd(2 * w);
                line(*c, sd.ax + sd.dx * d, sd.ay + sd.dy * d, sd.bx + sd.dx * d, sd.by + sd.dy * d);
            }
        }
    }

    if (DiagonalLines >= 1 && DiagonalLines <= 6) {
        c->setPen({graphics::clBlack, 1, PenStyle::Solid, graphics::PenMode::Copy, graphics::PenCap::Flat});
        int xm = x1 + (x2 - x1) / 2, ym = y1 + (y2 - y1) / 2;
        int kind = DiagonalLines;
        if (kind == 1 || kind == 3)
            line(*c, x1, y1, x2, y2);
        if (kind == 2 || kind == 3)
            line(*c, x1, y1, xm, y2), line(*c, x1, y1, x2, ym);
        if (kind == 4 || kind == 6)
            line(*c, x1, y2, x2, y1);
        if (kind == 5 || kind == 6)
            line(*c, x1, ym, x2, y1), line(*c, xm, y2, x2, y1);
    }
    c->setPen(oldPen);
}
