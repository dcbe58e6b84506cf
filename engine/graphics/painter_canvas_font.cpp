// Fonts of PainterCanvas: the Qt font built for the selected logical font, its metrics,
// the fonts used lately, and each character shaped once at a whole-pixel advance.
#include "graphics/painter_canvas.h"

#include "graphics/canvas_coordinates.h"
#include "graphics/font_resolver.h"
#include "platform/gbk.h"

#include <QFontMetricsF>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace graphics {

using canvas_coordinates::clampCoordinate;
using canvas_coordinates::kMaxCoordinate;

namespace {

// This is the number of fonts that have been replaced and are kept with their metrics and glyph
// caches. Beyond it, the oldest one is dropped.
constexpr std::size_t kParkedFonts = 8;

// Keys differ by length: one byte gives 0 to 0xFF, and a pair gives 0x10000 to 0x1FFFF. Any length
// other than 1 or 4 is read as a pair, and the caller must supply len bytes from pos onwards.
std::uint32_t glyphKey(std::string_view gbk, std::size_t pos, std::size_t len)
{
    auto b0 = static_cast<unsigned char>(gbk[pos]);
    if (len == 1)
        return b0;
    if (len == 4)  // lead byte first: at least 0x81300000, above every pair's key
        return (std::uint32_t(b0) << 24) | (std::uint32_t(static_cast<unsigned char>(gbk[pos + 1])) << 16)
               | (std::uint32_t(static_cast<unsigned char>(gbk[pos + 2])) << 8)
               | static_cast<unsigned char>(gbk[pos + 3]);
    return 0x10000u | (std::uint32_t(b0) << 8) | static_cast<unsigned char>(gbk[pos + 1]);
}

} // namespace

// Selecting a font only records it; the Qt font is built later, by ensureFont.
void PainterCanvas::selectFont(const LogicalFont& font)
{
    if (fontReady_ && font == logicalFont_)
        return;
    logicalFont_ = font;
    fontReady_ = false;
}

// fontReady_ is set first, so the steps below run only once per selection. If a font is selected,
// another is selected, and then the first is selected again before any drawing, the first font is
// parked and then immediately found and restored here.
void PainterCanvas::ensureFont()
{
    if (fontReady_)
        return;
    fontReady_ = true;
    // Both the single-byte table and the shaped lines refer to the previous font's glyphs, so both
    // must be cleared.
    singleByteGlyphs_.fill(nullptr);
    shapedLines_.clear();
    if (builtFont_) {
        parkedFonts_.push_back(
            {*builtFont_, qfont_, metrics_, underlinePos_, strikeOutPos_, lineThickness_, std::move(glyphCache_)});
        if (parkedFonts_.size() > kParkedFonts)
            parkedFonts_.erase(parkedFonts_.begin());
    }
    builtFont_ = logicalFont_;
    const auto parked = std::find_if(parkedFonts_.begin(), parkedFonts_.end(),
                                     [&](const FontState& state) { return state.font == logicalFont_; });
    // Restoring a parked font removes it from the list, so one font is never both parked and in
    // use.
    if (parked != parkedFonts_.end()) {
        qfont_ = parked->qfont;
        metrics_ = parked->metrics;
        underlinePos_ = parked->underlinePos;
        strikeOutPos_ = parked->strikeOutPos;
        lineThickness_ = parked->lineThickness;
        glyphCache_ = std::move(parked->glyphs);
        parkedFonts_.erase(parked);
        return;
    }
    qfont_ = makeQFont(logicalFont_, vectorOutput_);
    QFontMetricsF fm(qfont_);
    metrics_.ascent = int(std::lround(fm.ascent()));
    metrics_.descent = int(std::lround(fm.descent()));
    metrics_.height = metrics_.ascent + metrics_.descent;
    // For example, ascent 13, descent 3 and pixel size 14 give height 16 and an internal leading
    // of 2.
    metrics_.internalLeading = std::max(0, metrics_.height - qfont_.pixelSize());
    metrics_.externalLeading = std::max(0, int(std::lround(fm.leading())));
    metrics_.averageCharWidth = int(std::lround(fm.averageCharWidth()));
    lineThickness_ = std::max(1, int(std::lround(fm.lineWidth())));
    underlinePos_ = int(std::lround(fm.underlinePos()));
    strikeOutPos_ = int(std::lround(fm.strikeOutPos()));
    // The cache may have been moved into parkedFonts_ above, so clearing it leaves it empty in any
    // case.
    glyphCache_.clear();
}

TextMetrics PainterCanvas::textMetrics()
{
    ensureFont();
    return metrics_;
}

// Callers must have called ensureFont first, because the advance is measured with qfont_. Each
// character is measured once per font, and its advance is rounded to whole pixels at that point.
PainterCanvas::Glyph& PainterCanvas::glyph(std::string_view gbk, std::size_t pos)
{
    std::size_t len = platform::charLength(gbk, pos);
    // Single-byte characters (digits, Latin letters) are most of a report's text.
    Glyph** single = len == 1 ? &singleByteGlyphs_[static_cast<unsigned char>(gbk[pos])] : nullptr;
    if (single && *single)
        return **single;
    std::uint32_t key = glyphKey(gbk, pos, len);
    auto it = glyphCache_.find(key);
    if (it != glyphCache_.end()) {
        // The map entry is also recorded in the single-byte table, so the next lookup of this byte
        // skips the map.
        if (single)
            *single = &it->second;
        return it->second;
    }
    Glyph g;
    g.text = QString::fromUtf8(platform::gbkToUtf8(gbk.substr(pos, len)));
    // The number of bytes is kept so that the callers can step to the next character.
    g.bytes = int(len);
    g.advance = int(std::lround(QFontMetricsF(qfont_).horizontalAdvance(g.text)));
    g.contextual = needsContext(g.text);
    Glyph& made = glyphCache_.emplace(key, std::move(g)).first->second;
    if (single)
        *single = &made;
    return made;
}

