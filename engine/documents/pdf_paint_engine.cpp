// PdfPaintEngine: pages, the painter's state, colours, pens, the clip (set
// only where a drawing needs it), and rectangles, lines, paths and polygons
// as PDF path operators in device pixels.
#include "documents/pdf_paint_engine.h"

#include "documents/pdf_file.h"

#include <QGradient>

#include <climits>
#include <cmath>

namespace documents {
namespace {

// Qt draws every mode; a PDF page knows no raster operations.
const QPaintEngine::PaintEngineFeatures kFeatures =
    QPaintEngine::PaintEngineFeatures(QPaintEngine::AllFeatures)
    & ~QPaintEngine::PaintEngineFeatures(QPaintEngine::RasterOpModes | QPaintEngine::PorterDuff
                                         | QPaintEngine::BlendModes | QPaintEngine::PerspectiveTransform);

// A one-rectangle region is tested through its bounding rect; otherwise the region covers rect
// when nothing of rect is left after subtracting it.
bool contains(const QRegion& region, const QRect& rect)
{
    if (region.rectCount() == 1)
        return region.boundingRect().contains(rect);
    return (QRegion(rect) - region).isEmpty();
}

// A clip given in painter coordinates, in device pixels.
QRegion deviceRegion(const QRegion& region, const QTransform& transform)
{
    // A pure translation shifts the rectangles by the rounded offsets (dx 10.6 gives 11); any
    // other transform unites each rectangle's mapped polygon, so rotated clips become pixel
    // regions.
    if (transform.type() <= QTransform::TxTranslate)
        return region.translated(int(std::lround(transform.dx())), int(std::lround(transform.dy())));
    QRegion mapped;
    for (const QRect& r : region)
        mapped |= QRegion(transform.mapToPolygon(r));
    return mapped;
}

int rgbOf(const QColor& color)
{
    // Alpha plays no part; the result is never negative, so the -1 that marks an unknown colour
    // never matches.
    return int(color.rgb() & 0xFFFFFF);
}

} // namespace

PdfPaintEngine::PdfPaintEngine(PdfFile& file, PdfFonts& fonts, int dpi)
    : QPaintEngine(kFeatures), file_(file), fonts_(fonts), dpi_(dpi)
{
}

PdfPaintEngine::~PdfPaintEngine() = default;

void PdfPaintEngine::startPage(int width, int height, QPoint origin, double mediaHeight)
{
    width_ = width;
    height_ = height;
    origin_ = origin;
    mediaHeight_ = mediaHeight;
    content_.clear();
    // Device pixels, y down, from the printable area's corner.
    const double s = 72.0 / dpi_;
    // Maps device pixels to points: at 300 dpi s = 0.24, and an origin of (50, 50) on an 842-point
    // page puts pixel (0, 0) at 12, 830 with y running down.
    pdf::real(content_, s, 6);
    content_ += " 0 0 ";
    pdf::real(content_, -s, 6);
    content_ += ' ';
    pdf::real(content_, origin.x() * s, 3);
    content_ += ' ';
    pdf::real(content_, mediaHeight - origin.y() * s, 3);
    // This q opens the saved state that clipFor() pops back to and that takeContent() closes.
    content_ += " cm\nq\n";
    emittedClip_.reset();
    // The cached state is reset, so the first colour, width and font on a page are always written.
    fill_ = stroke_ = -1;
    lineWidth_ = -1;
    lineStyle_.clear();
    inText_ = false;
    inActualText_ = false;
    textFont_ = -1;
    textSize_ = -1;
    renderMode_ = 0;
    charSpacing_ = 0;
}

std::string PdfPaintEngine::takeContent()
{
    // Text and marked content are closed before the final Q, so operators nest properly.
    endText();
    endActualText();
    content_ += "Q\n";
    std::string page = std::move(content_);
    content_.clear();
    return page;
}

void PdfPaintEngine::updateState(const QPaintEngineState& changed)
{
    const QPaintEngine::DirtyFlags flags = changed.state();
    if (flags & DirtyTransform)
        transform_ = changed.transform();
    if (flags & DirtyPen)
        pen_ = changed.pen();
    if (flags & DirtyBrush)
        brush_ = changed.brush();
    if (flags & (DirtyClipRegion | DirtyClipPath)) {
        // The clip is given in the coordinates of the transform in force when
        // it was set, which QPainter hands over with it (the transform itself
        // may be sent later). Path clips are kept as the pixels they cover.
        const QTransform at = changed.transform();
        // Path clips are filled with the transform at which they were set; region clips are mapped
        // by deviceRegion().
        const QRegion given = (flags & DirtyClipPath) ? QRegion(changed.clipPath().toFillPolygon(at).toPolygon())
                                                      : deviceRegion(changed.clipRegion(), at);
        switch (changed.clipOperation()) {
        case Qt::NoClip: clip_.reset(); break;
        case Qt::ReplaceClip: clip_ = given; break;
        // Intersecting with no clip yet gives the new region itself.
        case Qt::IntersectClip: clip_ = clip_ ? *clip_ & given : given; break;
        }
    }
    if (flags & DirtyClipEnabled)
        clipEnabled_ = changed.isClipEnabled();
}

// ---------------------------------------------------------------- content

void PdfPaintEngine::endText()
{
    if (!inText_)
        return;
    content_ += "ET\n";
    inText_ = false;
}

void PdfPaintEngine::number(double v)
{
    pdf::real(content_, v, 2);
    content_ += ' ';
}

void PdfPaintEngine::point(QPointF p)
{
    number(p.x());
    number(p.y());
}

namespace {

// A gray colour needs one operand, and red stands for all three components.
void colorOperands(std::string& out, const QColor& color, bool gray)
{
    if (gray) {
        pdf::real(out, color.red() / 255.0, 3);
        return;
    }
    pdf::real(out, color.red() / 255.0, 3);
    out += ' ';
    pdf::real(out, color.green() / 255.0, 3);
    out += ' ';
    pdf::real(out, color.blue() / 255.0, 3);
}

} // namespace

void PdfPaintEngine::fillColor(const QColor& color)
{
    if (rgbOf(color) == fill_)
        return;
    fill_ = rgbOf(color);
    const bool gray = color.red() == color.green() && color.green() == color.blue();
    colorOperands(content_, color, gray);
    // (128, 128, 128) gives "0.502 g"; any unequal components give three operands and rg.
    content_ += gray ? " g\n" : " rg\n";
}

void PdfPaintEngine::strokeColor(const QColor& color)
{
    if (rgbOf(color) == stroke_)
        return;
    stroke_ = rgbOf(color);
    const bool gray = color.red() == color.green() && color.green() == color.blue();
    colorOperands(content_, color, gray);
    content_ += gray ? " G\n" : " RG\n";
}

void PdfPaintEngine::clipFor(const QRectF& bounds)
{
    const QRect area = bounds.toAlignedRect();
    const bool clipped = clipEnabled_ && clip_;
    // A clip in force that holds the drawing changes nothing of it.
    if (!emittedClip_ ? !clipped || contains(*clip_, area)
                      : contains(*emittedClip_, area) && (!clipped || contains(*clip_, area)))
        return;
    // A current clip equal to the one already emitted is kept as it is.
    if (clipped && emittedClip_ && *emittedClip_ == *clip_)
        return;
    endText();
    endActualText();  // marked content and saved states must nest
    // Q q pops back to the page's base state, dropping the old clip together with colours, width,
    // dash and font, so every cache is reset to force them out again.
    content_ += "Q\nq\n";
    fill_ = stroke_ = -1;
    lineWidth_ = -1;
    lineStyle_.clear();
    textFont_ = -1;
    textSize_ = -1;
    renderMode_ = 0;
    charSpacing_ = 0;
    emittedClip_.reset();
    if (clipped)
        emitClip();
}

void PdfPaintEngine::emitClip()
{
    if (clip_->isEmpty()) {
        // An empty region becomes a zero-size rectangle, which clips everything away.
        content_ += "0 0 0 0 re W n\n";
    } else {
        // The rectangles of a QRegion do not overlap, so their union under W is exactly the
        // region.
        for (const QRect& r : *clip_) {
            number(r.x());
            number(r.y());
            number(r.width());
            number(r.height());
            content_ += "re\n";
        }
        content_ += "W n\n";
    }
    emittedClip_ = *clip_;
}

bool PdfPaintEngine::setFill()
{
    switch (brush_.style()) {
    case Qt::NoBrush: return false;
    case Qt::TexturePattern: {
        const std::string name = patternName(brush_);
        if (!name.empty()) {
            content_ += "/Pattern cs /" + name + " scn\n";
            // A pattern replaces the fill colour, so the cache is reset and the next plain fill is
            // written in full.
            fill_ = -1;
            return true;
        }
        fillColor(brush_.color());
        return true;
    }
    case Qt::LinearGradientPattern:
    case Qt::RadialGradientPattern:
    case Qt::ConicalGradientPattern: {
        const QGradientStops stops = brush_.gradient()->stops();
        // Gradients are filled with their first stop's colour, or black when there are no stops.
        fillColor(stops.isEmpty() ? QColor(Qt::black) : stops.front().second);
        return true;
    }
    default: fillColor(brush_.color()); return true;
    }
}

bool PdfPaintEngine::setStroke()
{
    if (pen_.style() == Qt::NoPen)
        return false;
    strokeColor(pen_.color());
    // Non-cosmetic widths scale by the square root of the transform's area factor: scaling 2 on
    // both axes gives a determinant of 4 and doubles the width; a zero width means one device
    // pixel.
    const double scale = pen_.isCosmetic() ? 1.0 : std::sqrt(std::fabs(transform_.determinant()));
    const double width = pen_.widthF() > 0 ? pen_.widthF() * scale : 1.0;
    if (width != lineWidth_) {
        lineWidth_ = width;
        pdf::real(content_, width, 3);
        content_ += " w\n";
    }
    std::string style;
    style += pen_.capStyle() == Qt::SquareCap ? "2 J " : pen_.capStyle() == Qt::RoundCap ? "1 J " : "0 J ";
    style += pen_.joinStyle() == Qt::RoundJoin ? "1 j " : pen_.joinStyle() == Qt::BevelJoin ? "2 j " : "0 j ";
    style += '[';
    if (pen_.style() != Qt::SolidLine) {
        for (qreal dash : pen_.dashPattern()) {
            // Dash lengths are given in pen widths and are multiplied out into device pixels.
            pdf::real(style, dash * width, 2);
            style += ' ';
        }
    }
    style += "] ";
    pdf::real(style, pen_.dashOffset() * width, 2);
    style += " d\n";
    // The whole cap, join and dash string is compared with the cached one and written only when it
    // changes.
    if (style != lineStyle_) {
        lineStyle_ = style;
        content_ += style;
    }
    return true;
}

void PdfPaintEngine::pathOps(const QPainterPath& path)
{
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            point(e);
            content_ += "m\n";
        } else if (e.isLineTo()) {
            point(e);
            content_ += "l\n";
        } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
            point(e);
            point(path.elementAt(i + 1));
            point(path.elementAt(i + 2));
            content_ += "c\n";
            i += 2;
        }
    }
}

