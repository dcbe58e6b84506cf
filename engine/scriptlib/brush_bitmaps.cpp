// Brush bitmaps: which bitmap each brush fills with, held by reference as the
// scripting dialect does (drawing on the bitmap later changes the pattern).
#include "scriptlib/brush_bitmaps.h"

#include "graphics/painter_canvas.h"
#include "objectmodel/brush_assign_hook.h"
#include "objectmodel/reflection_graphics.h"

#include <map>
#include <memory>
#include <mutex>

namespace bind {

namespace {

// The lives tell a freed brush or bitmap from a new object at its address.
struct Pattern {
    std::shared_ptr<const objectmodel::ObjectLife> brushLife;
    objectmodel::BitmapObject* bitmap = nullptr;
    std::shared_ptr<const objectmodel::ObjectLife> bitmapLife;
};

std::mutex& patternsLock()
{
    static std::mutex lock;
    return lock;
}

std::map<const objectmodel::BrushObject*, Pattern>& patterns()
{
    static std::map<const objectmodel::BrushObject*, Pattern> all;
    return all;
}

// Entries of freed brushes go when the table has doubled since the last sweep.
void sweep()
{
    static std::size_t sweepAt = 64;
    if (patterns().size() < sweepAt)
        return;
    std::erase_if(patterns(), [](const auto& entry) { return !entry.second.brushLife->alive; });
    sweepAt = std::max<std::size_t>(64, 2 * patterns().size());
}

} // namespace

objectmodel::BitmapObject* brushBitmap(const objectmodel::BrushObject& brush)
{
    std::lock_guard guard(patternsLock());
    auto found = patterns().find(&brush);
    if (found == patterns().end())
        return nullptr;
    const Pattern& p = found->second;
    if (!p.brushLife->alive || p.brushLife != brush.life() || !p.bitmapLife->alive)
        return nullptr;
    return p.bitmap;
}

void setBrushBitmap(const objectmodel::BrushObject& brush, objectmodel::BitmapObject* bitmap)
{
    std::lock_guard guard(patternsLock());
    if (!bitmap) {
        patterns().erase(&brush);
        return;
    }
    sweep();
    patterns()[&brush] = Pattern{brush.life(), bitmap, bitmap->life()};
}

void applyBrushPattern(const objectmodel::BrushObject& brush, graphics::Canvas& surface)
{
    auto* painted = dynamic_cast<graphics::PainterCanvas*>(&surface);
    if (!painted)
        return;
    const objectmodel::BitmapObject* bitmap = brushBitmap(brush);
    painted->setBrushPattern(bitmap ? bitmap->image() : QImage());
}

void registerBrushBitmap(ClassBinder& brush)
{
    // A brush's bitmap comes with it when the brush is assigned, by Assign or
    // by writing a property of type TBrush (Canvas.Brush := B).
    objectmodel::setBrushAssignHook(
        [](objectmodel::BrushObject& to, const objectmodel::BrushObject& from) { setBrushBitmap(to, brushBitmap(from)); });
    brush.get("Bitmap", 0, [](Variant& v, TKSInterpreterArgs& a) {
        v = makeObjectValue(brushBitmap(self<objectmodel::BrushObject>(a)));
    });
    brush.set("Bitmap", [](Variant& v, TKSInterpreterArgs& a) {
        TKSInterpreterArgs value;
        value.setValues({v});
        setBrushBitmap(self<objectmodel::BrushObject>(a), objectArg<objectmodel::BitmapObject>(value, 0, true));
    });
}

} // namespace bind