// This function appends to g.parts, so it must run only once per glyph. glyphsOf ensures this by
// checking shaped first.
void PainterCanvas::shapeGlyph(Glyph& g) const
{
    for (const QGlyphRun& run : shape(g.text)) {
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        g.parts.push_back({run.rawFont(), std::vector<quint32>(indexes.begin(), indexes.end()),
                           std::vector<QPointF>(positions.begin(), positions.end()), {}});
    }
    g.shaped = true;
}

// The glyphs drawText would draw for the text at a baseline origin; fallback
// fonts give runs of their own.
QList<QGlyphRun> PainterCanvas::shape(const QString& text) const
{
    // Underline and strike-out are taken off because drawGlyphs paints those lines itself as
    // rectangles.
    QFont plain = qfont_;
    plain.setUnderline(false);
    plain.setStrikeOut(false);
    QTextLayout layout(text, plain);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // The very wide line keeps the whole text on one line, without wrapping.
    line.setLineWidth(kMaxCoordinate);
    layout.endLayout();
    QList<QGlyphRun> runs = layout.glyphRuns();
    for (QGlyphRun& run : runs) {
        QList<QPointF> positions = run.positions();
        // Moving each position up by the line's ascent puts the baseline at y = 0. drawRuns adds
        // metrics_.ascent back when placing the glyphs.
        for (QPointF& at : positions)
            at.ry() -= line.ascent();
        run.setPositions(positions);
    }
    return runs;
}

std::vector<const PainterCanvas::Glyph*> PainterCanvas::glyphsOf(std::string_view gbk)
{
    ensureFont();
    std::vector<const Glyph*> glyphs;
    // Every character takes at least one byte, so the byte count is an upper bound on the number
    // of glyphs.
    glyphs.reserve(gbk.size());
    for (std::size_t pos = 0; pos < gbk.size();) {
        Glyph& g = glyph(gbk, pos);
        if (!g.shaped)
            shapeGlyph(g);
        glyphs.push_back(&g);
        pos += std::size_t(g.bytes);
    }
    return glyphs;
}

// Measuring walks the characters without gathering them: layout measures
// one character or word at a time, many times a line.
Size PainterCanvas::textExtent(std::string_view gbk)
{
    // The width is the sum of each character's advance plus characterExtra_. For example, advances
    // 7 and 7 with an extra of 1 give 16. At the first contextual character, the whole string is
    // measured again as clusters, starting from zero.
    ensureFont();
    long long width = 0;
    for (std::size_t pos = 0; pos < gbk.size();) {
        const Glyph& g = glyph(gbk, pos);
        if (g.contextual) {
            width = 0;
            const std::vector<const Glyph*> glyphs = glyphsOf(gbk);
            for (int advance : clusterAdvances(glyphs))
                width += advance + characterExtra_;
            break;
        }
        width += g.advance + characterExtra_;
        pos += std::size_t(g.bytes);
    }
    return {clampCoordinate(width), metrics_.height};
}

// Each entry in positions is the running right edge after that character. The counts chars and
// bytes cover only the longest prefix that fits. Once one character overflows, fitting stays
// false, even if a negative extra brings the position back under maxWidth. For example, with
// maxWidth 15, advances of 7 and an extra of 1, the positions are 8 and 16, so one character fits.
TextFit PainterCanvas::textExtentFit(std::string_view gbk, int maxWidth)
{
    ensureFont();
    TextFit fit;
    fit.positions.reserve(gbk.size());
    bool fitting = true;
    long long position = 0;
    const auto add = [&](const Glyph& g, int advance) {
        position += advance + characterExtra_;
        fit.positions.push_back(clampCoordinate(position));
        fitting = fitting && position <= maxWidth;
        if (fitting) {
            ++fit.chars;
            fit.bytes += g.bytes;
        }
    };
    for (std::size_t pos = 0; pos < gbk.size();) {
        const Glyph& g = glyph(gbk, pos);
        if (g.contextual) {
            // Measured again as clusters: each cluster's width on its first character.
            fit = TextFit{};
            fitting = true;
            position = 0;
            const std::vector<const Glyph*> glyphs = glyphsOf(gbk);
            const std::vector<int> advances = clusterAdvances(glyphs);
            // The characters after a cluster's first one have an advance of 0, so each of them
            // adds only characterExtra_.
            for (std::size_t i = 0; i < glyphs.size(); ++i)
                add(*glyphs[i], advances[i]);
            break;
        }
        add(g, g.advance);
        pos += std::size_t(g.bytes);
    }
    fit.extent = {clampCoordinate(position), metrics_.height};
    return fit;
}

} // namespace graphics
