// TKSPrinterCanvas: the canvas reports draw on to print. It draws on the open
// print document's page (or, outside a document, on a measuring surface of the
// printer's resolution) and keeps its state when the printer moves it to
// another page or document.
#pragma once

#include "graphics/canvas.h"

class TKSCustomPrinter;

class TKSPrinterCanvas : public platform::Canvas {
public:
    explicit TKSPrinterCanvas(TKSCustomPrinter& printer);

    // Fonts take the printer's vertical resolution through deviceMetrics().
    void selectFont(const platform::LogicalFont& font) override;
    const platform::LogicalFont& logicalFont() const override { return font_; }
    // On a printer without colour every text colour but white prints black.
    void setTextColor(platform::Color color) override;
    platform::Color textColor() const override { return textColor_; }
    void setBackgroundMode(platform::BackgroundMode mode) override;
    platform::BackgroundMode backgroundMode() const override { return backgroundMode_; }
    void setBackgroundColor(platform::Color color) override;
    platform::Color backgroundColor() const override { return backgroundColor_; }
    void setTextCharacterExtra(int extra) override;
    int textCharacterExtra() const override { return characterExtra_; }

    void textOut(int x, int y, std::string_view gbk) override;
    void extTextOut(int x, int y, unsigned flags, const platform::Rect* rect, std::string_view gbk,
                    const std::vector<int>* advances = nullptr) override;
    platform::Size textExtent(std::string_view gbk) override;
    platform::TextFit textExtentFit(std::string_view gbk, int maxWidth) override;
    platform::TextMetrics textMetrics() override;

    void setPen(const platform::Pen& pen) override;
    const platform::Pen& pen() const override { return pen_; }
    void setBrush(const platform::Brush& brush) override;
    const platform::Brush& brush() const override { return brush_; }

    void fillRect(const platform::Rect& rect) override;
    void rectangle(int left, int top, int right, int bottom) override;
    void roundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight) override;
    void ellipse(int left, int top, int right, int bottom) override;
    void moveTo(int x, int y) override;
    void lineTo(int x, int y) override;
    platform::Point penPos() const override;
    void arcFigure(platform::ArcFigure figure, int left, int top, int right, int bottom, int startX, int startY,
                   int endX, int endY) override;
    void polygon(const std::vector<platform::Point>& points, bool winding) override;
    bool floodFill(int x, int y, platform::Color color, platform::FloodFillMode mode) override;

    std::optional<QRegion> clipRegion() const override;
    void selectClipRegion(const std::optional<QRegion>& region) override;
    void intersectClipRect(const platform::Rect& rect) override;
    void excludeClipRect(const platform::Rect& rect) override;
    bool rectVisible(const platform::Rect& rect) const override;

    void drawImage(const platform::Rect& dest, const QImage& image,
                   platform::CopyMode mode = platform::CopyMode::Copy) override;
    std::unique_ptr<platform::ImageCanvas> createCompatible(int width, int height) const override;

    // The printer's metrics: resolution, physical page, printable area and offsets.
    platform::DeviceMetrics deviceMetrics() const override;

private:
    // The printer's current surface with this canvas's state on it.
    platform::Canvas& surface() const;

    TKSCustomPrinter& printer_;
    mutable unsigned boundSurface_ = 0;  // the printer's surface this state was given to
    platform::LogicalFont font_;
    platform::Color textColor_ = platform::clBlack;
    platform::BackgroundMode backgroundMode_ = platform::BackgroundMode::Opaque;
    platform::Color backgroundColor_ = platform::clWhite;
    int characterExtra_ = 0;
    platform::Pen pen_;
    platform::Brush brush_;
};
