// TPoint and TRect record values: made from integers, read back into the
// platform's point and rectangle (shared by the Windows, Types and Graphics groups).
#pragma once

#include "graphics/canvas.h"
#include "script/values.h"

#include <vector>

class TKSInterpreterAdapter;

// Record values of the global registry's TPoint / TRect types.
Variant makePointRecord(graphics::Point point);
Variant makeRectRecord(const graphics::Rect& rect);
// The fields of a TPoint / TRect record argument; a type error otherwise.
graphics::Point pointOf(const Variant& value);
graphics::Rect rectOf(const Variant& value);
// The points of a one-dimensional array of TPoint records.
std::vector<graphics::Point> pointsOf(const Variant& value);

// TPoint, TRect (with TopLeft and BottomRight), Point, Rect and Bounds under one unit name.
void registerGeometry(TKSInterpreterAdapter& registry, const char* unitName);
