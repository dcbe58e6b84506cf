// The surface's mouse and keys: placing objects, selecting by click,
// Shift-click and rubber band, moving and sizing by handles (one undo step
// per drag, snapping to the grid and to other objects' lines, Alt held: to
// the grid only), band heights by their lower edge, arrows, Delete and Escape.
#include "designer/pagecanvas.h"

#include "core/report.h"
#include "core/reportpage.h"
#include "objects/subreport.h"
#include "designer/bandstack.h"
#include "designer/document.h"
#include "designer/restrictions.h"
#include "objects/band.h"
#include "objects/calcmemo.h"
#include "objects/custompage.h"
#include "streams/units.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace designer {

namespace {

constexpr int kEdgeSlack = 3;  // widget pixels around a band's lower edge
constexpr double kSnapReach = 6;  // widget pixels within which an object line pulls

// Converts screen pixels with no zoom, so minimum and default sizes are the same on the page at
// any zoom.
int pixelsUm(int pixels) { return toMMThousandths(pixels, ksutScreenPixels); }

} // namespace

TKSView* PageCanvas::objectAt(QPointF at) const
{
    const TKSCustomPage* p = page();
    if (!p)
        return nullptr;
    const auto& objects = p->Objects();
    // Topmost first.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        if (!(*it)->IsBand && widgetRect(**it).adjusted(-1, -1, 1, 1).contains(at))
            return *it;
    return nullptr;
}

TKSCustomBandView* PageCanvas::bandEdgeAt(QPointF at) const
{
    const TKSCustomPage* p = page();
    if (!p)
        return nullptr;
    for (TKSCustomBandView* band : pageBands(*p)) {
        if (band->IsCross())
            continue;
        const QRectF r = widgetRect(*band);
        // Within kEdgeSlack pixels of the band's bottom, from its left edge to the paper's right
        // edge. The first match in pageBands order wins; cross bands are never matched.
        if (std::abs(at.y() - r.bottom()) <= kEdgeSlack && at.x() >= r.left() && at.x() <= paperRect().right())
            return band;
    }
    return nullptr;
}

TKSCustomBandView* PageCanvas::bandCaptionOrStripAt(QPointF at) const
{
    const TKSCustomPage* p = page();
    if (!p)
        return nullptr;
    // The caption strip above each band scales with the zoom.
    const double caption = kCaptionPixels * settings_.zoom;
    TKSCustomBandView* found = nullptr;
    for (TKSCustomBandView* band : pageBands(*p)) {
        QRectF r = widgetRect(*band);
        // The caption strip counts as part of the band. A normal band reaches to the paper's right
        // edge, while a cross band keeps its own width.
        r.setTop(r.top() - caption);
        if (!band->IsCross())
            r.setRight(paperRect().right());
        // There is no break: the last band in pageBands order that contains the point wins.
        if (r.contains(at))
            found = band;
    }
    return found;
}

void PageCanvas::mousePressEvent(QMouseEvent* event)
{
    // Focus moves here so that the arrows, Delete and Escape act on this page.
    setFocus();
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF at = event->position();
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    // In insert mode every press starts drawing the new object's rectangle, even over existing
    // objects.
    if (insertKind_) {
        beginDrag(Drag::Insert, event->pos());
        return;
    }
    TKSView* owner = nullptr;
    // Handles are tested before objects, so where a handle overlaps an object, the press resizes.
    if (int handle = handleAt(at, owner); handle >= 0) {
        handle_ = handle;
        beginDrag(Drag::Resize, event->pos());
        return;
    }
    if (TKSView* hit = objectAt(at)) {
        std::vector<TKSView*> selected = document_.selection();
        const bool was = document_.isSelected(hit);
        if (shift) {
            if (was)
                selected.erase(std::find(selected.begin(), selected.end(), hit));
            else
                selected.push_back(hit);
        } else if (!was) {
            selected = {hit};
        }
        document_.select(selected);
        Q_EMIT selectionChanged();
        Q_EMIT statusText(selectionStatus());
        // A Shift-click that removed the object starts no move.
        if (!(shift && was))
            beginDrag(Drag::Move, event->pos());
        update();
        return;
    }
    if (TKSCustomBandView* band = bandEdgeAt(at)) {
        band_ = band;
        bandStartHeight_ = band->umHeight;
        document_.select({band});
        Q_EMIT selectionChanged();
        beginDrag(Drag::BandHeight, event->pos());
        return;
    }
    // With Shift held, a caption press leaves the selection alone and only the rubber band adds to
    // it.
    if (TKSCustomBandView* band = bandCaptionOrStripAt(at); band && !shift) {
        document_.select({band});
        Q_EMIT selectionChanged();
        Q_EMIT statusText(selectionStatus());
        update();
        // A drag from inside a band still draws a rubber band around objects.
    }
    addToSelection_ = shift;
    beginDrag(Drag::Rubber, event->pos());
}

