// TKSPreview: laying the pages out at the zoom factor, the scroll ranges,
// scrolling by moving pixels, the current page and the status bar.
#include "preview/preview.h"

#include "core/endpages.h"
#include "platform/uitexts.h"
#include "preview/drawpanel.h"
#include "streams/units.h"
#include "widgets/ruler.h"
#include "widgets/scrollbox.h"

#include <algorithm>

namespace {

// Ten pixels of margin before the first page, after the last one and between neighbouring pages,
// both across and down; the scroll ranges add it once more past the furthest page edge.
constexpr int kGap = 10;  // around and between pages
// Largest page side taken from a prepared page (damaged files may hold any
// size), and the largest layout coordinate, so pixel sums never overflow.
constexpr int kMaxPagePixels = 1 << 20;
constexpr long long kMaxLayoutCoordinate = 1 << 30;

// Layout sums are kept in long long and only narrowed here, so a coordinate beyond the limit is
// pinned to it rather than wrapped.
int clampCoordinate(long long value)
{
    return static_cast<int>(std::clamp(value, -kMaxLayoutCoordinate, kMaxLayoutCoordinate));
}

} // namespace

// A missing page measures 1 by 1, so callers that divide by the size never divide by zero.
graphics::Size TKSPreview::PagePixels(const TKSEndPages& pages, int index)
{
    const TKSEndPage* page = pages.Page(index);
    if (!page)
        return {1, 1};
    // The conversion the page drawing divides by, so 100 % draws 1:1.
    auto pixels = [](int tenths) {
        // Tenths of a millimetre times 100 are thousandths, and each side is held within 1 ..
        // kMaxPagePixels.
        return std::clamp(toScreenPixels(double(tenths) * 100, ksutMMThousandths), 1, kMaxPagePixels);
    };
    return {pixels(page->PageWidth), pixels(page->PageHeight)};
}

void TKSPreview::RedrawAll(bool resetPosition)
{
    ready_ = true;
    zoom_ = SavedZoom;
    // placingPage_ keeps the two bar moves from re-deriving the current page, which has just been
    // set to 1.
    if (resetPosition) {
        currentPage_ = 1;
        offsetX_ = offsetY_ = 0;
        lastX_ = lastY_ = 0;
        placingPage_ = true;
        HorzScrollBar().SetPosition(0);
        VertScrollBar().SetPosition(0);
        placingPage_ = false;
    }
    // UpdateStatus runs before the layout, so OnPageChanged fires for the page as it stands before
    // RecalcLayout clamps it.
    UpdateStatus();
    RecalcLayout();
    drawPanel_->update();
}

// The fit factors leave room for the gaps: two for one page across or down, three for two pages
// side by side. For example, with a 820-pixel panel and an 800-pixel page, page width gives (820 -
// 20) / 800 = 1.0.
double TKSPreview::fitFactor(int pw, int ph) const
{
    const graphics::Size page = PagePixels(report_->EndPages, currentPage_ - 1);
    double factor = zoom_;
    switch (zoomMode_) {
    case pzPageWidth: factor = double(pw - 20) / page.cx; break;
    case pzOnePage: factor = double(ph - 20) / page.cy; break;
    case pzTwoPages: factor = double(pw - 30) / (2.0 * page.cx); break;
    default: return zoom_;
    }
    // A panel narrower than the gaps would give pages of negative size.
    return std::max(factor, 0.01);
}

// Counts how many scaled pages fit in one row of width pw, keeping the longest row. For example,
// with 400-pixel pages and pw 900, the running width goes 10, 420, 830 and then 1240, so a row
// holds 2. When no page fits at all, one page per row is used.
int TKSPreview::rowLength(double factor, int pw) const
{
    const TKSEndPages& pages = report_->EndPages;
    long long running = kGap;
    int inRow = 0, most = 0;
    for (int i = 0; i < pages.Count(); ++i) {
        running += roundHalfEven(PagePixels(pages, i).cx * factor) + kGap;
        if (running > pw) {
            // The page that did not fit is not counted in the next row.
            most = std::max(most, inRow);
            inRow = 0;
            running = kGap;
        } else {
            ++inRow;
            if (i == pages.Count() - 1)
                most = std::max(most, inRow);
        }
    }
    // The two-page mode always gets two per row, whatever was counted above.
    if (zoomMode_ == pzTwoPages)
        return 2;
    if (zoomMode_ == pzOnePage || most == 0)
        return 1;
    return most;
}

// Pages are placed in rows of rowLength; each row is as tall as its tallest page plus a gap.
void TKSPreview::placePages(double factor, int rowLength, int pw)
{
    const TKSEndPages& pages = report_->EndPages;
    layout_.assign(static_cast<std::size_t>(pages.Count()), graphics::Rect{});
    long long y = kGap;
    for (int first = 0; first < pages.Count(); first += rowLength) {
        long long x = kGap;
        long long tallest = 0;
        for (int i = first; i < std::min(first + rowLength, pages.Count()); ++i) {
            const graphics::Size size = PagePixels(pages, i);
            const long long w = roundHalfEven(size.cx * factor);
            const long long h = roundHalfEven(size.cy * factor);
            // A page alone in its row is centred when narrower than the panel: a 600-pixel page in
            // a 900-pixel panel starts at 150.
            const long long left = rowLength == 1 && w < pw ? (pw - w) / 2 : x;
            layout_[static_cast<std::size_t>(i)] = {clampCoordinate(left), clampCoordinate(y),
                                                    clampCoordinate(left + w), clampCoordinate(y + h)};
            x += w + kGap;
            tallest = std::max(tallest, h);
        }
        y += tallest + kGap;
    }
}

