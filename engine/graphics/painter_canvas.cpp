// Canvas over QPainter: construction on a device, its metrics, compatible canvases,
// and the pen's width, colour and raster-op mode every figure is drawn with.
#include "graphics/painter_canvas.h"
#include "graphics/synthetic_bold.h"

#include "graphics/image_canvas.h"

#include <QPaintDevice>
#include <QPaintEngine>

#include <algorithm>

namespace graphics {
namespace {

// Pen widths are clamped to 16 bits, so that no stroke loop can outgrow the surface.
constexpr int kMaxPenWidth = 1 << 16;

// Modes with no entry here (such as Copy, Nop, Black or White) give nullopt, so beginMode leaves
// the painter's composition mode as it is and the figure is drawn as a plain copy.
std::optional<QPainter::CompositionMode> rasterOpOf(PenMode mode)
{
    switch (mode) {
    case PenMode::Not: return QPainter::RasterOp_NotDestination;
    case PenMode::NotCopy: return QPainter::RasterOp_NotSource;
    case PenMode::MergePenNot: return QPainter::RasterOp_SourceOrNotDestination;
    case PenMode::MaskPenNot: return QPainter::RasterOp_SourceAndNotDestination;
    case PenMode::MergeNotPen: return QPainter::RasterOp_NotSourceOrDestination;
    case PenMode::MaskNotPen: return QPainter::RasterOp_NotSourceAndDestination;
    case PenMode::Merge: return QPainter::RasterOp_SourceOrDestination;
    case PenMode::NotMerge: return QPainter::RasterOp_NotSourceAndNotDestination;
    case PenMode::Mask: return QPainter::RasterOp_SourceAndDestination;
    case PenMode::NotMask: return QPainter::RasterOp_NotSourceOrNotDestination;
    case PenMode::Xor: return QPainter::RasterOp_SourceXorDestination;
    case PenMode::NotXor: return QPainter::RasterOp_NotSourceXorDestination;
    default: return std::nullopt;
    }
}

} // namespace

// A resolution below 1, not only 0, falls back to the device's logical resolution.
PainterCanvas::PainterCanvas(QPaintDevice& device, int dpiX, int dpiY)
    : device_(device),
      dpiX_(dpiX > 0 ? dpiX : device.logicalDpiX()),
      dpiY_(dpiY > 0 ? dpiY : device.logicalDpiY())
{
    painter_.begin(&device_);
    // Figures stay aliased so edges land on whole pixels; only text is smoothed.
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setRenderHint(QPainter::TextAntialiasing, true);
    painter_.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // isActive is tested first so that paintEngine is queried only on a painter that began; a
    // failed begin leaves both raster ops and vector output off.
    rasterOps_ = painter_.isActive() && painter_.paintEngine()->hasFeature(QPaintEngine::RasterOpModes);
    vectorOutput_ = painter_.isActive() && painter_.paintEngine()->type() == QPaintEngine::Pdf;
    logicalFont_ = Font().logical();
}

PainterCanvas::~PainterCanvas()
{
    // end only pairs with a begin that succeeded.
    if (painter_.isActive())
        painter_.end();
    releaseGlyphOutlines();
}

DeviceMetrics PainterCanvas::deviceMetrics() const
{
    DeviceMetrics m;
    m.dpiX = dpiX_;
    m.dpiY = dpiY_;
    m.physicalSize = {device_.width(), device_.height()};
    // The whole device counts as printable; there are no margins.
    m.printableSize = m.physicalSize;
    return m;
}

std::unique_ptr<ImageCanvas> PainterCanvas::createCompatible(int width, int height) const
{
    return std::make_unique<ImageCanvas>(width, height, dpiX_, dpiY_);
}

// ---------------------------------------------------------------- pen modes

int PainterCanvas::penWidth() const
{
    // A width of 0 or below draws as 1 pixel, e.g. width -3 gives 1.
    return std::clamp(pen_.width, 1, kMaxPenWidth);
}

bool PainterCanvas::penDraws() const
{
    // A Clear style or Nop mode means no outline, though fills may still be drawn.
    return pen_.style != PenStyle::Clear && pen_.mode != PenMode::Nop;
}

Color PainterCanvas::penColor() const
{
    // Black and White ignore the pen's own colour.
    if (pen_.mode == PenMode::Black)
        return clBlack;
    if (pen_.mode == PenMode::White)
        return clWhite;
    return pen_.color;
}

// Devices without raster operations (printers) draw every mode but Nop as a copy.
bool PainterCanvas::beginMode()
{
    // On Nop nothing is set, so the caller returns without calling endMode.
    if (pen_.mode == PenMode::Nop)
        return false;
    if (auto op = rasterOpOf(pen_.mode); op && rasterOps_)
        painter_.setCompositionMode(*op);
    return true;
}

void PainterCanvas::endMode()
{
    // Each figure ends here, so later text and images blend normally again.
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

} // namespace graphics
