/*
 * Fetches designer texts by number with a built-in fallback, and names the design units.
 */
#include "designer/texts.h"

#include "widgets/localise.h"

namespace designer {

QString uiText(int id, const char* builtIn)
{
    return UiText(id, builtIn);
}

QString unitName(TKSUnitType unit)
{
    switch (unit) {
    case ksutInches: return uiText(text::UnitInches, "英寸");
    case ksutMillimeters: return uiText(text::UnitMillimetres, "毫米");
    // Any unit other than inches or millimetres gets the pixel name.
    default: return uiText(text::UnitPixels, "像素");
    }
}

} // namespace designer
