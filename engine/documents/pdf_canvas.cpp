// PdfCanvas: glyph runs go straight to the PDF paint engine with their
// texts, once the painter's pending state (clip, transform, colour) has
// reached the engine.
#include "documents/pdf_canvas.h"

#include "documents/pdf_paint_engine.h"

namespace documents {

PdfCanvas::PdfCanvas(PdfPageDevice& device, PdfPaintEngine& engine, int dpi)
    : graphics::PainterCanvas(device, dpi, dpi), engine_(engine)
{
    setVectorOutput();
}

void PdfCanvas::paintGlyphs(const GlyphRunView& run)
{
    if (!run.font || run.count <= 0)
        return;
    engine_.syncState();
    const int stretch = currentQFont().stretch();
    engine_.drawGlyphs({run.font, run.glyphs, run.positions, run.texts, run.count,
                        stretch > 0 ? stretch / 100.0 : 1.0});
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
