// Canvas over QPainter on any QPaintDevice (image, printer, widget), mapping the
// integer pixel rules of the Canvas contract onto aliased Qt drawing.
#pragma once

#include "graphics/canvas.h"
#include "graphics/text_clusters.h"

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QPainter>
#include <QRawFont>

#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

class QPaintDevice;

namespace graphics {

class PainterCanvas : public Canvas {
public:
    // Paints on device, which must outlive the canvas. A resolution of 0 takes the
    // device's own logical resolution.
    explicit PainterCanvas(QPaintDevice& device, int dpiX = 0, int dpiY = 0);
    ~PainterCanvas() override;
    PainterCanvas(const PainterCanvas&) = delete;
    PainterCanvas& operator=(const PainterCanvas&) = delete;

    void selectFont(const LogicalFont& font) override;
    const LogicalFont& logicalFont() const override { return logicalFont_; }
    void setTextColor(Color color) override { textColor_ = color; }
    Color textColor() const override { return textColor_; }
    void setBackgroundMode(BackgroundMode mode) override { backgroundMode_ = mode; }
    BackgroundMode backgroundMode() const override { return backgroundMode_; }
    void setBackgroundColor(Color color) override { backgroundColor_ = color; }
    Color backgroundColor() const override { return backgroundColor_; }
    void setTextCharacterExtra(int extra) override { characterExtra_ = extra; }
    int textCharacterExtra() const override { return characterExtra_; }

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

    void fillRect(const Rect& rect) override;
    void rectangle(int left, int top, int right, int bottom) override;
    void roundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight) override;
    void ellipse(int left, int top, int right, int bottom) override;
    void moveTo(int x, int y) override;
    void lineTo(int x, int y) override;
    Point penPos() const override { return penPos_; }
    bool floodFill(int x, int y, Color color, FloodFillMode mode) override;
    void arcFigure(ArcFigure figure, int left, int top, int right, int bottom, int startX, int startY, int endX,
                   int endY) override;
    void polygon(const std::vector<Point>& points, bool winding) override;
    // A picture that fills and figures tile from the device origin instead
    // of the brush's colour and style (whatever the style); a null picture
    // returns to the brush.
    void setBrushPattern(const QImage& pattern) { pattern_ = pattern; }
    const QImage& brushPattern() const { return pattern_; }

    std::optional<QRegion> clipRegion() const override { return clip_; }
    void selectClipRegion(const std::optional<QRegion>& region) override;
    void intersectClipRect(const Rect& rect) override;
    void excludeClipRect(const Rect& rect) override;
    bool rectVisible(const Rect& rect) const override;

    void drawImage(const Rect& dest, const QImage& image, CopyMode mode = CopyMode::Copy) override;
    std::unique_ptr<ImageCanvas> createCompatible(int width, int height) const override;

    DeviceMetrics deviceMetrics() const override;

protected:
    QPainter& painter() { return painter_; }
    QPaintDevice& device() { return device_; }
    // The Qt font of the selected logical font.
    const QFont& currentQFont() const { return qfont_; }
    // Glyphs of one font at positions in painter coordinates; texts[i] is
    // the text glyph i shows (null for further glyphs of the same character),
    // for devices that keep text searchable.
    struct GlyphRunView {
        const QRawFont* font = nullptr;
        const quint32* glyphs = nullptr;
        const QPointF* positions = nullptr;
        const QString* const* texts = nullptr;
        int count = 0;
    };
    // Every glyph reaches the device through these two: runs of cached
    // glyphs, and right-to-left text character by character in visual order.
    virtual void paintGlyphs(const GlyphRunView& run);
    virtual void paintText(const QPointF& origin, const QString& text);
    // Around the glyph runs of a shaped line (joined, reordered or stacked
    // glyphs): its text in logical order and its box in painter coordinates,
    // for devices whose text layer must say what the glyphs cannot.
    virtual void beginShapedLine(const QString& /*text*/, const QRectF& /*box*/) {}
    virtual void endShapedLine() {}
    // The glyphs drawText would draw for the text at a baseline origin.
    QList<QGlyphRun> shape(const QString& text) const;

private:
    // A character shaped once (fallback fonts give parts of their own).
    // Measuring needs only its advance: the parts are made when it is first
    // drawn, so a canvas that only measures never shapes.
    struct Glyph {
        QString text;
        int bytes = 1;
        int advance = 0;
        bool contextual = false;  // shaped with its line (needsContext)
        bool shaped = false;      // parts made (shapeGlyph)
        std::vector<GlyphPart> parts;
    };

