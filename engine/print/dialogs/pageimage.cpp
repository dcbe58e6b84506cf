// TKSPageImage: the sheet's size from the paper's aspect (stepping the height
// down until the width fits), its shadow, and the dotted printable area.
#include "print/dialogs/pageimage.h"

#include "graphics/image_canvas.h"
#include "streams/units.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The sheet's height shrinks by this many pixels per try until its width fits the control.
constexpr int kHeightStep = 20;
// The shadow's thickness is taken from the sheet's right and bottom edges.
constexpr int kShadow = 5;

// Centimetres to picture pixels, truncated; values beyond the picture are
// held to a size no drawing arithmetic overflows on.
int marginPixels(double centimetres, double factor)
{
    // Times 100 turns centimetres into tenths of a millimetre, the unit the factor maps to pixels.
    // Example: 2 cm with a 150-pixel sheet on 2100-wide paper gives 2 × 100 × 0.0714 = 14.28, so
    // 14 pixels.
    const double pixels = centimetres * 100 * factor;
    // NaN and infinities give 0.
    return std::isfinite(pixels) ? int(std::clamp(pixels, -1e6, 1e6)) : 0;
}

} // namespace

// Example: a 150×126 control with landscape A4 (2970×2100, aspect 1.414). At h=126 the width
// rounds to 178 and at 106 to 150, neither below 150; at 86 it rounds to 122, so the sheet is
// 122×86. A control height of 0 or less gives nothing. The sheet is centred with integer halves.
std::optional<TKSPageImageLayout> PageImageLayout(int controlWidth, int controlHeight, int pageWidth, int pageHeight,
                                                  const std::array<double, 4>& marginsCm)
{
    if (pageHeight <= 0 || pageWidth <= 0 || controlWidth <= 0)
        return std::nullopt;
    const double aspect = double(pageWidth) / pageHeight;
    int h = controlHeight;
    while (h > 0 && roundHalfEven(h * aspect) >= controlWidth)
        h -= kHeightStep;
    const int w = roundHalfEven(h * aspect);
    if (h <= 0 || w <= 0)
        return std::nullopt;
    const double fx = double(w) / pageWidth, fy = double(h) / pageHeight;
    TKSPageImageLayout layout;
    layout.Width = w;
    layout.Height = h;
    layout.X0 = (controlWidth - w) / 2;
    layout.Y0 = (controlHeight - h) / 2;
    layout.X1 = layout.X0 + w;
    layout.Y1 = layout.Y0 + h;
    layout.Margins = {marginPixels(marginsCm[0], fx), marginPixels(marginsCm[1], fy), marginPixels(marginsCm[2], fx),
                      marginPixels(marginsCm[3], fy)};
    return layout;
}

TKSPageImage::TKSPageImage(QWidget* parent) : QWidget(parent)
{
    // paintEvent covers its whole area from the bitmap, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// The arguments are stored so that resizeEvent can draw again with them. The canvas is at least
// 1×1 pixel. Without a layout only the background is drawn.
void TKSPageImage::Redraw(int pageWidth, int pageHeight, const std::array<double, 4>& marginsCm)
{
    pageWidth_ = pageWidth;
    pageHeight_ = pageHeight;
    marginsCm_ = marginsCm;
    graphics::ImageCanvas canvas(std::max(width(), 1), std::max(height(), 1));
    canvas.setBrush({graphics::clBtnFace, graphics::BrushStyle::Solid});
    canvas.fillRect({0, 0, canvas.width(), canvas.height()});
    layout_ = PageImageLayout(width(), height(), pageWidth, pageHeight, marginsCm);
    if (layout_) {
        const TKSPageImageLayout& l = *layout_;
        canvas.setPen({graphics::clBlack, 1, graphics::PenStyle::Solid});
        canvas.setBrush({graphics::clWindow, graphics::BrushStyle::Solid});
        // The sheet stops kShadow pixels short of the right and bottom edges. Two grey strips fill
        // that space, starting kShadow+1 in from the top and left so they read as a shadow.
        canvas.rectangle(l.X0, l.Y0, l.X1 - kShadow, l.Y1 - kShadow);
        canvas.setBrush({graphics::clGray, graphics::BrushStyle::Solid});
        canvas.fillRect({l.X0 + kShadow + 1, l.Y1 - kShadow, l.X1, l.Y1});
        canvas.fillRect({l.X1 - kShadow, l.Y0 + kShadow + 1, l.X1, l.Y1});
        canvas.setPen({graphics::clBlack, 1, graphics::PenStyle::Dot});
        canvas.setBrush({graphics::clWindow, graphics::BrushStyle::Clear});
        // The dotted printable area lies inside the margins, one pixel in from them, and also
        // clear of the shadow.
        canvas.rectangle(l.X0 + l.Margins[0] + 1, l.Y0 + l.Margins[1] + 1, l.X1 - l.Margins[2] - kShadow - 1,
                         l.Y1 - l.Margins[3] - kShadow - 1);
    }
    bitmap_ = canvas.image();
    update();
}

void TKSPageImage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Redraw(pageWidth_, pageHeight_, marginsCm_);
}

void TKSPageImage::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect area = event->rect();
    // Only the exposed rectangle is copied from the bitmap.
    painter.drawImage(area, bitmap_, area);
}
