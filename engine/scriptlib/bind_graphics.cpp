// Bindings of group Graphics: fonts, pens, brushes, canvases, bitmaps and
// pictures over the platform's drawing objects, and their constants.
#include "scriptlib/bind_geometry.h"
#include "scriptlib/bind_util.h"
#include "scriptlib/bindings.h"

#include "graphics/graphic.h"
#include "objectmodel/picture.h"
#include "objectmodel/reflection_font.h"
#include "objectmodel/reflection_graphics.h"

namespace {

using namespace bind;
using platform::BitmapObject;
using platform::BrushObject;
using platform::CanvasObject;
using platform::FontObject;
using platform::GraphicObject;
using platform::PenObject;
using platform::Picture;

constexpr const char* kUnit = "Graphics";

template <class T> void constructor(ClassBinder& b)
{
    b.get("Create", 0, [](Variant& v, TKSInterpreterArgs&) { v = makeObjectValue(new T); });
}

template <class T> void assignMember(ClassBinder& b)
{
    b.get("Assign", 1, [](Variant&, TKSInterpreterArgs& a) {
        self<T>(a).assign(*objectArg<platform::Persistent>(a, 0));
    });
}

void registerFont(TKSInterpreterAdapter& r)
{
    ClassBinder b(r, FontObject::staticClassInfo());
    r.RegisterHostClass(kUnit, &b.classInfo());
    constructor<FontObject>(b);
    assignMember<FontObject>(b);
    b.standIn("Handle", 0, Variant(0), true);
    b.get("PixelsPerInch", 0, [](Variant& v, TKSInterpreterArgs& a) {
        v = Variant(self<FontObject>(a).font().pixelsPerInch());
    });
    b.set("PixelsPerInch", [](Variant& v, TKSInterpreterArgs& a) {
        FontObject& f = self<FontObject>(a);
        platform::Font font = f.font();
        font.setPixelsPerInch(v.toInteger());
        f.setFont(font);
    });
    for (const char* name : {"Charset", "Color", "Height", "Name", "Pitch", "Size", "Style"})
        b.published(name);
}

void registerPenAndBrush(TKSInterpreterAdapter& r)
{
    ClassBinder pen(r, PenObject::staticClassInfo());
    r.RegisterHostClass(kUnit, &pen.classInfo());
    constructor<PenObject>(pen);
    assignMember<PenObject>(pen);
    pen.standIn("Handle", 0, Variant(0), true);
    for (const char* name : {"Color", "Mode", "Style", "Width"})
        pen.published(name);

    ClassBinder brush(r, BrushObject::staticClassInfo());
    r.RegisterHostClass(kUnit, &brush.classInfo());
    constructor<BrushObject>(brush);
    assignMember<BrushObject>(brush);
    // Pattern bitmaps: the platform brush fills with a colour and a hatch only.
    brush.standIn("Bitmap", 0, makeObjectValue(nullptr), true);
    brush.standIn("Handle", 0, Variant(0), true);
    for (const char* name : {"Color", "Style"})
        brush.published(name);
}

// --- TCanvas -------------------------------------------------------------------------

CanvasObject& canvasOf(TKSInterpreterArgs& a) { return self<CanvasObject>(a); }

platform::Canvas& surfaceOf(TKSInterpreterArgs& a) { return canvasOf(a).prepared(); }

template <class F> TKSWrapper drawing(F draw)
{
    return [draw](Variant& v, TKSInterpreterArgs& a) {
        draw(v, a, surfaceOf(a));
        canvasOf(a).drawn();
    };
}

void registerCanvasFigures(ClassBinder& b)
{
    b.get("Rectangle", 4, drawing([](Variant&, TKSInterpreterArgs& a, platform::Canvas& c) {
        c.rectangle(integer(a, 0), integer(a, 1), integer(a, 2), integer(a, 3));
    }));
    b.get("Ellipse", 4, drawing([](Variant&, TKSInterpreterArgs& a, platform::Canvas& c) {
        c.ellipse(integer(a, 0), integer(a, 1), integer(a, 2), integer(a, 3));
    }));
    b.get("RoundRect", 6, drawing([](Variant&, TKSInterpreterArgs& a, platform::Canvas& c) {
        c.roundRect(integer(a, 0), integer(a, 1), integer(a, 2), integer(a, 3), integer(a, 4), integer(a, 5));
    }));
    b.get("FillRect", 1, drawing([](Variant&, TKSInterpreterArgs& a, platform::Canvas& c) {
        c.fillRect(rectOf(a.arg(0)));
    }));
    // FrameRect: a one-pixel frame in the brush colour.
    b.get("FrameRect", 1, drawing([](Variant&, TKSInterpreterArgs& a, platform::Canvas& c) {
        const platform::Rect r = rectOf(a.arg(0));
        if (r.isEmpty())
            return;
        for (const platform::Rect& edge : {platform::Rect{r.left, r.top, r.right, r.top + 1},
                                           platform::Rect{r.left, r.bottom - 1, r.right, r.bottom},
                                           platform::Rect{r.left, r.top, r.left + 1, r.bottom},
                                           platform::Rect{r.right - 1, r.top, r.right, r.bottom}})
            c.fillRect(edge);
    }));
    b.get("DrawFocusRect", 1, drawing([](Variant&, TKSInterpreterArgs& a, platform::Canvas& c) {
        const platform::Rect r = rectOf(a.arg(0));
        platform::Pen pen = c.pen();
        pen.style = platform::PenStyle::Dot;
        pen.width = 1;
        pen.mode = platform::PenMode::Xor;
        c.setPen(pen);
        c.setBrush({platform::clWhite, platform::BrushStyle::Clear});
        c.rectangle(r.left, r.top, r.right, r.bottom);
    }));
    b.get("FloodFill", 4, drawing([](Variant&, TKSInterpreterArgs& a, platform::Canvas& c) {
        const int mode = integer(a, 3);
        c.floodFill(integer(a, 0), integer(a, 1), platform::Color(integer(a, 2)),
                    mode == 0 ? platform::FloodFillMode::Surface : platform::FloodFillMode::Border);
    }));
    b.get("Polyline", 1, drawing([](Variant&, TKSInterpreterArgs& a, platform::Canvas& c) {
        const std::vector<platform::Point> points = pointsOf(a.arg(0));
        if (points.empty())
            return;
        c.moveTo(points.front().x, points.front().y);
        for (std::size_t i = 1; i < points.size(); ++i)
            c.lineTo(points[i].x, points[i].y);
    }));
    for (const char* name : {"Arc", "Chord", "Pie"})
        b.standIn(name, 8, {}, false, true);
    b.standIn("Polygon", 1, {}, false, true);
}

void registerCanvasText(ClassBinder& b)
{
    b.get("TextOut", 3, [](Variant&, TKSInterpreterArgs& a) {
        canvasOf(a).textOut(integer(a, 0), integer(a, 1), text(a, 2));
    });
    b.get("TextRect", 4, drawing([](Variant&, TKSInterpreterArgs& a, platform::Canvas& c) {
        const platform::Rect r = rectOf(a.arg(0));
        const bool clear = c.backgroundMode() == platform::BackgroundMode::Transparent;
        c.extTextOut(integer(a, 1), integer(a, 2), platform::etoClipped | (clear ? 0u : platform::etoOpaque), &r,
                     text(a, 3));
    }));
    b.get("TextExtent", 1, [](Variant& v, TKSInterpreterArgs& a) {
        const platform::Size s = surfaceOf(a).textExtent(text(a, 0));
        Variant record;
        TKSInterpreterAdapter::global().createRecord("TPoint", record);  // TSize has the TPoint layout
        recordOf(record)->setField(0, Variant(s.cx));
        recordOf(record)->setField(1, Variant(s.cy));
        v = record;
    });
    b.get("TextWidth", 1, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(surfaceOf(a).textExtent(text(a, 0)).cx); });
    b.get("TextHeight", 1, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(surfaceOf(a).textExtent(text(a, 0)).cy); });
}