    void ensureFont();
    Glyph& glyph(std::string_view gbk, std::size_t pos);
    void shapeGlyph(Glyph& g) const;
    // The cached glyphs of the text's characters (valid until the next font
    // is built: the cache keeps its entries in place).
    std::vector<const Glyph*> glyphsOf(std::string_view gbk);
    void drawGlyphs(const std::vector<const Glyph*>& glyphs, const std::vector<int>& advances, bool rightToLeft);
    void drawRuns(const std::vector<const Glyph*>& glyphs, const std::vector<int>& advances, const QRect& visible);
    // Lines with characters that take shape from their neighbours: shaped
    // whole, drawn cluster by cluster at the characters' advances.
    static bool contextual(const std::vector<const Glyph*>& glyphs);
    const std::vector<TextCluster>& clustersOf(const std::vector<const Glyph*>& glyphs, bool rightToLeft);
    // Each cluster's width on its first character, nothing on the others.
    std::vector<int> clusterAdvances(const std::vector<const Glyph*>& glyphs);
    void drawClusters(const std::vector<TextCluster>& clusters, const std::vector<int>& advances,
                      const QRect& visible);
    // Gathers glyphs of one font into a run for paintGlyphs.
    void addToRun(const GlyphPart& part, QPointF origin, const QString* text);
    void flushRun();
    void drawEach(const std::vector<const Glyph*>& glyphs, const std::vector<int>& advances, const QRect& visible);
    std::vector<int> visualOrder(const std::vector<const Glyph*>& glyphs, std::vector<QString>& texts) const;

    int penWidth() const;
    bool penDraws() const;
    Color penColor() const;
    bool beginMode();
    void endMode();
    QBrush hatchBrush() const;
    // What closed figures are filled with: the pattern, nothing, the colour or a hatch.
    QBrush figureBrush() const;
    void fillBrushRect(const QRect& rect);
    void strokeBand(const QRect& band, bool horizontal, bool reversed);
    QPen qpen(int width) const;
    void strokeLine(Point from, Point to);
    void strokeThinDiagonal(Point from, Point to);
    void drawCurvedFigure(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight,
                          bool ellipse);

    QRect surfaceRect() const;
    QRegion effectiveClip() const;
    void setPainterClip(const QRegion& region);
    void fillWithin(const QRegion& region, const QColor& color);

    QPaintDevice& device_;
    QPainter painter_;
    int dpiX_;
    int dpiY_;
    bool rasterOps_;
    // Qt's own PDF engine, which embeds outlines only: colour bitmap faces
    // are left out of the fallback there, their glyphs would come out blank.
    bool vectorOutput_;

    LogicalFont logicalFont_;
    bool fontReady_ = false;  // qfont_, metrics_ and the glyph cache match logicalFont_
    QFont qfont_;
    TextMetrics metrics_;
    int underlinePos_ = 0;
    int strikeOutPos_ = 0;
    int lineThickness_ = 1;
    std::unordered_map<std::uint32_t, Glyph> glyphCache_;
    std::array<Glyph*, 256> singleByteGlyphs_{};  // entries of glyphCache_ by byte
    // The run being gathered by drawRuns, kept to reuse its storage.
    const QRawFont* runFont_ = nullptr;
    std::vector<quint32> runGlyphs_;
    std::vector<QPointF> runPositions_;
    std::vector<const QString*> runTexts_;
    // Fonts used lately, with their glyphs: pages switch between a few fonts
    // object by object, and building a font and shaping costs more than drawing.
    struct FontState {
        LogicalFont font;
        QFont qfont;
        TextMetrics metrics;
        int underlinePos, strikeOutPos, lineThickness;
        std::unordered_map<std::uint32_t, Glyph> glyphs;
    };
    std::vector<FontState> parkedFonts_;  // most recent last
    // Lines shaped lately with the current font (layout measures a line
    // piece by piece, then draws it), most recent last.
    struct ShapedLine {
        QString text;
        bool rightToLeft = false;
        std::vector<TextCluster> clusters;
    };
    std::vector<ShapedLine> shapedLines_;
    std::optional<LogicalFont> builtFont_;  // what qfont_, metrics_ and the glyph cache were built for

    Color textColor_ = clBlack;
    BackgroundMode backgroundMode_ = BackgroundMode::Opaque;
    Color backgroundColor_ = clWhite;
    int characterExtra_ = 0;

    Pen pen_;
    Brush brush_;
    QImage pattern_;
    Point penPos_;
    std::optional<QRegion> clip_;
};

} // namespace graphics
