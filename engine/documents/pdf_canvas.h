// The canvas of a PDF page: the painter canvas's drawing rules on the PDF
// paint engine, with every glyph run handed over with the text it shows, so
// that the document's text stays text.
#pragma once

#include "graphics/painter_canvas.h"

#include <QFont>
#include <QRawFont>

namespace documents {

class PdfPaintEngine;
class PdfPageDevice;

class PdfCanvas : public graphics::PainterCanvas {
public:
    PdfCanvas(PdfPageDevice& device, PdfPaintEngine& engine, int dpi);

protected:
    void paintGlyphs(const GlyphRunView& run) override;
    void paintText(const QPointF& origin, const QString& text) override;
    void beginShapedLine(const QString& text, const QRectF& box) override;
    void endShapedLine() override;

private:
    // The selected font's own face, whose missing-glyph box stands for
    // characters that no face has.
    const QRawFont& primaryFace();

    PdfPaintEngine& engine_;
    QFont primaryFor_;
    QRawFont primary_;
};

} // namespace documents
