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
    std::shared_ptr<const platform::ObjectLife> brushLife;
    platform::BitmapObject* bitmap = nullptr;
    std::shared_ptr<const platform::ObjectLife> bitmapLife;
};

std::mutex& patternsLock()
{
    static std::mutex lock;
    return lock;
}

std::map<const platform::BrushObject*, Pattern>& patterns()
{
    static std::map<const platform::BrushObject*, Pattern> all;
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

platform::BitmapObject* brushBitmap(const platform::BrushObject& brush)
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

void setBrushBitmap(const platform::BrushObject& brush, platform::BitmapObject* bitmap)
{
    std::lock_guard guard(patternsLock());
    if (!bitmap) {
        patterns().erase(&brush);
        return;
    }
    sweep();
    patterns()[&brush] = Pattern{brush.life(), bitmap, bitmap->life()};
}

void applyBrushPattern(const platform::BrushObject& brush, platform::Canvas& surface)
{
    auto* painted = dynamic_cast<platform::PainterCanvas*>(&surface);
    if (!painted)
        return;
    const platform::BitmapObject* bitmap = brushBitmap(brush);
    painted->setBrushPattern(bitmap ? bitmap->image() : QImage());
}

void registerBrushBitmap(ClassBinder& brush)
{
    // A brush's bitmap comes with it when the brush is assigned, by Assign or
    // by writing a property of type TBrush (Canvas.Brush := B).
    platform::setBrushAssignHook(
        [](platform::BrushObject& to, const platform::BrushObject& from) { setBrushBitmap(to, brushBitmap(from)); });
    brush.get("Bitmap", 0, [](Variant& v, TKSInterpreterArgs& a) {
        v = makeObjectValue(brushBitmap(self<platform::BrushObject>(a)));
    });
    brush.set("Bitmap", [](Variant& v, TKSInterpreterArgs& a) {
        TKSInterpreterArgs value;
        value.setValues({v});
        setBrushBitmap(self<platform::BrushObject>(a), objectArg<platform::BitmapObject>(value, 0, true));
    });
}

} // namespace bind