void PdfPaintEngine::fillAndStroke(const QPainterPath& devicePath, bool fill, bool stroke)
{
    if (devicePath.isEmpty())
        return;
    // The bounds are padded by the scaled pen width, at least 1, so the clip decision covers the
    // whole stroke.
    const double reach = stroke ? std::max(1.0, pen_.widthF() * std::sqrt(std::fabs(transform_.determinant()))) : 0;
    // clipFor() must run before setFill() and setStroke(): its Q q resets the state they write.
    clipFor(devicePath.controlPointRect().adjusted(-reach, -reach, reach, reach));
    endText();
    fill = fill && setFill();
    stroke = stroke && setStroke();
    if (!fill && !stroke)
        return;
    pathOps(devicePath);
    const bool evenOdd = devicePath.fillRule() == Qt::OddEvenFill;
    // B and B* fill and stroke, f and f* only fill, S only strokes; the star selects the even-odd
    // rule.
    content_ += fill && stroke ? (evenOdd ? "B*\n" : "B\n") : fill ? (evenOdd ? "f*\n" : "f\n") : "S\n";
}

// ---------------------------------------------------------------- figures

void PdfPaintEngine::drawRects(const QRectF* rects, int count)
{
    // Only a translate or scale transform with no pen takes the single re f fast path; anything
    // else goes through a path.
    const bool plain = transform_.type() <= QTransform::TxScale;
    for (int i = 0; i < count; ++i) {
        if (!plain || pen_.style() != Qt::NoPen) {
            QPainterPath path;
            path.addRect(rects[i]);
            fillAndStroke(transform_.map(path), true, true);
            continue;
        }
        // The common case (fillRect): one filled box.
        const QRectF r = transform_.mapRect(rects[i]).normalized();
        if (r.isEmpty())
            continue;
        clipFor(r);
        endText();
        if (!setFill())
            continue;
        number(r.x());
        number(r.y());
        number(r.width());
        number(r.height());
        content_ += "re f\n";
    }
}

