// TKSPrinterCanvas: the canvas reports draw on to print. It draws on the open
// print document's page (or, outside a document, on a measuring surface of the
// printer's resolution) and keeps its state when the printer moves it to
// another page or document.
#pragma once

#include "graphics/canvas.h"

class TKSCustomPrinter;

class TKSPrinterCanvas : public graphics::Canvas {
public:
    explicit TKSPrinterCanvas(TKSCustomPrinter& printer);

    // Fonts take the printer's vertical resolution through deviceMetrics().
    void selectFont(const graphics::LogicalFont& font) override;
    const graphics::LogicalFont& logicalFont() const override { return font_; }
    // On a printer without colour every text colour but white prints black.
    void setTextColor(graphics::Color color) override;
    graphics::Color textColor() const override { return textColor_; }
    void setBackgroundMode(graphics::BackgroundMode mode) override;
    graphics::BackgroundMode backgroundMode() const override { return backgroundMode_; }
    void setBackgroundColor(graphics::Color color) override;
    graphics::Color backgroundColor() const override { return backgroundColor_; }
    void setTextCharacterExtra(int extra) override;
    int textCharacterExtra() const override { return characterExtra_; }

    void textOut(int x, int y, std::string_view gbk) override;
    void extTextOut(int x, int y, unsigned flags, const graphics::Rect* rect, std::string_view gbk,
                    const std::vector<int>* advances = nullptr) override;
    graphics::Size textExtent(std::string_view gbk) override;
    graphics::TextFit textExtentFit(std::string_view gbk, int maxWidth) override;
    graphics::TextMetrics textMetrics() override;

    void setPen(const graphics::Pen& pen) override;
    const graphics::Pen& pen() const override { return pen_; }
    void setBrush(const graphics::Brush& brush) override;
    const graphics::Brush& brush() const override { return brush_; }

    void fillRect(const graphics::Rect& rect) override;
    void rectangle(int left, int top, int right, int bottom) override;
    void roundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight) override;
    void ellipse(int left, int top, int right, int bottom) override;
    void moveTo(int x, int y) override;
    void lineTo(int x, int y) override;
    graphics::Point penPos() const override;
    void arcFigure(graphics::ArcFigure figure, int left, int top, int right, int bottom, int startX, int startY,
                   int endX, int endY) override;
    void polygon(const std::vector<graphics::Point>& points, bool winding) override;
    bool floodFill(int x, int y, graphics::Color color, graphics::FloodFillMode mode) override;

    std::optional<QRegion> clipRegion() const override;
    void selectClipRegion(const std::optional<QRegion>& region) override;
    void intersectClipRect(const graphics::Rect& rect) override;
    void excludeClipRect(const graphics::Rect& rect) override;
    bool rectVisible(const graphics::Rect& rect) const override;

    void drawImage(const graphics::Rect& dest, const QImage& image,
                   graphics::CopyMode mode = graphics::CopyMode::Copy) override;
    std::unique_ptr<graphics::ImageCanvas> createCompatible(int width, int height) const override;

    // The printer's metrics: resolution, physical page, printable area and offsets.
    graphics::DeviceMetrics deviceMetrics() const override;

private:
    // The printer's current surface with this canvas's state on it.
    graphics::Canvas& surface() const;

    TKSCustomPrinter& printer_;
    mutable unsigned boundSurface_ = 0;  // the printer's surface this state was given to
    graphics::LogicalFont font_;
    graphics::Color textColor_ = graphics::clBlack;
    graphics::BackgroundMode backgroundMode_ = graphics::BackgroundMode::Opaque;
    graphics::Color backgroundColor_ = graphics::clWhite;
    int characterExtra_ = 0;
    graphics::Pen pen_;
    graphics::Brush brush_;
};
