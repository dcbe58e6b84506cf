// Canvas over QPainter: half-open boxes, lines without their end point, 8-pixel hatches,
// raster-op pen modes and whole-pixel text advances on any QPaintDevice.
#include "platform/painter_canvas.h"

#include "platform/font_resolver.h"
#include "platform/gbk.h"
#include "platform/image_canvas.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <numeric>

namespace platform {
namespace {

// Coordinates are clamped to 27 bits and pen widths to 16, so that no pixel arithmetic
// can overflow and no stroke loop can outgrow the surface it is clipped to.
constexpr int kMaxCoordinate = 1 << 26;
constexpr int kMaxPenWidth = 1 << 16;
// How many built fonts ensureFont keeps parked besides the current one; when a push makes nine,
// the earliest parked is dropped.
constexpr std::size_t kParkedFonts = 8;

// Takes long long so that sums of ints (advances, widths) can be clamped before narrowing, e.g.
// 100000000 becomes 67108864 (1 << 26).
int clampCoordinate(long long v)
{
    return int(std::clamp<long long>(v, -kMaxCoordinate, kMaxCoordinate));
}

// A figure's bounding box within the drawable range, corners in order.
void normalizeBox(int& left, int& top, int& right, int& bottom)
{
    // Each corner is clamped before the swap, so the order is decided on the values actually
    // drawn; e.g. left 10, right -5 become left -5, right 10.
    left = clampCoordinate(left);
    top = clampCoordinate(top);
    right = clampCoordinate(right);
    bottom = clampCoordinate(bottom);
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
}

// A QRect of width right - left covers left..right-1, so Rect's right and bottom act as exclusive
// edges: {0, 0, 10, 5} gives QRect(0, 0, 10, 5), pixels x 0..9. An empty Rect gives a null QRect,
// which callers treat as empty.
QRect toQRect(const Rect& r)
{
    if (r.isEmpty())
        return {};
    int left = clampCoordinate(r.left), top = clampCoordinate(r.top);
    return QRect(left, top, clampCoordinate(r.right) - left, clampCoordinate(r.bottom) - top);
}

// One row per pattern, bit 7 is the leftmost pixel; rows and columns count from the
// device origin so that neighbouring fills continue each other's lines.
constexpr std::uint8_t kHatchRows[6][8] = {
    {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00},  // horizontal
    {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10},  // vertical
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // forward diagonal: top-left to bottom-right
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // backward diagonal: bottom-left to top-right
    {0x10, 0x10, 0x10, 0xFF, 0x10, 0x10, 0x10, 0x10},  // cross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // diagonal cross
};

// On/off lengths in multiples of the pen width.
std::vector<int> dashPattern(PenStyle style)
{
    // Even entries are on, odd entries are off; strokeBand multiplies them by the pen width and
    // qpen hands them to Qt, whose dash units are pen widths too, so Dash at width 3 is 18 pixels
    // on, 6 off.
    switch (style) {
    case PenStyle::Dash: return {6, 2};
    case PenStyle::Dot: return {2, 2};
    case PenStyle::DashDot: return {6, 2, 2, 2};
    case PenStyle::DashDotDot: return {6, 2, 2, 2, 2, 2};
    default: return {};
    }
}

// Any mode without a case here gives nullopt, and beginMode then leaves the painter's composition
// mode as it is.
std::optional<QPainter::CompositionMode> rasterOpOf(PenMode mode)
{
    switch (mode) {
    case PenMode::Not: return QPainter::RasterOp_NotDestination;
    case PenMode::NotCopy: return QPainter::RasterOp_NotSource;
    case PenMode::MergePenNot: return QPainter::RasterOp_SourceOrNotDestination;
    case PenMode::MaskPenNot: return QPainter::RasterOp_SourceAndNotDestination;
    case PenMode::MergeNotPen: return QPainter::RasterOp_NotSourceOrDestination;
    case PenMode::MaskNotPen: return QPainter::RasterOp_NotSourceAndDestination;
    case PenMode::Merge: return QPainter::RasterOp_SourceOrDestination;
    case PenMode::NotMerge: return QPainter::RasterOp_NotSourceAndNotDestination;
    case PenMode::Mask: return QPainter::RasterOp_SourceAndDestination;
    case PenMode::NotMask: return QPainter::RasterOp_NotSourceOrNotDestination;
    case PenMode::Xor: return QPainter::RasterOp_SourceXorDestination;
    case PenMode::NotXor: return QPainter::RasterOp_NotSourceXorDestination;
    default: return std::nullopt;
    }
}

// Cache key of the character at pos: a one-byte character keys on its byte (below 0x100); a longer
// one sets bit 16 and packs its first two bytes, so one-byte and longer characters never share a
// key.
std::uint32_t glyphKey(std::string_view gbk, std::size_t pos, std::size_t len)
{
    auto b0 = static_cast<unsigned char>(gbk[pos]);
    if (len == 1)
        return b0;
    return 0x10000u | (std::uint32_t(b0) << 8) | static_cast<unsigned char>(gbk[pos + 1]);
}

} // namespace

// A dpi of zero or less falls back to the device's logical dpi.
PainterCanvas::PainterCanvas(QPaintDevice& device, int dpiX, int dpiY)
    : device_(device),
      dpiX_(dpiX > 0 ? dpiX : device.logicalDpiX()),
      dpiY_(dpiY > 0 ? dpiY : device.logicalDpiY())
{
    painter_.begin(&device_);
    // Fills and lines are placed on whole pixels by the code below, so shape antialiasing stays
    // off; only text is smoothed.
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setRenderHint(QPainter::TextAntialiasing, true);
    painter_.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // isActive is checked first so a failed begin leaves rasterOps_ false, and every mode but Nop
    // then draws as a copy.
    rasterOps_ = painter_.isActive() && painter_.paintEngine()->hasFeature(QPaintEngine::RasterOpModes);
    logicalFont_ = Font().logical();
}

PainterCanvas::~PainterCanvas()
{
    if (painter_.isActive())
        painter_.end();
}

DeviceMetrics PainterCanvas::deviceMetrics() const
{
    DeviceMetrics m;
    m.dpiX = dpiX_;
    m.dpiY = dpiY_;
    m.physicalSize = {device_.width(), device_.height()};
    m.printableSize = m.physicalSize;
    return m;
}

std::unique_ptr<ImageCanvas> PainterCanvas::createCompatible(int width, int height) const
{
    return std::make_unique<ImageCanvas>(width, height, dpiX_, dpiY_);
}

// ---------------------------------------------------------------- text

void PainterCanvas::selectFont(const LogicalFont& font)
{
    // Selecting only records the font; the Qt font and metrics are built by ensureFont when text
    // is first measured or drawn, so selecting fonts without using them costs nothing.
    if (fontReady_ && font == logicalFont_)
        return;
    logicalFont_ = font;
    fontReady_ = false;
}

// The font built last is parked with its metrics and glyph cache before the selected one is set
// up, so switching back and forth between a few fonts (A, B, A) reuses their shapes instead of
// rebuilding them.
void PainterCanvas::ensureFont()
{
    if (fontReady_)
        return;
    fontReady_ = true;
    if (builtFont_) {
        // The glyph cache moves with the font it was shaped in; the parked entry owns it from here
        // on.
        parkedFonts_.push_back(
            {*builtFont_, qfont_, metrics_, underlinePos_, strikeOutPos_, lineThickness_, std::move(glyphCache_)});
        if (parkedFonts_.size() > kParkedFonts)
            parkedFonts_.erase(parkedFonts_.begin());
    }
    builtFont_ = logicalFont_;
    // Searched after parking, so a selected font equal to the one just built is found again at
    // once.
    const auto parked = std::find_if(parkedFonts_.begin(), parkedFonts_.end(),
                                     [&](const FontState& state) { return state.font == logicalFont_; });
    if (parked != parkedFonts_.end()) {
        qfont_ = parked->qfont;
        metrics_ = parked->metrics;
        underlinePos_ = parked->underlinePos;
        strikeOutPos_ = parked->strikeOutPos;
        lineThickness_ = parked->lineThickness;
        glyphCache_ = std::move(parked->glyphs);
        // Taken out of the parked list: a font is either current or parked, never both.
        parkedFonts_.erase(parked);
        return;
    }
    qfont_ = makeQFont(logicalFont_);
    QFontMetricsF fm(qfont_);
    // Height is the sum of the rounded ascent and descent, so ascent + descent always equals
    // height; e.g. ascent 13.6 and descent 3.4 give 14 + 3 = 17, and with a pixel size of 16
    // internal leading is 1.
    metrics_.ascent = int(std::lround(fm.ascent()));
    metrics_.descent = int(std::lround(fm.descent()));
    metrics_.height = metrics_.ascent + metrics_.descent;
    metrics_.internalLeading = std::max(0, metrics_.height - qfont_.pixelSize());
    metrics_.externalLeading = std::max(0, int(std::lround(fm.leading())));
    metrics_.averageCharWidth = int(std::lround(fm.averageCharWidth()));
    // At least one pixel, so underline and strike-out stay visible at small sizes.
    lineThickness_ = std::max(1, int(std::lround(fm.lineWidth())));
    underlinePos_ = int(std::lround(fm.underlinePos()));
    strikeOutPos_ = int(std::lround(fm.strikeOutPos()));
    // Advances and shapes belong to the font they were made with, so a newly built font starts
    // with an empty cache.
    glyphCache_.clear();
}

TextMetrics PainterCanvas::textMetrics()
{
    ensureFont();
    return metrics_;
}

const PainterCanvas::Glyph& PainterCanvas::glyph(std::string_view gbk, std::size_t pos)
{
    // charLength counts a lead byte at the end of the text as one byte, so pos + len never runs
    // past the text.
    std::size_t len = charLength(gbk, pos);
    std::uint32_t key = glyphKey(gbk, pos, len);
    auto it = glyphCache_.find(key);
    if (it != glyphCache_.end())
        return it->second;
    Glyph g;
    g.text = QString::fromUtf8(gbkToUtf8(gbk.substr(pos, len)));
    g.bytes = int(len);
    // Advances are rounded to whole pixels (7.4 becomes 7), and every position the canvas computes
    // is a sum of these, so measured and drawn text agree to the pixel.
    g.advance = int(std::lround(QFontMetricsF(qfont_).horizontalAdvance(g.text)));
    g.runs = shape(g.text);
    // glyphsOf copies each returned glyph before the next lookup.
    return glyphCache_.emplace(key, std::move(g)).first->second;
}

// The glyphs drawText would draw for the text at a baseline origin; fallback
// fonts give runs of their own.
QList<QGlyphRun> PainterCanvas::shape(const QString& text) const
{
    // Underline and strike-out are taken off because drawGlyphs draws them itself, as one line
    // across the whole text.
    QFont plain = qfont_;
    plain.setUnderline(false);
    plain.setStrikeOut(false);
    QTextLayout layout(text, plain);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // The widest line allowed, so a character is never wrapped onto a second line.
    line.setLineWidth(kMaxCoordinate);
    layout.endLayout();
    QList<QGlyphRun> runs = layout.glyphRuns();
    for (QGlyphRun& run : runs) {
        QList<QPointF> positions = run.positions();
        for (QPointF& at : positions)
            at.ry() -= line.ascent();
        run.setPositions(positions);
    }
    return runs;
}

std::vector<PainterCanvas::Glyph> PainterCanvas::glyphsOf(std::string_view gbk)
{
    ensureFont();
    std::vector<Glyph> glyphs;
    // Each step moves by the character's byte length from a known boundary, as charLength
    // requires; empty text gives no glyphs.
    for (std::size_t pos = 0; pos < gbk.size();) {
        const Glyph& g = glyph(gbk, pos);
        glyphs.push_back(g);
        pos += std::size_t(g.bytes);
    }
    return glyphs;
}

Size PainterCanvas::textExtent(std::string_view gbk)
{
    // long long so that long lines cannot overflow before clamping; e.g. three characters of
    // advance 8 with characterExtra_ 1 give 27.
    long long width = 0;
    for (const Glyph& g : glyphsOf(gbk))
        width += g.advance + characterExtra_;
    return {clampCoordinate(width), metrics_.height};
}

TextFit PainterCanvas::textExtentFit(std::string_view gbk, int maxWidth)
{
    TextFit fit;
    bool fitting = true;
    long long position = 0;
    for (const Glyph& g : glyphsOf(gbk)) {
        position += g.advance + characterExtra_;
        fit.positions.push_back(clampCoordinate(position));
        // Once one character ends past maxWidth the count stops, even if a negative extra brings
        // later positions back; positions still holds the end of every character. Advances 10, 10,
        // 10 with maxWidth 25 give positions 10, 20, 30, two characters and their bytes.
        fitting = fitting && position <= maxWidth;
        if (fitting) {
            ++fit.chars;
            fit.bytes += g.bytes;
        }
    }
    fit.extent = {clampCoordinate(position), metrics_.height};
    return fit;
}

void PainterCanvas::textOut(int x, int y, std::string_view gbk)
{
    extTextOut(x, y, 0, nullptr, gbk, nullptr);
}

void PainterCanvas::extTextOut(int x, int y, unsigned flags, const Rect* rect, std::string_view gbk,
                               const std::vector<int>* advances)
{
    std::vector<Glyph> glyphs = glyphsOf(gbk);
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        // A caller's advance replaces the character's own and does not get characterExtra_ added;
        // characters beyond the caller's list keep advance plus extra.
        int advance = advances && i < advances->size() ? (*advances)[i] : glyphs[i].advance + characterExtra_;
        glyphs[i].advance = std::clamp(advance, -kMaxCoordinate, kMaxCoordinate);
    }