void PdfPaintEngine::drawRects(const QRect* rects, int count)
{
    for (int i = 0; i < count; ++i) {
        const QRectF r(rects[i]);
        drawRects(&r, 1);
    }
}

void PdfPaintEngine::drawLines(const QLineF* lines, int count)
{
    for (int i = 0; i < count; ++i) {
        QPainterPath path(lines[i].p1());
        path.lineTo(lines[i].p2());
        fillAndStroke(transform_.map(path), false, true);
    }
}

void PdfPaintEngine::drawLines(const QLine* lines, int count)
{
    for (int i = 0; i < count; ++i) {
        const QLineF line(lines[i]);
        drawLines(&line, 1);
    }
}

void PdfPaintEngine::drawPath(const QPainterPath& path)
{
    fillAndStroke(transform_.map(path), true, true);
}

void PdfPaintEngine::drawPolygon(const QPointF* points, int count, PolygonDrawMode mode)
{
    if (count < 2)
        return;
    QPainterPath path(points[0]);
    for (int i = 1; i < count; ++i)
        path.lineTo(points[i]);
    if (mode != PolylineMode)
        path.closeSubpath();
    // Polylines are neither closed nor filled; the mode picks the fill rule for the rest.
    path.setFillRule(mode == OddEvenMode ? Qt::OddEvenFill : Qt::WindingFill);
    fillAndStroke(transform_.map(path), mode != PolylineMode, true);
}

