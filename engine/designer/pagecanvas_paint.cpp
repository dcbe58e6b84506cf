// Painting the design surface: paper, grid, bands, the objects as the
// engine draws them in design mode, and the selection's handles.
#include "designer/pagecanvas.h"

#include "core/report.h"
#include "designer/bandstack.h"
#include "designer/document.h"
#include "graphics/painter_canvas.h"
#include "objects/band.h"
#include "objects/design_transform.h"
#include "platform/qtext.h"

#include <QPaintEvent>
#include <QPainter>

#include <array>
#include <cmath>

namespace designer {

namespace {

// Full side of a drawn handle. handleAt accepts a press up to this distance from a centre on each
// axis, so the hit square is twice the drawn one.
constexpr double kHandle = 5;  // handle size, widget pixels

// Tints a band by kind: the two data band types share one tint, page header and footer share
// another, and every other band type gets a third.
QColor bandColour(const TKSCustomBandView& band)
{
    if (band.BandType == ksbtMasterData || band.BandType == ksbtDetailData)
        return QColor(214, 232, 250);
    if (band.BandType == ksbtPageHeader || band.BandType == ksbtPageFooter)
        return QColor(232, 236, 214);
    return QColor(236, 228, 240);
}

// The eight handle centres of a rectangle, clockwise from the top-left.
std::array<QPointF, 8> handleCentres(const QRectF& r)
{
    const double mx = r.center().x(), my = r.center().y();
    // The order matters because handleAt returns the index into this array: 0 is the top-left
    // corner and 7 the middle of the left edge.
    return {QPointF(r.left(), r.top()), QPointF(mx, r.top()), QPointF(r.right(), r.top()), QPointF(r.right(), my),
            QPointF(r.right(), r.bottom()), QPointF(mx, r.bottom()), QPointF(r.left(), r.bottom()),
            QPointF(r.left(), my)};
}

} // namespace

void PageCanvas::paintEvent(QPaintEvent* event)
{
    // During a move or resize the paper, grid, bands and unselected objects come from still_,
    // which cacheStill must have filled before the drag began. Only the selected objects are drawn
    // again over it.
    if (drag_ == Drag::Move || drag_ == Drag::Resize) {
        // Only the moving objects are drawn again; the rest comes from the cache.
        {
            // Scoped so that this painter ends before paintObjects paints the same widget, since
            // Qt lets only one painter be active on a device at a time.
            QPainter painter(this);
            painter.drawPixmap(event->rect(), still_, event->rect());
        }
        paintObjects(*this, true, false);
        QPainter painter(this);
        paintSelection(painter);
        paintGuides(painter);
        return;
    }
    render(*this, event->rect());
}

// Paints in layers from back to front: grey desk, paper, grid, bands, objects, selection, guides,
// and last the rubber band or insertion frame.
void PageCanvas::render(QPaintDevice& device, const QRect& exposed)
{
    {
        QPainter painter(&device);
        painter.fillRect(exposed, QColor(160, 160, 160));
        paintPaper(painter);
        paintGrid(painter, exposed);
        paintBands(painter);
    }
    paintObjects(device, false, false);
    QPainter painter(&device);
    paintSelection(painter);
    paintGuides(painter);
    if (drag_ == Drag::Rubber || drag_ == Drag::Insert) {
        painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        // Normalised so that a drag up or to the left of the press point still gives a rectangle
        // of positive size.
        painter.drawRect(QRect(pressAt_, dragAt_).normalized());
    }
}

void PageCanvas::paintPaper(QPainter& painter) const
{
    const QRectF paper = paperRect();
    // The shadow goes first, offset 3 pixels right and down, so the paper covers all of it except
    // an L-shaped edge.
    painter.fillRect(paper.translated(3, 3), QColor(90, 90, 90));
    painter.fillRect(paper, Qt::white);
    const TKSCustomPage* p = page();
    if (!p)
        return;
    const QRectF printable = printableRect();
    painter.setPen(QPen(QColor(150, 150, 150), 1, Qt::DotLine));
    painter.drawRect(printable);
}

void PageCanvas::paintGrid(QPainter& painter, const QRect& exposed) const
{
    // The grid step in widget pixels; when dots would be less than 4 pixels apart, none are drawn.
    const double step = settings_.gridUm * pixelsPerUm();
    if (!settings_.showGrid || step < 4)
        return;  // too dense to help
    const QRectF paper = paperRect().intersected(QRectF(exposed));
    const QPointF o = origin();
    painter.setPen(QPen(QColor(190, 190, 200), 1));
    // The first dot sits at or after the visible paper edge, on the grid that passes through
    // origin(). With origin x 20, step 10 and edge 33, ceil(1.3) is 2, so the first dot lands at
    // 40.
    const double firstX = o.x() + std::ceil((paper.left() - o.x()) / step) * step;
    const double firstY = o.y() + std::ceil((paper.top() - o.y()) / step) * step;
    std::vector<QPointF> dots;
    for (double y = firstY; y <= paper.bottom(); y += step)
        for (double x = firstX; x <= paper.right(); x += step)
            dots.emplace_back(x, y);
    painter.drawPoints(dots.data(), int(dots.size()));
}

void PageCanvas::paintBands(QPainter& painter) const
{
    const TKSCustomPage* p = page();
    if (!p)
        return;
    // Captions scale with zoom, but the font stops growing at 1.5 times and never drops below 6
    // pixels: zoom 0.5 gives 6 and zoom 2 gives 16.
    const double caption = kCaptionPixels * settings_.zoom;
    QFont font = painter.font();
    font.setPixelSize(std::max(6, int(11 * std::min(settings_.zoom, 1.5))));
    painter.setFont(font);
    for (const TKSCustomBandView* band : pageBands(*p)) {
        QRectF strip = widgetRect(*band);
        // A band that is not a cross band reaches at least to the paper's right edge, so a short
        // band still shows as a full strip.
        if (!band->IsCross())
            strip.setRight(std::max(strip.right(), paperRect().right() - 1));
        QColor colour = bandColour(*band);
        painter.fillRect(strip, colour.lighter(106));
        // The caption sits above the strip and is at least 160 pixels wide, so a narrow band keeps
        // a readable label.
        QRectF label(strip.left(), strip.top() - caption, std::max(strip.width(), 160.0), caption);
        painter.fillRect(label, colour);
        painter.setPen(QColor(60, 60, 90));
        QString text = platform::toQString(bandCaption(*band));
        if (!band->DataSetName().empty())
            text += "  [" + platform::toQString(band->DataSetName()) + "]";
        painter.drawText(label.adjusted(4, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
        painter.setPen(QPen(colour.darker(140), 1, Qt::DashLine));
        painter.drawRect(strip);
    }
}

// movingOnly draws only the selected objects and skipMoving only the others; with both false,
// every visible object that is not a band is drawn.
void PageCanvas::paintObjects(QPaintDevice& device, bool movingOnly, bool skipMoving)
{
    TKSCustomPage* p = page();
    if (!p)
        return;
    TKSReport& report = document_.report();
    // Design mode and the design transform are set on the engine before any object is drawn; the
    // transform is built from the zoom and the origin rounded to whole pixels.
    report.SetDocMode(ksdmDesigning);
    const QPointF o = origin();
    SetDesignTransform({settings_.zoom, int(std::lround(o.x())), int(std::lround(o.y()))});
    // Lengths are screen pixels at 96 per inch whatever the screen says.
    graphics::PainterCanvas canvas(device, 96, 96);
    for (TKSView* view : p->Objects()) {
        if (view->IsBand || !view->Visible)
            continue;
        const bool moving = document_.isSelected(view);
        if ((movingOnly && !moving) || (skipMoving && moving))
            continue;
        view->Draw(canvas);
    }
}

void PageCanvas::paintSelection(QPainter& painter) const
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const TKSView* view : document_.selection()) {
        const QRectF r = widgetRect(*view);
        painter.setPen(QPen(QColor(0, 90, 200), 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r);
        // Bands get grey handles and other objects blue ones; handleAt also ignores the handles of
        // bands.
        const bool sizable = !view->IsBand;
        painter.setPen(Qt::black);
        painter.setBrush(sizable ? QColor(0, 90, 200) : QColor(160, 160, 160));
        for (const QPointF& c : handleCentres(r))
            painter.drawRect(QRectF(c.x() - kHandle / 2, c.y() - kHandle / 2, kHandle, kHandle));
    }
}

void PageCanvas::paintGuides(QPainter& painter) const
{
    if (guides_.empty())
        return;
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor(220, 0, 140), 1, Qt::DashLine));
    const double overhang = 8;  // pixels past both ends, so a guide is seen beside the objects
    for (const SnapGuide& guide : guides_) {
        if (guide.vertical) {
            // For a vertical guide, position is the x and from and to give the y span; a
            // horizontal guide swaps these roles.
            const QPointF a = widgetPoint(guide.position, guide.from), b = widgetPoint(guide.position, guide.to);
            painter.drawLine(QPointF(a.x(), a.y() - overhang), QPointF(b.x(), b.y() + overhang));
        } else {
            const QPointF a = widgetPoint(guide.from, guide.position), b = widgetPoint(guide.to, guide.position);
            painter.drawLine(QPointF(a.x() - overhang, a.y()), QPointF(b.x() + overhang, b.y()));
        }
    }
}

// Fills still_ with everything except the selected objects, the selection and the guides.
// paintEvent reuses these layers while a drag redraws only the selection.
void PageCanvas::cacheStill()
{
    still_ = QPixmap(size());
    {
        QPainter painter(&still_);
        painter.fillRect(rect(), QColor(160, 160, 160));
        paintPaper(painter);
        paintGrid(painter, rect());
        paintBands(painter);
    }
    // Objects are painted after the painter's scope ends, for the same one-painter rule.
    paintObjects(still_, false, true);
}

// Returns the handle index, 0 to 7, under the point and sets owner. The first selected non-band
// object with a hit, in selection order, wins; when nothing is hit it returns -1 and leaves owner
// untouched.
int PageCanvas::handleAt(QPointF at, TKSView*& owner) const
{
    for (TKSView* view : document_.selection()) {
        if (view->IsBand)
            continue;
        const auto centres = handleCentres(widgetRect(*view));
        for (int i = 0; i < 8; ++i)
            if (std::abs(centres[std::size_t(i)].x() - at.x()) <= kHandle &&
                std::abs(centres[std::size_t(i)].y() - at.y()) <= kHandle) {
                owner = view;
                return i;
            }
    }
    return -1;
}

} // namespace designer