    // save and restore bracket the clip, translation and rotation set here, so the canvas's own
    // clip is back in force afterwards.
    painter_.save();
    QRegion clip = effectiveClip();
    if (rect && (flags & etoOpaque))
        fillWithin(clip & QRegion(toQRect(*rect)), toQColor(backgroundColor_));
    if (rect && (flags & etoClipped))
        clip &= QRegion(toQRect(*rect));
    setPainterClip(clip);
    painter_.translate(clampCoordinate(x), clampCoordinate(y));
    // Escapement is in tenths of a degree counter-clockwise; Qt's y axis points down, so the angle
    // is negated: 900 becomes rotate(-90) and the text runs upward. Whole turns skip the rotation.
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
    // The reference point is the top-left of the text cell: the background box spans 0..total
    // across and one font height down, and the baseline sits at metrics_.ascent.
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
    // Draws the collected glyphs as one run in the font of the run that opened the batch, then
    // starts an empty batch.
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
        // Culling margin of twice the larger of advance and height on each side; e.g. advance 8
        // and height 16 keep characters within 32 pixels of the visible area.
        const int reach = std::max(std::abs(g.advance), metrics_.height) * 2;  // glyph ink may overhang its cell
        if (x + reach >= visible.left() && x - reach <= visible.right()) {
            for (const QGlyphRun& run : g.runs) {
                // A QGlyphRun carries one font, so a character shaped in a fallback font ends the
                // batch.
                if (!indexes.isEmpty() && run.rawFont() != merged.rawFont())
                    flush();
                if (indexes.isEmpty())
                    merged = run;
                indexes += run.glyphIndexes();
                for (const QPointF& at : run.positions())
                    positions.append(at + QPointF(double(x), 0));
            }
        }
        x += g.advance;
    }
    // The last batch is still pending when the loop ends.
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
        if (x + reach >= visible.left() && x - reach <= visible.right())
            painter_.drawText(QPointF(double(x), metrics_.ascent), g.text);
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
        // start[i] is the UTF-16 offset of character i in the whole paragraph, used to ask the
        // line for that character's glyphs.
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
            // A character whose text yields no glyph runs keeps this maximum and sorts to the end;
            // with no valid line every character gets 0 and the stable sort keeps logical order.
            left = std::numeric_limits<double>::max();
            for (const QGlyphRun& run : line.glyphRuns(start[i], int(text.size()))) {
                rightToLeftRun = rightToLeftRun || run.isRightToLeft();
                for (const QPointF& p : run.positions())
                    left = std::min(left, p.x());
            }
        }
        // Only single UTF-16 characters are mirrored, e.g. '(' inside a right-to-left run is drawn
        // as ')'. The glyph is changed in place, which is why glyphs is not const: drawEach then
        // draws the mirrored text.
        if (rightToLeftRun && text.size() == 1 && text[0].hasMirrored())
            text = QString(text[0].mirroredChar());
        lefts.emplace_back(left, int(i));
    }
    // Stable, so characters at equal left edges keep their logical order.
    std::stable_sort(lefts.begin(), lefts.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<int> order;
    for (const auto& l : lefts)
        order.push_back(l.second);
    return order;
}

