// TKSDesignerRuler: tick marks and numbers from the page's origin, and the
// marker drawn as a line across the ruler.
#include "widgets/ruler.h"

#include <QPainter>

#include <cmath>

TKSDesignerRuler::TKSDesignerRuler(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent), orientation_(orientation)
{
    // The fixed depth of 29 pixels matches sizeHint, so the ruler never stretches across its thin
    // side.
    if (orientation_ == Qt::Horizontal)
        setFixedHeight(29);
    else
        setFixedWidth(29);
}

void TKSDesignerRuler::SetUnit(int unit)
{
    // Any code outside ksruPixels..ksruMMThousandths falls back to pixels, so the three helpers
    // below always see a listed unit.
    unit_ = unit >= ksruPixels && unit <= ksruMMThousandths ? unit : ksruPixels;
    update();
}

void TKSDesignerRuler::SetZoom(double factor)
{
    // A zero or negative factor becomes 1.0, so the tick step stays positive and paintEvent never
    // divides by zero.
    zoom_ = factor > 0 ? factor : 1.0;
    update();
}

void TKSDesignerRuler::SetPageExtent(int origin, int length)
{
    origin_ = origin;
    length_ = length;
    update();
}

void TKSDesignerRuler::SetMarker(int offset)
{
    // An unchanged marker skips the repaint; the first call always shows it, because markerShown_
    // starts false.
    if (markerShown_ && offset == marker_)
        return;
    marker_ = offset;
    markerShown_ = true;
    update();
}

double TKSDesignerRuler::tickPixels() const
{
    switch (unit_) {
    // At 96 pixels per inch: an inch tick is 12 pixels, a millimetre tick about 3.78 pixels, a
    // pixel tick 10 pixels.
    case ksruInches: return 96.0 / 8;  // eighths of an inch
    case ksruMillimeters:
    case ksruMMThousandths: return 96.0 / 25.4;  // millimetres
    default: return 10.0;
    }
}

int TKSDesignerRuler::ticksPerLabel() const
{
    return unit_ == ksruInches ? 8 : 10;
}

int TKSDesignerRuler::unitsPerLabel() const
{
    switch (unit_) {
    case ksruInches: return 1;
    case ksruMillimeters:
    case ksruMMThousandths: return 10;
    default: return 100;
    }
}

void TKSDesignerRuler::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool horizontal = orientation_ == Qt::Horizontal;
    const int extent = horizontal ? width() : height();
    const int depth = horizontal ? height() : width();
    painter.fillRect(rect(), palette().color(QPalette::Button));
    const QRect page = horizontal ? QRect(origin_, 4, length_, depth - 8) : QRect(4, origin_, depth - 8, length_);
    painter.fillRect(page, Qt::white);

    QFont small = font();
    small.setPixelSize(9);
    painter.setFont(small);
    painter.setPen(Qt::black);
    const double step = tickPixels() * zoom_;
    // Below 2 pixels per tick the ticks would merge, so none are drawn; for millimetres that
    // happens under a zoom of about 0.53.
    if (step >= 2) {
        // Tick indices span the whole widget, also left of the origin; with origin 50, step 10 and
        // extent 300 they run from -5 to 25.
        const int first = static_cast<int>(std::floor(-origin_ / step));
        const int last = static_cast<int>(std::ceil((extent - origin_) / step));
        for (int i = first; i <= last; ++i) {
            const int at = origin_ + static_cast<int>(std::lround(i * step));
            const bool labelled = i % ticksPerLabel() == 0;
            // Numbered ticks are 8 long, half-way ticks 5, the rest 3; for inches, index 4 is the
            // half-inch, at 5 pixels.
            const int mark = labelled ? 8 : (i % (ticksPerLabel() / 2) == 0 ? 5 : 3);
            if (horizontal)
                painter.drawLine(at, depth - 5 - mark, at, depth - 5);
            else
                painter.drawLine(depth - 5 - mark, at, depth - 5, at);
            if (labelled && i != 0) {
                // Ticks before the origin count upward too: in inches, tick -16 is labelled 2;
                // tick 0 gets no label.
                const QString label = QString::number(std::abs(i / ticksPerLabel()) * unitsPerLabel());
                if (horizontal)
                    painter.drawText(at + 2, 11, label);
                else
                    painter.drawText(2, at - 2, label);
            }
        }
    }
    if (markerShown_) {
        painter.setPen(Qt::blue);
        // The marker is measured from the page's origin, not from the widget's edge.
        const int at = origin_ + marker_;
        if (horizontal)
            painter.drawLine(at, 0, at, depth);
        else
            painter.drawLine(0, at, depth, at);
    }
}
