// TKSDrawPanel: the mouse: hand-dragging the pages, the object and hyperlink
// under the mouse, clicks on objects, and the wheel.
#include "preview/drawpanel.h"

#include "core/endpages.h"
#include "core/report.h"
#include "hostui/controls_base.h"
#include "objects/view.h"
#include "preview/preview.h"
#include "streams/units.h"
#include "widgets/ruler.h"

#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>

namespace {

// Any other button, including the extra side buttons, is treated as the left button.
int mouseButtonOf(Qt::MouseButton button)
{
    switch (button) {
    case Qt::RightButton: return 1;   // mbRight
    case Qt::MiddleButton: return 2;  // mbMiddle
    default: return 0;                // mbLeft
    }
}

// The shift state with the mouse buttons held (ssLeft, ssRight, ssMiddle).
int shiftWithButtons(const QMouseEvent& event)
{
    // The keyboard modifiers come first, then one bit for each button held. At a press, the held
    // buttons include the button just pressed.
    int shift = hostui::shiftStateOf(event.modifiers());
    if (event.buttons() & Qt::LeftButton)
        shift |= 8;
    if (event.buttons() & Qt::RightButton)
        shift |= 16;
    if (event.buttons() & Qt::MiddleButton)
        shift |= 32;
    return shift;
}

} // namespace

bool TKSDrawPanel::mouseAllowed() const
{
    // handlingMouse_ makes events that arrive while an earlier mouse event is still being handled
    // be ignored. The preview must also have a report, at least one page, and be ready.
    return preview_.Report() && preview_.PageCount() > 0 && preview_.Ready() && !handlingMouse_;
}

void TKSDrawPanel::mousePressEvent(QMouseEvent* event)
{
    if (!mouseAllowed())
        return;
    handlingMouse_ = true;
    // Only the left button starts a drag or clicks an object; other buttons do nothing here.
    if (event->button() == Qt::LeftButton) {
        dragging_ = true;
        int target = preview_.CurrentPage();
        // The hovered object may have been released by a paint since.
        TKSEndPage* page = preview_.Report()->EndPages.Page(hoverPageNo_ - 1);
        const bool hoverLoaded = hoverView_ && page && page->LoadedPage()
                                 && std::ranges::count(page->LoadedPage()->Objects(), hoverView_) > 0;
        if (hoverLoaded) {
            // target starts at the hovered page and is passed to ObjectClick. After that, the page
            // made current is whatever target holds. A true answer from ObjectClick cancels the
            // drag.
            target = hoverPageNo_;
            if (preview_.ObjectClick(*hoverView_, hoverPageNo_, mouseButtonOf(event->button()),
                                     shiftWithButtons(*event), target))
                dragging_ = false;
            // A handler may have rebuilt the page's objects.
            hoverView_ = nullptr;
            hoverPageNo_ = 0;
        }
        // This is the starting point for the drag deltas in mouseMoveEvent.
        lastDrag_ = event->position().toPoint();
        preview_.SetCurrentPage(target);
        preview_.UpdateStatus();
    }
    handlingMouse_ = false;
}

void TKSDrawPanel::mouseMoveEvent(QMouseEvent* event)
{
    if (!mouseAllowed())
        return;
    handlingMouse_ = true;
    const QPoint at = event->position().toPoint();
    if (dragging_) {
        TKSScrollBar& horizontal = preview_.HorzScrollBar();
        TKSScrollBar& vertical = preview_.VertScrollBar();
        // The scroll bars move opposite to the mouse, so the pages follow the hand. For example,
        // moving from x 100 to x 130 lowers the horizontal position by 30.
        horizontal.SetPosition(horizontal.Position() + lastDrag_.x() - at.x());
        vertical.SetPosition(vertical.Position() + lastDrag_.y() - at.y());
        lastDrag_ = at;
    } else {
        hover(at);
    }
    handlingMouse_ = false;
}

void TKSDrawPanel::hover(QPoint at)
{
    // The hover, cursor and link are cleared first, so a miss leaves no object, the default cursor
    // and an empty status panel 1.
    hoverView_ = nullptr;
    hoverPageNo_ = 0;
    int cursor = hostui::crDefault;
    std::string link;
    preview_.HorzRuler().SetMarker(at.x() + rulerOffsetX_ - 10);
    preview_.VertRuler().SetMarker(at.y() + rulerOffsetY_ - 10);

    // This takes away the scroll offsets that moved() adds, giving coordinates in the same space
    // as PageLayoutRect.
    const int x = at.x() - preview_.OffsetX();
    const int y = at.y() - preview_.OffsetY();
    const double factor = preview_.ZoomFactor();
    TKSEndPages& pages = preview_.Report()->EndPages;
    for (int index : visiblePages_) {
        const graphics::Rect r = preview_.PageLayoutRect(index);
        const TKSEndPage* page = pages.Page(index);
        // Only pages listed by the last paint whose objects are still loaded are hit-tested.
        if (!page || x < r.left || x >= r.right || y < r.top || y >= r.bottom || !page->LoadedPage())
            continue;
        // Dividing by the zoom factor gives page pixels at 100 %. For example, 150 pixels into the
        // page at factor 1.5 is page pixel 100.
        const int px = roundHalfEven((x - r.left) / factor);
        const int py = roundHalfEven((y - r.top) / factor);
        // Object positions are measured from the printable area, so the left and top margins are
        // added before testing.
        const int marginLeft = toScreenPixels(page->MarginLeft, ksutMMThousandths);
        const int marginTop = toScreenPixels(page->MarginTop, ksutMMThousandths);
        const auto& objects = page->LoadedPage()->Objects();
        // The list is walked from the end, so when objects overlap, the one later in the list is
        // found.
        for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
            TKSView& view = **it;
            const int left = view.spLeft() + marginLeft;
            const int top = view.spTop() + marginTop;
            if (px >= left && px < left + view.spWidth() && py >= top && py < top + view.spHeight()) {
                hoverView_ = &view;
                hoverPageNo_ = index + 1;
                // An object with a Url gets the hand cursor and shows its link in status panel 1.
                // Otherwise the object's own Cursor is used.
                if (!view.Url.empty()) {
                    cursor = hostui::crHandPoint;
                    link = view.Url;
                } else {
                    cursor = view.Cursor;
                }
                break;
            }
        }
        if (hoverView_)
            break;
    }
    // A cursor value with no Qt shape resets the widget to its default cursor.
    if (const Qt::CursorShape* shape = hostui::cursorShape(cursor))
        setCursor(*shape);
    else
        unsetCursor();
    preview_.SetStatusText(1, link);
}

void TKSDrawPanel::mouseReleaseEvent(QMouseEvent*)
{
    // Releasing any button ends the drag.
    dragging_ = false;
}

void TKSDrawPanel::mouseDoubleClickEvent(QMouseEvent*)
{
    // Qt delivers the double click in place of the second button-down, so
    // there is no further button-down to pass over.
    dragging_ = false;
    // EditPreparedReport takes a 0-based page, hence the current page minus one.
    if (mouseAllowed())
        preview_.Report()->EditPreparedReport(preview_.CurrentPage() - 1);
}

void TKSDrawPanel::wheelEvent(QWheelEvent* event)
{
    // Only the vertical wheel angle is used. Remainders carry over between events, so two deltas
    // of 60 give 0 notches and then 1. Division truncates toward zero, so -180 gives -1 notch and
    // keeps -60. MouseWheel is called even when there are 0 notches.
    wheelPending_ += event->angleDelta().y();
    const int notches = wheelPending_ / 120;
    wheelPending_ -= notches * 120;
    preview_.MouseWheel(notches);
    event->accept();
}
