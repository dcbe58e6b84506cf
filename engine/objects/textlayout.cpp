// Line layout of engine text on the measuring canvas: word wrap by whole characters with
// the full-width punctuation rule, the laid-out marker line, line pitch and text height.
#include "objects/textlayout.h"

#include "graphics/font.h"
#include "graphics/text_clusters.h"
#include "platform/gbk.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

namespace {

using platform::charLength;
using platform::isLeadByte;

// Fitting a text tries it at several sizes, each a font of its own, and a
// batch of sheets comes back to the same sizes sheet after sheet: fewer
// tables than that would measure every character again on every sheet.
constexpr std::size_t kMaxCachedFonts = 48;
// One- and two-byte character codes are 16 bits: a table of 256 blocks of 256
// advances, each block made when a character of it is first measured. A text
// uses few blocks, so a font costs a few kilobytes instead of 128. Four-byte
// characters are rare and go to a map.
constexpr std::size_t kBlockBits = 8;
constexpr std::size_t kBlockSize = std::size_t(1) << kBlockBits;
constexpr std::size_t kBlocks = 65536 / kBlockSize;

// Key of the character at pos: the byte, lead byte x 256 + trail byte (>= 0x8100),
// or the four bytes (>= 0x81308130), so the ranges never meet.
std::uint32_t charCode(std::string_view gbk, std::size_t pos, std::size_t len)
{
    std::uint32_t code = 0;
    for (std::size_t k = 0; k < len; ++k)
        code = (code << 8) | static_cast<unsigned char>(gbk[pos + k]);
    return code;
}

// A character of two or four bytes: each is a word of its own when wrapping.
bool isMultiByteAt(std::string_view gbk, std::size_t pos)
{
    return pos < gbk.size() && charLength(gbk, pos) > 1;
}

std::vector<unsigned> punctuationCodes()
{
    static const char* const marks[] = {"。", "，", "、", "；", "：", "？", "！", "…", "—", "·", "ˉ",
                                        "‘", "’", "“", "”", "～", "∶", "＂", "＇", "｀", "｜", "〔",
                                        "〕", "〈", "〉", "《", "》", "「", "」", "『", "』", "．",
                                        "〖", "〗", "【", "】", "（", "）", "［", "］", "｛", "｝"};
    std::vector<unsigned> codes;
    for (const char* mark : marks) {
        std::string gbk = platform::utf8ToGbk(mark);
        if (gbk.size() == 2)
            codes.push_back(charCode(gbk, 0, 2));
    }
    std::sort(codes.begin(), codes.end());
    return codes;
}

} // namespace

bool endsWithLaidOutMarker(const std::vector<std::string>& lines)
{
    return !lines.empty() && lines.back() == kLaidOutMarker;
}

bool isNoLineStartPunctuation(std::string_view gbk, std::size_t pos)
{
    static const std::vector<unsigned> codes = punctuationCodes();
    if (pos >= gbk.size() || charLength(gbk, pos) != 2)
        return false;
    return std::binary_search(codes.begin(), codes.end(), charCode(gbk, pos, 2));
}

int screenFontHeight(int pointSize)
{
    return -int(std::lrint(pointSize * 96.0 / 72.0));
}

// ---------------------------------------------------------------- measuring

struct TextMeasurer::FontTable {
    using Block = std::array<std::int16_t, kBlockSize>;

    graphics::LogicalFont font;
    std::array<std::unique_ptr<Block>, kBlocks> blocks;  // advances; -1: not measured yet
    std::unordered_map<std::uint32_t, std::int16_t> fourByte;
    int cellHeight = -1;

    std::int16_t& advance(std::uint32_t code)
    {
        if (code >= 65536)
            return fourByte.try_emplace(code, std::int16_t(-1)).first->second;
        std::unique_ptr<Block>& block = blocks[code >> kBlockBits];
        if (!block) {
            block = std::make_unique<Block>();
            block->fill(-1);
        }
        return (*block)[code & (kBlockSize - 1)];
    }
};

TextMeasurer::TextMeasurer(graphics::Canvas& canvas) : canvas_(canvas) {}
TextMeasurer::~TextMeasurer() = default;

TextMeasurer::FontTable& TextMeasurer::tableFor(const graphics::LogicalFont& font)
{
    for (auto& table : tables_)
        if (table->font == font)
            return *table;
    if (tables_.size() >= kMaxCachedFonts)
        tables_.erase(tables_.begin());
    auto table = std::make_unique<FontTable>();
    table->font = font;
    table->font.escapement = table->font.orientation = 0;
    tables_.push_back(std::move(table));
    return *tables_.back();
}

