// A canvas with fixed, simple glyph metrics that records every text output: what the
// text layout tests measure with and compare (positions, advances, fonts), not pixels.
#pragma once

#include "graphics/canvas.h"
#include "graphics/image_canvas.h"
#include "platform/gbk.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace testing_text {

// Metrics from the em height e: multi-byte characters e, " il.,'" e/4, others e/2;
// with an average width w set: multi-byte 2w, others w. Cell height: e + e/4.
class RecordingCanvas : public graphics::Canvas {
public:
    // One record per textOut or extTextOut call. The font and character extra are copied when the
    // call is made, so later selectFont or setTextCharacterExtra calls leave earlier records
    // unchanged.
    struct TextOut {
        int x, y;
        unsigned flags;
        // Default-constructed Rect when the caller passed no rectangle.
        graphics::Rect rect;
        std::string text;
        std::vector<int> advances;  // empty: drawn with measured advances
        // Character extra in effect at the time of the call, not the extra passed in.
        int extra;
        graphics::LogicalFont font;
    };

    // dpi_ only feeds deviceMetrics and createCompatible; glyph metrics ignore it.
    explicit RecordingCanvas(int dpi = 96) : dpi_(dpi) {}

    // Appended in call order; the canvas never clears it, so tests that reuse a canvas see records
    // from earlier layouts too.
    std::vector<TextOut> outputs;

    // A negative height is taken directly as the em; a positive height is treated as the cell
    // height, with the em being 4/5 of it after integer division. Height -16 gives 16, and height
    // 20 also gives 16.
    static int em(const graphics::LogicalFont& f) { return f.height < 0 ? -f.height : f.height * 4 / 5; }
    // pos must be the first byte of a character. Every character of two or more bytes counts as
    // wide, four-byte ones included. With em 16 and no width set, '中' is 16, 'a' is 8 and 'i' is
    // 4. With width 7, they are 14, 7 and 7.
    int advance(std::string_view gbk, std::size_t pos) const
    {
        int e = em(font_);
        bool wide = platform::charLength(gbk, pos) > 1;
        if (font_.width > 0)
            return wide ? 2 * font_.width : font_.width;
        if (wide)
            return e;
        // Only a single byte is compared, so only single-byte characters from this set can be
        // narrow.
        return std::string_view(" il.,'").find(gbk[pos]) != std::string_view::npos ? e / 4 : e / 2;
    }

    void selectFont(const graphics::LogicalFont& font) override { font_ = font; }
    const graphics::LogicalFont& logicalFont() const override { return font_; }
    void setTextColor(graphics::Color c) override { color_ = c; }
    graphics::Color textColor() const override { return color_; }
    void setBackgroundMode(graphics::BackgroundMode m) override { mode_ = m; }
    graphics::BackgroundMode backgroundMode() const override { return mode_; }
    void setBackgroundColor(graphics::Color c) override { background_ = c; }
    graphics::Color backgroundColor() const override { return background_; }
    void setTextCharacterExtra(int extra) override { extra_ = extra; }
    int textCharacterExtra() const override { return extra_; }

