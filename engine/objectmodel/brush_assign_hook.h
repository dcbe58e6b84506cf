// What a brush carries beyond its colour and style when one brush is assigned
// to another (the script bindings keep brush bitmaps): told through a hook.
#pragma once

namespace objectmodel {

class BrushObject;

// Called after `to` took the colour and style of `from` (Assign, or a
// property of type TBrush written). Null until installed.
using BrushAssignHook = void (*)(BrushObject& to, const BrushObject& from);
void setBrushAssignHook(BrushAssignHook hook);

} // namespace objectmodel