void TextMeasurer::setFont(const graphics::LogicalFont& font, int characterExtra)
{
    graphics::LogicalFont upright = font;
    upright.escapement = upright.orientation = 0;
    if (!current_ || !(current_->font == upright))
        current_ = &tableFor(upright);
    extra_ = characterExtra;
}

const graphics::LogicalFont& TextMeasurer::font() const
{
    static const graphics::LogicalFont none;
    return current_ ? current_->font : none;
}

int TextMeasurer::charWidth(std::string_view gbk, std::size_t pos, std::size_t& len)
{
    len = charLength(gbk, pos);
    std::int16_t& advance = current_->advance(charCode(gbk, pos, len));
    if (advance < 0) {
        canvas_.selectFont(current_->font);
        int saved = canvas_.textCharacterExtra();
        canvas_.setTextCharacterExtra(0);
        advance = std::int16_t(std::clamp(canvas_.textExtent(gbk.substr(pos, len)).cx, 0, 32767));
        canvas_.setTextCharacterExtra(saved);
    }
    return advance + extra_;
}

int TextMeasurer::width(std::string_view gbk, int limit)
{
    std::int64_t total = 0;
    std::size_t len = 0;
    for (std::size_t pos = 0; pos < gbk.size() && total <= limit; pos += len) {
        total += charWidth(gbk, pos, len);
        if (len == 4 && contextual(charCode(gbk, pos, len), gbk.substr(pos, len)))
            return shapedWidth(gbk);
    }
    return static_cast<int>(std::clamp<std::int64_t>(total, INT_MIN, INT_MAX));
}

bool TextMeasurer::contextual(std::uint32_t code, std::string_view character)
{
    const auto [it, added] = contextual_.try_emplace(code, false);
    if (added)
        it->second = graphics::needsContext(QString::fromStdString(platform::gbkToUtf8(character)));
    return it->second;
}

// As the canvas measures it: its clusters' widths, the extra after every character.
int TextMeasurer::shapedWidth(std::string_view gbk)
{
    canvas_.selectFont(current_->font);
    const int saved = canvas_.textCharacterExtra();
    canvas_.setTextCharacterExtra(extra_);
    const int measured = canvas_.textExtent(gbk).cx;
    canvas_.setTextCharacterExtra(saved);
    return measured;
}

int TextMeasurer::cellHeight()
{
    if (current_->cellHeight < 0) {
        canvas_.selectFont(current_->font);
        current_->cellHeight = canvas_.textMetrics().height;
    }
    return current_->cellHeight;
}

// ---------------------------------------------------------------- wrapping

namespace {

class LineWrapper {
public:
    LineWrapper(const TextLayoutSettings& settings, TextMeasurer& measurer, TextLayoutResult& result)
        : s_(settings), m_(measurer), r_(result), done_(!settings.countAll && settings.keepCount == 0)
    {
        m_.setFont(s_.font, s_.characterSpacing);
        fontPixelHeight_ = std::abs(s_.font.height);
        r_.linePitch = s_.lineSpacing + fontPixelHeight_;
        if (s_.rotation == ksrt180) {
            fullCell_ = m_.cellHeight();
            if (s_.mangeTag) {
                halfFont_ = s_.font;
                int size = graphics::mulDiv(fontPixelHeight_, 72, 96);
                halfFont_.height = screenFontHeight(std::max(size / 2, 6));
                m_.setFont(halfFont_, s_.characterSpacing);
                halfCell_ = m_.cellHeight();
                m_.setFont(s_.font, s_.characterSpacing);
            }
        }
    }

    void run(std::span<const std::string> source);
    std::size_t count() const { return count_; }
    std::size_t kept() const { return kept_; }
    bool done() const { return done_; }

private:
    bool horizontal() const { return s_.rotation == ksrtNone || s_.rotation == ksrt360; }
    bool splitsAtBackquote() const { return s_.mangeTag && (horizontal() || s_.rotation == ksrt180); }

    // Stops once the measure is beyond `limit` (see TextMeasurer::width).
    int measure(std::string_view text, int limit = INT_MAX);
    void output(std::string_view line, bool addsHeight = true);
    void flush();
    void wrapLine(std::string_view line);
    void wrapPiece(std::string_view piece);
    std::size_t clusterEnd(std::size_t pos) const;
    std::size_t wordEnd(std::size_t pos) const;
    void addWord(std::size_t begin, std::size_t end);
    void outputSplitAtBackquotes(std::string_view line);

