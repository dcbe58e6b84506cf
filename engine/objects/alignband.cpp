// Alignment of a report view inside its band: BandAlign, ParentWidth, ParentHeight.
#include "objects/band.h"
#include "objects/custompage.h"

TKSCustomBandView* TKSReportView::AlignmentBand() const
{
    // Without a report there is no band to align to, at run time or in the designer.
    if (!ParentReport)
        return nullptr;
    // At run time the report's current band is used, so alignment follows whichever band is
    // printing.
    if (!Designing())
        return ParentReport->CurrentBand();
    // In the designer: the last band whose pixel rectangle holds the view's top-left corner.
    TKSCustomBandView* found = nullptr;
    if (!ParentPage)
        return nullptr;
    int x = spLeft(), y = spTop();
    // Each band is tested in page order and a later match replaces an earlier one, so with
    // overlapping bands the last one wins; rectangles are half-open, so a corner on a band's right
    // or bottom edge falls outside it.
    for (TKSView* v : ParentPage->Objects()) {
        auto* band = dynamic_cast<TKSCustomBandView*>(v);
        if (band && x >= band->spLeft() && x < band->spRight() && y >= band->spTop() && y < band->spBottom())
            found = band;
    }
    return found;
}

void TKSReportView::AlignInBand(graphics::Canvas* canvas)
{
    Canvas = canvas;
    if (ParentReport)
        ParentReport->SetCurrentView(this);
    MakeFontHeightNegative();
    // The canvas, current view and font steps above always run; only the geometry is skipped when
    // no alignment option is set.
    if (BandAlign == ksbaNone && !Flag(ksf::ParentWidth) && !Flag(ksf::ParentHeight))
        return;
    const TKSCustomBandView* band = AlignmentBand();
    if (!band)
        return;
    // Cross bands align horizontally within the band's own left and width and ignore the vertical
    // options; other bands align horizontally across the page's printable width, which is 0 when
    // no page is found.
    bool cross = band->IsCross();
    const TKSCustomPage* page = ParentPage ? ParentPage : band->ParentPage;
    int pageWidth = page ? page->PrintableWidthPixels() : 0;

    switch (BandAlign) {
    case ksbaLeft:
        umLeft = cross ? band->umLeft : 0;
        break;
    case ksbaRight:
        if (cross)
            umLeft = band->umLeft + band->umWidth - umWidth;
        else
            SetspLeft(pageWidth - spWidth());
        break;
    case ksbaBottom:
        if (!cross)
            umTop = band->umTop + band->umHeight - umHeight;
        break;
    case ksbaTop:
        if (!cross)
            umTop = band->umTop;
        break;
    case ksbaCenter:
        // Example: band left 100 and width 300, view width 100: left = 100 + (300 - 100) / 2 =
        // 200.
        if (cross)
            SetspLeft(band->spLeft() + (band->spWidth() - spWidth()) / 2);
        else
            SetspLeft((pageWidth - spWidth()) / 2);
        break;
    default:
        break;
    }
    // ParentWidth is applied after BandAlign, so for a non-cross band it replaces any left set by
    // Right or Center with 0.
    if (Flag(ksf::ParentWidth)) {
        if (cross) {
            umWidth = band->umWidth;
        } else {
            umLeft = 0;
            SetspWidth(pageWidth);
        }
    }
    if (Flag(ksf::ParentHeight) && !cross) {
        umTop = band->umTop;
        umHeight = band->umHeight;
    }
}
