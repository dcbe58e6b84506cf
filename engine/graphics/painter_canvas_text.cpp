// Text output of PainterCanvas: opaque and clipped boxes, rotation, underline and
// strike-out, runs of glyphs left to right, shaped clusters, right-to-left
// paragraphs in visual order.
#include "graphics/painter_canvas.h"

#include "graphics/canvas_coordinates.h"
#include "graphics/synthetic_bold.h"

#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace graphics {

using canvas_coordinates::clampCoordinate;
using canvas_coordinates::kMaxCoordinate;
using canvas_coordinates::toQRect;

// A PDF reader's default for the stroke that emboldens glyphs there (ten
// widths of the whole miter, five of Qt's half-width measure).
constexpr double kBoldMiterLimit = 5;

void PainterCanvas::textOut(int x, int y, std::string_view gbk)
{
    extTextOut(x, y, 0, nullptr, gbk, nullptr);
}

void PainterCanvas::extTextOut(int x, int y, unsigned flags, const Rect* rect, std::string_view gbk,
                               const std::vector<int>* advances)
{
    const std::vector<const Glyph*> glyphs = glyphsOf(gbk);
    const std::vector<int> natural = contextual(glyphs) ? clusterAdvances(glyphs) : std::vector<int>();
    std::vector<int> moves(glyphs.size());
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const int own = natural.empty() ? glyphs[i]->advance : natural[i];
        int advance = advances && i < advances->size() ? (*advances)[i] : own + characterExtra_;
        moves[i] = std::clamp(advance, -kMaxCoordinate, kMaxCoordinate);
    }

    // Without a clip of the canvas's own the rectangle's part of the surface
    // is a rectangle: no region arithmetic for every text.
    const auto within = [&] {
        return clip_ ? *clip_ & QRegion(toQRect(*rect)) : QRegion(surfaceRect() & toQRect(*rect));
    };
    if (rect && (flags & etoOpaque))
        fillWithin(within(), toQColor(backgroundColor_));
    // The text's own clip and its place and turn are undone afterwards: the
    // canvas draws everything else in device pixels, without a transform.
    const bool clipped = rect && (flags & etoClipped);
    if (clipped)
        setPainterClip(within());
    QTransform place = QTransform::fromTranslate(clampCoordinate(x), clampCoordinate(y));
    if (logicalFont_.escapement % 3600 != 0)
        place.rotate(-logicalFont_.escapement / 10.0);
    painter_.setTransform(place);
    drawGlyphs(glyphs, moves, (flags & etoRtlReading) != 0);
    painter_.setTransform(QTransform());
    if (clipped)
        selectClipRegion(clip_);
}

// Draws at the reference point (0, 0) of the painter's current transform.
void PainterCanvas::drawGlyphs(const std::vector<const Glyph*>& glyphs, const std::vector<int>& advances,
                               bool rightToLeft)
{
    long long sum = 0;
    for (int advance : advances)
        sum += advance;
    const int total = clampCoordinate(sum);
    if (backgroundMode_ == BackgroundMode::Opaque && total > 0)
        painter_.fillRect(QRect(0, 0, total, metrics_.height), toQColor(backgroundColor_));

    QColor color = toQColor(textColor_);
    if (painter_.pen().color() != color || painter_.pen().style() != Qt::SolidLine)
        painter_.setPen(color);

    // Characters wholly off the surface are skipped, which keeps very long lines cheap.
    QRect visible = painter_.transform().inverted().mapRect(QRectF(surfaceRect())).toAlignedRect();
    if (contextual(glyphs)) {
        QString text;
        for (const Glyph* g : glyphs)
            text += g->text;
        beginShapedLine(text, QRectF(0, 0, total, metrics_.height));
        drawClusters(clustersOf(glyphs, rightToLeft), advances, visible);
        endShapedLine();
    } else if (!rightToLeft)
        drawRuns(glyphs, advances, visible);
    else
        drawEach(glyphs, advances, visible);
    if (logicalFont_.underline && total > 0)
        painter_.fillRect(QRect(0, metrics_.ascent + underlinePos_, total, lineThickness_), color);
    if (logicalFont_.strikeOut && total > 0)
        painter_.fillRect(QRect(0, metrics_.ascent - strikeOutPos_, total, lineThickness_), color);
}

// Left-to-right text: the cached shapes of the characters at their whole-pixel
// advances, consecutive characters of one font as one run (shaping every
// character again, and a PDF text object per character, cost more than the
// rest of a page).
void PainterCanvas::drawRuns(const std::vector<const Glyph*>& glyphs, const std::vector<int>& advances,
                             const QRect& visible)
{
    long long x = 0;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const Glyph& g = *glyphs[i];
        const int reach = std::max(std::abs(advances[i]), metrics_.height) * 2;  // glyph ink may overhang its cell
        if (x + reach >= visible.left() && x - reach <= visible.right()) {
            const QString* text = &g.text;
            for (const GlyphPart& part : g.parts) {
                addToRun(part, QPointF(double(x), metrics_.ascent), text);
                text = nullptr;
            }
        }
        x += advances[i];
    }
    flushRun();
}

