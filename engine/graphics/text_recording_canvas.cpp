// TextRecordingCanvas: text measured on the screen's measuring surface, text
// outputs kept with their clipped, rotated cell bounds.
#include "graphics/text_recording_canvas.h"

#include "graphics/canvas_coordinates.h"
#include "graphics/image_canvas.h"

#include <QTransform>

#include <algorithm>
#include <climits>

namespace graphics {

// Clamped as the painting canvas clamps them, so that no bounds arithmetic can overflow.
using canvas_coordinates::clampCoordinate;
using canvas_coordinates::toQRect;

// Sizes below 1 are raised to 1, so the surface region in effectiveClip is never empty. Fonts,
// extents and metrics come from the measuring canvas that ImageCanvas creates, so text measures as
// it does on the screen.
TextRecordingCanvas::TextRecordingCanvas(int width, int height)
    : width_(std::max(width, 1)), height_(std::max(height, 1)), measure_(ImageCanvas::createMeasuringCanvas())
{
}

TextRecordingCanvas::~TextRecordingCanvas() = default;

void TextRecordingCanvas::selectFont(const LogicalFont& font)
{
    measure_->selectFont(font);
}

const LogicalFont& TextRecordingCanvas::logicalFont() const
{
    return measure_->logicalFont();
}

void TextRecordingCanvas::setTextCharacterExtra(int extra)
{
    measure_->setTextCharacterExtra(extra);
}

int TextRecordingCanvas::textCharacterExtra() const
{
    return measure_->textCharacterExtra();
}

Size TextRecordingCanvas::textExtent(std::string_view gbk)
{
    return measure_->textExtent(gbk);
}

TextFit TextRecordingCanvas::textExtentFit(std::string_view gbk, int maxWidth)
{
    return measure_->textExtentFit(gbk, maxWidth);
}

TextMetrics TextRecordingCanvas::textMetrics()
{
    return measure_->textMetrics();
}

void TextRecordingCanvas::textOut(int x, int y, std::string_view gbk)
{
    extTextOut(x, y, 0, nullptr, gbk, nullptr);
}

// The pen's travel over the text: given advances where there are entries,
// measured advances (with the character extra) for the rest.
int TextRecordingCanvas::textWidth(std::string_view gbk, const std::vector<int>* advances)
{
    // INT_MAX as the limit makes the fit measure every character. Its positions are cumulative
    // right edges, so each difference from the previous one is one character's advance: positions
    // 7, 15, 22 give advances 7, 8, 7.
    const TextFit fit = measure_->textExtentFit(gbk, INT_MAX);
    long long total = 0;
    int previous = 0;
    for (std::size_t i = 0; i < fit.positions.size(); ++i) {
        const int measured = fit.positions[i] - previous;
        previous = fit.positions[i];
        // An advances vector shorter than the text covers only the first characters, and the rest
        // keep their measured advance. The sum is taken in long long and then clamped like any
        // other coordinate.
        total += advances && i < advances->size() ? (*advances)[i] : measured;
    }
    return clampCoordinate(total);
}

void TextRecordingCanvas::extTextOut(int x, int y, unsigned flags, const Rect* rect, std::string_view gbk,
                                     const std::vector<int>* advances)
{
    const int width = textWidth(gbk, advances);
    const int height = measure_->textMetrics().height;
    QTransform place;
    place.translate(clampCoordinate(x), clampCoordinate(y));
    // Escapement is in tenths of a degree, and whole turns (multiples of 3600) leave the box
    // unrotated. Qt's y axis points down, so the angle is negated: escapement 900 rotates by -90
    // degrees, and the cell box runs upward from (x, y).
    if (const int escapement = measure_->logicalFont().escapement; escapement % 3600 != 0)
        place.rotate(-escapement / 10.0);
    // A negative total width (from negative given advances) makes the box run leftward from the
    // origin. toAlignedRect rounds the rotated box outward to whole pixels.
    const QRect cells = place.mapRect(QRectF(std::min(0, width), 0, std::abs(width), height)).toAlignedRect();

    QRegion shown = effectiveClip();
    // The rectangle passed in clips only when etoClipped is set; otherwise it plays no part.
    if (rect && (flags & etoClipped))
        shown &= QRegion(toQRect(*rect));
    const QRect bounds = (shown & QRegion(cells)).boundingRect();
    if (bounds.isEmpty())
        return;
    // Right and bottom are stored as left + width and top + height, one past the last pixel that
    // shows.
    texts_.push_back({std::string(gbk), {bounds.left(), bounds.top(), bounds.left() + bounds.width(),
                                         bounds.top() + bounds.height()}});
}

QRegion TextRecordingCanvas::effectiveClip() const
{
    const QRegion surface(0, 0, width_, height_);
    // An unset clip_ means no clip, so the whole surface shows.
    return clip_ ? *clip_ & surface : surface;
}

void TextRecordingCanvas::intersectClipRect(const Rect& rect)
{
    // Both clip changes start from the effective clip, so the stored clip never reaches beyond the
    // surface.
    clip_ = effectiveClip() & QRegion(toQRect(rect));
}

void TextRecordingCanvas::excludeClipRect(const Rect& rect)
{
    clip_ = effectiveClip() - QRegion(toQRect(rect));
}

bool TextRecordingCanvas::rectVisible(const Rect& rect) const
{
    return effectiveClip().intersects(toQRect(rect));
}

std::unique_ptr<ImageCanvas> TextRecordingCanvas::createCompatible(int width, int height) const
{
    return std::make_unique<ImageCanvas>(width, height, ImageCanvas::kScreenDpi, ImageCanvas::kScreenDpi);
}

DeviceMetrics TextRecordingCanvas::deviceMetrics() const
{
    DeviceMetrics metrics;
    metrics.dpiX = metrics.dpiY = ImageCanvas::kScreenDpi;
    metrics.physicalSize = metrics.printableSize = {width_, height_};
    return metrics;
}

} // namespace graphics
