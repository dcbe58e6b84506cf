// Drawing objects: property tables, change notification, and the bitmap's
// surface kept at the bitmap's size.
#include "objectmodel/reflection_graphics.h"
#include "objectmodel/brush_assign_hook.h"

#include "graphics/graphic.h"
#include "values/heldtext.h"

#include <algorithm>

namespace objectmodel {

// The ordinals are cast straight to graphics::PenStyle by checkedEnum, so this name order must
// match that enum's order.
const EnumType& penStyleType()
{
    static const EnumType type("TPenStyle", {"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear",
                                             "psInsideFrame"});
    return type;
}

const EnumType& penModeType()
{
    static const EnumType type("TPenMode", {"pmBlack", "pmWhite", "pmNop", "pmNot", "pmCopy", "pmNotCopy",
                                            "pmMergePenNot", "pmMaskPenNot", "pmMergeNotPen", "pmMaskNotPen",
                                            "pmMerge", "pmNotMerge", "pmMask", "pmNotMask", "pmXor", "pmNotXor"});
    return type;
}

const EnumType& brushStyleType()
{
    static const EnumType type("TBrushStyle", {"bsSolid", "bsClear", "bsHorizontal", "bsVertical", "bsFDiagonal",
                                               "bsBDiagonal", "bsCross", "bsDiagCross"});
    return type;
}

namespace {

// Enumeration values outside the type (a script's arbitrary integer) are refused
// rather than stored: the drawing code indexes tables with them.
template <class E> E checkedEnum(int value, const EnumType& type)
{
    // Accepts 0 to size-1 only: TPenStyle has 7 names, so 7 raises "Invalid property value (7) for
    // TPenStyle", and -1 is refused too.
    if (value < 0 || value >= static_cast<int>(type.values().size()))
        throw PropertyError("Invalid property value (" + std::to_string(value) + ") for " + type.name());
    return static_cast<E>(value);
}

} // namespace

// --- Pen and brush -------------------------------------------------------------------

const ClassInfo& PenObject::staticClassInfo()
{
    using P = PenObject;
    // Each setter stores the field and then calls changed(), so an owner hears about every write.
    // Width is clamped rather than refused: -3 is stored as 0 and 20000 as 10000.
    static const ClassInfo info = ClassInfo::define<P>("TPen", &Persistent::staticClassInfo())
        .prop("Color", [](const P& p) { return int(p.color); },
              [](P& p, int v) { p.color = graphics::Color(v); p.changed(); }).type("TColor").byDefault(int(graphics::clBlack))
        .enumeration("Mode", penModeType(), [](const P& p) { return int(p.mode); },
                     [](P& p, int v) { p.mode = checkedEnum<graphics::PenMode>(v, penModeType()); p.changed(); })
        .byDefault(int(graphics::PenMode::Copy))
        .enumeration("Style", penStyleType(), [](const P& p) { return int(p.style); },
                     [](P& p, int v) { p.style = checkedEnum<graphics::PenStyle>(v, penStyleType()); p.changed(); })
        .byDefault(0)
        .prop("Width", [](const P& p) { return p.width; },
              [](P& p, int v) { p.width = std::clamp(v, 0, 10000); p.changed(); }).byDefault(1);
    return info;
}

// Copies only the graphics::Pen part and then notifies, which is how assign() gets its
// notification.
PenObject& PenObject::operator=(const graphics::Pen& pen)
{
    static_cast<graphics::Pen&>(*this) = pen;
    changed();
    return *this;
}

void PenObject::assign(const Persistent& source)
{
    if (const auto* other = dynamic_cast<const PenObject*>(&source)) {
        *this = other->pen();
        return;
    }
    Persistent::assign(source);
}

const ClassInfo& BrushObject::staticClassInfo()
{
    using B = BrushObject;
    // Like the pen, each setter notifies after storing; the Style setter refuses ordinals outside
    // the 8 brush styles.
    static const ClassInfo info = ClassInfo::define<B>("TBrush", &Persistent::staticClassInfo())
        .prop("Color", [](const B& b) { return int(b.color); },
              [](B& b, int v) { b.color = graphics::Color(v); b.changed(); }).type("TColor").byDefault(int(graphics::clWhite))
        .enumeration("Style", brushStyleType(), [](const B& b) { return int(b.style); },
                     [](B& b, int v) { b.style = checkedEnum<graphics::BrushStyle>(v, brushStyleType()); b.changed(); })
        .byDefault(0);
    return info;
}

BrushObject& BrushObject::operator=(const graphics::Brush& brush)
{
    static_cast<graphics::Brush&>(*this) = brush;
    changed();
    return *this;
}

namespace {

// Null until setBrushAssignHook is called; it runs only after a brush-to-brush assign.
BrushAssignHook brushAssignHook = nullptr;

} // namespace

void setBrushAssignHook(BrushAssignHook hook)
{
    brushAssignHook = hook;
}

// The hook is called after the copy (which has already notified), receiving the new target and its
// source.
void BrushObject::assign(const Persistent& source)
{
    if (const auto* other = dynamic_cast<const BrushObject*>(&source)) {
        *this = other->brush();
        if (brushAssignHook)
            brushAssignHook(*this, *other);
        return;
    }
    Persistent::assign(source);
}

// --- Canvas --------------------------------------------------------------------------

const ClassInfo& CanvasObject::staticClassInfo()
{
    using C = CanvasObject;
    // Setters for these sub-objects go through the builder's class check, so a value that is not a
    // TPen, TBrush or TFont raises PropertyError before setPen, setBrush or setFont runs.
    static const ClassInfo info = ClassInfo::define<C>("TCanvas", &Persistent::staticClassInfo())
        .object("Pen", PenObject::staticClassInfo(), &C::pen, &C::setPen)
        .object("Brush", BrushObject::staticClassInfo(), &C::brush, &C::setBrush)
        .object("Font", FontObject::staticClassInfo(), &C::font, &C::setFont);
    return info;
}

CanvasObject::CanvasObject()
{
    brush_ = graphics::Brush{graphics::clWhite, graphics::BrushStyle::Solid};
}

// Pen, brush, font and pen position live on this object, not on the surface, so they are pushed
// into the surface before every drawing call. Without a surface (for example a bitmap with a zero
// side) drawing raises GraphicsError.
graphics::Canvas& CanvasObject::prepared()
{
    if (!surface_)
        throw GraphicsError("Canvas does not allow drawing");
    surface_->setPen(pen_.pen());
    surface_->setBrush(brush_.brush());
    surface_->setFont(font_.font());
    // A solid brush is also the text background; with any other brush text
    // and hatch gaps leave the surface as it is.
    const bool solid = brush_.style == graphics::BrushStyle::Solid;
    surface_->setBackgroundMode(solid ? graphics::BackgroundMode::Opaque : graphics::BackgroundMode::Transparent);
    // With a non-solid brush the background colour is the brush colour's complement in its low 24
    // bits, for example brush 0x0000FF gives 0xFFFF00.
    surface_->setBackgroundColor(solid ? brush_.color : graphics::Color(~brush_.color & 0xFFFFFF));
    // Drawing methods start from the recorded pen position, so it has to be set on the surface
    // here.
    surface_->moveTo(penPos_.x, penPos_.y);
    return *surface_;
}

// Only records the position; no surface is needed until something is drawn.
void CanvasObject::moveTo(int x, int y)
{
    penPos_ = {x, y};
}

void CanvasObject::lineTo(int x, int y)
{
    // The pen position moves to the line's end only after the line is drawn; drawn() then reports
    // the change.
    prepared().lineTo(x, y);
    penPos_ = {x, y};
    drawn();
}

void CanvasObject::textOut(int x, int y, std::string_view gbk)
{
    graphics::Canvas& canvas = prepared();
    canvas.textOut(x, y, gbk);
    // The pen position moves to the right end of the text: a string drawn at x = 10 that measures
    // 42 wide leaves the pen at (52, y).
    penPos_ = {x + canvas.textExtent(gbk).cx, y};
    drawn();
}

// --- Graphic and bitmap ----------------------------------------------------------------

const ClassInfo& GraphicObject::staticClassInfo()
{
    using G = GraphicObject;
    // Height and Width are not written to forms, and noFactory makes create() return null for
    // TGraphic itself.
    static const ClassInfo info = ClassInfo::define<G>("TGraphic", &Persistent::staticClassInfo())
        .prop("Height", [](const G& g) { return g.height(); }, [](G& g, int v) { g.setHeight(v); }).notStored()
        .prop("Width", [](const G& g) { return g.width(); }, [](G& g, int v) { g.setWidth(v); }).notStored()
        .prop("Transparent", &G::transparent, &G::setTransparent).byDefault(false)
        .noFactory();
    return info;
}

const ClassInfo& BitmapObject::staticClassInfo()
{
    using B = BitmapObject;
    static const ClassInfo info = ClassInfo::define<B>("TBitmap", &GraphicObject::staticClassInfo())
        .prop("Monochrome", &B::monochrome, &B::setMonochrome).byDefault(false);
    return info;
}

// Any drawing through the canvas marks the bitmap modified and fires onChange.
BitmapObject::BitmapObject()
{
    canvas_.onDraw = [this] { changed(); };
}

// Returns this bitmap's pixel bytes to the global held-data count.
BitmapObject::~BitmapObject() { values::changeHeldDataBytes(-heldBytes_); }

void BitmapObject::resize(int width, int height)
{
    if (width < 0 || height < 0)
        throw GraphicsError("Bitmap size must not be negative (" + std::to_string(width) + " x " +
                            std::to_string(height) + ")");
    // The pixel count is multiplied in 64 bits so large sides cannot overflow before being
    // compared with the limit.
    if (width > graphics::kMaxGraphicSide || height > graphics::kMaxGraphicSide || std::int64_t(width) * height > graphics::kMaxGraphicPixels)
        throw GraphicsError("Bitmap too large (" + std::to_string(width) + " x " + std::to_string(height) + ")");
    // An unchanged size keeps the pixels and sends no notification.
    if (width == width_ && height == height_)
        return;
    // The pixels count while the bitmap holds them; what they grow by is
    // asked for before they are allocated (the copy made on the way is not
    // kept, so it is not counted).
    const std::int64_t bytes = std::int64_t(width) * height * kBytesPerPixel;
    // Only the growth is requested (negative when shrinking); if this throws, neither the surface
    // nor the count has changed.
    values::requireHeldRoom(bytes - heldBytes_);
    // The old pixels are copied first and drawn at the top-left of the new surface, so overlapping
    // content survives a resize.
    const QImage old = image();
    // A zero side leaves no surface, so later drawing raises "Canvas does not allow drawing" and
    // image() returns a null QImage.
    if (width == 0 || height == 0) {
        surface_.reset();
        canvas_.attach(nullptr);
    } else {
        auto surface = std::make_unique<graphics::ImageCanvas>(width, height);
        if (!old.isNull())
            surface->drawImage({0, 0, old.width(), old.height()}, old);
        surface_ = std::move(surface);
        canvas_.attach(surface_.get());
    }
    width_ = width;
    height_ = height;
    // The held count is adjusted only after the new surface is in place.
    values::changeHeldDataBytes(bytes - heldBytes_);
    heldBytes_ = bytes;
    changed();
}

QImage BitmapObject::image() const
{
    return surface_ ? surface_->image() : QImage();
}

// A null image empties the bitmap.
void BitmapObject::setImage(const QImage& image)
{
    if (image.isNull()) {
        resize(0, 0);
        return;
    }
    // Shrinking to 0 x 0 first drops the old pixels and their held bytes, and forces a fresh
    // surface even when the new image has the same size, which the early return in resize() would
    // otherwise skip.
    resize(0, 0);
    resize(image.width(), image.height());
    surface_->drawImage({0, 0, image.width(), image.height()}, image);
    changed();
}

void BitmapObject::loadFromFile(std::string_view path)
{
    const std::unique_ptr<graphics::Graphic> graphic = graphics::Graphic::fromFile(path);
    // An image that cannot be drawn is refused before the bitmap is touched.
    if (!graphic->drawable())
        throw GraphicsError("Bitmap image is not valid");
    setImage(graphic->image());
}

void BitmapObject::saveToFile(std::string_view path) const
{
    graphics::Graphic graphic(graphics::GraphicKind::Bitmap);
    // An empty bitmap is saved as a 1 x 1 image.
    graphic.assignImage(image().isNull() ? QImage(1, 1, QImage::Format_RGB32) : image());
    graphic.saveToFile(path);
}

void BitmapObject::assign(const Persistent& source)
{
    // Copies the pixels and the format and transparency settings; cached scan-line objects are not
    // copied.
    if (const auto* other = dynamic_cast<const BitmapObject*>(&source)) {
        setImage(other->image());
        monochrome_ = other->monochrome_;
        pixelFormat_ = other->pixelFormat_;
        fixedTransparentColor_ = other->fixedTransparentColor_;
        transparentColor_ = other->transparentColor_;
        transparent_ = other->transparent_;
        return;
    }
    Persistent::assign(source);
}

// The format is recorded even without a surface; existing pixels are reduced in place, row by row.
void BitmapObject::setPixelFormat(graphics::PixelFormat format)
{
    pixelFormat_ = format;
    if (!surface_)
        return;
    for (int y = 0; y < height_; ++y) {
        auto* row = reinterpret_cast<QRgb*>(surface_->scanLine(y));
        for (int x = 0; x < width_; ++x)
            row[x] = graphics::reducedColor(row[x], format);
    }
    changed();
}

uchar* BitmapObject::pixelRow(int y)
{
    return surface_ ? surface_->scanLine(y) : nullptr;
}

ScanLineObject* BitmapObject::scanLine(int y)
{
    if (y < 0 || y >= height_ || !surface_)
        throw GraphicsError("Scan line index out of range (" + std::to_string(y) + ")");
    // Each row's ScanLineObject is created once and cached, so repeated calls for the same row
    // return the same pointer.
    std::unique_ptr<ScanLineObject>& line = scanLines_[y];
    if (!line)
        line = std::make_unique<ScanLineObject>(*this, y);
    return line.get();
}

QImage BitmapObject::mask(graphics::Color color) const
{
    // With no surface width or height is 0, so this returns an empty image.
    QImage out(width_, height_, QImage::Format_RGB32);
    if (!surface_)
        return out;
    const QImage picture = surface_->image();
    // The colour holds red in its low byte: 0x0000FF becomes qRgb(255, 0, 0). Matching pixels
    // become white and all others black, with alpha ignored.
    const QRgb wanted = qRgb(color & 0xFF, color >> 8 & 0xFF, color >> 16 & 0xFF);
    for (int y = 0; y < height_; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < width_; ++x)
            row[x] = (in[x] & 0xFFFFFF) == (wanted & 0xFFFFFF) ? 0xFFFFFFFF : 0xFF000000;
    }
    return out;
}

graphics::Color BitmapObject::transparentColor() const
{
    // Unless a colour was fixed, the bottom-left pixel serves as the transparent colour.
    if (fixedTransparentColor_ || !surface_)
        return transparentColor_;
    return surface_->pixel(0, height_ - 1);
}

void BitmapObject::setTransparentColor(graphics::Color color)
{
    // From here on the colour stays fixed, no longer following the bottom-left pixel.
    transparentColor_ = color;
    fixedTransparentColor_ = true;
}

// Sets the modified flag that every change path here goes through before the owner is notified.
void BitmapObject::changed()
{
    modified_ = true;
    if (onChange)
        onChange();
}

} // namespace objectmodel
