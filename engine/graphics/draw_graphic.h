// Drawing a graphic stretched into a rectangle of a canvas, directly or
// through an off-screen surface compatible with the destination device.
#pragma once

#include "graphics/canvas.h"
#include "graphics/graphic.h"
#include "graphics/image_canvas.h"

#include <memory>

// An off-screen surface of the destination device's resolution, filled white,
// in device pixels. Fonts set on it are scaled to the device's vertical resolution.
class TKSDeviceCompatibleCanvas {
public:
    TKSDeviceCompatibleCanvas(const graphics::Canvas& device, int width, int height);

    graphics::Canvas& canvas() { return *surface_; }
    int width() const { return surface_->width(); }
    int height() const { return surface_->height(); }
    // Stretches the image over the whole surface.
    void stretchImage(const QImage& image);
    // Copies the surface onto dest; transparent lets dest show through white pixels.
    void copyTo(graphics::Canvas& dest, const graphics::Rect& rect, bool transparent) const;

private:
    std::unique_ptr<graphics::ImageCanvas> surface_;
};

// Draws graphic stretched into rect. deviceExact asks for device-pixel exact
// output (printing); direct skips the off-screen surface where allowed;
// transparent lets the destination show through white areas. Never raises:
// an empty or undecodable graphic draws nothing.
void drawGraphic(graphics::Canvas& canvas, const graphics::Rect& rect, const graphics::Graphic& graphic,
                 bool deviceExact, bool direct, bool transparent);