    const TextLayoutSettings& s_;
    TextMeasurer& m_;
    TextLayoutResult& r_;
    std::size_t count_ = 0;  // lines counted
    std::size_t kept_ = 0;   // of them stored
    bool done_ = false;      // the kept lines are all there and nothing more is wanted
    int fontPixelHeight_ = 0;
    int fullCell_ = 0;
    int halfCell_ = 0;
    graphics::LogicalFont halfFont_;
    std::string scratch_;  // a source line without its line feeds

    std::string_view piece_;
    std::size_t outBegin_ = 0;  // the output line is piece_[outBegin_, outEnd_)
    std::size_t outEnd_ = 0;
    bool justFlushed_ = false;
};

// Canvas width; for upright columns the sum of the character cell heights, where the
// markers "_" and "~" switch to the half size and "|" back, not counting themselves.
int LineWrapper::measure(std::string_view text, int limit)
{
    if (s_.rotation != ksrt180)
        return m_.width(text, limit);
    int total = 0;
    int cell = fullCell_;
    for (std::size_t pos = 0; pos < text.size() && total <= limit; pos += charLength(text, pos)) {
        char c = text[pos];
        if (s_.mangeTag && (c == '_' || c == '~')) {
            cell = halfCell_;
            continue;
        }
        if (s_.mangeTag && c == '|') {
            cell = fullCell_;
            continue;
        }
        total += cell;
    }
    return total;
}

// Strings already in result are overwritten in place, keeping their capacity.
void LineWrapper::output(std::string_view line, bool addsHeight)
{
    if (done_)
        return;
    const std::size_t number = count_++;
    if (addsHeight)
        r_.textHeight += r_.linePitch;
    if (number < s_.keepFrom || number - s_.keepFrom >= s_.keepCount)
        return;
    const std::size_t index = kept_++;
    if (index < r_.lines.size()) {
        // Cleared and appended rather than assigned: GCC 12 warns falsely
        // (-Wrestrict) on assign from a view.
        r_.lines[index].clear();
        r_.lines[index].append(line);
    } else
        r_.lines.emplace_back(line);
    done_ = !s_.countAll && kept_ == s_.keepCount;
}

void LineWrapper::flush()
{
    output(piece_.substr(outBegin_, outEnd_ - outBegin_));
    outBegin_ = outEnd_;
    justFlushed_ = true;
}

// The end of the cluster that starts at pos: the characters that join it
// (marks, conjuncts) go with it. Only four-byte characters (beyond GBK) can
// join, so Chinese text is never converted to look.
std::size_t LineWrapper::clusterEnd(std::size_t pos) const
{
    std::size_t previous = pos;
    std::size_t end = pos + charLength(piece_, pos);
    while (end < piece_.size() && charLength(piece_, end) == 4) {
        const QString before = QString::fromStdString(platform::gbkToUtf8(piece_.substr(previous, end - previous)));
        const QString next = QString::fromStdString(platform::gbkToUtf8(piece_.substr(end, 4)));
        if (!graphics::joinsPrevious(before, next))
            break;
        previous = end;
        end += 4;
    }
    return end;
}

// A word is one multi-byte character (with the characters that join it), or a
// run of single bytes ending just after a blank, CR or "-", or just before a
// multi-byte character, or at the end.
std::size_t LineWrapper::wordEnd(std::size_t pos) const
{
    if (isMultiByteAt(piece_, pos))
        return clusterEnd(pos);
    while (pos < piece_.size() && !isMultiByteAt(piece_, pos)) {
        char c = piece_[pos++];
        if (c == ' ' || c == '\r' || c == '-')
            return pos;
    }
    // Marks on the run's last letter stay with it.
    return pos > 0 && pos < piece_.size() ? clusterEnd(pos - 1) : pos;
}

void LineWrapper::addWord(std::size_t begin, std::size_t end)
{
    while (begin < end && !done_) {
        std::size_t lineStart = outBegin_;
        if (measure(piece_.substr(lineStart, end - lineStart), s_.available) <= s_.available) {
            outEnd_ = end;
            justFlushed_ = false;
            return;
        }
        if (outEnd_ == outBegin_) {
            // A word wider than a line: as many characters as stay below the width, at least one.
            std::size_t q = isMultiByteAt(piece_, begin) ? clusterEnd(begin) : begin + charLength(piece_, begin);
            if (s_.rotation != ksrt180) {
                // Widths add up character by character: one walk, however
                // narrow the characters and wide the line.
                std::size_t len = 0;
                std::int64_t total = m_.width(piece_.substr(lineStart, q - lineStart));
                while (q < end && (total += m_.charWidth(piece_, q, len)) < s_.available)
                    q += len;
            } else {
                while (q < end) {
                    std::size_t next = q + charLength(piece_, q);
                    if (measure(piece_.substr(lineStart, next - lineStart), s_.available) >= s_.available)
                        break;
                    q = next;
                }
            }
            outEnd_ = q;
            begin = q;
        }
        flush();
    }
}

void LineWrapper::wrapPiece(std::string_view piece)
{
    piece_ = piece;
    outBegin_ = outEnd_ = 0;
    justFlushed_ = false;
    std::size_t pos = 0;
    while (pos < piece_.size() && !done_) {
        std::size_t end = wordEnd(pos);
        if (s_.wordBreak && piece_.size() - end > 1 && outEnd_ > outBegin_ && isNoLineStartPunctuation(piece_, end)
            && measure(piece_.substr(outBegin_, end + 2 - outBegin_), s_.available) > s_.available)
            flush();  // the word goes to the next line together with the punctuation
        addWord(pos, end);
        pos = end;
    }
    if (!justFlushed_)
        flush();
}

void LineWrapper::wrapLine(std::string_view line)
{
    if (line.find('\n') != std::string_view::npos) {
        scratch_.assign(line);
        std::erase(scratch_, '\n');
        line = scratch_;
    }
    auto separates = [&](char c) { return c == '\r' || (s_.mangeTag && c == '`'); };
    std::size_t start = 0;
    for (std::size_t pos = 0; pos <= line.size() && !done_; pos += pos < line.size() ? charLength(line, pos) : 1) {
        if (pos == line.size() || separates(line[pos])) {
            wrapPiece(line.substr(start, pos - start));
            start = pos + 1;
        }
    }
}

void LineWrapper::outputSplitAtBackquotes(std::string_view line)
{
    std::size_t start = 0;
    for (std::size_t pos = 0; pos <= line.size() && !done_; pos += pos < line.size() ? charLength(line, pos) : 1) {
        if (pos == line.size() || line[pos] == '`') {
            output(line.substr(start, pos - start));
            start = pos + 1;
        }
    }
}

void LineWrapper::run(std::span<const std::string> source)
{
    bool upright = s_.rotation == ksrt180;
    if ((horizontal() || upright) && s_.designMode && source.size() == 1 && !source[0].empty()
        && source[0][0] == '[' && measure(source[0]) > s_.available) {
        output(source[0]);
        return;
    }
    if (s_.laidOut) {
        for (std::size_t i = 0; i < source.size() && !done_; ++i)
            output(source[i]);
        return;
    }
    for (const std::string& line : source) {
        if (done_)
            return;
        if (s_.wordWrap)
            wrapLine(line);
        else if (splitsAtBackquote())
            outputSplitAtBackquotes(line);
        else
            output(line);
    }
    if (horizontal())
        output(kLaidOutMarker, false);
}

} // namespace

