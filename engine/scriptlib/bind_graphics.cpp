// Bindings of group Graphics: fonts, pens, brushes, canvases, bitmaps and
// pictures over the platform's drawing objects, and their constants.
#include "scriptlib/bind_geometry.h"
#include "scriptlib/bind_util.h"
#include "scriptlib/bindings.h"
#include "scriptlib/brush_bitmaps.h"
#include "scriptlib/graphic_files.h"

#include "graphics/graphic.h"
#include "graphics/painter_canvas.h"
#include "objectmodel/picture.h"
#include "objectmodel/reflection_font.h"
#include "objectmodel/reflection_graphics.h"
#include "objectmodel/reflection_stream.h"
#include "objectmodel/scanline.h"

namespace {

using namespace bind;
using objectmodel::BitmapObject;
using objectmodel::BrushObject;
using objectmodel::CanvasObject;
using objectmodel::FontObject;
using objectmodel::GraphicObject;
using objectmodel::PenObject;
using objectmodel::Picture;

// Unit name under which every class and constant of this file is registered, and also used by
// bind_graphics_files.cpp for TMetafile and TIcon.
constexpr const char* kUnit = "Graphics";

// Binds a parameterless Create that builds a fresh host object of T on each call and hands it to
// the script as an object value.
template <class T> void constructor(ClassBinder& b)
{
    b.get("Create", 0, [](Variant& v, TKSInterpreterArgs&) { v = makeObjectValue(new T); });
}

// Binds Assign(Source) to T's own assign, so copying follows that class's rules; the argument only
// has to be some Persistent object.
template <class T> void assignMember(ClassBinder& b)
{
    b.get("Assign", 1, [](Variant&, TKSInterpreterArgs& a) {
        self<T>(a).assign(*objectArg<objectmodel::Persistent>(a, 0));
    });
}

void registerFont(TKSInterpreterAdapter& r)
{
    ClassBinder b(r, FontObject::staticClassInfo());
    r.RegisterHostClass(kUnit, &b.classInfo());
    constructor<FontObject>(b);
    assignMember<FontObject>(b);
    b.unavailable("Handle", 0, why::kHandles, true);
    // Font settings live in a graphics::Font value held by the FontObject, so the getter reads
    // from that value.
    b.get("PixelsPerInch", 0, [](Variant& v, TKSInterpreterArgs& a) {
        v = Variant(self<FontObject>(a).font().pixelsPerInch());
    });
    // The font is taken out as a value, edited and handed back through setFont, so the FontObject
    // sees a whole new font rather than a change made in place.
    b.set("PixelsPerInch", [](Variant& v, TKSInterpreterArgs& a) {
        FontObject& f = self<FontObject>(a);
        graphics::Font font = f.font();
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
    pen.unavailable("Handle", 0, why::kHandles, true);
    for (const char* name : {"Color", "Mode", "Style", "Width"})
        pen.published(name);

    ClassBinder brush(r, BrushObject::staticClassInfo());
    r.RegisterHostClass(kUnit, &brush.classInfo());
    constructor<BrushObject>(brush);
    assignMember<BrushObject>(brush);  // its bitmap comes with it (see registerBrushBitmap)
    registerBrushBitmap(brush);
    brush.unavailable("Handle", 0, why::kHandles, true);
    for (const char* name : {"Color", "Style"})
        brush.published(name);
}

// --- TCanvas -------------------------------------------------------------------------

CanvasObject& canvasOf(TKSInterpreterArgs& a) { return self<CanvasObject>(a); }

// The surface with the canvas's pen, brush (and the brush's bitmap) and font.
graphics::Canvas& surfaceOf(TKSInterpreterArgs& a)
{
    CanvasObject& canvas = canvasOf(a);
    graphics::Canvas& surface = canvas.prepared();
    // The brush's bitmap pattern is applied after prepared() on each call, so a bitmap given to
    // the brush since the last drawing call is picked up.
    applyBrushPattern(*canvas.brush(), surface);
    return surface;
}

// Wraps a drawing lambda so that each figure gets the prepared surface and the canvas is told
// through drawn() once the figure is done; if the lambda throws, drawn() is not reached.
template <class F> TKSWrapper drawing(F draw)
{
    return [draw](Variant& v, TKSInterpreterArgs& a) {
        draw(v, a, surfaceOf(a));
        canvasOf(a).drawn();
    };
}

void registerCanvasFigures(ClassBinder& b)
{
    // Coordinates are passed as given (left, top, right, bottom), with no reordering of swapped
    // corners.
    b.get("Rectangle", 4, drawing([](Variant&, TKSInterpreterArgs& a, graphics::Canvas& c) {
        c.rectangle(integer(a, 0), integer(a, 1), integer(a, 2), integer(a, 3));
    }));
    b.get("Ellipse", 4, drawing([](Variant&, TKSInterpreterArgs& a, graphics::Canvas& c) {
        c.ellipse(integer(a, 0), integer(a, 1), integer(a, 2), integer(a, 3));
    }));
    b.get("RoundRect", 6, drawing([](Variant&, TKSInterpreterArgs& a, graphics::Canvas& c) {
        c.roundRect(integer(a, 0), integer(a, 1), integer(a, 2), integer(a, 3), integer(a, 4), integer(a, 5));
    }));
    b.get("FillRect", 1, drawing([](Variant&, TKSInterpreterArgs& a, graphics::Canvas& c) {
        // The one argument is a TRect record; rectOf raises a type error for anything else.
        c.fillRect(rectOf(a.arg(0)));
    }));
    // FrameRect: a one-pixel frame in the brush colour.
    b.get("FrameRect", 1, drawing([](Variant&, TKSInterpreterArgs& a, graphics::Canvas& c) {
        // For r = {10, 20, 30, 40} the four one-pixel strips are {10,20,30,21}, {10,39,30,40},
        // {10,20,11,40} and {30,20,... wait, {29,20,30,40}, all filled with the current brush; an
        // empty rectangle draws nothing.
        const graphics::Rect r = rectOf(a.arg(0));
        if (r.isEmpty())
            return;
        for (const graphics::Rect& edge : {graphics::Rect{r.left, r.top, r.right, r.top + 1},
                                           graphics::Rect{r.left, r.bottom - 1, r.right, r.bottom},
                                           graphics::Rect{r.left, r.top, r.left + 1, r.bottom},
                                           graphics::Rect{r.right - 1, r.top, r.right, r.bottom}})
            c.fillRect(edge);
    }));
    b.get("DrawFocusRect", 1, drawing([](Variant&, TKSInterpreterArgs& a, graphics::Canvas& c) {
        // The dotted XOR pen and clear brush are set on the surface, not on the canvas's Pen and
        // Brush objects, so the script's own pen and brush settings stay as they were.
        const graphics::Rect r = rectOf(a.arg(0));
        graphics::Pen pen = c.pen();
        pen.style = graphics::PenStyle::Dot;
        pen.width = 1;
        pen.mode = graphics::PenMode::Xor;
        c.setPen(pen);
        c.setBrush({graphics::clWhite, graphics::BrushStyle::Clear});
        c.rectangle(r.left, r.top, r.right, r.bottom);
    }));
    b.get("FloodFill", 4, drawing([](Variant&, TKSInterpreterArgs& a, graphics::Canvas& c) {
        // Mode 0 (fsSurface) fills the area of the given colour; any other value, fsBorder or not,
        // fills up to a border of that colour.
        const int mode = integer(a, 3);
        c.floodFill(integer(a, 0), integer(a, 1), graphics::Color(integer(a, 2)),
                    mode == 0 ? graphics::FloodFillMode::Surface : graphics::FloodFillMode::Border);
    }));
    b.get("Polyline", 1, drawing([](Variant&, TKSInterpreterArgs& a, graphics::Canvas& c) {
        // One point only moves the pen; an empty array draws nothing and leaves the pen where it
        // was.
        const std::vector<graphics::Point> points = pointsOf(a.arg(0));
        if (points.empty())
            return;
        c.moveTo(points.front().x, points.front().y);
        for (std::size_t i = 1; i < points.size(); ++i)
            c.lineTo(points[i].x, points[i].y);
    }));
    // Arc, Chord and Pie share one eight-integer lambda; the captured figure value is all that
    // tells them apart.
    const std::pair<const char*, graphics::ArcFigure> arcs[] = {
        {"Arc", graphics::ArcFigure::Arc}, {"Chord", graphics::ArcFigure::Chord}, {"Pie", graphics::ArcFigure::Pie}};
    for (const auto& [name, figure] : arcs)
        b.get(name, 8, drawing([figure](Variant&, TKSInterpreterArgs& a, graphics::Canvas& c) {
            c.arcFigure(figure, integer(a, 0), integer(a, 1), integer(a, 2), integer(a, 3),
                         integer(a, 4), integer(a, 5), integer(a, 6), integer(a, 7));
        }));
    b.get("Polygon", 1, drawing([](Variant&, TKSInterpreterArgs& a, graphics::Canvas& c) {
        // The array is passed on as read, so an empty point list reaches the surface's polygon as
        // an empty list.
        const std::vector<graphics::Point> points = pointsOf(a.arg(0));
        c.polygon(points, false);
    }));
}

void registerCanvasText(ClassBinder& b)
{
    // TextOut goes to the canvas object itself rather than through drawing(), so neither the brush
    // pattern step nor the drawn() call made here applies to it.
    b.get("TextOut", 3, [](Variant&, TKSInterpreterArgs& a) {
        canvasOf(a).textOut(integer(a, 0), integer(a, 1), text(a, 2));
    });
    b.get("TextRect", 4, drawing([](Variant&, TKSInterpreterArgs& a, graphics::Canvas& c) {
        const graphics::Rect r = rectOf(a.arg(0));
        // Text is clipped to the rectangle in every case, and its background is filled as well
        // unless the surface's background mode is transparent.
        const bool clear = c.backgroundMode() == graphics::BackgroundMode::Transparent;
        c.extTextOut(integer(a, 1), integer(a, 2), graphics::etoClipped | (clear ? 0u : graphics::etoOpaque), &r,
                     text(a, 3));
    }));
    b.get("TextExtent", 1, [](Variant& v, TKSInterpreterArgs& a) {
        // The size is measured with the prepared surface, so the canvas's current font is the one
        // measured.
        const graphics::Size s = surfaceOf(a).textExtent(text(a, 0));
        Variant record;
        // The record is made from the global registry's TPoint type; field 0 receives the width
        // and field 1 the height.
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
    // Draw and StretchDraw accept either a TBitmap or a TPicture as the graphic; any other object
    // goes to invalidCast.
    auto imageOf = [](TKSInterpreterArgs& a, int i) {
        objectmodel::Object* o = objectArg<objectmodel::Object>(a, i);
        if (auto* bitmap = dynamic_cast<BitmapObject*>(o))
            return bitmap->image();
        if (auto* picture = dynamic_cast<Picture*>(o))
            return picture->image();
        invalidCast();
        return QImage();
    };
    b.get("Draw", 3, drawing([imageOf](Variant&, TKSInterpreterArgs& a, graphics::Canvas& c) {
        const QImage image = imageOf(a, 2);
        // The destination is the image's own size at (x, y): Draw(10, 5, a 32 by 16 picture) draws
        // into {10, 5, 42, 21]; an empty image draws nothing.
        if (!image.isNull())
            c.drawImage({integer(a, 0), integer(a, 1), integer(a, 0) + image.width(), integer(a, 1) + image.height()},
                        image, canvasOf(a).copyMode());
    }));
    b.get("StretchDraw", 2, drawing([imageOf](Variant&, TKSInterpreterArgs& a, graphics::Canvas& c) {
        // The image is drawn into the given rectangle with the canvas's CopyMode, whatever the
        // image's own size.
        const QImage image = imageOf(a, 1);
        if (!image.isNull())
            c.drawImage(rectOf(a.arg(0)), image, canvasOf(a).copyMode());
    }));
    // CopyRect(dest, source canvas, source rect): the source must be a bitmap's canvas.
    b.get("CopyRect", 3, drawing([](Variant&, TKSInterpreterArgs& a, graphics::Canvas& c) {
        // Only a canvas whose surface is an image canvas has pixels that can be read back; any
        // other source canvas throws before anything is drawn.
        auto* source = dynamic_cast<graphics::ImageCanvas*>(objectArg<CanvasObject>(a, 1)->surface());
        if (!source)
            throw objectmodel::GraphicsError("Canvas does not allow drawing");
        const graphics::Rect from = rectOf(a.arg(2));
        // An empty source rectangle copies nothing; otherwise the part at from.left, from.top of
        // from's width and height is drawn into the destination rectangle.
        if (from.isEmpty())
            return;
        c.drawImage(rectOf(a.arg(0)), source->image().copy(from.left, from.top, from.width(), from.height()));
    }));
    // BrushCopy(dest, bitmap, source, colour): the bitmap's part with the
    // pixels of `colour` in the brush colour (or left out under a clear brush).
    b.get("BrushCopy", 4, drawing([](Variant&, TKSInterpreterArgs& a, graphics::Canvas& c) {
        const graphics::Rect from = rectOf(a.arg(2));
        // The bitmap argument is cast by objectArg; a null picture or empty source rectangle
        // leaves the canvas untouched.
        const QImage picture = objectArg<BitmapObject>(a, 1)->image();
        if (from.isEmpty() || picture.isNull())
            return;
        QImage part = picture.copy(from.left, from.top, from.width(), from.height())
                          .convertToFormat(QImage::Format_ARGB32);
        const graphics::Color key = graphics::Color(integer(a, 3));
        // The integer colour keeps red in its low byte: 0x0000FF becomes qRgb(255, 0, 0); only the
        // low 24 bits are compared, so alpha plays no part in the match.
        const QRgb wanted = qRgb(key & 0xFF, key >> 8 & 0xFF, key >> 16 & 0xFF) & 0xFFFFFF;
        const graphics::Brush brush = c.brush();
        // Under a clear brush matching pixels become 0, fully transparent, so the destination
        // shows through; otherwise they take the brush colour, fully opaque.
        const QRgb replacement = brush.style == graphics::BrushStyle::Clear
                                     ? 0
                                     : graphics::toQColor(brush.color).rgba();
        for (int y = 0; y < part.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(part.scanLine(y));
            for (int x = 0; x < part.width(); ++x)
                if ((row[x] & 0xFFFFFF) == wanted)
                    row[x] = replacement;
        }
        // The edited part is drawn without a copy mode argument, unlike Draw and StretchDraw.
        c.drawImage(rectOf(a.arg(0)), part);
    }));
}

void registerCanvas(TKSInterpreterAdapter& r)
{
    ClassBinder b(r, CanvasObject::staticClassInfo());
    r.RegisterHostClass(kUnit, &b.classInfo());
    // The three helpers above add figures, text and picture members to this same binder before the
    // plain members below.
    constructor<CanvasObject>(b);
    registerCanvasFigures(b);
    registerCanvasText(b);
    registerCanvasPictures(b);
    // MoveTo and LineTo go to the canvas object directly, not through drawing(), just as TextOut
    // does.
    b.get("MoveTo", 2, [](Variant&, TKSInterpreterArgs& a) { canvasOf(a).moveTo(integer(a, 0), integer(a, 1)); });
    b.get("LineTo", 2, [](Variant&, TKSInterpreterArgs& a) { canvasOf(a).lineTo(integer(a, 0), integer(a, 1)); });
    // Scripts run on one thread: a lock guards nothing, it is only counted.
    b.get("Lock", 0, [](Variant&, TKSInterpreterArgs& a) { canvasOf(a).lock(); });
    b.get("Unlock", 0, [](Variant&, TKSInterpreterArgs& a) { canvasOf(a).unlock(); });
    // TryLock always succeeds, raising the lock count exactly as Lock does, so each TryLock needs
    // its own Unlock.
    b.get("TryLock", 0, [](Variant& v, TKSInterpreterArgs& a) {
        canvasOf(a).lock();
        v = Variant(true);
    });
    b.get("LockCount", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(canvasOf(a).lockCount()); });
    // Pen, brush and font are selected afresh for every drawing call: there
    // is no selection left over to refresh.
    b.get("Refresh", 0, [](Variant&, TKSInterpreterArgs&) {});
    b.get("ClipRect", 0, [](Variant& v, TKSInterpreterArgs& a) {
        graphics::Canvas* surface = canvasOf(a).surface();
        // The clip rectangle is the whole device area from the origin; a canvas with no surface
        // yet answers the empty rectangle {0, 0, 0, 0}.
        const graphics::Size size = surface ? surface->deviceMetrics().physicalSize : graphics::Size{};
        v = makeRectRecord({0, 0, size.cx, size.cy});
    });
    b.unavailable("Handle", 0, why::kHandles, true);
    b.get("PenPos", 0, [](Variant& v, TKSInterpreterArgs& a) { v = makePointRecord(canvasOf(a).penPos()); });
    // The new position must be a TPoint record; pointOf raises a type error otherwise.
    b.set("PenPos", [](Variant& v, TKSInterpreterArgs& a) { canvasOf(a).setPenPos(pointOf(v)); });
    b.get("CopyMode", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(int(canvasOf(a).copyMode())); });
    b.set("CopyMode", [](Variant& v, TKSInterpreterArgs& a) {
        const int mode = v.toInteger();
        // Only 0, 1 and 2 are taken as copy modes; anything else, such as 5 or -1, quietly becomes
        // CopyMode::Copy.
        canvasOf(a).setCopyMode(mode >= 0 && mode <= 2 ? graphics::CopyMode(mode) : graphics::CopyMode::Copy);
    });
    for (const char* name : {"Brush", "Font", "Pen"})
        b.published(name);
}

// --- TGraphic, TBitmap, TPicture, TMetafile, TIcon ---------------------------------------

BitmapObject& bitmapOf(TKSInterpreterArgs& a)
{
    // The call's object may be any TGraphic; only a bitmap passes, others go to invalidCast.
    auto* bitmap = dynamic_cast<BitmapObject*>(&self<GraphicObject>(a));
    if (!bitmap)
        invalidCast();
    return *bitmap;
}

// The picture as the bytes of a bitmap file, from the stream's position on.
void streamMembers(ClassBinder& b)
{
    b.get("LoadFromStream", 1, [](Variant&, TKSInterpreterArgs& a) {
        // The stream is decoded into a temporary Graphic first and checked for drawability, so a
        // bad stream throws before the bitmap's picture is replaced.
        graphics::Graphic graphic(graphics::GraphicKind::Bitmap);
        graphic.loadFromStream(objectArg<objectmodel::StreamObject>(a, 0)->stream());
        if (!graphic.drawable())
            throw objectmodel::GraphicsError("Bitmap image is not valid");
        bitmapOf(a).setImage(graphic.image());
    });
    b.get("SaveToStream", 1, [](Variant&, TKSInterpreterArgs& a) {
        const QImage image = bitmapOf(a).image();
        graphics::Graphic graphic(graphics::GraphicKind::Bitmap);
        // A bitmap with no picture is saved as a 1 by 1 image, so a stream always gets a decodable
        // bitmap.
        graphic.assignImage(image.isNull() ? QImage(1, 1, QImage::Format_RGB32) : image);
        graphic.saveToStream(objectArg<objectmodel::StreamObject>(a, 0)->stream());
    });
}

void registerGraphic(TKSInterpreterAdapter& r)
{
    // TGraphic gets no Create: only its subclasses are made by scripts, and the members here act
    // on whichever subclass instance they are called on.
    ClassBinder b(r, GraphicObject::staticClassInfo());
    r.RegisterHostClass(kUnit, &b.classInfo());
    b.get("LoadFromFile", 1, [](Variant&, TKSInterpreterArgs& a) {
        // File loading and saving through TGraphic works only when the instance is a bitmap.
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
    // Both TGraphic and TBitmap get the stream members; on a TGraphic they need a bitmap instance
    // through bitmapOf.
    streamMembers(b);
    b.unavailable("LoadFromClipboardFormat", 3, why::kClipboard);
    b.unavailable("SaveToClipboardFormat", 3, why::kClipboard);
    b.get("Empty", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<GraphicObject>(a).empty()); });
    for (const char* name : {"Height", "Width", "Transparent"})
        b.published(name);
    b.get("Modified", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<GraphicObject>(a).modified()); });
    b.set("Modified", [](Variant& v, TKSInterpreterArgs& a) { self<GraphicObject>(a).setModified(v.toBool()); });
    b.unavailable("Palette", 0, why::kPalettes, true);
    b.unavailable("PaletteModified", 0, why::kPalettes, true);
}

void registerBitmap(TKSInterpreterAdapter& r)
{
    ClassBinder b(r, BitmapObject::staticClassInfo());
    r.RegisterHostClass(kUnit, &b.classInfo());
    constructor<BitmapObject>(b);
    assignMember<BitmapObject>(b);
    // The bitmap's own canvas is returned, so drawing on it changes this bitmap's picture.
    b.get("Canvas", 0, [](Variant& v, TKSInterpreterArgs& a) { v = makeObjectValue(self<BitmapObject>(a).canvas()); });
    b.published("Monochrome");
    // The picture is always held in memory, decoded: there is no file image
    // or device copy to let go of.
    for (const char* name : {"Dormant", "FreeImage"})
        b.get(name, 0, [](Variant&, TKSInterpreterArgs&) {});
    b.unavailable("ReleasePalette", 0, why::kPalettes);
    b.unavailable("ReleaseHandle", 0, why::kHandles);
    b.unavailable("ReleaseMaskHandle", 0, why::kHandles);
    b.unavailable("LoadFromClipboardFormat", 3, why::kClipboard);
    b.unavailable("SaveToClipboardFormat", 3, why::kClipboard);
    streamMembers(b);
    b.unavailable("LoadFromResourceName", 2, why::kResources);
    b.unavailable("LoadFromResourceID", 2, why::kResources);
    // Mask(colour): the picture becomes black and white, white where it had the colour.
    b.get("Mask", 1, [](Variant&, TKSInterpreterArgs& a) {
        BitmapObject& bitmap = self<BitmapObject>(a);
        // The mask replaces the picture itself; the old colours cannot be recovered from the
        // bitmap afterwards.
        bitmap.setImage(bitmap.mask(graphics::Color(integer(a, 0))));
    });
    // ScanLine(y) as listed, and ScanLine[y] as scripts of the dialect write it.
    auto scanLine = [](Variant& v, TKSInterpreterArgs& a) {
        // Each call builds a new row object for line y of the bitmap; bounds checking of y is left
        // to scanLine.
        v = makeObjectValue(self<BitmapObject>(a).scanLine(integer(a, 0)));
    };
    b.get("ScanLine", 1, scanLine);
    b.indexedGet("ScanLine", 1, scanLine);
    b.unavailable("Handle", 0, why::kHandles, true);
    // Pictures here are device-independent; asking for a device bitmap is refused.
    b.get("HandleType", 0, [](Variant& v, TKSInterpreterArgs&) { v = Variant(0); });  // bmDIB
    b.set("HandleType", [](Variant& v, TKSInterpreterArgs&) {
        // Setting bmDIB (0) is accepted and changes nothing; any other value is refused.
        if (v.toInteger() != 0)
            notAvailable("TBitmap.HandleType := bmDDB", why::kHandles);
    });
    b.unavailable("IgnorePalette", 0, why::kPalettes, true);
    b.unavailable("MaskHandle", 0, why::kHandles);
    b.get("PixelFormat", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(int(self<BitmapObject>(a).pixelFormat())); });
    b.set("PixelFormat", [](Variant& v, TKSInterpreterArgs& a) {
        const int format = v.toInteger();
        // Values from 0 through Bits32 are cast straight to the enum; negative values and anything
        // above Bits32, pfCustom included, throw before the bitmap changes.
        if (format < 0 || format > int(graphics::PixelFormat::Bits32))
            throw EKSHostError("TBitmap.PixelFormat: pfCustom and unknown formats are not supported");
        self<BitmapObject>(a).setPixelFormat(graphics::PixelFormat(format));
    });
    b.get("TransparentColor", 0, [](Variant& v, TKSInterpreterArgs& a) {
        v = Variant(int(self<BitmapObject>(a).transparentColor()));
    });
    b.set("TransparentColor", [](Variant& v, TKSInterpreterArgs& a) {
        // The integer is taken as a colour without range checks.
        self<BitmapObject>(a).setTransparentColor(graphics::Color(v.toInteger()));
    });
    b.get("TransparentMode", 0, [](Variant& v, TKSInterpreterArgs& a) {
        v = Variant(self<BitmapObject>(a).fixedTransparentColor() ? 1 : 0);  // tmAuto, tmFixed
    });
    b.set("TransparentMode", [](Variant& v, TKSInterpreterArgs& a) {
        // Any nonzero value counts as tmFixed, so 2 behaves like 1.
        self<BitmapObject>(a).setFixedTransparentColor(v.toInteger() != 0);
    });
}

