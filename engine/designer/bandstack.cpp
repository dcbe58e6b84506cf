/*
 * Lays out bands on the design page, with every position in thousandths of a millimetre and the
 * pixel constants converted through umOfPixels. pageBands gives the bands in printing order and is
 * the list that the lookups and shifts walk. insertBand finds the new band's top from bandRank,
 * pushes the row bands from that point down by the band's height plus one caption strip, and only
 * then adopts the band, so the new band itself is never shifted. resizeBand pushes the bands below
 * the old bottom by the height change, and a band always moves together with the objects lying
 * wholly inside its strip.
 */
#include "designer/bandstack.h"

#include "objects/band.h"
#include "objects/custompage.h"
#include "platform/uitexts.h"
#include "streams/units.h"

#include <algorithm>
#include <memory>

namespace designer {

namespace {

int umOfPixels(int pixels) { return toMMThousandths(pixels, ksutScreenPixels); }

bool isRowBand(const TKSCustomBandView& band) { return !band.IsCross(); }

// Objects lying in the strip of a row band (not bands themselves).
std::vector<TKSView*> objectsInStrip(const TKSCustomPage& page, const TKSCustomBandView& band)
{
    std::vector<TKSView*> inside;
    for (TKSView* view : page.Objects())
        if (!view->IsBand && view->umTop >= band.umTop && view->umTop + view->umHeight <= band.umTop + band.umHeight)
            inside.push_back(view);
    return inside;
}

} // namespace

int bandRank(int bandType)
{
    // Top to bottom as the page prints them; the child band and the overlay,
    // which print wherever their parent or the page puts them, go last.
    static const int order[] = {ksbtReportTitle, ksbtPageHeader, ksbtColumnHeader, ksbtHeader, ksbtGroupHeader,
                                ksbtMasterData, ksbtDetailData, ksbtGroupFooter, ksbtFooter, ksbtColumnFooter,
                                ksbtReportSummary, ksbtPageFooter, ksbtChild, ksbtOverlay,
                                ksbtCrossHeader, ksbtCrossData, ksbtCrossFooter};
    for (int i = 0; i < int(std::size(order)); ++i)
        if (order[i] == bandType)
            return i;
    // A type missing from the list ranks after every listed type.
    return int(std::size(order));
}

std::string bandCaption(const TKSCustomBandView& band)
{
    // The text id is a fixed base plus the band type, so each type takes its own string-table
    // entry.
    return platform::loadText(47077 + band.BandType) + ": " + band.Name();
}

std::vector<TKSCustomBandView*> pageBands(const TKSCustomPage& page)
{
    std::vector<TKSCustomBandView*> bands;
    for (TKSView* view : page.Objects())
        if (auto* band = dynamic_cast<TKSCustomBandView*>(view))
            bands.push_back(band);
    // Row bands sort before cross bands; row bands go by top and cross bands by left, and the
    // stable sort keeps page order for bands at the same place.
    std::stable_sort(bands.begin(), bands.end(), [](const TKSCustomBandView* a, const TKSCustomBandView* b) {
        if (a->IsCross() != b->IsCross())
            return !a->IsCross();
        return a->IsCross() ? a->umLeft < b->umLeft : a->umTop < b->umTop;
    });
    return bands;
}

TKSCustomBandView* bandHolding(const TKSCustomPage& page, const TKSView& view)
{
    TKSCustomBandView* holder = nullptr;
    // The bands are walked top first and the last match is kept, so when strips overlap, the
    // holding band that starts lowest wins.
    for (TKSCustomBandView* band : pageBands(page))
        if (isRowBand(*band) && view.umTop >= band->umTop && view.umTop + view.umHeight <= band->umTop + band->umHeight)
            holder = band;
    return holder;
}

TKSCustomBandView* bandAt(const TKSCustomPage& page, int umY)
{
    TKSCustomBandView* found = nullptr;
    // The strip is half-open: a position exactly at a band's bottom does not belong to that band.
    for (TKSCustomBandView* band : pageBands(page))
        if (isRowBand(*band) && umY >= band->umTop && umY < band->umTop + band->umHeight)
            found = band;
    return found;
}

void shiftBandWithObjects(TKSCustomPage& page, TKSCustomBandView& band, int dyUm)
{
    // The objects are collected against the band's old top before the band moves; moving the band
    // first would test the strip at its new place. Each sum is taken in 64 bits and then clamped.
    for (TKSView* view : objectsInStrip(page, band))
        view->umTop = TKSView::ClampedLength(std::int64_t(view->umTop) + dyUm);
    band.umTop = TKSView::ClampedLength(std::int64_t(band.umTop) + dyUm);
}

namespace {

// Moves the row bands at or below `top` (with their objects) by dy: the
// lowest first going down and the highest first going up, so that no band
// passes over objects of another that has not moved yet.
void shiftBandsFrom(TKSCustomPage& page, int top, int dy, const TKSCustomBandView* except)
{
    std::vector<TKSCustomBandView*> below;
    // Bands starting exactly at `top` are included; `except` keeps a resized band from moving
    // itself.
    for (TKSCustomBandView* band : pageBands(page))
        if (isRowBand(*band) && band != except && band->umTop >= top)
            below.push_back(band);
    if (dy > 0)
        std::reverse(below.begin(), below.end());
    for (TKSCustomBandView* band : below)
        shiftBandWithObjects(page, *band, dy);
}

TKSCustomBandView& insertCrossBand(TKSCustomPage& page, std::unique_ptr<TKSBand> band)
{
    int left = 0;
    // A new cross band goes right of the rightmost existing one, leaving a caption's width between
    // them; the first one starts at left 0.
    for (TKSCustomBandView* other : pageBands(page))
        if (other->IsCross())
            left = std::max(left, other->umLeft + other->umWidth + umOfPixels(kCaptionPixels));
    band->umLeft = left;
    band->umTop = 0;
    band->umWidth = umOfPixels(kNewCrossBandPixels);
    int bottom = umOfPixels(kNewBandPixels);
    // Its height reaches the bottom of the lowest row band, and is at least a new band's height.
    for (TKSCustomBandView* other : pageBands(page))
        if (!other->IsCross())
            bottom = std::max(bottom, other->umTop + other->umHeight);
    band->umHeight = bottom;
    return page.Adopt(std::move(band));
}

} // namespace

TKSCustomBandView& insertBand(TKSCustomPage& page, int bandType, int printableWidthUm)
{
    std::unique_ptr<TKSBand> band = CreateBand(bandType);
    if (band->IsCross())
        return insertCrossBand(page, std::move(band));
    const int caption = umOfPixels(kCaptionPixels);
    const int rank = bandRank(bandType);
    // Below the last band that comes before it in the order.
    int top = caption;
    // Bands of equal rank count as coming before, so a second band of the same type goes below the
    // first. Example: a report title with top 18 px and height 40 px puts a page header's top at
    // about 18 + 40 + 18 px, converted to thousandths of a millimetre.
    for (TKSCustomBandView* other : pageBands(page))
        if (isRowBand(*other) && bandRank(other->BandType) <= rank)
            top = std::max(top, other->umTop + other->umHeight + caption);
    band->umLeft = 0;
    band->umTop = top;
    band->umWidth = printableWidthUm;
    band->umHeight = umOfPixels(kNewBandPixels);
    const int room = band->umHeight + caption;
    // Bands whose tops lie at or below the new caption strip move down by the band's height plus
    // one caption; this happens before Adopt so that the new band is not moved with them.
    shiftBandsFrom(page, top - caption, room, nullptr);
    return page.Adopt(std::move(band));
}

void resizeBand(TKSCustomPage& page, TKSCustomBandView& band, int newHeightUm)
{
    // Heights under one pixel, including zero and negative ones, are raised to one pixel.
    newHeightUm = std::max(newHeightUm, umOfPixels(1));
    const int change = newHeightUm - band.umHeight;
    if (change == 0)
        return;
    const int oldBottom = band.umTop + band.umHeight;
    // Example: top 1000 and height 5000 give oldBottom 6000; a new height of 8000 is a change of
    // 3000, so bands with tops at 6000 or lower move 3000 down. A cross band changes only its own
    // height.
    if (!band.IsCross())
        shiftBandsFrom(page, oldBottom, change, &band);
    band.umHeight = newHeightUm;
}

} // namespace designer