// Clusters placed in visual order, each as wide as the advances of its
// characters, and drawn in logical order: devices that keep the text read
// it in drawing order.
void PainterCanvas::drawClusters(const std::vector<TextCluster>& clusters, const std::vector<int>& advances,
                                 const QRect& visible)
{
    std::vector<long long> lefts(clusters.size()), widths(clusters.size());
    long long x = 0;
    for (std::size_t i = 0; i < clusters.size(); ++i) {
        const TextCluster& cluster = clusters[i];
        for (int k = 0; k < cluster.characters; ++k)
            widths[i] += advances[std::size_t(cluster.firstCharacter + k)];
        lefts[i] = x;
        x += widths[i];
    }
    std::vector<std::size_t> order(clusters.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return clusters[a].firstCharacter < clusters[b].firstCharacter;
    });
    for (std::size_t i : order) {
        const long long reach = std::max<long long>(std::abs(widths[i]), metrics_.height) * 2;
        if (lefts[i] + reach < visible.left() || lefts[i] - reach > visible.right())
            continue;
        for (const GlyphPart& part : clusters[i].parts)
            addToRun(part, QPointF(double(lefts[i]), metrics_.ascent), nullptr);
    }
    flushRun();
}

void PainterCanvas::addToRun(const GlyphPart& part, QPointF origin, const QString* text)
{
    if (runFont_ && !(part.font == *runFont_))
        flushRun();
    runFont_ = &part.font;
    for (std::size_t k = 0; k < part.glyphs.size(); ++k) {
        runGlyphs_.push_back(part.glyphs[k]);
        runPositions_.push_back(part.positions[k] + origin);
        if (k < part.texts.size())  // a cluster's glyph: the characters dealt to it
            text = part.texts[k].isEmpty() ? nullptr : &part.texts[k];
        runTexts_.push_back(text);
        text = nullptr;
    }
}

void PainterCanvas::flushRun()
{
    if (!runGlyphs_.empty())
        paintGlyphs({runFont_, runGlyphs_.data(), runPositions_.data(), runTexts_.data(), int(runGlyphs_.size())});
    runFont_ = nullptr;
    runGlyphs_.clear();
    runPositions_.clear();
    runTexts_.clear();
}

void PainterCanvas::paintGlyphs(const GlyphRunView& run)
{
    QList<quint32> indexes(run.glyphs, run.glyphs + run.count);
    QList<QPointF> positions(run.positions, run.positions + run.count);
    if (needsSyntheticBold(*run.font)) {
        std::vector<int> bare;
        const QPainterPath outlines = glyphOutlines(*run.font, run.glyphs, run.positions, run.count, &bare);
        const QColor color = painter_.pen().color();
        QPen stroke(color, run.font->pixelSize() * kEmboldenPerEm, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        stroke.setMiterLimit(kBoldMiterLimit);
        painter_.save();
        painter_.setPen(stroke);
        painter_.setBrush(color);
        painter_.setRenderHint(QPainter::Antialiasing);
        painter_.drawPath(outlines);
        painter_.restore();
        // What has no outline (a colour face's pictures) is drawn as it is.
        indexes.clear();
        positions.clear();
        for (int i : bare) {
            indexes.push_back(run.glyphs[i]);
            positions.push_back(run.positions[i]);
        }
        if (indexes.isEmpty())
            return;
    }
    QGlyphRun glyphs;
    glyphs.setRawFont(*run.font);
    glyphs.setGlyphIndexes(indexes);
    glyphs.setPositions(positions);
    painter_.drawGlyphRun(QPointF(), glyphs);
}

void PainterCanvas::paintText(const QPointF& origin, const QString& text)
{
    painter_.drawText(origin, text);
}

// Right-to-left paragraphs: each character in visual order, mirrored where
// the bidi algorithm says so.
void PainterCanvas::drawEach(const std::vector<const Glyph*>& glyphs, const std::vector<int>& advances,
                             const QRect& visible)
{
    QFont plain = qfont_;  // lines are drawn by the canvas itself
    plain.setUnderline(false);
    plain.setStrikeOut(false);
    painter_.setFont(plain);
    std::vector<QString> texts;
    const std::vector<int> order = visualOrder(glyphs, texts);
    long long x = 0;
    for (int i : order) {
        const int advance = advances[std::size_t(i)];
        int reach = std::max(std::abs(advance), metrics_.height) * 2;  // glyph ink may overhang its cell
        if (x + reach >= visible.left() && x - reach <= visible.right())
            paintText(QPointF(double(x), metrics_.ascent), texts[std::size_t(i)]);
        x += advance;
    }
}

// Left-to-right order of the characters of a right-to-left paragraph (the bidi
// algorithm of Qt's text layout); characters of right-to-left runs are mirrored.
std::vector<int> PainterCanvas::visualOrder(const std::vector<const Glyph*>& glyphs, std::vector<QString>& texts) const
{
    QString full;
    std::vector<int> start;
    for (const Glyph* g : glyphs) {
        start.push_back(int(full.size()));
        full += g->text;
        texts.push_back(g->text);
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
        QString& text = texts[i];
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

} // namespace graphics
