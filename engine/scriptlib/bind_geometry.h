// TPoint and TRect record values: made from integers, read back into the
// platform's point and rectangle (shared by the Windows, Types and Graphics groups).
#pragma once

#include "graphics/canvas.h"
#include "script/values.h"

#include <vector>

class TKSInterpreterAdapter;

// Record values of the global registry's TPoint / TRect types.
Variant makePointRecord(platform::Point point);
Variant makeRectRecord(const platform::Rect& rect);
// The fields of a TPoint / TRect record argument; a type error otherwise.
platform::Point pointOf(const Variant& value);
platform::Rect rectOf(const Variant& value);
// The points of a one-dimensional array of TPoint records.
std::vector<platform::Point> pointsOf(const Variant& value);

// TPoint, TRect (with TopLeft and BottomRight), Point, Rect and Bounds under one unit name.
void registerGeometry(TKSInterpreterAdapter& registry, const char* unitName);
