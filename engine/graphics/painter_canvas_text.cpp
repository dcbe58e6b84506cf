// Text output of PainterCanvas: opaque and clipped boxes, rotation, underline and
// strike-out, runs of glyphs left to right, right-to-left paragraphs in visual order.
#include "graphics/painter_canvas.h"

#include "graphics/canvas_coordinates.h"

#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {

using canvas_coordinates::clampCoordinate;
using canvas_coordinates::kMaxCoordinate;
using canvas_coordinates::toQRect;

void PainterCanvas::textOut(int x, int y, std::string_view gbk)
{
    extTextOut(x, y, 0, nullptr, gbk, nullptr);
}

void PainterCanvas::extTextOut(int x, int y, unsigned flags, const Rect* rect, std::string_view gbk,
                               const std::vector<int>* advances)
{
    std::vector<Glyph> glyphs = glyphsOf(gbk);
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        int advance = advances && i < advances->size() ? (*advances)[i] : glyphs[i].advance + characterExtra_;
        glyphs[i].advance = std::clamp(advance, -kMaxCoordinate, kMaxCoordinate);
    }

    painter_.save();
    QRegion clip = effectiveClip();
    if (rect && (flags & etoOpaque))
        fillWithin(clip & QRegion(toQRect(*rect)), toQColor(backgroundColor_));
    if (rect && (flags & etoClipped))
        clip &= QRegion(toQRect(*rect));
    setPainterClip(clip);
    painter_.translate(clampCoordinate(x), clampCoordinate(y));
    if (logicalFont_.escapement % 3600 != 0)
        painter_.rotate(-logicalFont_.escapement / 10.0);
    drawGlyphs(glyphs, (flags & etoRtlReading) != 0);
    painter_.restore();
}

// Draws at the reference point (0, 0) of the painter's current transform.
void PainterCanvas::drawGlyphs(std::vector<Glyph>& glyphs, bool rightToLeft)
{
    long long sum = 0;
    for (const Glyph& g : glyphs)
        sum += g.advance;
    const int total = clampCoordinate(sum);
    if (backgroundMode_ == BackgroundMode::Opaque && total > 0)
        painter_.fillRect(QRect(0, 0, total, metrics_.height), toQColor(backgroundColor_));

    QFont plain = qfont_;
    plain.setUnderline(false);
    plain.setStrikeOut(false);
    painter_.setFont(plain);
    QColor color = toQColor(textColor_);
    painter_.setPen(color);

    // Characters wholly off the surface are skipped, which keeps very long lines cheap.
    QRect visible = painter_.transform().inverted().mapRect(QRectF(surfaceRect())).toAlignedRect();
    if (!rightToLeft)
        drawRuns(glyphs, visible);
    else
        drawEach(glyphs, visible);
    if (logicalFont_.underline && total > 0)
        painter_.fillRect(QRect(0, metrics_.ascent + underlinePos_, total, lineThickness_), color);
    if (logicalFont_.strikeOut && total > 0)
        painter_.fillRect(QRect(0, metrics_.ascent - strikeOutPos_, total, lineThickness_), color);
}

// Left-to-right text: the cached shapes of the characters at their whole-pixel
// advances, consecutive characters of one font as one run (shaping every
// character again, and a PDF text object per character, cost more than the
// rest of a page).
void PainterCanvas::drawRuns(const std::vector<Glyph>& glyphs, const QRect& visible)
{
    QGlyphRun merged;
    QList<quint32> indexes;
    QList<QPointF> positions;
    const auto flush = [&] {
        if (indexes.isEmpty())
            return;
        merged.setGlyphIndexes(indexes);
        merged.setPositions(positions);
        painter_.drawGlyphRun(QPointF(0, metrics_.ascent), merged);
        indexes.clear();
        positions.clear();
    };
    long long x = 0;
    for (const Glyph& g : glyphs) {
        const int reach = std::max(std::abs(g.advance), metrics_.height) * 2;  // glyph ink may overhang its cell
        if (x + reach >= visible.left() && x - reach <= visible.right()) {
            for (const QGlyphRun& run : g.runs) {
                if (!indexes.isEmpty() && run.rawFont() != merged.rawFont())
                    flush();
                if (indexes.isEmpty())
                    merged = run;
                indexes += run.glyphIndexes();
                if (glyphLog_)
                    glyphLog_->add(run.rawFont(), run.glyphIndexes(), &run == &g.runs.front() ? g.text : QString());
                for (const QPointF& at : run.positions())
                    positions.append(at + QPointF(double(x), 0));
            }
        }
        x += g.advance;
    }
    flush();
}

// Right-to-left paragraphs: each character in visual order, mirrored where
// the bidi algorithm says so.
void PainterCanvas::drawEach(std::vector<Glyph>& glyphs, const QRect& visible)
{
    const std::vector<int> order = visualOrder(glyphs);
    long long x = 0;
    for (int i : order) {
        const Glyph& g = glyphs[std::size_t(i)];
        int reach = std::max(std::abs(g.advance), metrics_.height) * 2;  // glyph ink may overhang its cell
        if (x + reach >= visible.left() && x - reach <= visible.right()) {
            if (glyphLog_)
                for (const QGlyphRun& run : g.runs)
                    glyphLog_->add(run.rawFont(), run.glyphIndexes(), &run == &g.runs.front() ? g.text : QString());
            painter_.drawText(QPointF(double(x), metrics_.ascent), g.text);
        }
        x += g.advance;
    }
}

// Left-to-right order of the characters of a right-to-left paragraph (the bidi
// algorithm of Qt's text layout); characters of right-to-left runs are mirrored.
std::vector<int> PainterCanvas::visualOrder(std::vector<Glyph>& glyphs) const
{
    QString full;
    std::vector<int> start;
    for (const Glyph& g : glyphs) {
        start.push_back(int(full.size()));
        full += g.text;
    }
    QTextLayout layout(full, qfont_);
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();

    std::vector<std::pair<double, int>> lefts;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        QString& text = glyphs[i].text;
        double left = 0;
        bool rightToLeftRun = false;
        if (line.isValid() && !text.isEmpty()) {
            left = std::numeric_limits<double>::max();
            for (const QGlyphRun& run : line.glyphRuns(start[i], int(text.size()))) {
                rightToLeftRun = rightToLeftRun || run.isRightToLeft();
                for (const QPointF& p : run.positions())
                    left = std::min(left, p.x());
            }
        }
        if (rightToLeftRun && text.size() == 1 && text[0].hasMirrored())
            text = QString(text[0].mirroredChar());
        lefts.emplace_back(left, int(i));
    }
    std::stable_sort(lefts.begin(), lefts.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<int> order;
    for (const auto& l : lefts)
        order.push_back(l.second);
    return order;
}

} // namespace platform