// ---------------------------------------------------------------- pen modes and brushes

int PainterCanvas::penWidth() const
{
    // Zero or negative widths draw one pixel wide.
    return std::clamp(pen_.width, 1, kMaxPenWidth);
}

bool PainterCanvas::penDraws() const
{
    return pen_.style != PenStyle::Clear && pen_.mode != PenMode::Nop;
}

Color PainterCanvas::penColor() const
{
    // The Black and White modes ignore the pen colour.
    if (pen_.mode == PenMode::Black)
        return clBlack;
    if (pen_.mode == PenMode::White)
        return clWhite;
    return pen_.color;
}

// Devices without raster operations (printers) draw every mode but Nop as a copy.
bool PainterCanvas::beginMode()
{
    // Nop returns false and callers then skip both drawing and endMode; every true return must be
    // paired with endMode.
    if (pen_.mode == PenMode::Nop)
        return false;
    if (auto op = rasterOpOf(pen_.mode); op && rasterOps_)
        painter_.setCompositionMode(*op);
    return true;
}

void PainterCanvas::endMode()
{
    // Resets to normal drawing whether or not beginMode changed the mode.
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

QBrush PainterCanvas::hatchBrush() const
{
    // The row index is the style's distance from Horizontal, so the BrushStyle values from
    // Horizontal on must follow the table's row order.
    int index = int(brush_.style) - int(BrushStyle::Horizontal);
    if (index < 0 || index >= int(std::size(kHatchRows)))
        return QBrush(toQColor(brush_.color));  // a damaged style value fills solid
    QImage tile(8, 8, QImage::Format_ARGB32_Premultiplied);
    QRgb line = toQColor(brush_.color).rgba();
    // Gaps take the background colour when the background is opaque and are fully transparent
    // otherwise.
    QRgb gap = backgroundMode_ == BackgroundMode::Opaque ? toQColor(backgroundColor_).rgba() : 0;
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col)
            tile.setPixel(col, row, (kHatchRows[index][row] & (0x80 >> col)) ? line : gap);
    return QBrush(tile);
}