// One row of a bitmap: Row[i] reads and writes its bytes; Size counts them.
void registerScanLine(TKSInterpreterAdapter& r)
{
    using objectmodel::ScanLineObject;
    ClassBinder b(r, ScanLineObject::staticClassInfo());
    r.RegisterHostClass(kUnit, &b.classInfo());
    b.get("Size", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<ScanLineObject>(a).size()); });
    // The default indexed property makes Row[i] reach byte i through a call with one argument.
    b.defaultGet(1, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<ScanLineObject>(a).byte(integer(a, 0))); });
    // The written value is passed on as an integer; fitting it into one byte and checking i are
    // left to setByte.
    b.defaultSet(1, [](Variant& v, TKSInterpreterArgs& a) { self<ScanLineObject>(a).setByte(integer(a, 0), v.toInteger()); });
}

void registerPicture(TKSInterpreterAdapter& r)
{
    ClassBinder b(r, Picture::staticClassInfo());
    r.RegisterHostClass(kUnit, &b.classInfo());
    constructor<Picture>(b);
    assignMember<Picture>(b);
    // TPicture loads and saves files itself, without the bitmap-only checks TGraphic applies.
    b.get("LoadFromFile", 1, [](Variant&, TKSInterpreterArgs& a) { self<Picture>(a).loadFromFile(text(a, 0)); });
    b.get("SaveToFile", 1, [](Variant&, TKSInterpreterArgs& a) { self<Picture>(a).saveToFile(text(a, 0)); }, {},
          kHostCallChangesFiles);
    b.published("Bitmap");
    b.published("Width", false);
    b.published("Height", false);
    // The graphic behind a picture is its bitmap here.
    b.get("Graphic", 0, [](Variant& v, TKSInterpreterArgs& a) { v = makeObjectValue(self<Picture>(a).bitmap()); });
    // A nil value clears the picture; any other object is taken as a Persistent through a
    // reference dynamic_cast, which throws std::bad_cast for an object that is not one.
    b.set("Graphic", [](Variant& v, TKSInterpreterArgs& a) {
        if (objectmodel::Object* o = objectOf(v))
            self<Picture>(a).assign(dynamic_cast<objectmodel::Persistent&>(*o));
        else
            self<Picture>(a).clear();
    });
    b.unavailable("LoadFromClipboardFormat", 3, why::kClipboard);
    b.unavailable("SaveToClipboardFormat", 3, why::kClipboard);
    // Formats by number: CF_BITMAP (2) and CF_DIB (8) are the ones a bitmap is.
    b.get("SupportsClipboardFormat", 1, [](Variant& v, TKSInterpreterArgs& a) {
        const int format = integer(a, 0);
        // Formats 2 and 8 answer True; every other number answers False.
        v = Variant(format == 2 || format == 8);
    });
    b.unavailable("PictureAdapter", 0, why::kCom, true);
    // Further picture members from graphic_files.h are added to this same binder.
    registerPictureGraphics(b);
}

