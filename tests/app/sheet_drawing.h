// Where a prepared sheet's objects land in a drawing of it, and what was
// drawn there: ink cut at an object's edges, the texts drawn inside it.
#pragma once

#include "core/endpages.h"
#include "core/reportpage.h"
#include "graphics/text_recording_canvas.h"
#include "objects/view.h"
#include "streams/units.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <cmath>
#include <string>
#include <vector>

namespace sheet_drawing {

// A prepared page drawn at `factor` times the screen's size, and where an
// object of it lands in that picture.
struct DrawnPage {
    TKSEndPages& pages;
    double factor;
    int width, height;
    double sx, sy;
    int ox, oy;

    DrawnPage(TKSEndPages& endPages, double scale) : pages(endPages), factor(scale)
    {
        TKSEndPage& page = *pages.Page(0);
        width = int(std::lround(page.PageWidth / 254.0 * 96 * factor));
        height = int(std::lround(page.PageHeight / 254.0 * 96 * factor));
        TKSReportPage& loaded = *pages.LoadPage(0, false);
        sx = double(width) / loaded.PaperWidthInPixels();
        sy = double(height) / loaded.PaperHeightInPixels();
        ox = roundHalfEven(fromMMThousandths(page.MarginLeft, ksutScreenPixels) * sx);
        oy = roundHalfEven(fromMMThousandths(page.MarginTop, ksutScreenPixels) * sy);
    }

    QRect place(const TKSView& view) const
    {
        const int left = ox + roundHalfEven(view.spLeft() * sx), top = oy + roundHalfEven(view.spTop() * sy);
        return {left, top, roundHalfEven(view.spWidth() * sx), roundHalfEven(view.spHeight() * sy)};
    }
};

inline bool isInk(QRgb pixel) { return qGray(pixel) < 160; }

// A text cut at its object's edge leaves ink right at the edge (the clip);
// a frame line is drawn centred on the edge, so inside a frame the band
// from the line's inner side to the end of the gap must stay blank. With
// `sides` off only the top and bottom are looked at.
inline QString inkAtTheEdges(const QImage& image, QRect box, int skip, int band, bool sides)
{
    const QRect inner = box.adjusted(skip, skip, -skip, -skip);
    for (int y = inner.top(); y <= inner.bottom(); ++y)
        for (int x = inner.left(); x <= inner.right(); ++x) {
            const bool atSide = x < inner.left() + band || x > inner.right() - band;
            const bool atEnd = y < inner.top() + band || y > inner.bottom() - band;
            const bool inBand = sides ? atSide || atEnd : atEnd && !atSide;
            if (inBand && isInk(image.pixel(x, y)))
                return QStringLiteral("ink at %1,%2 of %3,%4 %5x%6").arg(x).arg(y).arg(box.x()).arg(box.y())
                    .arg(box.width()).arg(box.height());
        }
    return {};
}

// The texts drawn inside the object's rectangle, in drawing order.
inline std::string drawnText(const std::vector<graphics::RecordedText>& texts, QRect box)
{
    std::string text;
    for (const graphics::RecordedText& output : texts) {
        const QRect bounds(QPoint(output.bounds.left, output.bounds.top),
                           QPoint(output.bounds.right - 1, output.bounds.bottom - 1));
        if (box.contains(bounds.center()))
            text += output.text;
    }
    return text;
}

inline std::string withoutLineBreaks(std::string text)
{
    std::erase(text, '\n');
    std::erase(text, '\r');
    return text;
}

} // namespace sheet_drawing