void registerCanvasPictures(ClassBinder& b)
{
    auto imageOf = [](TKSInterpreterArgs& a, int i) {
        platform::Object* o = objectArg<platform::Object>(a, i);
        if (auto* bitmap = dynamic_cast<BitmapObject*>(o))
            return bitmap->image();
        if (auto* picture = dynamic_cast<Picture*>(o))
            return picture->image();
        invalidCast();
        return QImage();
    };
    b.get("Draw", 3, drawing([imageOf](Variant&, TKSInterpreterArgs& a, platform::Canvas& c) {
        const QImage image = imageOf(a, 2);
        if (!image.isNull())
            c.drawImage({integer(a, 0), integer(a, 1), integer(a, 0) + image.width(), integer(a, 1) + image.height()},
                        image, canvasOf(a).copyMode());
    }));
    b.get("StretchDraw", 2, drawing([imageOf](Variant&, TKSInterpreterArgs& a, platform::Canvas& c) {
        const QImage image = imageOf(a, 1);
        if (!image.isNull())
            c.drawImage(rectOf(a.arg(0)), image, canvasOf(a).copyMode());
    }));
    // CopyRect(dest, source canvas, source rect): the source must be a bitmap's canvas.
    b.get("CopyRect", 3, drawing([](Variant&, TKSInterpreterArgs& a, platform::Canvas& c) {
        auto* source = dynamic_cast<platform::ImageCanvas*>(objectArg<CanvasObject>(a, 1)->surface());
        if (!source)
            throw platform::GraphicsError("Canvas does not allow drawing");
        const platform::Rect from = rectOf(a.arg(2));
        if (from.isEmpty())
            return;
        c.drawImage(rectOf(a.arg(0)), source->image().copy(from.left, from.top, from.width(), from.height()));
    }));
    b.standIn("BrushCopy", 4, {}, false, true);
}

