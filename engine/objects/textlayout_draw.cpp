// Drawing of laid-out text lines on any canvas: alignment, the five rotation modes and
// per-character advances that fit every line to its width on the measuring canvas.
#include "objects/textlayout_draw.h"

#include "platform/gbk.h"
#include "streams/units.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

using platform::charLength;

namespace {

// Pixels per inch of the measuring canvas; referenceWidth divides by it, and drawChars divides a
// device's dpiY by it with integer division, so a 600 dpi printer gives a factor of 6.
constexpr int kScreenPpi = 96;

// ksrt90 and ksrt360 share one escapement and ksrt270 takes its opposite; ksrtNone and ksrt180
// keep 0, so their glyphs stay upright (ksrt180 stacks upright characters in columns).
int escapementOf(TKSRotationType rotation)
{
    switch (rotation) {
    case ksrt90:
    case ksrt360: return 900;
    case ksrt270: return -900;
    default: return 0;
    }
}

bool isSizeMarker(char c) { return c == '~' || c == '_' || c == '|'; }

} // namespace

// Adds d pixels to the first m advances as evenly as whole pixels allow; advances must hold at
// least m entries. Example m = 4, d = 10: each gets 2, leaving 2; step = 2, so indices 0 and 2 get
// one more, giving +3, +2, +3, +2.
void spreadDifference(std::vector<int>& advances, int m, int d)
{
    if (m <= 0 || d == 0)
        return;
    // each is truncated toward zero, so the remainder keeps d's sign and is smaller than m.
    if (std::abs(d) >= m) {
        int each = d / m;
        for (int i = 0; i < m; ++i)
            advances[std::size_t(i)] += each;
        d -= each * m;
    }
    if (d == 0)
        return;
    int unit = d > 0 ? 1 : -1;
    // Here |d| < m, so step is at least 1 and the last index touched, step x (|d| - 1), stays
    // below m.
    int step = m / std::abs(d);
    for (int index = 0; d != 0; index += step, d -= unit)
        advances[std::size_t(index)] += unit;
}

// csx_ and pitchSpacing_ are the character and line spacing in output pixels, scaled across and
// down respectively.
TextPainter::TextPainter(graphics::Canvas& output, TextMeasurer& reference, const TextDrawSettings& settings)
    : out_(output), reference_(reference), s_(settings), fontSize_(settings.font.size()),
      csx_(roundHalfEven(settings.characterSpacing * settings.scaleX)),
      pitchSpacing_(roundHalfEven(settings.lineSpacing * settings.scaleY))
{
}

// Printing sizes the font for the device's vertical resolution; on screen 9 pt becomes 12 px at
// scale 1 (rounded half-even) and trunc(12 x 1.5) = 18 px at scaleY 1.5. The escapement and
// orientation given here replace the font's own.
graphics::LogicalFont TextPainter::outputFont(int pointSize, int escapement) const
{
    graphics::Font font = s_.font;
    font.setSize(pointSize);
    graphics::LogicalFont lf;
    if (s_.printing) {
        lf = font.logical(out_.deviceMetrics().dpiY);
    } else {
        lf = font.logical();
        double pixels = pointSize * 96.0 / 72.0;
        lf.height = s_.scaleY == 1.0 ? -roundHalfEven(pixels) : -int(std::trunc(pixels * s_.scaleY));
    }
    lf.width = s_.fontScaleWidth > 0 ? s_.fontScaleWidth : 0;
    lf.escapement = lf.orientation = escapement;
    return lf;
}

void TextPainter::selectOutputFont(int pointSize, int escapement)
{
    out_.selectFont(outputFont(pointSize, escapement));
}

