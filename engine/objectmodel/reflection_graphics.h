// Drawing objects as published sub-objects ("TPen", "TBrush", "TGraphic",
// "TBitmap", "TCanvas"): what scripts and form text change in place.
#pragma once

#include "graphics/canvas.h"
#include "graphics/image_canvas.h"
#include "graphics/pixelformat.h"
#include "objectmodel/reflection_font.h"
#include "objectmodel/scanline.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace objectmodel {

const EnumType& penStyleType();
const EnumType& penModeType();
const EnumType& brushStyleType();

// A pen that is also an object: the drawing code reads it as a plain Pen.
class PenObject : public Persistent, public graphics::Pen {
public:
    TK_CLASS_INFO
    PenObject() = default;
    explicit PenObject(const graphics::Pen& pen) : graphics::Pen(pen) {}
    PenObject& operator=(const graphics::Pen& pen);
    const graphics::Pen& pen() const { return *this; }
    void assign(const Persistent& source) override;

    // Called after every change made through the published properties.
    std::function<void()> onChange;
    void changed() const
    {
        if (onChange)
            onChange();
    }
};

class BrushObject : public Persistent, public graphics::Brush {
public:
    TK_CLASS_INFO
    BrushObject() = default;
    explicit BrushObject(const graphics::Brush& brush) : graphics::Brush(brush) {}
    BrushObject& operator=(const graphics::Brush& brush);
    const graphics::Brush& brush() const { return *this; }
    void assign(const Persistent& source) override;

    std::function<void()> onChange;
    void changed() const
    {
        if (onChange)
            onChange();
    }
};

// Raised for drawing on a canvas that has no surface and for bitmaps larger
// than a picture may be.
class GraphicsError : public platform::Error {
public:
    using platform::Error::Error;
};

// The drawing state of a surface (pen, brush, font) and the figures drawn with
// it. The surface belongs to someone else (a bitmap); without one every drawing
// call raises GraphicsError.
class CanvasObject : public Persistent {
public:
    TK_CLASS_INFO
    CanvasObject();

    void attach(graphics::Canvas* surface) { surface_ = surface; }
    graphics::Canvas* surface() const { return surface_; }

    PenObject* pen() const { return &pen_; }
    BrushObject* brush() const { return &brush_; }
    FontObject* font() const { return &font_; }
    void setPen(PenObject* pen) { pen_.assign(*pen); }
    void setBrush(BrushObject* brush) { brush_.assign(*brush); }
    void setFont(FontObject* font) { font_.assign(*font); }
    graphics::CopyMode copyMode() const { return copyMode_; }
    // Lock and Unlock nest; scripts run on one thread, so a lock guards
    // nothing, but the count is what scripts read back.
    int lockCount() const { return lockCount_; }
    void lock() { ++lockCount_; }
    void unlock() { lockCount_ = lockCount_ > 0 ? lockCount_ - 1 : 0; }
    void setCopyMode(graphics::CopyMode mode) { copyMode_ = mode; }
    graphics::Point penPos() const { return penPos_; }
    void setPenPos(graphics::Point p) { penPos_ = p; }

    // The surface with this canvas's pen, brush and font selected; text draws
    // on the brush colour unless the brush is clear.
    graphics::Canvas& prepared();
    // Runs after every drawing call (the bitmap tells its picture).
    std::function<void()> onDraw;
    void drawn() const
    {
        if (onDraw)
            onDraw();
    }

    void moveTo(int x, int y);
    void lineTo(int x, int y);
    void textOut(int x, int y, std::string_view gbk);

private:
    graphics::Canvas* surface_ = nullptr;
    mutable PenObject pen_;
    mutable BrushObject brush_;
    mutable FontObject font_;
    graphics::CopyMode copyMode_ = graphics::CopyMode::Copy;
    int lockCount_ = 0;
    graphics::Point penPos_;
};

// Base of pictures that have a size ("TGraphic").
class GraphicObject : public Persistent {
public:
    TK_CLASS_INFO
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual void setWidth(int width) = 0;
    virtual void setHeight(int height) = 0;
    virtual bool empty() const { return width() == 0 || height() == 0; }
    bool transparent() const { return transparent_; }
    void setTransparent(bool value) { transparent_ = value; }
    bool modified() const { return modified_; }
    void setModified(bool value) { modified_ = value; }

protected:
    bool transparent_ = false;
    bool modified_ = false;
};

// An image in memory drawn through its canvas ("TBitmap"). A new bitmap is
// 0 x 0; sizes are bounded like decoded pictures.
class BitmapObject : public GraphicObject {
public:
    TK_CLASS_INFO
    BitmapObject();
    ~BitmapObject() override;

    int width() const override { return width_; }
    int height() const override { return height_; }
    void setWidth(int width) override { resize(width, height_); }
    void setHeight(int height) override { resize(width_, height); }
    // Keeps the top-left part of the picture; new parts are white.
    void resize(int width, int height);
    CanvasObject* canvas() const { return &canvas_; }
    // The picture as drawn so far (width x height; null when empty).
    QImage image() const;
    // Replaces size and picture.
    void setImage(const QImage& image);
    void loadFromFile(std::string_view path);
    void saveToFile(std::string_view path) const;
    bool monochrome() const { return monochrome_; }
    void setMonochrome(bool value) { monochrome_ = value; }
    void assign(const Persistent& source) override;

    // How scripts see the pixels (graphics/pixelformat.h). The picture stays
    // 32 bits deep for drawing; a format of fewer colours reduces it to the
    // colours the format has when it is set.
    graphics::PixelFormat pixelFormat() const { return pixelFormat_; }
    void setPixelFormat(graphics::PixelFormat format);
    // Row y of the picture in place (RGB32: B, G, R, 255 per pixel); null
    // outside it. The caller tells the bitmap with touched() after writing.
    uchar* pixelRow(int y);
    void touched() { changed(); }
    // The script's view of row y (owned by the bitmap); GraphicsError "Scan
    // line index out of range (y)" outside the picture.
    ScanLineObject* scanLine(int y);
    // A black-and-white copy: white where the picture has `color`, else black.
    QImage mask(graphics::Color color) const;
    // The colour drawn as transparent: the bottom-left pixel's (tmAuto) or a
    // fixed one (tmFixed, set by assigning a colour).
    bool fixedTransparentColor() const { return fixedTransparentColor_; }
    void setFixedTransparentColor(bool fixed) { fixedTransparentColor_ = fixed; }
    graphics::Color transparentColor() const;
    void setTransparentColor(graphics::Color color);

    // Called after every change of size or picture.
    std::function<void()> onChange;

private:
    void changed();

    static constexpr int kBytesPerPixel = 4;  // the surface's 32-bit pixels

    int width_ = 0;
    int height_ = 0;
    std::int64_t heldBytes_ = 0;  // counted in values::heldDataBytes()
    bool monochrome_ = false;
    graphics::PixelFormat pixelFormat_ = graphics::PixelFormat::Bits32;
    bool fixedTransparentColor_ = false;
    graphics::Color transparentColor_ = graphics::clWhite;
    std::unique_ptr<graphics::ImageCanvas> surface_;
    mutable CanvasObject canvas_;
    std::map<int, std::unique_ptr<ScanLineObject>> scanLines_;
};

} // namespace objectmodel
