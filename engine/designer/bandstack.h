// Bands on the design surface: their fixed top-to-bottom order, the strip
// above each band that carries its caption, and how inserting a band or
// changing its height moves the bands below (with their objects).
#pragma once

#include <string>
#include <vector>

class TKSCustomPage;
class TKSCustomBandView;
class TKSView;

namespace designer {

// Room above every band for its caption, in screen pixels at 100 %.
inline constexpr int kCaptionPixels = 18;
// Height of a new band, in screen pixels.
inline constexpr int kNewBandPixels = 40;
// Width of a new cross band (a vertical strip), in screen pixels.
inline constexpr int kNewCrossBandPixels = 100;

// Where a band type stands in the page's order (smaller: higher up).
int bandRank(int bandType);
// The band's caption: its type's name from the string table and its name.
std::string bandCaption(const TKSCustomBandView& band);  // GBK

// The bands of a page, top first (cross bands, which run down the page, left first).
std::vector<TKSCustomBandView*> pageBands(const TKSCustomPage& page);
// The band whose strip holds the object (its top and bottom inside the
// band), null when none; cross bands are not looked at.
TKSCustomBandView* bandHolding(const TKSCustomPage& page, const TKSView& view);
// The band whose strip holds the page position (thousandths of a
// millimetre from the printable area's top), null when none.
TKSCustomBandView* bandAt(const TKSCustomPage& page, int umY);

// Creates a band of the type on the page where its rank puts it, moving the
// bands below (and their objects) down to make room. The page's printable
// width sets a row band's width. Returns the new band.
TKSCustomBandView& insertBand(TKSCustomPage& page, int bandType, int printableWidthUm);
// Sets a row band's height (at least 1 pixel) and moves the bands below,
// with their objects, by the change; objects of the band itself stay.
void resizeBand(TKSCustomPage& page, TKSCustomBandView& band, int newHeightUm);
// Moves every object lying in the band's strip, and the band, down by dy.
void shiftBandWithObjects(TKSCustomPage& page, TKSCustomBandView& band, int dyUm);

} // namespace designer
