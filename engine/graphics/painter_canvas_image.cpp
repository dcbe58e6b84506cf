// Bitmaps on PainterCanvas: copied, or ANDed onto the destination, with white as a
// mask on devices without raster operations.
#include "graphics/painter_canvas.h"

#include "graphics/canvas_coordinates.h"

namespace graphics {

using canvas_coordinates::toQRect;

void PainterCanvas::drawImage(const Rect& dest, const QImage& image, CopyMode mode)
{
    QRect target = toQRect(dest);
    if (target.isEmpty() || image.isNull())
        return;
    if (mode == CopyMode::SourceAnd && rasterOps_) {
        painter_.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        painter_.drawImage(target, image.convertToFormat(QImage::Format_RGB32));
        painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
        return;
    }
    if (mode == CopyMode::Copy) {
        painter_.drawImage(target, image);
        return;
    }
    // White lets the destination show through: as a mask where the device cannot AND.
    QImage masked = image.convertToFormat(QImage::Format_ARGB32);
    for (int row = 0; row < masked.height(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(masked.scanLine(row));
        for (int col = 0; col < masked.width(); ++col)
            if ((line[col] & 0xFFFFFFu) == 0xFFFFFFu)
                line[col] = 0;
    }
    painter_.drawImage(target, masked);
}

} // namespace graphics