void registerCanvas(TKSInterpreterAdapter& r)
{
    ClassBinder b(r, CanvasObject::staticClassInfo());
    r.RegisterHostClass(kUnit, &b.classInfo());
    constructor<CanvasObject>(b);
    registerCanvasFigures(b);
    registerCanvasText(b);
    registerCanvasPictures(b);
    b.get("MoveTo", 2, [](Variant&, TKSInterpreterArgs& a) { canvasOf(a).moveTo(integer(a, 0), integer(a, 1)); });
    b.get("LineTo", 2, [](Variant&, TKSInterpreterArgs& a) { canvasOf(a).lineTo(integer(a, 0), integer(a, 1)); });
    // Scripts run on one thread: locking has nothing to guard.
    b.noOp("Lock", 0);
    b.noOp("Unlock", 0);
    b.noOp("TryLock", 0, Variant(true));
    b.standIn("LockCount", 0, Variant(0));
    b.noOp("Refresh", 0);
    b.get("ClipRect", 0, [](Variant& v, TKSInterpreterArgs& a) {
        platform::Canvas* surface = canvasOf(a).surface();
        const platform::Size size = surface ? surface->deviceMetrics().physicalSize : platform::Size{};
        v = makeRectRecord({0, 0, size.cx, size.cy});
    });
    b.standIn("Handle", 0, Variant(0), true);
    b.get("PenPos", 0, [](Variant& v, TKSInterpreterArgs& a) { v = makePointRecord(canvasOf(a).penPos()); });
    b.set("PenPos", [](Variant& v, TKSInterpreterArgs& a) { canvasOf(a).setPenPos(pointOf(v)); });
    b.get("CopyMode", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(int(canvasOf(a).copyMode())); });
    b.set("CopyMode", [](Variant& v, TKSInterpreterArgs& a) {
        const int mode = v.toInteger();
        canvasOf(a).setCopyMode(mode >= 0 && mode <= 2 ? platform::CopyMode(mode) : platform::CopyMode::Copy);
    });
    for (const char* name : {"Brush", "Font", "Pen"})
        b.published(name);
}

// --- TGraphic, TBitmap, TPicture, TMetafile, TIcon ---------------------------------------

void registerGraphic(TKSInterpreterAdapter& r)
{
    ClassBinder b(r, GraphicObject::staticClassInfo());
    r.RegisterHostClass(kUnit, &b.classInfo());
    b.get("LoadFromFile", 1, [](Variant&, TKSInterpreterArgs& a) {
        auto* bitmap = dynamic_cast<BitmapObject*>(&self<GraphicObject>(a));
        if (!bitmap)
            invalidCast();
        bitmap->loadFromFile(text(a, 0));
    });
    b.get("SaveToFile", 1, [](Variant&, TKSInterpreterArgs& a) {
        auto* bitmap = dynamic_cast<BitmapObject*>(&self<GraphicObject>(a));
        if (!bitmap)
            invalidCast();
        bitmap->saveToFile(text(a, 0));
    }, {}, kHostCallChangesFiles);
    b.standIn("LoadFromStream", 1, {}, false, true);
    b.standIn("SaveToStream", 1, {}, false, true);
    b.standIn("LoadFromClipboardFormat", 3, {}, false, true);
    b.standIn("SaveToClipboardFormat", 3, {}, false, true);
    b.get("Empty", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<GraphicObject>(a).empty()); });
    for (const char* name : {"Height", "Width", "Transparent"})
        b.published(name);
    b.get("Modified", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<GraphicObject>(a).modified()); });
    b.set("Modified", [](Variant& v, TKSInterpreterArgs& a) { self<GraphicObject>(a).setModified(v.toBool()); });
    b.standIn("Palette", 0, Variant(0), true);
    b.standIn("PaletteModified", 0, Variant(false), true);
}

