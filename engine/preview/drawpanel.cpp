// TKSDrawPanel: painting the visible prepared pages with their frames,
// shadows, margin marks and background pictures; off-screen pages give
// their loaded objects back at every paint.
#include "preview/drawpanel.h"

#include "core/endpages.h"
#include "core/report.h"
#include "graphics/draw_graphic.h"
#include "graphics/painter_canvas.h"
#include "preview/preview.h"
#include "streams/units.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

using graphics::Rect;

namespace {

// Pages whose on-screen top lies further below the panel's top are not
// drawn, however tall the panel is.
constexpr int kMaxVisibleTop = 2000;

// Shifts a layout rectangle by the scroll offsets into panel pixels; for example {10, 20, 110,
// 160} moved by (-40, 5) gives {-30, 25, 70, 165}.
Rect moved(const Rect& r, int dx, int dy)
{
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// Converts thousandths of a millimetre to screen pixels. The left and top margins are scaled by
// the zoom factor before this conversion.
int marginPixels(double thousandths)
{
    return toScreenPixels(thousandths, ksutMMThousandths);
}

// Out-of-range stored values become Solid. In-range values are cast by number, so each one keeps
// its numeric value as a PenStyle.
graphics::PenStyle penStyleOf(int style)
{
    return style >= psSolid && style <= psInsideFrame ? static_cast<graphics::PenStyle>(style)
                                                      : graphics::PenStyle::Solid;
}

// Corner strokes pointing away from the printable area, and the printable
// area's rectangle itself when the border is drawn.
void drawMarginMarks(graphics::Canvas& canvas, const TKSEndPage& page, graphics::Size size, const Rect& onScreen,
                     double factor, const TKSPreviewOptions& options)
{
    // The left and top margins are scaled before they are converted. The right and bottom margins
    // are converted unscaled, subtracted from the page size, and only then scaled. For example, a
    // page 794 px wide with a 38 px right margin at factor 0.5 gives right = onScreen.left + 378.
    const int left = onScreen.left + marginPixels(page.MarginLeft * factor);
    const int top = onScreen.top + marginPixels(page.MarginTop * factor);
    const int right = onScreen.left + roundHalfEven((size.cx - marginPixels(page.MarginRight)) * factor);
    const int bottom = onScreen.top + roundHalfEven((size.cy - marginPixels(page.MarginBottom)) * factor);
    // Each mark is 20 page pixels long after scaling, so it is 10 at factor 0.5.
    const int length = roundHalfEven(20 * factor);

    // The corner marks always use a one-pixel gray pen, whatever the border pen is.
    canvas.setPen({graphics::clGray, 1, graphics::PenStyle::Solid, graphics::PenMode::Copy, graphics::PenCap::Flat});
    auto stroke = [&](int x, int y, int dx, int dy) {
        canvas.moveTo(x, y);
        canvas.lineTo(x + dx, y + dy);
    };
    // Each corner gets one vertical and one horizontal stroke, both leading outward from the
    // printable area. For example, the top-left corner gets one stroke up and one to the left.
    stroke(left, top, 0, -length);
    stroke(left, top, -length, 0);
    stroke(right, top, 0, -length);
    stroke(right, top, length, 0);
    stroke(left, bottom, 0, length);
    stroke(left, bottom, -length, 0);
    stroke(right, bottom, 0, length);
    stroke(right, bottom, length, 0);

    // The options' BorderPen only affects the printable-area rectangle, never the corner marks.
    if (!options.DrawBorder)
        return;
    const TKSPen& pen = *options.BorderPen();
    // The brush is clear so the rectangle draws only its outline over the white page.
    canvas.setBrush({graphics::clWhite, graphics::BrushStyle::Clear});
    // Pen widths of 0 and 1 are both drawn one pixel wide with a single rectangle call.
    if (pen.width <= 1) {
        canvas.setPen({pen.color, 1, penStyleOf(int(pen.style)), graphics::PenMode::Copy, graphics::PenCap::Flat});
        canvas.rectangle(left, top, right + 1, bottom + 1);
        return;
    }
    // Wider pens are drawn as four strokes pushed out by half the width, so the line stays centred
    // on the margin edge. Square caps extend each end by half the width, which closes the corners.
    // For example, width 4 moves every side out by 2.
    const int half = pen.width / 2;
    const int l = left - half, t = top - half, r = right + half, b = bottom + half;
    canvas.setPen({pen.color, pen.width, penStyleOf(int(pen.style)), graphics::PenMode::Copy, graphics::PenCap::Square});
    stroke(l, t, r - l, 0);
    stroke(r, t, 0, b - t);
    stroke(r, b, l - r, 0);
    stroke(l, b, 0, t - b);
}

void drawBackground(graphics::Canvas& canvas, const TKSEndPages& pages, const TKSEndPage& page,
                    const Rect& onScreen, double factor)
{
    // A negative or too-large BackgroundIndex means the page has no background. A missing or empty
    // picture is skipped the same way.
    if (page.BackgroundIndex < 0 || page.BackgroundIndex >= pages.BackgroundCount())
        return;
    const TKSBkPicture& background = pages.Background(page.BackgroundIndex);
    if (!background.Picture || background.Picture->empty())
        return;
    // A negative Width or Height means the picture's own size is used. For example, Width -1 with
    // a picture 200 wide at factor 1.5 is drawn 300 pixels wide.
    const int width = background.Width >= 0 ? background.Width : background.Picture->width();
    const int height = background.Height >= 0 ? background.Height : background.Picture->height();
    const int left = onScreen.left + roundHalfEven(background.Left * factor);
    const int top = onScreen.top + roundHalfEven(background.Top * factor);
    // The picture is clipped to the inside of the page frame, one pixel in on each side, so it
    // cannot paint over the frame. The clip is saved and restored so it does not reach the pages
    // drawn after this one.
    canvas.saveClip();
    canvas.intersectClipRect({onScreen.left + 1, onScreen.top + 1, onScreen.right - 1, onScreen.bottom - 1});
    drawGraphic(canvas, {left, top, left + roundHalfEven(width * factor), top + roundHalfEven(height * factor)},
                *background.Picture, false, false, false);
    canvas.restoreClip();
}

} // namespace

// The opaque-paint attribute relies on paintPages filling every pixel itself. Mouse tracking makes
// mouseMoveEvent, and so hover, run even when no button is held.
TKSDrawPanel::TKSDrawPanel(TKSPreview& preview, QWidget* parent) : QWidget(parent), preview_(preview)
{
    // Every paint covers the whole area, so no background is erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
}

bool TKSDrawPanel::PageVisible(int index) const
{
    // Any index is false if the last paint found no pages or was cut short, because pageVisible_
    // is then empty.
    return index >= 0 && index < static_cast<int>(pageVisible_.size()) && pageVisible_[static_cast<std::size_t>(index)];
}

void TKSDrawPanel::Reset()
{
    // Clearing the hover matters because hoverView_ points into the replaced pages' objects, and a
    // later press must not click it. Resetting dragging_ also ends any drag in progress.
    visiblePages_.clear();
    pageVisible_.clear();
    hoverView_ = nullptr;
    hoverPageNo_ = 0;
    dragging_ = false;
}

void TKSDrawPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The layout is recomputed so the page rectangles follow the panel's new size.
    preview_.RecalcLayout();
}