void registerConstants(TKSInterpreterAdapter& r)
{
    // Each list is one enumeration of names; their order has to match the host values they are
    // compared with, e.g. bmDIB for the 0 that HandleType answers and tmAuto, tmFixed for
    // TransparentMode's 0 and 1.
    ordinals(r, kUnit, {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"});
    ordinals(r, kUnit, {"fpDefault", "fpVariable", "fpFixed"});
    ordinals(r, kUnit, {"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear", "psInsideFrame"});
    ordinals(r, kUnit, {"pmBlack", "pmWhite", "pmNop", "pmNot", "pmCopy", "pmNotCopy", "pmMergePenNot",
                        "pmMaskPenNot", "pmMergeNotPen", "pmMaskNotPen", "pmMerge", "pmNotMerge", "pmMask",
                        "pmNotMask", "pmXor", "pmNotXor"});
    ordinals(r, kUnit, {"bsSolid", "bsClear", "bsHorizontal", "bsVertical", "bsFDiagonal", "bsBDiagonal", "bsCross",
                        "bsDiagCross"});
    // fsSurface and fsBorder here are FloodFill's modes, apart from fsBold's font style list
    // above.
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

// All classes are registered before the constants, the two file graphics after the other graphics
// classes.
void registerGraphicsBindings(TKSInterpreterAdapter& registry)
{
    registerFont(registry);
    registerPenAndBrush(registry);
    registerCanvas(registry);
    registerGraphic(registry);
    registerBitmap(registry);
    registerScanLine(registry);
    registerPicture(registry);
    registerGraphicFileBindings(registry);
    registerConstants(registry);
}

// The Types group gets only the geometry records and helpers, under its own unit name.
void registerTypesBindings(TKSInterpreterAdapter& registry) { registerGeometry(registry, "Types"); }