void PageCanvas::beginDrag(Drag drag, QPoint at)
{
    drag_ = drag;
    // The starts come from the selection as mousePressEvent has just set it.
    pressAt_ = dragAt_ = at;
    starts_.clear();
    for (TKSView* view : document_.selection())
        starts_.push_back({view, view->umLeft, view->umTop, view->umWidth, view->umHeight});
    guides_.clear();
    targets_ = SnapTargets();
    if (drag == Drag::Move || drag == Drag::Resize) {
        // Snap lines come only from objects outside the selection, so the moving objects don't
        // snap to themselves.
        if (settings_.snapToObjects && page())
            targets_ = SnapTargets(*page(), document_.selection());
        // The still objects are painted once into still_, so each later repaint redraws only the
        // moving ones.
        cacheStill();
    }
}

int PageCanvas::snapReach() const
{
    if (freeDrag_)
        return 0;
    // Six widget pixels as page units at the current zoom, so zooming in narrows the pull on the
    // page. With Alt held it is 0 and only the grid applies.
    return int(std::lround(kSnapReach / pixelsPerUm()));
}

void PageCanvas::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    if (drag_ == Drag::None) {
        TKSView* owner = nullptr;
        if (insertKind_)
            setCursor(Qt::CrossCursor);
        else if (int h = handleAt(at, owner); h >= 0)
            setCursor(h % 4 == 0 ? Qt::SizeFDiagCursor : h % 4 == 2 ? Qt::SizeBDiagCursor
                      : h % 4 == 1 ? Qt::SizeVerCursor : Qt::SizeHorCursor);
        else if (bandEdgeAt(at))
            setCursor(Qt::SizeVerCursor);
        else
            setCursor(Qt::ArrowCursor);
        return;
    }
    dragAt_ = event->pos();
    // Alt is read on every move, so pressing or releasing it mid-drag takes effect at once.
    freeDrag_ = event->modifiers() & Qt::AltModifier;
    switch (drag_) {
    case Drag::Move: dragMoveTo(dragAt_); break;
    case Drag::Resize: dragResizeTo(dragAt_); break;
    case Drag::BandHeight: dragBandTo(dragAt_); break;
    default: break;
    }
    update();
}

void PageCanvas::dragMoveTo(QPoint at)
{
    if (starts_.empty())
        return;
    // The object grabbed first snaps to the grid; the others keep their distance to it.
    const Start& lead = starts_.front();
    // Offsets are measured from the press point and applied to the starting geometry, so rounding
    // never builds up over many moves.
    const int rawDx = std::lround((at.x() - pressAt_.x()) / pixelsPerUm());
    const int rawDy = std::lround((at.y() - pressAt_.y()) / pixelsPerUm());
    // With a 2500 grid and lead.left 1000, a raw dx of 2000 snaps 3000 to 2500, so every object
    // moves by 1500.
    int dx = snapped(lead.left + rawDx) - lead.left;
    int dy = snapped(lead.top + rawDy) - lead.top;
    // Then the moving objects together meet the nearest line of the others.
    guides_.clear();
    std::optional<SnapRect> box;
    // The bounding box of the objects that will move, at their grid-snapped place; bands and
    // objects that may not move are not part of it.
    for (const Start& s : starts_) {
        if (s.view->IsBand || !mayMove(*s.view))
            continue;
        const SnapRect r{s.left + dx, s.top + dy, s.left + dx + s.width, s.top + dy + s.height};
        if (!box)
            box = r;
        else
            box = SnapRect{std::min(box->left, r.left), std::min(box->top, r.top), std::max(box->right, r.right),
                           std::max(box->bottom, r.bottom)};
    }
    if (box) {
        // The box snaps as one piece, so the objects keep their spacing to each other.
        SnapTargets::Result snap = targets_.snap(*box, {}, snapReach());
        dx += snap.dx;
        dy += snap.dy;
        guides_ = std::move(snap.guides);
    }
    for (const Start& s : starts_) {
        if (s.view->IsBand || !mayMove(*s.view))
            continue;
        // The sum is formed in 64 bits before ClampedLength.
        s.view->umLeft = TKSView::ClampedLength(std::int64_t(s.left) + dx);
        s.view->umTop = TKSView::ClampedLength(std::int64_t(s.top) + dy);
    }
    Q_EMIT statusText(selectionStatus());
}