void PainterCanvas::fillBrushRect(const QRect& rect)
{
    if (rect.isEmpty() || brush_.style == BrushStyle::Clear)
        return;
    if (brush_.style == BrushStyle::Solid)
        painter_.fillRect(rect, toQColor(brush_.color));
    else
        painter_.fillRect(rect, hatchBrush());
}

void PainterCanvas::fillRect(const Rect& rect)
{
    fillBrushRect(toQRect(rect));
}

// ---------------------------------------------------------------- lines

// A band is the pixels a straight horizontal or vertical stroke covers; dashes run from
// the stroke's start, which is the band's far end when the line was drawn backwards.
void PainterCanvas::strokeBand(const QRect& band, bool horizontal, bool reversed)
{
    QColor color = toQColor(penColor());
    std::vector<int> pattern = dashPattern(pen_.style);
    if (pattern.empty()) {
        painter_.fillRect(band, color);
        return;
    }
    const int width = penWidth();
    // The full on/off cycle in pixels, e.g. Dash at width 2 is (6 + 2) * 2 = 16.
    const int cycle = std::accumulate(pattern.begin(), pattern.end(), 0) * width;
    const int start = horizontal ? band.left() : band.top();
    const int length = horizontal ? band.width() : band.height();
    // Only the runs over the surface are walked; the pattern stays anchored at the start.
    QRect surface = surfaceRect();
    int visibleFrom = std::max(start, horizontal ? surface.left() : surface.top());
    int visibleTo = std::min(start + length, horizontal ? surface.right() + 1 : surface.bottom() + 1);
    if (visibleFrom >= visibleTo)
        return;
    // Offsets count along the band from where the stroke started: from its near end, or from its
    // far end when reversed. Neither is negative, since the visible range lies inside the band.
    int firstOffset = reversed ? start + length - visibleTo : visibleFrom - start;
    int lastOffset = reversed ? start + length - visibleFrom : visibleTo - start;
    // Walking starts at the cycle boundary at or before the first visible pixel, so the pattern
    // keeps its phase: firstOffset 37 with cycle 16 starts at 32 with the first (on) entry.
    int offset = firstOffset / cycle * cycle;
    for (std::size_t k = 0; offset < lastOffset; k = (k + 1) % pattern.size()) {
        // The last piece is cut at the band's end.
        int run = std::min(pattern[k] * width, length - offset);
        if (k % 2 == 0) {
            // A reversed band maps an offset from the far end back to a position from the near
            // edge.
            int from = reversed ? length - offset - run : offset;
            QRect piece = horizontal ? QRect(band.left() + from, band.top(), run, band.height())
                                     : QRect(band.left(), band.top() + from, band.width(), run);
            painter_.fillRect(piece, color);
        }
        offset += run;
    }
}