// The width a line was laid out with: measured on the measuring canvas at screen size, then scaled
// across by scaleX. fontScaleWidth is divided by scaleX first, so the measured width is unscaled.
int TextPainter::referenceWidth(std::string_view line)
{
    graphics::LogicalFont lf = s_.font.logical();
    lf.height = screenFontHeight(fontSize_);
    lf.width = s_.fontScaleWidth > 0 ? roundHalfEven(s_.fontScaleWidth / s_.scaleX) : 0;
    // ksrt90 ignores the size markers and measures the line whole, markers included.
    if (!s_.mangeTag || s_.rotation == ksrt90) {
        reference_.setFont(lf, s_.characterSpacing);
        return roundHalfEven(reference_.width(line) * s_.scaleX * 96.0 / kScreenPpi);
    }
    // Character by character: the markers switch the size and take no room.
    graphics::LogicalFont half = lf;
    // The half size never goes below 6 points: 20 pt gives 10, but 9 pt gives 6.
    half.height = screenFontHeight(std::max(fontSize_ / 2, 6));
    reference_.setFont(lf, s_.characterSpacing);
    int total = 0;
    std::size_t len = 0;
    for (std::size_t pos = 0; pos < line.size(); pos += len) {
        len = charLength(line, pos);
        if (isSizeMarker(line[pos])) {
            reference_.setFont(line[pos] == '|' ? lf : half, s_.characterSpacing);
            continue;
        }
        total += reference_.charWidth(line, pos, len);
    }
    return roundHalfEven(total * s_.scaleX * 96.0 / kScreenPpi);
}

int TextPainter::outputWidth(std::string_view line)
{
    selectOutputFont(fontSize_, escapement_);
    return out_.textExtent(line).cx;
}

// Chinese Windows faces have a character cell as tall as their em; the free faces that
// stand in for them have taller cells. The lines were placed for an em-tall cell, so
// the substitute's cell is centred on that slot (across the line's direction).
void TextPainter::output(int x, int y, std::string_view text, const std::vector<int>* advances)
{
    // Example: a cell 20 px tall for a 16 px font gives a shift of 2; upright lines move up 2,
    // ksrt270 lines move right and the other turned modes left. ksrt180 columns are not shifted.
    if (s_.font.charset() == graphics::kGbkCharset && s_.rotation != ksrt180) {
        graphics::TextMetrics metrics = out_.textMetrics();
        int shift = (metrics.height - std::abs(out_.logicalFont().height)) / 2;
        if (shift > 0) {
            if (s_.rotation == ksrtNone)
                y -= shift;
            else if (s_.rotation == ksrt270)
                x += shift;
            else
                x -= shift;
        }
    }
    // The drawing is clipped to drawRect; right-to-left settings add the reading-order flag.
    out_.extTextOut(x, y, textFlags(), &s_.drawRect, text, advances);
}

unsigned TextPainter::textFlags() const
{
    return graphics::etoClipped | (s_.rightToLeft ? graphics::etoRtlReading : 0u);
}

void TextPainter::drawLine(std::string_view line, int x, int y, int width)
{
    selectOutputFont(fontSize_, escapement_);
    // A single byte, or no target width, is drawn without fitting.
    if (width <= 0 || line.size() < 2) {
        output(x, y, line);
        return;
    }
    // Positions are cumulative per character, measured with the character extra draw() set, so
    // each difference is a whole step.
    graphics::TextFit fit = out_.textExtentFit(line, INT_MAX);
    if (fit.extent.cx == width) {
        output(x, y, line);
        return;
    }
    // Per-byte advances (the later bytes of a character have none), fitted, then summed per character.
    std::vector<int> bytes(line.size(), 0);
    int previous = 0;
    std::size_t index = 0;
    for (std::size_t pos = 0; pos < line.size() && index < fit.positions.size(); pos += charLength(line, pos)) {
        bytes[pos] = fit.positions[index] - previous;
        previous = fit.positions[index++];
    }
    // The difference is spread over every byte but the last, so a two-byte character takes about
    // twice a one-byte share. Example "ab" at 20 px fitted to 22: bytes 10,10 become 12,10.
    spreadDifference(bytes, int(line.size()) - 1, width - fit.extent.cx);
    std::vector<int> advances;
    advances.reserve(fit.positions.size());
    for (std::size_t pos = 0; pos < line.size();) {
        std::size_t len = charLength(line, pos);
        int advance = 0;
        for (std::size_t k = pos; k < pos + len; ++k)
            advance += bytes[k];
        advances.push_back(advance);
        pos += len;
    }
    // The fitted advances already hold the spacing, so the extra is cleared while drawing them and
    // then set back to csx_, which later lines expect.
    out_.setTextCharacterExtra(0);
    output(x, y, line, &advances);
    out_.setTextCharacterExtra(csx_);
}

