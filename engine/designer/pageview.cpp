/*
 * Frames a PageCanvas in a scroll area with a horizontal ruler above it and a vertical one to its
 * left. They are laid out in a two-by-two grid with an empty square in the corner. syncRulers
 * keeps each ruler's unit, zoom and origin matching the canvas, and it runs on every scroll bar
 * move, on show and on resize.
 */
#include "designer/pageview.h"

#include "designer/pagecanvas.h"
#include "streams/units.h"
#include "widgets/ruler.h"

#include <QGridLayout>
#include <QScrollArea>
#include <QScrollBar>

namespace designer {

PageView::PageView(PageCanvas* canvas, QWidget* parent)
    : QWidget(parent), canvas_(canvas), area_(new QScrollArea), top_(new TKSDesignerRuler(Qt::Horizontal)),
      left_(new TKSDesignerRuler(Qt::Vertical))
{
    area_->setWidget(canvas);
    area_->setBackgroundRole(QPalette::Dark);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    auto* corner = new QWidget;
    // The corner is square, as wide and as tall as the top ruler's height, so the two rulers meet
    // flush.
    corner->setFixedSize(top_->sizeHint().height(), top_->sizeHint().height());
    grid->addWidget(corner, 0, 0);
    grid->addWidget(top_, 0, 1);
    grid->addWidget(left_, 1, 0);
    grid->addWidget(area_, 1, 1);
    top_->setFixedHeight(top_->sizeHint().height());
    left_->setFixedWidth(left_->sizeHint().width());
    for (QScrollBar* bar : {area_->horizontalScrollBar(), area_->verticalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, &PageView::syncRulers);
}

void PageView::syncRulers()
{
    const TKSCustomPage* page = canvas_->page();
    if (!page)
        return;
    // The unit codes of rulers follow the engine's unit type.
    for (TKSDesignerRuler* ruler : {top_, left_}) {
        ruler->SetUnit(int(designUnit()));
        ruler->SetZoom(canvas_->zoom());
    }
    // The printable area's corner is the rulers' origin, in their own pixels.
    const QRectF printable = canvas_->printableRect();
    // Mapping into the viewport makes the rulers' zero follow scrolling. A printable corner at
    // canvas x 40, with the canvas scrolled 100 pixels left inside the viewport, maps to -60.
    const QPoint corner = canvas_->mapTo(area_->viewport(), printable.topLeft().toPoint());
    top_->SetPageExtent(corner.x(), int(printable.width()));
    left_->SetPageExtent(corner.y(), int(printable.height()));
}

void PageView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    syncRulers();
}

void PageView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    syncRulers();
}

} // namespace designer
