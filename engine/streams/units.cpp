// The process-wide design unit. The conversions, inline in the header, each
// follow the stored formula step by step in double, with the float constant
// widened, so results match to the last rounding.
#include "streams/units.h"

namespace {

TKSUnitType currentDesignUnit = ksutScreenPixels;

} // namespace

TKSUnitType designUnit()
{
    return currentDesignUnit;
}

void setDesignUnit(TKSUnitType unit)
{
    currentDesignUnit = unit;
}
