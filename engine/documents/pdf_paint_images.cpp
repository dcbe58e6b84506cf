// PdfPaintEngine's pictures: image objects (written once per picture, with a
// soft mask for transparency) drawn into their rectangle, and texture brushes
// as tiling patterns anchored at the device origin like Qt's.
#include "documents/pdf_file.h"
#include "documents/pdf_paint_engine.h"

#include <QImage>
#include <QPixmap>

#include <cmath>

namespace documents {
namespace {

// Larger textures are filled with their brush colour: a pattern cell is
// written pixel run by pixel run.
constexpr int kMaxPatternSide = 64;

} // namespace

// Returns the object number of an image XObject for `source`, writing it on first use: 8-bit gray
// or RGB samples, plus a DeviceGray soft mask of alpha when the image has an alpha channel, and a
// "/Im<n> <n> 0 R" entry in xobjectEntries_.
int PdfPaintEngine::imageObject(const QImage& source)
{
    // Keyed by the image's cacheKey, so the same picture drawn again reuses its object and adds no
    // second resource entry.
    const qint64 key = source.cacheKey();
    if (auto found = images_.find(key); found != images_.end())
        return found->second;
    const bool alpha = source.hasAlphaChannel();
    const bool gray = source.allGray();
    // All-gray pictures take one byte per pixel instead of three: a 10x4 picture gives 40 bytes of
    // samples, not 120.
    const QImage pixels = source.convertToFormat(gray ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    std::string data;
    // Qt pads scan lines to four bytes, so only the row's own bytes are copied: at width 5, RGB
    // rows are 15 bytes of a 16-byte scan line.
    const std::size_t rowBytes = std::size_t(pixels.width()) * (gray ? 1 : 3);
    data.reserve(rowBytes * std::size_t(pixels.height()));
    for (int y = 0; y < pixels.height(); ++y)
        data.append(reinterpret_cast<const char*>(pixels.constScanLine(y)), rowBytes);

    // Zero means no soft mask. The mask's object is written first so that its number can go into
    // the image's /SMask.
    int mask = 0;
    if (alpha) {
        // Non-premultiplied ARGB32 lets qAlpha read each pixel's coverage directly as one gray
        // sample.
        const QImage argb = source.convertToFormat(QImage::Format_ARGB32);
        std::string coverage;
        coverage.reserve(std::size_t(argb.width()) * std::size_t(argb.height()));
        for (int y = 0; y < argb.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
            for (int x = 0; x < argb.width(); ++x)
                coverage += char(qAlpha(line[x]));
        }
        mask = file_.reserve();
        std::string entries = "/Type/XObject/Subtype/Image/Width ";
        pdf::integer(entries, argb.width());
        entries += "/Height ";
        pdf::integer(entries, argb.height());
        entries += "/ColorSpace/DeviceGray/BitsPerComponent 8";
        file_.stream(mask, entries, coverage);
    }
    const int number = file_.reserve();
    std::string entries = "/Type/XObject/Subtype/Image/Width ";
    pdf::integer(entries, pixels.width());
    entries += "/Height ";
    pdf::integer(entries, pixels.height());
    entries += gray ? "/ColorSpace/DeviceGray" : "/ColorSpace/DeviceRGB";
    entries += "/BitsPerComponent 8";
    if (mask) {
        entries += "/SMask ";
        pdf::integer(entries, mask);
        entries += " 0 R";
    }
    file_.stream(number, entries, data);
    xobjectEntries_ += "/Im";
    pdf::integer(xobjectEntries_, number);
    xobjectEntries_ += ' ';
    pdf::integer(xobjectEntries_, number);
    xobjectEntries_ += " 0 R";
    images_.emplace(key, number);
    return number;
}

void PdfPaintEngine::drawImage(const QRectF& r, const QImage& image, const QRectF& sr, Qt::ImageConversionFlags)
{
    if (image.isNull() || r.isEmpty())
        return;
    // The source rectangle is widened to whole pixels and cut to the image; when nothing of the
    // image remains, nothing is drawn.
    const QRect part = sr.toAlignedRect() & image.rect();
    if (part.isEmpty())
        return;
    const QImage picture = part == image.rect() ? image : image.copy(part);
    // The unit square, its first row on top, onto the rectangle.
    const QTransform m = QTransform(r.width(), 0, 0, -r.height(), r.left(), r.top() + r.height()) * transform_;
    clipFor(transform_.mapRect(r));
    endText();
    const int number = imageObject(picture);
    // q and Q keep the cm to this one picture, so later operators still see the page's matrix.
    content_ += "q ";
    for (double v : {m.m11(), m.m12(), m.m21(), m.m22(), m.dx(), m.dy()}) {
        pdf::real(content_, v, 4);
        content_ += ' ';
    }
    content_ += "cm /Im";
    pdf::integer(content_, number);
    content_ += " Do Q\n";
}

void PdfPaintEngine::drawPixmap(const QRectF& r, const QPixmap& pixmap, const QRectF& sr)
{
    drawImage(r, pixmap.toImage(), sr);
}

// A coloured tiling pattern of the texture's pixels; the pattern's space is
// the page's device pixels, so that the texture lines up across fills.
std::string PdfPaintEngine::patternName(const QBrush& brush)
{
    // ARGB32 makes every pixel a QRgb that can be read straight from its scan line.
    const QImage texture = brush.textureImage().convertToFormat(QImage::Format_ARGB32);
    if (texture.isNull() || texture.width() > kMaxPatternSide || texture.height() > kMaxPatternSide)
        return {};
    std::string cell;
    for (int y = 0; y < texture.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(texture.constScanLine(y));
        // Runs of equal pixels in a row become one rectangle one pixel high; fully transparent
        // runs are left out, so what lies beneath shows through.
        for (int x = 0; x < texture.width();) {
            int end = x + 1;
            while (end < texture.width() && line[end] == line[x])
                ++end;
            if (qAlpha(line[x]) > 0) {
                // QColor built from a QRgb drops the alpha, so a partly transparent pixel is
                // painted in its full colour.
                const QColor c(line[x]);
                for (double v : {c.redF(), c.greenF(), c.blueF()}) {
                    pdf::real(cell, v, 3);
                    cell += ' ';
                }
                cell += "rg ";
                for (int v : {x, y, end - x, 1}) {
                    pdf::integer(cell, v);
                    cell += ' ';
                }
                cell += "re f\n";
            }
            x = end;
        }
    }
    // Only the painter's translation moves the pattern. s turns device pixels into points: at 144
    // dpi, with no offsets and a paper height of 792, the matrix is 0.5 0 0 -0.5 0 792.
    const QTransform origin = QTransform::fromTranslate(transform_.dx(), transform_.dy());
    const double s = 72.0 / dpi_;
    std::string matrix;
    for (double v : {s, 0.0, 0.0, -s, (origin_.x() + origin.dx()) * s, mediaHeight_ - (origin_.y() + origin.dy()) * s}) {
        pdf::real(matrix, v, 6);
        matrix += ' ';
    }
    // The same texture at another offset needs its own pattern, so the matrix is part of the key.
    const std::string key = cell + '|' + matrix;
    if (auto found = patterns_.find(key); found != patterns_.end())
        return found->second;
    const int number = file_.reserve();
    // XStep and YStep equal the texture's size, so the cells tile edge to edge.
    std::string entries = "/Type/Pattern/PatternType 1/PaintType 1/TilingType 1/BBox[0 0 ";
    pdf::integer(entries, texture.width());
    entries += ' ';
    pdf::integer(entries, texture.height());
    entries += "]/XStep ";
    pdf::integer(entries, texture.width());
    entries += "/YStep ";
    pdf::integer(entries, texture.height());
    entries += "/Matrix[";
    entries += matrix;
    entries += "]/Resources<<>>";
    file_.stream(number, entries, cell);
    std::string name = "P";
    pdf::integer(name, number);
    patternEntries_ += '/';
    patternEntries_ += name;
    patternEntries_ += ' ';
    pdf::integer(patternEntries_, number);
    patternEntries_ += " 0 R";
    patterns_.emplace(key, name);
    return name;
}

} // namespace documents