QPen PainterCanvas::qpen(int width) const
{
    QPen pen(toQColor(penColor()));
    pen.setWidth(width);
    pen.setCapStyle(pen_.cap == PenCap::Square ? Qt::SquareCap : Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    std::vector<int> pattern = dashPattern(pen_.style);
    if (!pattern.empty())
        pen.setDashPattern(QList<qreal>(pattern.begin(), pattern.end()));
    return pen;
}

void PainterCanvas::strokeLine(Point from, Point to)
{
    int w = penWidth();
    // Across a stroke, w 3 at centre 10 covers 9..11 and w 4 covers 8..11.
    int across = w / 2;  // a wide stroke covers [c - w/2, c - w/2 + w) across its centre c
    bool square = pen_.cap == PenCap::Square;
    // With flat caps a line of no length draws nothing; square caps draw one w by w square centred
    // on the point.
    if (from == to) {
        if (square)
            painter_.fillRect(QRect(from.x - across, from.y - across, w, w), toQColor(penColor()));
        return;
    }
    if (from.y == to.y || from.x == to.x) {
        bool horizontal = from.y == to.y;
        int a = horizontal ? from.x : from.y;
        int b = horizontal ? to.x : to.y;
        int lo, hi;  // covered pixels along the line, inclusive
        // Square caps reach half the width past both ends and include them: from 2 to 6 with w 3
        // covers 1..7.
        if (square) {
            lo = std::min(a, b) - w / 2;
            hi = std::max(a, b) + (w + 1) / 2 - 1;
        } else {
            // Flat caps leave out the end point: 2 to 6 covers 2..5, and 6 to 2 covers 3..6.
            lo = a < b ? a : b + 1;
            hi = a < b ? b - 1 : a;
        }
        QRect band = horizontal ? QRect(lo, from.y - across, hi - lo + 1, w)
                                : QRect(from.x - across, lo, w, hi - lo + 1);
        // b < a means the line was drawn backwards, so the dashes start at its from end.
        strokeBand(band, horizontal, b < a);
        return;
    }
    if (w == 1) {
        strokeThinDiagonal(from, to);
        return;
    }
    // Wide strokes are filled polygons sampled at pixel centres.
    painter_.setPen(qpen(w));
    painter_.setBrush(Qt::NoBrush);
    // Endpoints moved to pixel centres so that Qt samples the stroke the same way as the pixels
    // above.
    painter_.drawLine(QPointF(from.x + 0.5, from.y + 0.5), QPointF(to.x + 0.5, to.y + 0.5));
}

// One pixel per step along the major axis, rounded to the nearest pixel across it, the
// end point left out; consecutive pixels of one row (or column) are filled as one run.
void PainterCanvas::strokeThinDiagonal(Point from, Point to)
{
    const int dx = to.x - from.x, dy = to.y - from.y;
    // steps is the distance along the major axis; pixels are taken for i = 0..steps-1, so the end
    // point is never drawn.
    const int steps = std::max(std::abs(dx), std::abs(dy));
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    const std::vector<int> pattern = dashPattern(pen_.style);
    // The pattern is counted in pixels (width 1), step by step along the line, not in distance.
    const int cycle = std::accumulate(pattern.begin(), pattern.end(), 0);
    auto on = [&](int i) {
        if (pattern.empty())
            return true;
        int phase = i % cycle;
        for (std::size_t k = 0; k < pattern.size(); phase -= pattern[k], ++k)
            if (phase < pattern[k])
                return k % 2 == 0;
        return false;
    };
    // Rounds half away from zero: a 3 with steps 2 gives (6 + 2) / 4 = 2, and a -3 gives -2.
    auto nearest = [steps](long long a) {  // a / steps rounded half away from zero
        return int((2 * a + (a < 0 ? -steps : steps)) / (2LL * steps));
    };
    // Only the steps whose major coordinate lies on the surface are walked.
    const QRect surface = surfaceRect();
    const int major0 = xMajor ? from.x : from.y;
    const int direction = (xMajor ? dx : dy) > 0 ? 1 : -1;
    const int low = xMajor ? surface.left() : surface.top();
    const int high = xMajor ? surface.right() : surface.bottom();
    // Only steps whose major coordinate lies in low..high are walked; e.g. from x -100 going right
    // with low 0, the walk starts at step 100. An empty range walks nothing.
    int firstStep = std::max(0, direction > 0 ? low - major0 : major0 - high);
    int lastStep = std::min(steps, (direction > 0 ? high - major0 : major0 - low) + 1);

    const QColor color = toQColor(penColor());
    bool open = false;
    QPoint first, last;
    // The run's corners are ordered with min and max because the line may go up or left.
    auto flush = [&] {
        if (open)
            painter_.fillRect(QRect(QPoint(std::min(first.x(), last.x()), std::min(first.y(), last.y())),
                                    QPoint(std::max(first.x(), last.x()), std::max(first.y(), last.y()))),
                              color);
        open = false;
    };
    for (int i = firstStep; i < lastStep; ++i) {
        QPoint p(from.x + nearest(1LL * i * dx), from.y + nearest(1LL * i * dy));
        if (!on(i)) {
            flush();
            continue;
        }
        // A run lasts while the minor coordinate stays the same: from (0,0) to (10,2) gives rows y
        // 0 for x 0..2, y 1 for x 3..7 and y 2 for x 8..9, filled as three rectangles.
        bool continues = open && (xMajor ? p.y() == last.y() : p.x() == last.x());
        if (!continues) {
            flush();
            first = p;
            open = true;
        }
        last = p;
    }
    flush();
}

void PainterCanvas::moveTo(int x, int y)
{
    penPos_ = {clampCoordinate(x), clampCoordinate(y)};
}

void PainterCanvas::lineTo(int x, int y)
{
    // The pen moves to the clamped end even when nothing is drawn, so the next lineTo starts
    // there.
    Point from = penPos_;
    moveTo(x, y);
    if (!penDraws() || !beginMode())
        return;
    strokeLine(from, penPos_);
    endMode();
}

// ---------------------------------------------------------------- figures

void PainterCanvas::rectangle(int left, int top, int right, int bottom)
{
    normalizeBox(left, top, right, bottom);
    // beginMode comes first, so Nop draws neither outline nor fill.
    if (!beginMode())
        return;
    if (!penDraws()) {
        // Without an outline the fill is one pixel smaller in each direction than the box: (0, 0,
        // 10, 10) fills 9 by 9 pixels from the corner.
        fillBrushRect(QRect(left, top, right - left - 1, bottom - top - 1));
        endMode();
        return;
    }
    int w = penWidth();
    // Centre lines of the outline: the box's edge pixels, moved inward for InsideFrame.
    int x0 = left, y0 = top, x1 = right - 1, y1 = bottom - 1;
    if (pen_.style == PenStyle::InsideFrame && w > 1) {
        x0 = left + w / 2;
        y0 = top + w / 2;
        x1 = std::max(x0, right - w + w / 2);
        y1 = std::max(y0, bottom - w + w / 2);
    }
    // w 3 gives offsets -1..1, w 4 gives -2..1.
    int lo = -(w / 2), hi = lo + w - 1;  // offsets of a stroke's pixels from its centre line
    // The fill lies strictly between the bands' inner edges; when the outline covers everything
    // the two corners cross, the rectangle is empty and nothing is filled.
    fillBrushRect(QRect(QPoint(x0 + hi + 1, y0 + hi + 1), QPoint(x1 + lo - 1, y1 + lo - 1)));

    // Top and bottom bands take the corners; the side bands run between them, so no corner pixel
    // is in two dashed bands.
    QRect topBand(QPoint(x0 + lo, y0 + lo), QPoint(x1 + hi, y0 + hi));
    QRect bottomBand(QPoint(x0 + lo, y1 + lo), QPoint(x1 + hi, y1 + hi));
    QRect leftBand(QPoint(x0 + lo, y0 + hi + 1), QPoint(x0 + hi, y1 + lo - 1));
    QRect rightBand(QPoint(x1 + lo, y0 + hi + 1), QPoint(x1 + hi, y1 + lo - 1));
    if (pen_.style == PenStyle::Solid || pen_.style == PenStyle::InsideFrame) {
        // One region, so that overlapping bands of a tiny box are painted once (XOR).
        QRegion outline = QRegion(topBand) | bottomBand | leftBand | rightBand;
        QColor color = toQColor(penColor());
        for (const QRect& r : outline)
            painter_.fillRect(r, color);
    } else {
        // Dashed sides run clockwise from the top-left: top left to right, right side down, bottom
        // right to left, left side up. A side that coincides with its opposite is not stroked
        // twice.
        strokeBand(topBand, true, false);
        if (y1 != y0)
            strokeBand(bottomBand, true, true);
        if (!leftBand.isEmpty())
            strokeBand(leftBand, false, true);
        if (!rightBand.isEmpty() && x1 != x0)
            strokeBand(rightBand, false, false);
    }
    endMode();
}

void PainterCanvas::drawCurvedFigure(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight,
                                     bool ellipse)
{
    normalizeBox(left, top, right, bottom);
    if (!beginMode())
        return;
    bool outline = penDraws();
    int w = penWidth();
    // The path runs through the centres of the box's edge pixels.
    QRectF box(left + 0.5, top + 0.5, right - left - 1, bottom - top - 1);
    // InsideFrame pulls the path in by half the stroke beyond its centre pixel, (w - 1) / 2 on
    // each side.
    if (outline && pen_.style == PenStyle::InsideFrame && w > 1)
        box.adjust((w - 1) / 2.0, (w - 1) / 2.0, -(w - 1) / 2.0, -(w - 1) / 2.0);
    // Without an outline the whole box moves half a pixel up and left without changing size, so
    // the fill starts on the left and top pixel edges.
    if (!outline)
        box.adjust(-0.5, -0.5, -0.5, -0.5);
    // A frame wider than the box inverts it; nothing is drawn then.
    if (box.width() < 0 || box.height() < 0) {
        endMode();
        return;
    }

    if (brush_.style == BrushStyle::Clear)
        painter_.setBrush(Qt::NoBrush);
    else if (brush_.style == BrushStyle::Solid)
        painter_.setBrush(toQColor(brush_.color));
    else
        painter_.setBrush(hatchBrush());
    if (outline)
        painter_.setPen(qpen(w == 1 ? 0 : w));
    else
        painter_.setPen(Qt::NoPen);

    if (ellipse)
        painter_.drawEllipse(box);
    else
        painter_.drawRoundedRect(box, std::fabs(double(ellipseWidth)) / 2.0,
                                  std::fabs(double(ellipseHeight)) / 2.0);
    painter_.setBrush(Qt::NoBrush);
    endMode();
}

void PainterCanvas::roundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight)
{
    drawCurvedFigure(left, top, right, bottom, ellipseWidth, ellipseHeight, false);
}

