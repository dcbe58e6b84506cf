// TBrush.Bitmap: the bitmap a script gave a brush as its fill pattern, kept
// beside the brush (a brush does not own it) and handed to painted surfaces.
#pragma once

#include "scriptlib/bind_util.h"

namespace platform {
class BrushObject;
class BitmapObject;
class Canvas;
} // namespace platform

namespace bind {

// The brush's bitmap; null when none or when the script freed it.
platform::BitmapObject* brushBitmap(const platform::BrushObject& brush);
// Sets (null: clears) the brush's bitmap.
void setBrushBitmap(const platform::BrushObject& brush, platform::BitmapObject* bitmap);
// Gives a painted surface the brush's pattern (or none) before a drawing call.
void applyBrushPattern(const platform::BrushObject& brush, platform::Canvas& surface);

void registerBrushBitmap(ClassBinder& brush);

} // namespace bind