void registerBitmap(TKSInterpreterAdapter& r)
{
    ClassBinder b(r, BitmapObject::staticClassInfo());
    r.RegisterHostClass(kUnit, &b.classInfo());
    constructor<BitmapObject>(b);
    assignMember<BitmapObject>(b);
    b.get("Canvas", 0, [](Variant& v, TKSInterpreterArgs& a) { v = makeObjectValue(self<BitmapObject>(a).canvas()); });
    b.published("Monochrome");
    for (const char* name : {"Dormant", "FreeImage", "ReleasePalette"})
        b.noOp(name, 0);
    b.noOp("ReleaseHandle", 0, Variant(0));
    b.noOp("ReleaseMaskHandle", 0, Variant(0));
    b.standIn("LoadFromClipboardFormat", 3, {}, false, true);
    b.standIn("SaveToClipboardFormat", 3, {}, false, true);
    b.standIn("LoadFromStream", 1, {}, false, true);
    b.standIn("SaveToStream", 1, {}, false, true);
    b.standIn("LoadFromResourceName", 2, {}, false, true);
    b.standIn("LoadFromResourceID", 2, {}, false, true);
    b.standIn("Mask", 1, {}, false, true);
    b.standIn("ScanLine", 1, {}, false, true);
    b.standIn("Handle", 0, Variant(0), true);
    b.standIn("HandleType", 0, Variant(0), true);  // bmDIB
    b.standIn("IgnorePalette", 0, Variant(false), true);
    b.standIn("MaskHandle", 0, Variant(0));
    b.standIn("PixelFormat", 0, Variant(6), true);  // pf24bit
    b.standIn("TransparentColor", 0, Variant(int(platform::clWhite)), true);
    b.standIn("TransparentMode", 0, Variant(0), true);  // tmAuto
}

void registerPicture(TKSInterpreterAdapter& r)
{
    ClassBinder b(r, Picture::staticClassInfo());
    r.RegisterHostClass(kUnit, &b.classInfo());
    constructor<Picture>(b);
    assignMember<Picture>(b);
    b.get("LoadFromFile", 1, [](Variant&, TKSInterpreterArgs& a) { self<Picture>(a).loadFromFile(text(a, 0)); });
    b.get("SaveToFile", 1, [](Variant&, TKSInterpreterArgs& a) { self<Picture>(a).saveToFile(text(a, 0)); }, {},
          kHostCallChangesFiles);
    b.published("Bitmap");
    b.published("Width", false);
    b.published("Height", false);
    // The graphic behind a picture is its bitmap here.
    b.get("Graphic", 0, [](Variant& v, TKSInterpreterArgs& a) { v = makeObjectValue(self<Picture>(a).bitmap()); });
    b.set("Graphic", [](Variant& v, TKSInterpreterArgs& a) {
        if (platform::Object* o = objectOf(v))
            self<Picture>(a).assign(dynamic_cast<platform::Persistent&>(*o));
        else
            self<Picture>(a).clear();
    });
    b.standIn("LoadFromClipboardFormat", 3, {}, false, true);
    b.standIn("SaveToClipboardFormat", 3, {}, false, true);
    b.standIn("SupportsClipboardFormat", 1, Variant(false));
    b.standIn("PictureAdapter", 0, makeObjectValue(nullptr), true);
    b.standIn("Icon", 0, {}, true, true);
    b.standIn("Metafile", 0, {}, true, true);
}

void registerConstants(TKSInterpreterAdapter& r)
{
    ordinals(r, kUnit, {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"});
    ordinals(r, kUnit, {"fpDefault", "fpVariable", "fpFixed"});
    ordinals(r, kUnit, {"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear", "psInsideFrame"});
    ordinals(r, kUnit, {"pmBlack", "pmWhite", "pmNop", "pmNot", "pmCopy", "pmNotCopy", "pmMergePenNot",
                        "pmMaskPenNot", "pmMergeNotPen", "pmMaskNotPen", "pmMerge", "pmNotMerge", "pmMask",
                        "pmNotMask", "pmXor", "pmNotXor"});
    ordinals(r, kUnit, {"bsSolid", "bsClear", "bsHorizontal", "bsVertical", "bsFDiagonal", "bsBDiagonal", "bsCross",
                        "bsDiagCross"});
    ordinals(r, kUnit, {"fsSurface", "fsBorder"});
    ordinals(r, kUnit, {"fmAlternate", "fmWinding"});
    ordinals(r, kUnit, {"csHandleValid", "csFontValid", "csPenValid", "csBrushValid"});
    ordinals(r, kUnit, {"psStarting", "psRunning", "psEnding"});
    ordinals(r, kUnit, {"bmDIB", "bmDDB"});
    ordinals(r, kUnit, {"pfDevice", "pf1bit", "pf4bit", "pf8bit", "pf15bit", "pf16bit", "pf24bit", "pf32bit",
                        "pfCustom"});
    ordinals(r, kUnit, {"tmAuto", "tmFixed"});
}

} // namespace

// TMetafile and TIcon (bind_graphics_files.cpp).
void registerGraphicFileBindings(TKSInterpreterAdapter& registry);

void registerGraphicsBindings(TKSInterpreterAdapter& registry)
{
    registerFont(registry);
    registerPenAndBrush(registry);
    registerCanvas(registry);
    registerGraphic(registry);
    registerBitmap(registry);
    registerPicture(registry);
    registerGraphicFileBindings(registry);
    registerConstants(registry);
}

void registerTypesBindings(TKSInterpreterAdapter& registry) { registerGeometry(registry, "Types"); }