void layoutText(std::span<const std::string> source, const TextLayoutSettings& settings,
                TextMeasurer& measurer, TextLayoutResult& result)
{
    result.textHeight = 0;
    LineWrapper wrapper(settings, measurer, result);
    wrapper.run(source);
    result.lines.resize(wrapper.kept());
    result.firstLine = std::min(settings.keepFrom, wrapper.count());
    result.complete = !wrapper.done();
    result.textHeight -= settings.lineSpacing;
    measurer.canvas().setTextCharacterExtra(0);
}

int fitFontSizeToWidth(std::span<const std::string> source, const TextLayoutSettings& settings,
                       TextMeasurer& measurer, int pointSize)
{
    pointSize = std::min(pointSize, graphics::Font::kMaxPoints);
    graphics::LogicalFont font = settings.font;
    auto fits = [&](int size) {
        font.height = screenFontHeight(size);
        measurer.setFont(font, settings.characterSpacing);
        return std::all_of(source.begin(), source.end(),
                           [&](const std::string& line) { return measurer.width(line) <= settings.available; });
    };
    if (pointSize <= 0 || fits(pointSize))
        return pointSize;
    // Widths grow with the size: halving between a size that fits (0 stands
    // for "nothing fits") and one that does not finds the largest that fits
    // in a dozen measurements, whatever size a damaged record asks for.
    int fitting = 0, tooWide = pointSize;
    while (tooWide - fitting > 1) {
        const int middle = fitting + (tooWide - fitting) / 2;
        (fits(middle) ? fitting : tooWide) = middle;
    }
    return fitting;
}