void PageCanvas::dragResizeTo(QPoint at)
{
    const int dx = std::lround((at.x() - pressAt_.x()) / pixelsPerUm());
    const int dy = std::lround((at.y() - pressAt_.y()) / pixelsPerUm());
    // Every size keeps at least one screen pixel.
    const int minimum = pixelsUm(1);
    // Handles clockwise from the top-left: which edges each one moves.
    const bool left = handle_ == 0 || handle_ == 6 || handle_ == 7;
    const bool right = handle_ >= 2 && handle_ <= 4;
    const bool top = handle_ <= 2;
    const bool bottom = handle_ >= 4 && handle_ <= 6;
    SnapTargets::Edges edges{left, false, right, top, false, bottom};
    guides_.clear();
    for (const Start& s : starts_) {
        if (s.view->IsBand || !maySize(*s.view))
            continue;
        int l = s.left, t = s.top, r = s.left + s.width, b = s.top + s.height;
        // Each dragged edge snaps to the grid first and keeps at least minimum from the opposite
        // edge. A left edge dragged past the right edge stops at right minus minimum.
        if (left)
            l = std::min(snapped(l + dx), r - minimum);
        if (right)
            r = std::max(snapped(r + dx), l + minimum);
        if (top)
            t = std::min(snapped(t + dy), b - minimum);
        if (bottom)
            b = std::max(snapped(b + dy), t + minimum);
        // The dragged edges meet the nearest line of the other objects.
        SnapTargets::Result snap = targets_.snap({l, t, r, b}, edges, snapReach());
        if (left)
            l = std::min(l + snap.dx, r - minimum);
        if (right)
            r = std::max(r + snap.dx, l + minimum);
        if (top)
            t = std::min(t + snap.dy, b - minimum);
        if (bottom)
            b = std::max(b + snap.dy, t + minimum);
        guides_.insert(guides_.end(), snap.guides.begin(), snap.guides.end());
        // Sizing from the left or top edge moves the object too.
        if (!mayMove(*s.view) && (l != s.left || t != s.top))
            continue;
        // An object that may not move can still be sized by its right or bottom handles, which
        // leave left and top unchanged.
        s.view->umLeft = l;
        s.view->umTop = t;
        s.view->umWidth = r - l;
        s.view->umHeight = b - t;
    }
    Q_EMIT statusText(selectionStatus());
}

void PageCanvas::dragBandTo(QPoint at)
{
    TKSCustomPage* p = page();
    if (!p || !band_ || !maySize(*band_))
        return;
    const int dy = std::lround((at.y() - pressAt_.y()) / pixelsPerUm());
    // The new bottom is snapped, not the height. With a 2500 grid, top 10000, start height 5000
    // and dy 1200, 16200 snaps to 15000, so the wanted height stays 5000.
    const int wanted = snapped(band_->umTop + bandStartHeight_ + dy) - band_->umTop;
    // resizeBand receives a height measured from the band's unchanged top.
    resizeBand(*p, *band_, wanted);
    Q_EMIT statusText(selectionStatus());
}

void PageCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    // Only the left button's release ends a drag.
    if (event->button() != Qt::LeftButton || drag_ == Drag::None)
        return;
    finishDrag(event->pos());
}

void PageCanvas::finishDrag(QPoint at)
{
    const Drag drag = drag_;
    // The drag state is cleared before acting, so repaints during insertAt and commit take the
    // normal path and the still pixmap is freed.
    drag_ = Drag::None;
    still_ = QPixmap();
    band_ = nullptr;
    guides_.clear();
    targets_ = SnapTargets();
    switch (drag) {
    case Drag::Insert: insertAt(QRect(pressAt_, at).normalized()); break;
    case Drag::Rubber:
        // A movement of 2 pixels or less counts as a click rather than a rubber band.
        if ((at - pressAt_).manhattanLength() > 2)
            selectInRect(QRectF(QRect(pressAt_, at).normalized()), addToSelection_);
        else if (!bandCaptionOrStripAt(at))
            document_.select({});
        Q_EMIT selectionChanged();
        break;
    default: commit(); break;  // nothing is recorded when nothing moved
    }
    Q_EMIT statusText(selectionStatus());
    update();
}

void PageCanvas::cancelDrag()
{
    if (drag_ == Drag::None)
        return;
    // These drags changed the views live, so cancelling has to restore the template.
    const bool changedTemplate = drag_ == Drag::Move || drag_ == Drag::Resize || drag_ == Drag::BandHeight;
    drag_ = Drag::None;
    still_ = QPixmap();
    band_ = nullptr;
    guides_.clear();
    targets_ = SnapTargets();
    if (changedTemplate) {
        document_.revert();  // views re-created: the document tells the window
        Q_EMIT selectionChanged();
    }
    update();
}

void PageCanvas::selectInRect(const QRectF& rect, bool add)
{
    std::vector<TKSView*> selected = add ? document_.selection() : std::vector<TKSView*>{};
    if (const TKSCustomPage* p = page())
        for (TKSView* view : p->Objects())
            if (!view->IsBand && rect.intersects(widgetRect(*view)) && !document_.isSelected(view))
                selected.push_back(view);
    document_.select(selected);
}