// Counts characters, leaving out size markers when mangeTag is on.
int TextPainter::characters(std::string_view line) const
{
    int n = 0;
    for (std::size_t pos = 0; pos < line.size(); pos += charLength(line, pos))
        if (!(s_.mangeTag && isSizeMarker(line[pos])))
            ++n;
    return n;
}

// Per-gap spacing for equal distribution, truncated toward zero: 50 px over 6 characters gives 10.
// Fewer than two characters gives 0; a negative result is clamped later by drawChars.
int TextPainter::spreadSpacing(std::string_view line, int total) const
{
    int n = characters(line);
    return n > 1 ? int(std::trunc(double(total) / (n - 1))) : 0;
}

// Draws one character at a time, stepping along the rotation's direction; for ksrt180 it returns
// the widest column step so drawColumns can move left by it, and 0 for every other mode.
int TextPainter::drawChars(std::string_view line, int x, int y, int spacing)
{
    spacing = std::max(spacing, 0);
    const int full = fontSize_;
    const int half = std::max(full / 2, 6);
    const int startY = y;
    int size = full;
    int extra = 0;
    int columnAdvance = 0;
    int lineGap = roundHalfEven(s_.lineSpacing * s_.scaleX);
    selectOutputFont(size, escapement_);
    std::size_t len = 0;
    for (std::size_t pos = 0; pos < line.size(); pos += len) {
        len = charLength(line, pos);
        char c = line[pos];
        if (s_.mangeTag && isSizeMarker(c)) {
            if (c == '|') {
                size = full;
                extra = 0;
                y = startY;
            } else {
                size = half;
                // With spacing on, a half-size character still advances a full cell: full 12, half
                // 6 gives extra 6.
                extra = spacing != 0 ? full - half : 0;
                if (c == '_')
                    y += (full - half / 2) * (out_.deviceMetrics().dpiY / kScreenPpi);
            }
            selectOutputFont(size, escapement_);
            continue;
        }
        std::string_view ch = line.substr(pos, len);
        graphics::Size extent = out_.textExtent(ch);
        switch (s_.rotation) {
        // Columns are right-aligned on x, so each character ends at x; ksrt360 rows start one
        // character width further down.
        case ksrt180: output(x - extent.cx, y, ch); break;
        case ksrt360: output(x, y + extent.cx, ch); break;
        default: output(x, y, ch); break;
        }
        int step = extra + spacing;
        switch (s_.rotation) {
        case ksrtNone: x += extent.cx + step; break;
        case ksrt90: y -= extent.cx + step; break;
        case ksrt270: y += extent.cx + step; break;
        case ksrt180:
            // Columns step down by the character height plus spacing and csx_; the column step
            // uses the character width plus the line gap, less csx_.
            y += extent.cy + step + csx_;
            columnAdvance = std::max(columnAdvance, extent.cx + lineGap - csx_);
            break;
        case ksrt360: x += extent.cy + step + csx_; break;
        }
    }
    return columnAdvance;
}

// The length of a turned line: character heights summed at their marker-switched sizes, plus csx_
// between counted characters. Three 16 px characters with csx_ 2 give 52. The full-size font is
// selected again before returning.
int TextPainter::lengthAcross(std::string_view line)
{
    int total = 0;
    int count = 0;
    std::size_t len = 0;
    selectOutputFont(fontSize_, escapement_);
    for (std::size_t pos = 0; pos < line.size(); pos += len) {
        len = charLength(line, pos);
        if (s_.mangeTag && isSizeMarker(line[pos])) {
            selectOutputFont(line[pos] == '|' ? fontSize_ : std::max(fontSize_ / 2, 6), escapement_);
            continue;
        }
        total += out_.textExtent(line.substr(pos, len)).cy;
        ++count;
    }
    selectOutputFont(fontSize_, escapement_);
    return total + std::max(count - 1, 0) * csx_;
}

