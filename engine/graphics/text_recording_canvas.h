// A canvas that keeps the text outputs of a drawing instead of its pixels:
// each output's text and the bounds it shows in, in drawing order.
#pragma once

#include "graphics/canvas.h"

#include <memory>
#include <string>
#include <vector>

namespace graphics {

// One text output as it reached the surface.
struct RecordedText {
    std::string text;  // GBK, as drawn
    Rect bounds;       // device pixels: the character cells, clipped to what shows
};

// Measures text exactly as a 96-pixel-per-inch screen canvas does, so that a
// drawing laid out on it breaks its lines where the screen does. Figures,
// pictures and fills are accepted and left out; only text is kept. Outputs
// that the clip hides completely are not kept (nothing of them is seen).
class TextRecordingCanvas : public Canvas {
public:
    // A surface of width x height pixels at 96 pixels per inch.
    TextRecordingCanvas(int width, int height);
    ~TextRecordingCanvas() override;

    const std::vector<RecordedText>& texts() const { return texts_; }

    void selectFont(const LogicalFont& font) override;
    const LogicalFont& logicalFont() const override;
    void setTextColor(Color color) override { textColor_ = color; }
    Color textColor() const override { return textColor_; }
    void setBackgroundMode(BackgroundMode mode) override { backgroundMode_ = mode; }
    BackgroundMode backgroundMode() const override { return backgroundMode_; }
    void setBackgroundColor(Color color) override { backgroundColor_ = color; }
    Color backgroundColor() const override { return backgroundColor_; }
    void setTextCharacterExtra(int extra) override;
    int textCharacterExtra() const override;

    void textOut(int x, int y, std::string_view gbk) override;
    void extTextOut(int x, int y, unsigned flags, const Rect* rect, std::string_view gbk,
                    const std::vector<int>* advances = nullptr) override;
    Size textExtent(std::string_view gbk) override;
    TextFit textExtentFit(std::string_view gbk, int maxWidth) override;
    TextMetrics textMetrics() override;

    void setPen(const Pen& pen) override { pen_ = pen; }
    const Pen& pen() const override { return pen_; }
    void setBrush(const Brush& brush) override { brush_ = brush; }
    const Brush& brush() const override { return brush_; }

    void fillRect(const Rect&) override {}
    void rectangle(int, int, int, int) override {}
    void roundRect(int, int, int, int, int, int) override {}
    void ellipse(int, int, int, int) override {}
    void arcFigure(ArcFigure, int, int, int, int, int, int, int, int) override {}
    void polygon(const std::vector<Point>&, bool) override {}
    void moveTo(int x, int y) override { penPos_ = {x, y}; }
    void lineTo(int x, int y) override { penPos_ = {x, y}; }
    Point penPos() const override { return penPos_; }
    bool floodFill(int, int, Color, FloodFillMode) override { return false; }

    std::optional<QRegion> clipRegion() const override { return clip_; }
    void selectClipRegion(const std::optional<QRegion>& region) override { clip_ = region; }
    void intersectClipRect(const Rect& rect) override;
    void excludeClipRect(const Rect& rect) override;
    bool rectVisible(const Rect& rect) const override;

    void drawImage(const Rect&, const QImage&, CopyMode) override {}
    std::unique_ptr<ImageCanvas> createCompatible(int width, int height) const override;

    DeviceMetrics deviceMetrics() const override;

private:
    QRegion effectiveClip() const;
    int textWidth(std::string_view gbk, const std::vector<int>* advances);

    int width_, height_;
    std::unique_ptr<ImageCanvas> measure_;  // the screen's measuring surface
    std::vector<RecordedText> texts_;
    std::optional<QRegion> clip_;
    Color textColor_ = clBlack;
    Color backgroundColor_ = clWhite;
    BackgroundMode backgroundMode_ = BackgroundMode::Opaque;
    Pen pen_;
    Brush brush_;
    Point penPos_;
};

} // namespace graphics
