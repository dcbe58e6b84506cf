// The printer canvas: every call goes to the printer's current surface, which
// is given this canvas's font, colours, pen and brush whenever it changes.
#include "print/printercanvas.h"

#include "graphics/image_canvas.h"
#include "print/customprinter.h"

using namespace print;

TKSPrinterCanvas::TKSPrinterCanvas(TKSCustomPrinter& printer) : printer_(printer)
{
    // The starting font is the default one made logical at the printer's vertical pixels per inch.
    font_ = graphics::Font().logical(printer.PixelsPerInchY());
}

graphics::Canvas& TKSPrinterCanvas::surface() const
{
    // Every call goes through here: when the printer's surface id differs from the one last bound,
    // the stored font, text colour, background mode and colour, character extra, pen and brush are
    // set on that surface before it is used. Clip region and pen position are not carried over.
    graphics::Canvas& target = printer_.Surface();
    if (printer_.SurfaceId() != boundSurface_) {
        boundSurface_ = printer_.SurfaceId();
        target.selectFont(font_);
        target.setTextColor(textColor_);
        target.setBackgroundMode(backgroundMode_);
        target.setBackgroundColor(backgroundColor_);
        target.setTextCharacterExtra(characterExtra_);
        target.setPen(pen_);
        target.setBrush(brush_);
    }
    return target;
}

void TKSPrinterCanvas::selectFont(const graphics::LogicalFont& font)
{
    // Each setter stores the value before calling surface(), so a surface bound by that very call
    // already gets the new value; it is then set once more.
    font_ = font;
    surface().selectFont(font);
}

void TKSPrinterCanvas::setTextColor(graphics::Color color)
{
    // On a printer without colour every RGB colour except white prints black, grey 128,128,128
    // included; colours that are not RGB pass unchanged. The turned colour is the one stored, so
    // later surfaces get black too.
    if (!printer_.IsColor() && graphics::isRgbColor(color) && graphics::colorToRgb(color) != graphics::clWhite)
        color = graphics::clBlack;
    textColor_ = color;
    surface().setTextColor(color);
}

void TKSPrinterCanvas::setBackgroundMode(graphics::BackgroundMode mode)
{
    backgroundMode_ = mode;
    surface().setBackgroundMode(mode);
}

void TKSPrinterCanvas::setBackgroundColor(graphics::Color color)
{
    backgroundColor_ = color;
    surface().setBackgroundColor(color);
}

void TKSPrinterCanvas::setTextCharacterExtra(int extra)
{
    characterExtra_ = extra;
    surface().setTextCharacterExtra(extra);
}

// Drawing and measuring go straight to the current surface, in that surface's own coordinates.
void TKSPrinterCanvas::textOut(int x, int y, std::string_view gbk) { surface().textOut(x, y, gbk); }

void TKSPrinterCanvas::extTextOut(int x, int y, unsigned flags, const graphics::Rect* rect, std::string_view gbk,
                                  const std::vector<int>* advances)
{
    surface().extTextOut(x, y, flags, rect, gbk, advances);
}

graphics::Size TKSPrinterCanvas::textExtent(std::string_view gbk) { return surface().textExtent(gbk); }
graphics::TextFit TKSPrinterCanvas::textExtentFit(std::string_view gbk, int maxWidth)
{
    return surface().textExtentFit(gbk, maxWidth);
}
graphics::TextMetrics TKSPrinterCanvas::textMetrics() { return surface().textMetrics(); }

void TKSPrinterCanvas::setPen(const graphics::Pen& pen)
{
    pen_ = pen;
    surface().setPen(pen);
}

void TKSPrinterCanvas::setBrush(const graphics::Brush& brush)
{
    brush_ = brush;
    surface().setBrush(brush);
}

void TKSPrinterCanvas::fillRect(const graphics::Rect& rect) { surface().fillRect(rect); }
void TKSPrinterCanvas::rectangle(int left, int top, int right, int bottom)
{
    surface().rectangle(left, top, right, bottom);
}
void TKSPrinterCanvas::roundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight)
{
    surface().roundRect(left, top, right, bottom, ellipseWidth, ellipseHeight);
}
void TKSPrinterCanvas::ellipse(int left, int top, int right, int bottom)
{
    surface().ellipse(left, top, right, bottom);
}
void TKSPrinterCanvas::moveTo(int x, int y) { surface().moveTo(x, y); }
void TKSPrinterCanvas::lineTo(int x, int y) { surface().lineTo(x, y); }
// Even a const query can bind a new surface, so the bound surface id must be changeable from const
// methods.
graphics::Point TKSPrinterCanvas::penPos() const { return surface().penPos(); }
void TKSPrinterCanvas::arcFigure(graphics::ArcFigure figure, int left, int top, int right, int bottom, int startX, int startY,
                                 int endX, int endY)
{
    surface().arcFigure(figure, left, top, right, bottom, startX, startY, endX, endY);
}
void TKSPrinterCanvas::polygon(const std::vector<graphics::Point>& points, bool winding) { surface().polygon(points, winding); }
bool TKSPrinterCanvas::floodFill(int x, int y, graphics::Color color, graphics::FloodFillMode mode)
{
    return surface().floodFill(x, y, color, mode);
}

// The clip region is not stored here, so it is not re-applied when a new surface is bound.
std::optional<QRegion> TKSPrinterCanvas::clipRegion() const { return surface().clipRegion(); }
void TKSPrinterCanvas::selectClipRegion(const std::optional<QRegion>& region) { surface().selectClipRegion(region); }
void TKSPrinterCanvas::intersectClipRect(const graphics::Rect& rect) { surface().intersectClipRect(rect); }
void TKSPrinterCanvas::excludeClipRect(const graphics::Rect& rect) { surface().excludeClipRect(rect); }
bool TKSPrinterCanvas::rectVisible(const graphics::Rect& rect) const { return surface().rectVisible(rect); }

void TKSPrinterCanvas::drawImage(const graphics::Rect& dest, const QImage& image, graphics::CopyMode mode)
{
    surface().drawImage(dest, image, mode);
}

std::unique_ptr<graphics::ImageCanvas> TKSPrinterCanvas::createCompatible(int width, int height) const
{
    // A new image canvas at the printer's resolution, owned by the caller, so what is measured or
    // drawn in it scales as on the printer.
    const graphics::DeviceMetrics metrics = deviceMetrics();
    return std::make_unique<graphics::ImageCanvas>(width, height, metrics.dpiX, metrics.dpiY);
}

// Metrics come from the printer, not from the bound surface.
graphics::DeviceMetrics TKSPrinterCanvas::deviceMetrics() const { return printer_.DeviceMetrics(); }