void PainterCanvas::ellipse(int left, int top, int right, int bottom)
{
    drawCurvedFigure(left, top, right, bottom, 0, 0, true);
}

// ---------------------------------------------------------------- flood fill

bool PainterCanvas::floodFill(int x, int y, Color color, FloodFillMode mode)
{
    // Only an image device can be read back; the cast below depends on this check, and every other
    // device reports false.
    if (device_.devType() != QInternal::Image)
        return false;
    const QImage& image = static_cast<const QImage&>(device_);
    QRegion allowed = effectiveClip() & QRegion(surfaceRect());
    // A seed outside the clip or the surface fills nothing.
    if (!allowed.contains(QPoint(x, y)))
        return false;

    bool rgb = isRgbColor(color);
    // Only the 24 RGB bits are compared, so alpha never matters. A colour that is not RGB matches
    // no pixel: Surface then fills nothing, and Border fills up to the clip edge.
    QRgb key = toQColor(color).rgb() & 0xFFFFFFu;
    auto matches = [&](int px, int py) { return rgb && (image.pixel(px, py) & 0xFFFFFFu) == key; };
    auto fillable = [&](int px, int py) {
        // Surface fills the connected area of the given colour; Border fills everything up to
        // pixels of that colour.
        return mode == FloodFillMode::Surface ? matches(px, py) : !matches(px, py);
    };
    if (!fillable(x, y))
        return false;

    const int width = image.width();
    const int height = image.height();
    // One flag per pixel: set where the clip allows drawing, cleared as spans are taken, so it
    // also records what has been visited.
    std::vector<bool> inside(std::size_t(width) * std::size_t(height), false);
    for (const QRect& r : allowed)
        for (int py = r.top(); py <= r.bottom(); ++py)
            std::fill_n(inside.begin() + std::ptrdiff_t(py) * width + r.left(), r.width(), true);
    auto open = [&](int px, int py) {
        std::size_t i = std::size_t(py) * std::size_t(width) + std::size_t(px);
        return inside[i] && fillable(px, py);
    };

    // Scanline fill: every span found is marked closed at once, so each pixel is visited
    // a bounded number of times and the work list never grows beyond the surface.
    std::vector<QRect> spans;
    std::vector<QPoint> seeds{QPoint(x, y)};
    while (!seeds.empty()) {
        QPoint seed = seeds.back();
        seeds.pop_back();
        if (!open(seed.x(), seed.y()))
            continue;
        int l = seed.x(), r = seed.x();
        while (l > 0 && open(l - 1, seed.y()))
            --l;
        while (r + 1 < width && open(r + 1, seed.y()))
            ++r;
        std::size_t row = std::size_t(seed.y()) * std::size_t(width);
        std::fill(inside.begin() + std::ptrdiff_t(row + std::size_t(l)),
                  inside.begin() + std::ptrdiff_t(row + std::size_t(r) + 1), false);
        spans.emplace_back(l, seed.y(), r - l + 1, 1);
        // For the rows above and below, one seed is pushed per connected stretch of open pixels
        // within l..r, at its leftmost pixel; a popped seed may then extend beyond l..r.
        for (int ny : {seed.y() - 1, seed.y() + 1}) {
            if (ny < 0 || ny >= height)
                continue;
            for (int px = l; px <= r; ++px)
                if (open(px, ny) && (px == l || !open(px - 1, ny)))
                    seeds.emplace_back(px, ny);
        }
    }
    // The image being tested is the device painted on, so every span is found before any is
    // painted; they are filled with the current brush, not with color.
    for (const QRect& span : spans)
        fillBrushRect(span);
    return true;
}

