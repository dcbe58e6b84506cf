// TBrush.Bitmap: the bitmap a script gave a brush as its fill pattern, kept
// beside the brush (a brush does not own it) and handed to painted surfaces.
#pragma once

#include "scriptlib/bind_util.h"

namespace objectmodel {
class BrushObject;
class BitmapObject;
} // namespace objectmodel
namespace graphics {
class Canvas;
} // namespace graphics

namespace bind {

// The brush's bitmap; null when none or when the script freed it.
objectmodel::BitmapObject* brushBitmap(const objectmodel::BrushObject& brush);
// Sets (null: clears) the brush's bitmap.
void setBrushBitmap(const objectmodel::BrushObject& brush, objectmodel::BitmapObject* bitmap);
// Gives a painted surface the brush's pattern (or none) before a drawing call.
void applyBrushPattern(const objectmodel::BrushObject& brush, graphics::Canvas& surface);

void registerBrushBitmap(ClassBinder& brush);

} // namespace bind
