// TKSPageSetting: the setters' rules (orientation exchanges the sides,
// margins and gaps refuse negative values) and the published properties.
#include "print/dialogs/pagesetting.h"

#include <cmath>

using objectmodel::ClassInfo;

namespace {

// Zero is allowed; negatives, NaN and infinities are not.
bool acceptableLength(double millimetres)
{
    return std::isfinite(millimetres) && millimetres >= 0;
}

} // namespace

// Built once, on the first call, through the static. Each margin property reads and writes through
// Margin and SetMargin for its own side, so SetMargin's checks apply to it. PageOrientation is
// published as an int: any value other than landscape sets portrait, and the setter goes through
// SetPageOrientation, so the sizes are exchanged.
const ClassInfo& TKSPageSetting::staticClassInfo()
{
    using S = TKSPageSetting;
    // A margin's accessors, one side each.
    auto getter = [](TKSMarginSide side) { return [side](const S& s) { return s.Margin(side); }; };
    auto setter = [](TKSMarginSide side) { return [side](S& s, double v) { s.SetMargin(side, v); }; };
    static const ClassInfo info =
        ClassInfo::define<S>("TKSPageSetting", &objectmodel::Object::staticClassInfo())
            .prop("Title", &S::Title)
            .prop("PageSize", &S::PageSize)
            .prop("PageWidth", &S::PageWidth)
            .prop("PageHeight", &S::PageHeight)
            .prop("PageOrientation", [](const S& s) { return static_cast<int>(s.PageOrientation()); },
                  [](S& s, int v) { s.SetPageOrientation(v == kspoLandscape ? kspoLandscape : kspoPortrait); })
            .prop("PageBin", &S::PageBin)
            .prop("Taoda", &S::Taoda)
            .prop("MarginLeft", getter(ksmsLeft), setter(ksmsLeft))
            .prop("MarginTop", getter(ksmsTop), setter(ksmsTop))
            .prop("MarginRight", getter(ksmsRight), setter(ksmsRight))
            .prop("MarginBottom", getter(ksmsBottom), setter(ksmsBottom))
            .prop("PrintToPrevPage", &S::PrintToPrevPage)
            .prop("UnlimitedHeight", &S::UnlimitedHeight)
            .prop("DoublePass", &S::DoublePass)
            .prop("ColumnCount", &S::ColumnCount, &S::SetColumnCount)
            .prop("ColumnGap", &S::ColumnGap, &S::SetColumnGap)
            .prop("PrinterName", &S::PrinterName)
            .prop("ColorPrint", &S::ColorPrint)
            .prop("AutoPageLength", &S::AutoPageLength)
            .prop("ConvertNulls", &S::ConvertNulls);
    return info;
}

void TKSPageSetting::SetPageOrientation(TKSPageOrientation orientation)
{
    // Setting the same orientation again leaves the sizes alone, so two landscape calls swap only
    // once.
    if (orientation == orientation_)
        return;
    orientation_ = orientation;
    // Example: A4 portrait 2100×2970 set to landscape becomes 2970×2100.
    std::swap(PageWidth, PageHeight);
}

void TKSPageSetting::SetMargin(TKSMarginSide side, double millimetres)
{
    // The side check keeps the index inside margins_. A bad side or length leaves the margin as it
    // was.
    if (side >= ksmsLeft && side <= ksmsBottom && acceptableLength(millimetres))
        margins_[side] = millimetres;
}

void TKSPageSetting::SetColumnCount(int count)
{
    // Zero and negative counts are ignored.
    if (count >= 1)
        columnCount_ = count;
}

void TKSPageSetting::SetColumnGap(double millimetres)
{
    if (acceptableLength(millimetres))
        columnGap_ = millimetres;
}