// The widest character at full size, markers included, less csx_.
int TextPainter::columnWidth(std::string_view line)
{
    int widest = 0;
    std::size_t len = 0;
    selectOutputFont(fontSize_, escapement_);
    for (std::size_t pos = 0; pos < line.size(); pos += len) {
        len = charLength(line, pos);
        widest = std::max(widest, out_.textExtent(line.substr(pos, len)).cx - csx_);
    }
    return widest;
}

// Only ksrtNone keeps lineOffset, as empty slots before the first line; both counts are capped at
// INT_MAX / 2 so their sum cannot overflow. The display range applies only when both ends are set,
// and its end is clamped to the last slot. Returns the number of slots drawn or passed over.
int TextPainter::draw(const std::vector<std::string>& lines, const TextExportHook& exportHook)
{
    const int offset = s_.rotation == ksrtNone ? int(std::min<std::size_t>(s_.lineOffset, INT_MAX / 2)) : 0;
    int count = offset + int(std::min<std::size_t>(lines.size(), INT_MAX / 2));
    int first = 0;
    int last = count - 1;
    if (s_.displayBeginLine >= 0 && s_.displayEndLine >= 0) {
        first = s_.displayBeginLine;
        last = std::min(s_.displayEndLine, count - 1);
    }
    if (first > last)
        return 0;
    escapement_ = escapementOf(s_.rotation);
    out_.setBackgroundMode(graphics::BackgroundMode::Transparent);
    out_.setTextColor(s_.font.color());
    // Background, colour and character extra are set once here for the whole run; drawLine
    // restores the extra to csx_ afterwards.
    out_.setTextCharacterExtra(csx_);
    switch (s_.rotation) {
    case ksrtNone: return drawHorizontal(lines, offset, first, last, exportHook);
    case ksrt90:
    case ksrt270: return drawTurned(lines, first, last);
    case ksrt180: return drawColumns(lines, first, last);
    case ksrt360: return drawRows(lines, first, last);
    }
    return 0;
}

int TextPainter::drawHorizontal(const std::vector<std::string>& lines, int offset, int first, int last,
                                const TextExportHook& hook)
{
    const auto [L, T, R, B] = s_.drawRect;
    const int gL = s_.gapLeft, gT = s_.gapTop;
    // Example vAlign centre with T = 0, B = 100 and a text height of 40: y = (100 - 40 - 1) / 2 =
    // 29.
    const int h = roundHalfEven(s_.textHeight * s_.scaleY);
    const int fontPart = roundHalfEven(std::abs(s_.font.height()) * s_.scaleY);
    const int pitch = fontPart + pitchSpacing_;
    int y = s_.vAlign == ksvTop ? T + gT : s_.vAlign == ksvCenter ? T + (B - T - h - 1) / 2 : B - h - gT - 1;
    int drawn = 0;
    // Lines wholly above or below the rectangle are clipped away: they are
    // counted but not measured or drawn, so that a text of many thousand
    // lines costs only the ones that show (the export hook still sees each).
    const int reach = 2 * std::max(fontPart, std::abs(pitch)) + 2;
    // Those slots advance y a pitch each and count as drawn, so later lines keep their places.
    if (first < offset) {
        // Lines cut off before the layout: they never reach the rectangle.
        drawn += offset - first;
        y += (offset - first) * pitch;
        first = offset;
    }
    for (int i = first; i <= last; ++i, y += pitch) {
        const std::string& line = lines[std::size_t(i - offset)];
        // When measuring, drawing stops at the first line whose font height would pass the bottom.
        if (s_.measuring && y + fontPart > B)
            break;
        // Without an export hook, lines more than reach away from the rectangle are only counted.
        if (!hook && (y - reach > B || y + reach < T)) {
            ++drawn;
            continue;
        }
        int width = referenceWidth(line);
        int x = L + gL;
        if (s_.hAlign == kshRight)
            x = R + csx_ - gL - width;
        else if (s_.hAlign == kshCenter)
            x = roundHalfEven(s_.characterSpacing * s_.scaleX / 2) + L + (R - L - width) / 2;
        if (s_.hAlign == kshEuqal)
            drawChars(line, L + gL, y, spreadSpacing(line, csx_ + R - L - outputWidth(line) - 2 * gL));
        else if (s_.mangeTag)
            drawChars(line, x, y, 0);
        else if (Piece piece{line, x, width}; !hook && clipAlong(piece))
            drawLine(piece.text, piece.x, y, piece.width);
        else
            drawLine(line, x, y, width);
        if (hook)
            hook(x, y, line);
        ++drawn;
    }
    return drawn;
}

