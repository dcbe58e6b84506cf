// The graphic drawing routine. Every graphic this platform can decode is an
// image already, so the "convert to a bitmap" steps reduce to using it.
#include "graphics/draw_graphic.h"

#include <cstdlib>
#include <exception>

TKSDeviceCompatibleCanvas::TKSDeviceCompatibleCanvas(const graphics::Canvas& device, int width, int height)
    : surface_(device.createCompatible(width, height))
{
}

void TKSDeviceCompatibleCanvas::stretchImage(const QImage& image)
{
    surface_->drawImage({0, 0, width(), height()}, image, graphics::CopyMode::Copy);
}

void TKSDeviceCompatibleCanvas::copyTo(graphics::Canvas& dest, const graphics::Rect& rect, bool transparent) const
{
    dest.drawImage(rect, surface_->image(),
                   transparent ? graphics::CopyMode::TransparentWhite : graphics::CopyMode::Copy);
}

namespace {

// The platform stretch-draw; the transparent switch is the canvas copy mode
// the picture object selects (source AND destination).
void stretchDraw(graphics::Canvas& canvas, const graphics::Rect& rect, const QImage& image, bool transparent)
{
    canvas.drawImage(rect, image, transparent ? graphics::CopyMode::SourceAnd : graphics::CopyMode::Copy);
}

// An off-screen surface as large as the destination could exhaust memory when
// zoomed far in; beyond the graphic bounds the image is stretched directly.
bool fitsOffScreen(const graphics::Rect& rect)
{
    return rect.width() <= graphics::kMaxGraphicSide && rect.height() <= graphics::kMaxGraphicSide
        && std::int64_t(rect.width()) * rect.height() <= graphics::kMaxGraphicPixels;
}

void drawThroughOffScreen(graphics::Canvas& canvas, const graphics::Rect& rect, const QImage& image,
                          bool transparent)
{
    if (!fitsOffScreen(rect)) {
        stretchDraw(canvas, rect, image, transparent);
        return;
    }
    TKSDeviceCompatibleCanvas offScreen(canvas, rect.width(), rect.height());
    offScreen.stretchImage(image);
    offScreen.copyTo(canvas, rect, transparent);
}

bool drawsDirectly(const graphics::Graphic& graphic, bool deviceExact, bool direct)
{
    using graphics::GraphicKind;
    if (!deviceExact || graphic.kind() == GraphicKind::Metafile || graphic.kind() == GraphicKind::Icon)
        return true;
    if (graphic.kind() == GraphicKind::Bitmap)
        return direct && graphic.monochrome();
    return direct;
}

} // namespace

void drawGraphic(graphics::Canvas& canvas, const graphics::Rect& rect, const graphics::Graphic& graphic,
                 bool deviceExact, bool direct, bool transparent)
{
    try {
        if (rect.isEmpty() || !graphic.drawable())
            return;
        // Decoded near the size it covers on this device, not at its own size:
        // a picture that declares 10 000 x 10 000 pixels costs what it shows.
        const QImage image = graphic.imageFor(std::abs(rect.width()), std::abs(rect.height()));
        if (image.isNull())
            return;
        if (drawsDirectly(graphic, deviceExact, direct))
            stretchDraw(canvas, rect, image, transparent);
        else
            drawThroughOffScreen(canvas, rect, image, transparent);
    } catch (const std::exception&) {
        // Drawing never raises (views draw what they can); a failed
        // allocation of the off-screen surface just leaves the area as it is.
    }
}