// ---------------------------------------------------------------- clipping

QRect PainterCanvas::surfaceRect() const
{
    return QRect(0, 0, device_.width(), device_.height());
}

QRegion PainterCanvas::effectiveClip() const
{
    // Without a selected clip the whole surface is drawable.
    return clip_ ? *clip_ : QRegion(surfaceRect());
}

void PainterCanvas::setPainterClip(const QRegion& region)
{
    // An empty region would switch clipping off; a rectangle off the surface clips all.
    if (region.isEmpty())
        painter_.setClipRect(QRect(-2, -2, 1, 1));
    else
        painter_.setClipRegion(region);
}

void PainterCanvas::selectClipRegion(const std::optional<QRegion>& region)
{
    // The region is kept so that effectiveClip can combine later clip rectangles with it; nullopt
    // switches clipping off.
    clip_ = region;
    if (clip_)
        setPainterClip(*clip_);
    else
        painter_.setClipping(false);
}

void PainterCanvas::intersectClipRect(const Rect& rect)
{
    // An empty intersection is passed on as an empty region, which setPainterClip turns into a
    // rectangle off the surface that clips everything.
    selectClipRegion(effectiveClip() & QRegion(toQRect(rect)));
}

void PainterCanvas::excludeClipRect(const Rect& rect)
{
    selectClipRegion(effectiveClip() - QRegion(toQRect(rect)));
}