void PdfPaintEngine::drawPolygon(const QPoint* points, int count, PolygonDrawMode mode)
{
    // max(0, count) keeps a negative count from building the vector; drawPolygon() then ignores it
    // as fewer than two points.
    std::vector<QPointF> converted(points, points + std::max(0, count));
    drawPolygon(converted.data(), count, mode);
}

void PdfPaintEngine::drawPoints(const QPointF* points, int count)
{
    if (pen_.style() == Qt::NoPen)
        return;
    for (int i = 0; i < count; ++i) {
        const QPointF p = transform_.map(points[i]);
        // Each point is one whole device pixel at the floored position, in the pen colour; the pen
        // width plays no part.
        const QRectF dot(std::floor(p.x()), std::floor(p.y()), 1, 1);
        clipFor(dot);
        endText();
        fillColor(pen_.color());
        number(dot.x());
        number(dot.y());
        content_ += "1 1 re f\n";
    }
}

int PdfPageDevice::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth: return engine_.width();
    case PdmHeight: return engine_.height();
    // Millimetres from pixels: 2480 pixels at 300 dpi gives lround(209.97) = 210.
    case PdmWidthMM: return int(std::lround(engine_.width() * 25.4 / engine_.dpi()));
    case PdmHeightMM: return int(std::lround(engine_.height() * 25.4 / engine_.dpi()));
    case PdmNumColors: return INT_MAX;
    case PdmDepth: return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY: return engine_.dpi();
    case PdmDevicePixelRatio: return 1;
    case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
    default: return 0;
    }
}

} // namespace documents
