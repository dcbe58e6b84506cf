// A Qt paint engine that writes what a QPainter draws as PDF page content:
// rectangles, paths, lines and pictures as PDF operators, glyph runs as PDF
// text in embedded fonts, the clip only where a drawing would cross it. Its
// paint device is the current page of a PDF document, in device pixels.
#pragma once

#include "documents/pdf_fonts.h"

#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPen>
#include <QRawFont>
#include <QRegion>
#include <QTransform>

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace documents {

class PdfFile;

class PdfPaintEngine : public QPaintEngine {
public:
    PdfPaintEngine(PdfFile& file, PdfFonts& fonts, int dpi);
    ~PdfPaintEngine() override;

    // A page of width x height device pixels whose origin lies `origin`
    // pixels from the paper's top-left corner; the paper is mediaWidth x
    // mediaHeight points.
    void startPage(int width, int height, QPoint origin, double mediaHeight);
    // The page's content (undeflated) and drops it.
    std::string takeContent();
    int width() const { return width_; }
    int height() const { return height_; }
    int dpi() const { return dpi_; }
    // "/Im1 5 0 R..." and "/P1 ..." entries of the resource dictionary.
    std::string xobjectEntries() const { return xobjectEntries_; }
    std::string patternEntries() const { return patternEntries_; }

    // Glyphs of one font at positions in painter coordinates, drawn in the
    // pen's colour; texts[i] is what glyph i shows (null when it continues
    // the previous glyph's character). The painter's state must have reached
    // the engine (syncState).
    struct Glyphs {
        const QRawFont* font = nullptr;
        const quint32* glyphs = nullptr;
        const QPointF* positions = nullptr;
        const QString* const* texts = nullptr;
        int count = 0;
        double stretch = 1;  // horizontal scale of the font
        // The face whose missing-glyph box stands for characters no face
        // has (may be null: a face of the document's choice).
        const QRawFont* missing = nullptr;
        bool invisible = false;  // text for the text layer only (drawn otherwise)
    };
    void drawGlyphs(const Glyphs& run);
    // Marks what is drawn until endActualText as showing `text` (a line
    // whose glyphs readers cannot map back: reordered, joined, stacked).
    // `bounds` (device pixels) holds the drawing.
    void beginActualText(const QString& text, const QRectF& bounds);
    void endActualText();

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& state) override;
    void drawRects(const QRect* rects, int count) override;
    void drawRects(const QRectF* rects, int count) override;
    void drawLines(const QLineF* lines, int count) override;
    void drawLines(const QLine* lines, int count) override;
    void drawPath(const QPainterPath& path) override;
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override;
    void drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) override;
    void drawPoints(const QPointF* points, int count) override;
    void drawPixmap(const QRectF& r, const QPixmap& pixmap, const QRectF& sr) override;
    void drawImage(const QRectF& r, const QImage& image, const QRectF& sr,
                   Qt::ImageConversionFlags flags = Qt::AutoColor) override;
    void drawTextItem(const QPointF& p, const QTextItem& item) override;
    Type type() const override { return QPaintEngine::User; }

private:
    // --- content
    void endText();
    void point(QPointF p);
    void number(double v);
    void fillColor(const QColor& color);
    void strokeColor(const QColor& color);
    // Makes the clip in force cover the painter's clip wherever the drawing
    // within `bounds` (device pixels) can reach.
    void clipFor(const QRectF& bounds);
    void emitClip();
    bool setFill();
    bool setStroke();
    void pathOps(const QPainterPath& path);
    void fillAndStroke(const QPainterPath& devicePath, bool fill, bool stroke);

    // A run as it stands, its stretch the font's as drawn.
    void showGlyphs(const Glyphs& run);
    // How much wider than its design Qt draws the font's glyphs when that is
    // not the stretch asked for; -1 when it is, 0 when the run has no glyph
    // to tell.
    double drawnStretch(const Glyphs& run, PdfFace& face) const;

    // --- glyphs that no embedded face draws
    void drawWithoutBareGlyphs(const Glyphs& run);
    // Characters no face has: the missing-glyph box, with their text.
    void drawMissing(const Glyphs& run);
    // Colour bitmap glyphs: each a picture at its place, its text invisible.
    void drawBitmaps(const Glyphs& run);
    const QImage& glyphPicture(const QRawFont& font, quint32 glyph, QRectF& box);

    // --- pictures and patterns
    int imageObject(const QImage& image);
    std::string patternName(const QBrush& brush);

    PdfFile& file_;
    PdfFonts& fonts_;
    int dpi_;
    int width_ = 0, height_ = 0;
    QPoint origin_;
    double mediaHeight_ = 0;
    std::string content_;

    // What the painter wants.
    QPen pen_;
    QBrush brush_;
    QTransform transform_;
    std::optional<QRegion> clip_;  // device pixels; none: no clip
    bool clipEnabled_ = true;

    // What the content has set at its current level.
    std::optional<QRegion> emittedClip_;
    int fill_ = -1, stroke_ = -1;  // RGB, -1 unknown
    double lineWidth_ = -1;
    std::string lineStyle_;  // cap, join and dash operators last set
    bool inText_ = false;
    bool lineSet_ = false;  // the text line matrix is unturned, its start at line_
    QPointF line_;
    int textFont_ = -1;
    double textSize_ = -1;
    int renderMode_ = 0;
    bool inActualText_ = false;
    double charSpacing_ = 0;  // Tc, in text space units

    QRawFont lastFont_;  // the font of the last run, its kind and face
    bool lastKnown_ = false;
    FaceKind lastKind_ = FaceKind::Outlines;
    PdfFace* lastFace_ = nullptr;
    double lastStretch_ = 0;  // drawnStretch of lastFont_, 0 while unknown
    // Storage of drawGlyphs, kept between runs.
    std::vector<const PdfFace::GlyphInfo*> infos_;
    QRawFont missingFont_;
    struct GlyphPicture {
        QRawFont font;
        quint32 glyph;
        QRectF box;  // relative to the glyph's origin, y down
        QImage picture;
    };
    std::vector<GlyphPicture> glyphPictures_;
    std::string shown_;

    std::unordered_map<qint64, int> images_;  // picture cache key -> object
    std::unordered_map<std::string, std::string> patterns_;
    std::string xobjectEntries_, patternEntries_;
};

// The current page of a PDF document as a Qt paint device.
class PdfPageDevice : public QPaintDevice {
public:
    explicit PdfPageDevice(PdfPaintEngine& engine) : engine_(engine) {}
    QPaintEngine* paintEngine() const override { return &engine_; }

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    PdfPaintEngine& engine_;
};

} // namespace documents