void TKSDrawPanel::paintEvent(QPaintEvent* event)
{
    // painting_ stops a paint from running inside another one. Without a ready preview or a
    // report, the panel is just filled gray.
    if (!preview_.Ready() || painting_ || !preview_.Report()) {
        QPainter plain(this);
        plain.fillRect(rect(), graphics::toQColor(graphics::clGray));
        return;
    }
    painting_ = true;
    // lastMark_ is cleared first, so LastMark only reports a mark that this paint inverted.
    lastMark_.reset();
    try {
        // If paintPages throws, the paint still goes on: the pending mark is drawn and painting_
        // is reset.
        paintPages(event);
    } catch (const std::exception&) {
        // A page that cannot be drawn leaves what was drawn so far.
    }
    if (pendingMark_) {
        // The mark is inverted after the pages, so it lies on top of what was just drawn.
        graphics::PainterCanvas canvas(*this, 96, 96);
        invertMark(canvas);
    }
    painting_ = false;
}

void TKSDrawPanel::PaintMark(const Rect& mark)
{
    // repaint() paints at once, before PaintMark returns. invertMark uses the mark up, so the next
    // paint, with no mark pending, shows the pages unmarked.
    pendingMark_ = mark;
    repaint();
}

// One inverted line per pixel row, top and bottom rows included.
void TKSDrawPanel::invertMark(graphics::Canvas& canvas)
{
    const Rect mark = *pendingMark_;
    // The pending mark is cleared before drawing, so later paints do not invert it again.
    pendingMark_.reset();
    // The Xor pen inverts whatever is under it. The loop is clamped, so a mark from top -50 to
    // bottom 10 on a 600-pixel panel walks rows -1 to 10. Afterwards the Copy pen is restored.
    canvas.setPen({graphics::clWhite, 1, graphics::PenStyle::Solid, graphics::PenMode::Xor, graphics::PenCap::Flat});
    // Rows outside the panel change nothing; they are not walked.
    for (int y = std::max(mark.top, -1), last = std::min(mark.bottom, height()); y <= last; ++y) {
        canvas.moveTo(mark.left, y);
        canvas.lineTo(mark.right, y);
    }
    canvas.setPen({graphics::clWhite, 1, graphics::PenStyle::Solid, graphics::PenMode::Copy, graphics::PenCap::Flat});
    // The whole requested rectangle is recorded, including any rows the loop passed over.
    lastMark_ = mark;
}

