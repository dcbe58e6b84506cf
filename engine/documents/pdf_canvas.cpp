// PdfCanvas: glyph runs go straight to the PDF paint engine with their
// texts, once the painter's pending state (clip, transform, colour) has
// reached the engine.
#include "documents/pdf_canvas.h"

#include "documents/pdf_paint_engine.h"

#include <algorithm>

namespace documents {

PdfCanvas::PdfCanvas(PdfPageDevice& device, PdfPaintEngine& engine, int dpi)
    : graphics::PainterCanvas(device, dpi, dpi), engine_(engine)
{
    // The engine draws colour glyphs as pictures: the same faces as on
    // screen, so an emoji has one design on screen and on paper.
}

void PdfCanvas::paintGlyphs(const GlyphRunView& run)
{
    if (!run.font || run.count <= 0)
        return;
    engine_.syncState();
    const int stretch = currentQFont().stretch();
    engine_.drawGlyphs({run.font, run.glyphs, run.positions, run.texts, run.count,
                        stretch > 0 ? stretch / 100.0 : 1.0, &primaryFace()});
}

// Readers put right-to-left text in logical order themselves (poppler from
// the glyphs' places, so a span's text would be turned once more); other
// shaped lines read best from the span.
void PdfCanvas::beginShapedLine(const QString& text, const QRectF& box)
{
    engine_.syncState();
    const bool rightToLeft = std::any_of(text.begin(), text.end(), [](QChar c) {
        return c.direction() == QChar::DirR || c.direction() == QChar::DirAL;
    });
    if (!rightToLeft)
        engine_.beginActualText(text, painter().transform().mapRect(box));
}

void PdfCanvas::endShapedLine()
{
    engine_.endActualText();
}

const QRawFont& PdfCanvas::primaryFace()
{
    if (!primary_.isValid() || !(primaryFor_ == currentQFont())) {
        primaryFor_ = currentQFont();
        QFont own = primaryFor_;
        own.setFamilies({primaryFor_.families().value(0, primaryFor_.family())});
        primary_ = QRawFont::fromFont(own);
    }
    return primary_;
}

// Right-to-left text comes character by character in visual order.
void PdfCanvas::paintText(const QPointF& origin, const QString& text)
{
    for (const QGlyphRun& shaped : shape(text)) {
        const QList<quint32> glyphs = shaped.glyphIndexes();
        QList<QPointF> positions = shaped.positions();
        for (QPointF& at : positions)
            at += origin;
        std::vector<const QString*> texts(std::size_t(glyphs.size()), nullptr);
        if (!texts.empty())
            texts.front() = &text;
        const QRawFont font = shaped.rawFont();
        paintGlyphs({&font, glyphs.constData(), positions.constData(), texts.data(), int(glyphs.size())});
    }
}

} // namespace documents