// A line many times wider than the rectangle (a text of megabytes without
// a break) is cut to the characters that can reach it, placed where the
// whole line puts them: the rest would be clipped away, and fitting every
// character of it costs memory many times its size.
bool TextPainter::clipAlong(Piece& piece)
{
    constexpr std::size_t kLongLine = 4096;
    const auto [L, T, R, B] = s_.drawRect;
    const std::string_view line = piece.text;
    // Applies only to left-to-right lines of at least 4096 bytes that are more than four times the
    // rectangle's width.
    if (line.size() < kLongLine || s_.rightToLeft || piece.width <= 4 * std::max(R - L, 1))
        return false;
    for (std::size_t pos = 0; pos < line.size(); pos += charLength(line, pos))
        if (charLength(line, pos) == 4)
            return false;  // characters that may take their shape from their neighbours
    graphics::LogicalFont lf = s_.font.logical();
    lf.height = screenFontHeight(fontSize_);
    lf.width = s_.fontScaleWidth > 0 ? roundHalfEven(s_.fontScaleWidth / s_.scaleX) : 0;
    reference_.setFont(lf, s_.characterSpacing);
    // Characters up to four font heights, four spacings and 8 pixels past either edge are kept, so
    // a glyph that hangs over an edge still draws.
    const int margin = 4 * roundHalfEven(std::abs(s_.font.height()) * s_.scaleY) + 4 * std::abs(csx_) + 8;
    auto scaled = [this](std::int64_t units) { return roundHalfEven(double(units) * s_.scaleX); };
    std::int64_t units = 0;  // measuring-canvas width of the characters before pos
    std::size_t from = line.size(), to = line.size();
    std::int64_t fromUnits = 0;
    std::size_t len = 0;
    for (std::size_t pos = 0; pos < line.size(); pos += len) {
        const std::int64_t next = units + reference_.charWidth(line, pos, len);
        // from is the first character whose right edge reaches the left margin; to is the first
        // whose left edge is past the right margin.
        if (from == line.size() && piece.x + scaled(next) >= L - margin) {
            from = pos;
            fromUnits = units;
        }
        if (piece.x + scaled(units) > R + margin) {
            to = pos;
            break;
        }
        units = next;
    }
    // When no character falls in range the piece becomes empty and is still reported as handled,
    // so drawLine draws nothing.
    if (from >= to) {
        piece.text = {};
        return true;
    }
    piece.text = line.substr(from, to - from);
    // The width and x are rescaled from the unscaled sums, so the cut piece lands where those
    // characters fall in the whole line.
    piece.width = scaled(units) - scaled(fromUnits);
    piece.x += scaled(fromUnits);
    return true;
}

