// PdfPaintEngine's glyphs that no embedded face can show: characters that no
// installed face has (Qt draws a box of its own, which has no font file) are
// shown as a face's missing-glyph box, and colour bitmap glyphs (emoji
// without outlines) as small pictures; the text layer keeps their text.
#include "documents/pdf_paint_engine.h"

#include <QGlyphRun>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace documents {
namespace {

// Pictures of colour glyphs kept for reuse (one image object each).
constexpr std::size_t kGlyphPictures = 256;
constexpr int kMaxPictureSide = 1024;
constexpr int kDefaultPixelSize = 12;
constexpr double kMinStretch = 0.1;
constexpr double kMaxStretch = 10;

} // namespace

void PdfPaintEngine::drawMissing(const Glyphs& run)
{
    FaceKind kind = FaceKind::StandIn;
    if (run.missing)
        fonts_.face(*run.missing, kind);
    if (kind == FaceKind::Outlines) {
        missingFont_ = *run.missing;
    } else {
        QFont font(QStringLiteral("DejaVu Sans"));
        const double size = run.font->pixelSize();
        font.setPixelSize(size >= 1 ? int(std::lround(std::min(size, 16384.0))) : kDefaultPixelSize);
        missingFont_ = QRawFont::fromFont(font);
        fonts_.face(missingFont_, kind);
        if (kind != FaceKind::Outlines)
            return;  // no face at all to show a box with
    }
    // Each box as wide as the glyph it stands for: readers take a gap
    // after a narrower glyph for a blank.
    const QList<QPointF> wanted =
        run.font->advancesForGlyphIndexes(QList<quint32>(run.glyphs, run.glyphs + run.count));
    const QList<QPointF> box = missingFont_.advancesForGlyphIndexes(QList<quint32>{0});
    const double boxAdvance = box.isEmpty() ? 0 : box.front().x();
    static const quint32 kMissingGlyph = 0;
    const QRawFont font = missingFont_;  // showGlyphs replaces the members' fonts
    for (int i = 0; i < run.count; ++i) {
        Glyphs boxed = run;
        boxed.font = &font;
        boxed.glyphs = &kMissingGlyph;
        boxed.positions = run.positions + i;
        boxed.texts = run.texts ? run.texts + i : nullptr;
        boxed.count = 1;
        boxed.missing = nullptr;
        if (i < wanted.size() && boxAdvance > 0 && wanted[i].x() > 0)
            boxed.stretch = std::clamp(run.stretch * wanted[i].x() / boxAdvance, kMinStretch, kMaxStretch);
        showGlyphs(boxed);
    }
}

void PdfPaintEngine::drawBitmaps(const Glyphs& run)
{
    const QRawFont font = *run.font;  // drawMissing changes the last font
    for (int i = 0; i < run.count; ++i) {
        QRectF box;
        const QImage& picture = glyphPicture(font, run.glyphs[i], box);
        if (!picture.isNull())
            drawImage(box.translated(run.positions[i]), picture, QRectF(picture.rect()));
    }
    Glyphs text = run;
    text.invisible = true;
    drawMissing(text);
}

// The glyph drawn by Qt's raster engine, which paints colour bitmaps.
const QImage& PdfPaintEngine::glyphPicture(const QRawFont& font, quint32 glyph, QRectF& box)
{
    for (const GlyphPicture& known : glyphPictures_) {
        if (known.glyph == glyph && known.font == font) {
            box = known.box;
            return known.picture;
        }
    }
    if (glyphPictures_.size() >= kGlyphPictures)
        glyphPictures_.erase(glyphPictures_.begin());
    const QList<QPointF> advances = font.advancesForGlyphIndexes(QList<quint32>{glyph});
    const double advance = advances.isEmpty() ? font.pixelSize() : advances.front().x();
    box = QRectF(0, -font.ascent(), advance, font.ascent() + font.descent());
    const QSize side(std::clamp(int(std::ceil(box.width())), 1, kMaxPictureSide),
                     std::clamp(int(std::ceil(box.height())), 1, kMaxPictureSide));
    QImage picture(side, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        QGlyphRun shown;
        shown.setRawFont(font);
        shown.setGlyphIndexes({glyph});
        shown.setPositions({QPointF(0, font.ascent())});
        painter.drawGlyphRun(QPointF(), shown);
    }
    glyphPictures_.push_back({font, glyph, box, std::move(picture)});
    return glyphPictures_.back().picture;
}

} // namespace documents