void PageCanvas::insertAt(const QRect& drawn)
{
    TKSCustomPage* p = page();
    const std::optional<ObjectKind> kind = insertKind_;
    // Insert mode is cleared before the checks, so the cursor returns to the arrow even when
    // nothing is placed.
    setInsertKind(std::nullopt);
    if (!p || !kind)
        return;
    std::unique_ptr<TKSView> view = createObject(*kind);
    if (!view)
        return;
    view->umLeft = snapped(umX(drawn.left()));
    view->umTop = snapped(umY(drawn.top()));
    // A rectangle under 4 pixels in both directions counts as a click.
    if (drawn.width() < 4 && drawn.height() < 4) {
        // A click places the object at its default size.
        int w = 0, h = 0;
        view->GetDefaultSize(w, h);
        view->umWidth = pixelsUm(w);
        view->umHeight = pixelsUm(h);
    } else {
        // Right and bottom snap on their own, and each size is at least one pixel.
        view->umWidth = std::max(pixelsUm(1), snapped(umX(drawn.right())) - view->umLeft);
        view->umHeight = std::max(pixelsUm(1), snapped(umY(drawn.bottom())) - view->umTop);
    }
    TKSView& placed = p->Adopt(std::move(view));
    // A new sub-report gets a page of its own, and its SubPage holds that page's index.
    if (auto* sub = dynamic_cast<TKSSubReportView*>(&placed))
        sub->SubPage = addSubReportPage();
    if (auto* calc = dynamic_cast<TKSCalcMemoView*>(&placed))
        calc->CalcOptions.AggrBandName = firstDataBandName(*p);
    document_.select({&placed});
    Q_EMIT objectInserted();
    Q_EMIT selectionChanged();
    commit();
}

std::string PageCanvas::firstDataBandName(const TKSCustomPage& onPage)
{
    // A calculated text totals the page's first master-data band unless told otherwise.
    for (const TKSCustomBandView* band : pageBands(onPage))
        if (band->BandType == ksbtMasterData)
            return band->Name();
    // Empty when the page has no master-data band.
    return {};
}

int PageCanvas::addSubReportPage()
{
    // A sub-report prints a page of its own: it gets a new one, after the others.
    TKSReport& report = document_.report();
    auto page = std::make_unique<TKSReportPage>();
    page->ParentReport = &report;
    // Starts at the page count plus one and skips names in use. With 2 pages and Page3 taken, the
    // new page is named Page4.
    int number = report.Pages.Count() + 1;
    while (report.Pages.FindPage("Page" + std::to_string(number)))
        ++number;
    page->SetName("Page" + std::to_string(number));
    report.Pages.Add(std::move(page));
    // The index of the page just added, which is last in the list.
    return report.Pages.Count() - 1;
}

void PageCanvas::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Only objects answer a double click; bands are not hit here.
    if (TKSView* hit = objectAt(event->position()))
        Q_EMIT editRequested(hit);
}

void PageCanvas::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu is for what is under the pointer: picked first, unless it is
    // one of several already picked (the menu then arranges them all).
    TKSView* hit = objectAt(event->pos());
    if (!hit)
        hit = bandCaptionOrStripAt(event->pos());
    if (hit && !document_.isSelected(hit)) {
        document_.select({hit});
        Q_EMIT selectionChanged();
        update();
    }
    // Emitted even when nothing is under the pointer.
    Q_EMIT contextMenuRequested(event->globalPos());
}

void PageCanvas::keyPressEvent(QKeyEvent* event)
{
    // Ctrl moves by pixels instead of grid steps; Shift sizes instead of moving.
    const bool fine = event->modifiers() & Qt::ControlModifier;
    const bool size = event->modifiers() & Qt::ShiftModifier;
    switch (event->key()) {
    case Qt::Key_Left: nudge(-1, 0, size, fine); break;
    case Qt::Key_Right: nudge(1, 0, size, fine); break;
    case Qt::Key_Up: nudge(0, -1, size, fine); break;
    case Qt::Key_Down: nudge(0, 1, size, fine); break;
    case Qt::Key_Delete: deleteSelection(); break;
    case Qt::Key_Escape:
        // Escape cancels a running drag first, then insert mode, and only then clears the
        // selection.
        if (drag_ != Drag::None)
            cancelDrag();
        else if (insertKind_)
            setInsertKind(std::nullopt);
        else {
            document_.select({});
            Q_EMIT selectionChanged();
            update();
        }
        break;
    // Other keys go to QWidget, and the status text is not refreshed for them.
    default: QWidget::keyPressEvent(event); return;
    }
    Q_EMIT statusText(selectionStatus());
    update();
}

} // namespace designer