int TextPainter::drawTurned(const std::vector<std::string>& lines, int first, int last)
{
    const auto [L, T, R, B] = s_.drawRect;
    const int gL = s_.gapLeft, gT = s_.gapTop;
    const int h = roundHalfEven(s_.textHeight * s_.scaleY);
    selectOutputFont(fontSize_, escapement_);
    // The pitch is taken from the output font's own height, so it follows the device's size.
    const int pitch = pitchSpacing_ + std::abs(out_.logicalFont().height);
    const bool up = s_.rotation == ksrt90;
    int x;
    // The vertical alignment sets x across the lines: ksrt90 columns go rightwards from the left
    // edge, ksrt270 columns leftwards from the right edge.
    if (up)
        x = s_.vAlign == ksvTop ? L + gL : s_.vAlign == ksvCenter ? L + (R - L - h) / 2 : R - h - gL;
    else
        x = s_.vAlign == ksvTop ? R - gL : s_.vAlign == ksvCenter ? R - (R - L - h) / 2 : L + gL + h;
    int drawn = 0;
    for (int i = first; i <= last; ++i, x += up ? pitch : -pitch) {
        const std::string& line = lines[std::size_t(i)];
        int width = referenceWidth(line);
        int tw = outputWidth(line);
        if (s_.hAlign == kshEuqal) {
            drawChars(line, x, up ? B - gT : T + gT, spreadSpacing(line, csx_ + B - T - tw - 2 * gT));
        } else {
            int y;
            if (up) {
                // Upward text starts at the bottom: left alignment is B - gT, and right alignment
                // measures from the top by the line's length.
                if (s_.hAlign == kshLeft)
                    y = B - gT;
                else if (s_.hAlign == kshRight)
                    y = s_.characterSpacing != 0 ? T + gT + tw - csx_ : T + gT + width;
                else
                    y = s_.characterSpacing != 0 ? B - (B - T - tw) / 2 : B - (B - T - width) / 2;
            } else {
                // Placed by the width the line is drawn with, as upward lines
                // are: on a printer the canvas's own measure (tw) differs from
                // the fitted width and would move the line off its place.
                const int drawnWidth = s_.characterSpacing != 0 ? tw : width;
                if (s_.hAlign == kshLeft)
                    y = T + gT;
                else if (s_.hAlign == kshRight)
                    y = B + csx_ - drawnWidth - gT;
                else
                    y = T + (B - T - drawnWidth + csx_) / 2;
            }
            drawLine(line, x, y, width);
        }
        ++drawn;
    }
    return drawn;
}

int TextPainter::drawColumns(const std::vector<std::string>& lines, int first, int last)
{
    const auto [L, T, R, B] = s_.drawRect;
    const int gL = s_.gapLeft, gT = s_.gapTop;
    const int lineGap = roundHalfEven(s_.lineSpacing * s_.scaleX);
    // The block width is the sum of the column widths plus a line gap between neighbours; the
    // vertical alignment places its right edge.
    int extent = 0;
    for (int i = first; i <= last; ++i)
        extent += columnWidth(lines[std::size_t(i)]);
    extent += (last - first) * lineGap;
    int right = s_.vAlign == ksvTop ? R - gL : s_.vAlign == ksvCenter ? L + (R - L + extent) / 2 : gL + L + extent;
    right += csx_;
    int drawn = 0;
    for (int i = first; i <= last; ++i) {
        const std::string& line = lines[std::size_t(i)];
        int length = lengthAcross(line);
        int y = T + gT;
        int spacing = 0;
        if (s_.hAlign == kshRight)
            y = B - length - gT;
        else if (s_.hAlign == kshCenter)
            y = T + (B - T - length - 2 * gT) / 2;
        else if (s_.hAlign == kshEuqal)
            spacing = spreadSpacing(line, B - T - length - 2 * gT);
        // Columns run right to left, each moving right by the step drawChars returns.
        right -= drawChars(line, right, y, spacing);
        ++drawn;
    }
    return drawn;
}

int TextPainter::drawRows(const std::vector<std::string>& lines, int first, int last)
{
    const auto [L, T, R, B] = s_.drawRect;
    const int gL = s_.gapLeft, gT = s_.gapTop;
    const int h = roundHalfEven(s_.textHeight * s_.scaleY);
    selectOutputFont(fontSize_, escapement_);
    const int pitch = pitchSpacing_ + std::abs(out_.logicalFont().height);
    // The vertical alignment sets y for the first row; csx_ is taken off once before any row is
    // drawn.
    int y = s_.vAlign == ksvTop ? gT + T : s_.vAlign == ksvCenter ? T + (B - T - h) / 2 : B - gT - h;
    y -= csx_;
    int drawn = 0;
    for (int i = first; i <= last; ++i, y += pitch) {
        const std::string& line = lines[std::size_t(i)];
        int length = lengthAcross(line);
        int x = L + gL;
        if (s_.hAlign == kshRight)
            x = R - length - gL;
        else if (s_.hAlign == kshCenter)
            x = L + (R - L - length) / 2;
        // Rows are placed by lengthAcross; equal alignment spreads the spare room between
        // characters.
        drawChars(line, x, y, s_.hAlign == kshEuqal ? spreadSpacing(line, R - L - length) : 0);
        ++drawn;
    }
    return drawn;
}