void TKSDrawPanel::paintPages(QPaintEvent* event)
{
    visiblePages_.clear();
    TKSEndPages& pages = preview_.Report()->EndPages;
    graphics::PainterCanvas canvas(*this, 96, 96);
    // Clipping to the exposed region lets rectVisible skip pages outside the area being repainted.
    canvas.selectClipRegion(event->region());
    const Rect client{0, 0, width(), height()};
    // A layout whose size does not match the page count has not been rebuilt for these pages. In
    // that case the panel is filled with the button face colour and no page counts as visible.
    if (pages.Count() == 0 || static_cast<int>(preview_.layout_.size()) != pages.Count()) {
        canvas.setBrush({graphics::clBtnFace, graphics::BrushStyle::Solid});
        canvas.fillRect(client);
        pageVisible_.clear();
        return;
    }

    const int dx = preview_.OffsetX(), dy = preview_.OffsetY();
    canvas.saveClip();
    // pageVisible_ is rebuilt with one entry per page at every paint.
    pageVisible_.assign(static_cast<std::size_t>(pages.Count()), 0);
    for (int i = 0; i < pages.Count(); ++i) {
        const Rect r = moved(preview_.layout_[static_cast<std::size_t>(i)], dx, dy);
        // A page counts as visible if its top is at most kMaxVisibleTop, its bottom is not above
        // the panel, and it meets the clip. Its interior, one pixel inside the frame, is then
        // excluded so that the gray fill below paints only around the pages.
        const bool visible = r.top <= kMaxVisibleTop && r.bottom >= 0 && canvas.rectVisible(r);
        pageVisible_[static_cast<std::size_t>(i)] = visible;
        if (visible) {
            visiblePages_.push_back(i);
            canvas.excludeClipRect({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1});
        }
    }
    // If no page passed the test, the current page is still listed, so VisiblePages names one
    // page. The drawing loops check PageVisible, so they do not draw that page.
    if (visiblePages_.empty() && preview_.CurrentPage() >= 1 && preview_.CurrentPage() <= pages.Count())
        visiblePages_.push_back(preview_.CurrentPage() - 1);

    canvas.setBrush({graphics::clGray, graphics::BrushStyle::Solid});
    canvas.fillRect(client);
    canvas.setPen({graphics::clBlack, 1, graphics::PenStyle::Solid, graphics::PenMode::Copy, graphics::PenCap::Flat});
    canvas.setBrush({graphics::clWhite, graphics::BrushStyle::Solid});
    // This restores the clip to the exposed region saved before the exclusions were made.
    canvas.restoreClip();

    const double factor = preview_.ZoomFactor();
    // Visible pages are drawn in this order: frame, margin marks, background picture. Their
    // contents follow in the next loop, so the contents lie over the background.
    for (int index : visiblePages_) {
        if (!PageVisible(index))
            continue;
        const Rect r = moved(preview_.layout_[static_cast<std::size_t>(index)], dx, dy);
        const TKSEndPage& page = *pages.Page(index);
        canvas.setPen({graphics::clBlack, 1, graphics::PenStyle::Solid, graphics::PenMode::Copy,
                       graphics::PenCap::Flat});
        canvas.setBrush({graphics::clWhite, graphics::BrushStyle::Solid});
        canvas.rectangle(r.left, r.top, r.right, r.bottom);
        // A second stroke is drawn along the bottom and right edges, one pixel in from the
        // opposite corners.
        canvas.moveTo(r.left + 1, r.bottom);
        canvas.lineTo(r.right, r.bottom);
        canvas.lineTo(r.right, r.top + 1);
        drawMarginMarks(canvas, page, TKSPreview::PagePixels(pages, index), r, factor, *preview_.Options());
        drawBackground(canvas, pages, page, r, factor);
    }

    // Visible pages draw their objects. Pages off screen that still hold loaded objects give them
    // back. If the hovered object was on such a page, the hover is dropped first, because
    // hoverView_ would point into freed objects; for example, page 3 scrolled away while hovered
    // has hoverPageNo_ 3, which equals i + 1 when i is 2.
    for (int i = 0; i < pages.Count(); ++i) {
        if (PageVisible(i)) {
            pages.DrawPage(i, canvas, moved(preview_.layout_[static_cast<std::size_t>(i)], dx, dy));
        } else if (pages.Page(i)->LoadedPage()) {
            if (hoverPageNo_ == i + 1) {
                hoverView_ = nullptr;
                hoverPageNo_ = 0;
            }
            pages.FreePage(i);
        }
    }
    // The rulers are updated once the offsets and layout used by this paint are settled.
    preview_.updateRulers();
}