    // Recorded with flags 0, no rectangle and no advances.
    void textOut(int x, int y, std::string_view gbk) override { extTextOut(x, y, 0, nullptr, gbk); }
    void extTextOut(int x, int y, unsigned flags, const graphics::Rect* rect, std::string_view gbk,
                    const std::vector<int>* advances = nullptr) override
    {
        // rect and advances are dereferenced only when non-null, and copied into the record.
        outputs.push_back({x, y, flags, rect ? *rect : graphics::Rect{}, std::string(gbk),
                           advances ? *advances : std::vector<int>{}, extra_, font_});
    }
    // Each character adds its advance plus the current extra, the last one included. With em 16
    // and extra 0, "中a" is 24 wide and 20 high.
    graphics::Size textExtent(std::string_view gbk) override
    {
        int width = 0;
        // Stepping by charLength keeps a multi-byte character from being measured as separate
        // bytes.
        for (std::size_t pos = 0; pos < gbk.size(); pos += platform::charLength(gbk, pos))
            width += advance(gbk, pos) + extra_;
        return {width, em(font_) + em(font_) / 4};
    }
    // positions holds each character's cumulative right edge. chars and bytes count the leading
    // characters that fit within maxWidth, while extent always covers the whole string. With em 16
    // and maxWidth 20, "ab中" gives positions 8, 16 and 32, chars 2, bytes 2, and extent width 32.
    graphics::TextFit textExtentFit(std::string_view gbk, int maxWidth) override
    {
        graphics::TextFit fit;
        int position = 0;
        for (std::size_t pos = 0; pos < gbk.size(); pos += platform::charLength(gbk, pos)) {
            position += advance(gbk, pos) + extra_;
            fit.positions.push_back(position);
            // The equality check stops counting at the first character that overflows, so chars
            // stays a prefix count even if a later position were small enough.
            if (position <= maxWidth && fit.chars == int(fit.positions.size()) - 1) {
                ++fit.chars;
                // Byte offset just past this character, so a cut at bytes never lands inside a
                // multi-byte character.
                fit.bytes = int(pos + platform::charLength(gbk, pos));
            }
        }
        fit.extent = {position, em(font_) + em(font_) / 4};
        return fit;
    }
    graphics::TextMetrics textMetrics() override
    {
        int e = em(font_);
        // All six values derive from the em; the first equals the cell height that textExtent and
        // textExtentFit report.
        return {e + e / 4, e, e / 4, e / 4, 0, e / 2};
    }

    void setPen(const graphics::Pen& p) override { pen_ = p; }
    const graphics::Pen& pen() const override { return pen_; }
    void setBrush(const graphics::Brush& b) override { brush_ = b; }
    const graphics::Brush& brush() const override { return brush_; }
    // Shape, fill and image calls are accepted and discarded; only text and lines are recorded.
    void fillRect(const graphics::Rect&) override {}
    void rectangle(int, int, int, int) override {}
    void roundRect(int, int, int, int, int, int) override {}
    void ellipse(int, int, int, int) override {}
    void arcFigure(graphics::ArcFigure, int, int, int, int, int, int, int, int) override {}
    void polygon(const std::vector<graphics::Point>&, bool) override {}
    void moveTo(int x, int y) override { pos_ = {x, y}; }
    // Records a segment from the current pen position and then moves the pen there. A moveTo alone
    // records nothing.
    void lineTo(int x, int y) override
    {
        lines.push_back({pos_, {x, y}});
        pos_ = {x, y};
    }
    graphics::Point penPos() const override { return pos_; }
    bool floodFill(int, int, graphics::Color, graphics::FloodFillMode) override { return false; }
    std::optional<QRegion> clipRegion() const override { return std::nullopt; }
    void selectClipRegion(const std::optional<QRegion>&) override {}
    void intersectClipRect(const graphics::Rect&) override {}
    void excludeClipRect(const graphics::Rect&) override {}
    // Every rectangle is reported visible, so callers never skip output because of clipping.
    bool rectVisible(const graphics::Rect&) const override { return true; }
    void drawImage(const graphics::Rect&, const QImage&, graphics::CopyMode) override {}
    // Returns a real pixel canvas at this canvas's dpi. Text drawn on it goes into its pixels, not
    // into outputs.
    std::unique_ptr<graphics::ImageCanvas> createCompatible(int w, int h) const override
    {
        return std::make_unique<graphics::ImageCanvas>(w, h, dpi_, dpi_);
    }
    graphics::DeviceMetrics deviceMetrics() const override
    {
        graphics::DeviceMetrics m;
        m.dpiX = m.dpiY = dpi_;
        return m;
    }

    struct Line {
        graphics::Point from, to;
    };
    // Segments from lineTo, in call order.
    std::vector<Line> lines;

private:
    int dpi_;
    // Default-constructed until selectFont; em, advance and the metrics all follow its height and
    // width.
    graphics::LogicalFont font_;
    graphics::Color color_ = graphics::clBlack;
    graphics::Color background_ = graphics::clWhite;
    graphics::BackgroundMode mode_ = graphics::BackgroundMode::Opaque;
    int extra_ = 0;
    graphics::Pen pen_;
    graphics::Brush brush_;
    graphics::Point pos_;
};

// Tests write UTF-8 literals, while the canvas and the layout measure GBK byte strings.
inline std::string gbk(const char* utf8) { return platform::utf8ToGbk(utf8); }

} // namespace testing_text