void TKSPreview::setScrollRanges()
{
    int right = 0, bottom = 0;
    for (const graphics::Rect& r : layout_) {
        right = std::max(right, r.right);
        bottom = std::max(bottom, r.bottom);
    }
    // The page size is the drawing panel's extent, which is what the pages
    // scroll in (the viewport less the rulers when they are shown).
    auto apply = [](TKSScrollBar& bar, int max, int extent) {
        bar.SetMax(max);
        bar.SetPageSize(extent);
        // A position beyond the new maximum less LargeChange is pulled back to it.
        if (bar.Position() > bar.Max() - bar.LargeChange())
            bar.SetPosition(bar.Max() - bar.LargeChange());
    };
    apply(HorzScrollBar(), right + kGap, drawPanel_->width());
    apply(VertScrollBar(), bottom + kGap, drawPanel_->height());
}

void TKSPreview::RecalcLayout()
{
    if (!report_ || PageCount() == 0) {
        layout_.clear();
        return;
    }
    // While ready_ is false, the drawing panel shows only its background during the relayout.
    ready_ = false;
    currentPage_ = std::clamp(currentPage_, 1, PageCount());
    const int pw = drawPanel_->width();
    const int ph = drawPanel_->height();
    zoom_ = fitFactor(pw, ph);
    // The current page stays current through the new layout.
    placingPage_ = true;
    placePages(zoom_, rowLength(zoom_, pw), pw);
    setScrollRanges();
    placingPage_ = false;
    scrollToCurrentPage();
    ready_ = true;
    fireNotify(OnStatusChange);
}

// --- Scrolling and the current page ------------------------------------------

void TKSPreview::handleScroll(TKSScrollBarKind kind)
{
    if (kind == kssbHorizontal) {
        const int p = HorzScrollBar().Position();
        // The drawn pixels move by the old position less the new one: going from 100 to 130
        // scrolls the content up by 30.
        const int delta = lastX_ - p;
        lastX_ = p;
        offsetX_ = -p;
        drawPanel_->scroll(delta, 0);
        return;
    }
    const int p = VertScrollBar().Position();
    const int delta = lastY_ - p;
    lastY_ = p;
    offsetY_ = -p;
    drawPanel_->scroll(0, delta);
    if (placingPage_)
        return;
    deriveCurrentPage();
    UpdateStatus();
}

void TKSPreview::deriveCurrentPage()
{
    // After scrollToCurrentPage, the bar sits at a page's top less kGap, so this line is one pixel
    // inside that page's top edge.
    const int line = 11 + VertScrollBar().Position();
    for (std::size_t i = 0; i < layout_.size(); ++i) {
        if (layout_[i].top < line && line < layout_[i].bottom) {
            currentPage_ = static_cast<int>(i) + 1;
            return;
        }
    }
}

void TKSPreview::scrollToCurrentPage()
{
    if (currentPage_ < 1 || currentPage_ > static_cast<int>(layout_.size()))
        return;
    placingPage_ = true;
    VertScrollBar().SetPosition(layout_[static_cast<std::size_t>(currentPage_ - 1)].top - kGap);
    placingPage_ = false;
}

void TKSPreview::SetCurrentPage(int page)
{
    // Asking for the page that is already current raises no OnPageChanged.
    if (!report_ || PageCount() == 0 || page == currentPage_)
        return;
    currentPage_ = std::clamp(page, 1, PageCount());
    scrollToCurrentPage();
    // Also raises OnPageChanged.
    UpdateStatus();
}

void TKSPreview::UpdateStatus()
{
    // With no pages, the page panel is cleared and OnPageChanged is not raised.
    if (PageCount() == 0) {
        SetStatusText(0, {});
        return;
    }
    fireNotify(OnPageChanged);
    SetStatusText(0, platform::loadText(47004) + " " + std::to_string(currentPage_) + "/"
                         + std::to_string(PageCount()));
}

void TKSPreview::MouseWheel(int notches)
{
    if (!report_ || notches == 0)
        return;
    TKSScrollBar& bar = VertScrollBar();
    // A positive notch count scrolls up: one notch moves ScrollStep times SmallChange.
    bar.SetPosition(bar.Position() - notches * ScrollStep * bar.SmallChange());
}

void TKSPreview::updateRulers()
{
    // The rulers follow the current page's on-screen position, its laid-out rectangle shifted by
    // the scroll offsets.
    if (!Options()->RulerVisible || currentPage_ < 1 || currentPage_ > static_cast<int>(layout_.size()))
        return;
    const graphics::Rect& page = layout_[static_cast<std::size_t>(currentPage_ - 1)];
    const int left = page.left + offsetX_;
    const int top = page.top + offsetY_;
    horzRuler_->SetZoom(zoom_);
    horzRuler_->SetPageExtent(left, page.width());
    vertRuler_->SetZoom(zoom_);
    vertRuler_->SetPageExtent(top, page.height());
    drawPanel_->SetRulerOffsets(10 - left, 10 - top);
}