bool PainterCanvas::rectVisible(const Rect& rect) const
{
    QRect r = toQRect(rect);
    // An empty rectangle is never visible.
    return !r.isEmpty() && effectiveClip().intersects(r);
}

void PainterCanvas::fillWithin(const QRegion& region, const QColor& color)
{
    for (const QRect& r : region)
        painter_.fillRect(r, color);
}

// ---------------------------------------------------------------- bitmaps

void PainterCanvas::drawImage(const Rect& dest, const QImage& image, CopyMode mode)
{
    QRect target = toQRect(dest);
    if (target.isEmpty() || image.isNull())
        return;
    // Converted to RGB32 so the image's alpha cannot change the AND.
    if (mode == CopyMode::SourceAnd && rasterOps_) {
        painter_.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        painter_.drawImage(target, image.convertToFormat(QImage::Format_RGB32));
        painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
        return;
    }
    if (mode == CopyMode::Copy) {
        painter_.drawImage(target, image);
        return;
    }
    // White lets the destination show through: as a mask where the device cannot AND.
    QImage masked = image.convertToFormat(QImage::Format_ARGB32);
    for (int row = 0; row < masked.height(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(masked.scanLine(row));
        for (int col = 0; col < masked.width(); ++col)
            if ((line[col] & 0xFFFFFFu) == 0xFFFFFFu)
                line[col] = 0;
    }
    painter_.drawImage(target, masked);
}

} // namespace platform
