// Line layout of GBK text on the measuring canvas: word wrap by whole characters with
// the full-width punctuation rule, the laid-out marker line, line pitch and text height.
#pragma once

#include <climits>

#include "graphics/canvas.h"
#include "objects/memo_types.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The one-byte line that ends a text already laid out: it is never wrapped again.
inline constexpr std::string_view kLaidOutMarker = "\x01";

// True when the last line is the marker line.
bool endsWithLaidOutMarker(const std::vector<std::string>& lines);

// Character widths of the fonts recently used on one canvas. The canvas measures a
// text as the sum of whole-pixel per-character advances plus the character extra, so
// widths add up and each distinct character needs measuring once per font; after that
// measuring allocates nothing. Text with characters shaped by their neighbours
// (joining and Indic scripts, combining marks) is the exception: the canvas
// measures it by clusters, so such a text is measured whole.
class TextMeasurer {
public:
    explicit TextMeasurer(graphics::Canvas& canvas);
    ~TextMeasurer();
    TextMeasurer(const TextMeasurer&) = delete;
    TextMeasurer& operator=(const TextMeasurer&) = delete;

    graphics::Canvas& canvas() { return canvas_; }

    // The font (escapement ignored) and the extra pixels after every character.
    void setFont(const graphics::LogicalFont& font, int characterExtra);
    const graphics::LogicalFont& font() const;
    int characterExtra() const { return extra_; }

    // Advance of the character at pos (extra included); len gets its byte count.
    int charWidth(std::string_view gbk, std::size_t pos, std::size_t& len);
    // Width of the text as the canvas would measure it. With a limit the walk
    // stops once the width is beyond it (the answer is then some width above
    // the limit): wrapping asks only whether text fits, and must not walk a
    // million characters to learn that the first hundred do not.
    int width(std::string_view gbk, int limit = INT_MAX);
    // Cell height (ascent + descent) of the current font.
    int cellHeight();

private:
    struct FontTable;
    FontTable& tableFor(const graphics::LogicalFont& font);
    // Whether the four-byte character takes its shape from its neighbours
    // (no character of one or two bytes does).
    bool contextual(std::uint32_t code, std::string_view character);
    int shapedWidth(std::string_view gbk);

    graphics::Canvas& canvas_;
    std::vector<std::unique_ptr<FontTable>> tables_;
    std::unordered_map<std::uint32_t, bool> contextual_;  // by four-byte code, whatever the font
    FontTable* current_ = nullptr;
    int extra_ = 0;
};

struct TextLayoutSettings {
    TKSRotationType rotation = ksrtNone;
    bool wordWrap = false;
    bool wordBreak = false;
    bool mangeTag = false;
    bool designMode = false;
    bool laidOut = false;  // the text carried the marker line: lines stay as they are
    int available = 0;  // pixels across the lines: width, or length for the turned modes
    int lineSpacing = 2;
    int characterSpacing = 0;
    // At 96 pixels per inch, height negative (character height); width may be set.
    graphics::LogicalFont font;
    // The lines kept in the result: from line keepFrom on, at most keepCount.
    // The others are counted (their height too) but never stored, and without
    // countAll the layout ends with the last kept line: a text of millions of
    // lines costs only the lines that can show.
    std::size_t keepFrom = 0;
    std::size_t keepCount = SIZE_MAX;
    bool countAll = true;
};

struct TextLayoutResult {
    std::vector<std::string> lines;  // the kept lines, with the marker line when one was appended
    int textHeight = 0;              // lines x pitch - line spacing (the lines counted)
    int linePitch = 0;               // font pixel height + line spacing
    std::size_t firstLine = 0;       // the number of the first kept line in the whole layout
    bool complete = true;            // every line was counted (false: it may have ended with the last kept one)
};

// Lays out source (the working text, without its marker line) into result. The strings
// of result are reused between calls, so steady-state layout does not allocate.
void layoutText(std::span<const std::string> source, const TextLayoutSettings& settings,
                TextMeasurer& measurer, TextLayoutResult& result);
inline void layoutText(const std::vector<std::string>& source, const TextLayoutSettings& settings,
                       TextMeasurer& measurer, TextLayoutResult& result)
{
    layoutText(std::span<const std::string>(source), settings, measurer, result);
}

// The largest point size, from pointSize (at most Font::kMaxPoints) down to
// 0, at which every line fits the available width; 0 when none does, and a
// size of 0 or below comes back as it is. Font heights are at 96 pixels per inch.
int fitFontSizeToWidth(std::span<const std::string> source, const TextLayoutSettings& settings,
                       TextMeasurer& measurer, int pointSize);
inline int fitFontSizeToWidth(const std::vector<std::string>& source, const TextLayoutSettings& settings,
                              TextMeasurer& measurer, int pointSize)
{
    return fitFontSizeToWidth(std::span<const std::string>(source), settings, measurer, pointSize);
}

// A character height in pixels at 96 pixels per inch for a point size, as the
// measuring canvas takes it: -round(size x 96 / 72).
int screenFontHeight(int pointSize);

// True for the full-width punctuation marks that must not start a wrapped line
// when word break is on (all are double-byte characters); pos is at a character.
bool isNoLineStartPunctuation(std::string_view gbk, std::size_t pos);
