// Dragging one control onto another within the program: the drag's start,
// the targets asked under the mouse, the drop and the end.
#include "hostui/controls_base.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

#include <cstdint>
#include <optional>

namespace hostui {

values::Variant eventObject(objectmodel::Object* object) { return values::Variant(static_cast<long long>(reinterpret_cast<std::intptr_t>(object))); }

objectmodel::Object* eventObjectOf(const values::Variant& value)
{
    return reinterpret_cast<objectmodel::Object*>(static_cast<std::intptr_t>(value.toInt64()));
}

namespace {

constexpr int crNoDrop = -13;
constexpr int kDefaultThreshold = 5;
// TDragState
constexpr int dsDragEnter = 0, dsDragLeave = 1, dsDragMove = 2;

// The one drag that can run at a time. Controls are reached only while their
// widgets live (a control deletes its widget when it goes).
struct Drag {
    Control* source = nullptr;
    QPointer<QWidget> sourceWidget;
    bool started = false;
    QPoint start;  // global, where the drag was asked for
    int threshold = kDefaultThreshold;
    Control* target = nullptr;
    QPointer<QWidget> targetWidget;
    QPoint targetPoint;  // in the target's coordinates
    bool accepted = false;
    bool cursorSet = false;
};

std::optional<Drag> drag;

bool alive(Control* control, const QPointer<QWidget>& widget) { return control && widget && control->widget() == widget; }

void setCursor(int cursor)
{
    const Qt::CursorShape* shape = cursorShape(cursor);
    const QCursor wanted(shape ? *shape : Qt::ArrowCursor);
    if (drag->cursorSet)
        QApplication::changeOverrideCursor(wanted);
    else
        QApplication::setOverrideCursor(wanted);
    drag->cursorSet = true;
}

// Sees the mouse and Escape anywhere in the program while a drag is pending.
class DragWatcher : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override;
};

DragWatcher& watcher()
{
    static DragWatcher* w = new DragWatcher;
    return *w;
}

void finish(bool drop);

// The target's OnDragOver: Accept starts True for a control with a handler,
// False for one without.
bool askTarget(Control& target, const QPoint& point, int state)
{
    if (!target.onDragOver)
        return false;
    objectmodel::EventArgs args{eventObject(drag->source), values::Variant(point.x()), values::Variant(point.y()), values::Variant(state), values::Variant(true)};
    target.onDragOver(&target, args);
    return args.size() > 4 && args[4].toBool();
}

void moved(const QPoint& global)
{
    if (!drag->started) {
        if ((global - drag->start).manhattanLength() < drag->threshold)
            return;
        drag->started = true;
    }
    Control* under = controlOfWidget(QApplication::widgetAt(global));
    if (!alive(drag->target, drag->targetWidget))
        drag->target = nullptr;
    if (drag->target && drag->target != under) {
        askTarget(*drag->target, drag->target->widget()->mapFromGlobal(global), dsDragLeave);
        if (!drag)
            return;  // the handler ended the drag
    }
    const bool entering = under && under != drag->target;
    drag->target = under;
    drag->targetWidget = under ? under->widget() : nullptr;
    drag->accepted = false;
    if (under) {
        drag->targetPoint = under->widget()->mapFromGlobal(global);
        const bool accepted = askTarget(*under, drag->targetPoint, entering ? dsDragEnter : dsDragMove);
        if (!drag)
            return;
        drag->accepted = accepted;
    }
    if (alive(drag->source, drag->sourceWidget))
        setCursor(drag->accepted ? drag->source->dragCursor() : crNoDrop);
}

bool DragWatcher::eventFilter(QObject*, QEvent* event)
{
    if (!drag)
        return false;
    switch (event->type()) {
    case QEvent::MouseMove:
        moved(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        return false;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            const bool started = drag->started;
            finish(started);
            return started;  // a drag's release is no click
        }
        return false;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            finish(false);
            return true;
        }
        return false;
    default:
        return false;
    }
}

// Ends the drag; with `drop` an accepting target gets OnDragDrop. The source
// hears OnEndDrag with the target (nil when nothing took it) once a drag had
// started.
void finish(bool drop)
{
    Drag ended = *drag;
    drag.reset();
    qApp->removeEventFilter(&watcher());
    if (ended.cursorSet)
        QApplication::restoreOverrideCursor();
    if (!ended.started)
        return;
    Control* target = alive(ended.target, ended.targetWidget) && ended.accepted ? ended.target : nullptr;
    const bool sourceAlive = alive(ended.source, ended.sourceWidget);
    if (target && drop && target->onDragDrop) {
        objectmodel::EventArgs args{eventObject(sourceAlive ? ended.source : nullptr), values::Variant(ended.targetPoint.x()),
                       values::Variant(ended.targetPoint.y())};
        target->onDragDrop(target, args);
    }
    if (alive(ended.source, ended.sourceWidget) && ended.source->onEndDrag) {
        const bool dropped = target && drop;
        objectmodel::EventArgs args{eventObject(dropped ? target : nullptr), values::Variant(dropped ? ended.targetPoint.x() : 0),
                       values::Variant(dropped ? ended.targetPoint.y() : 0)};
        ended.source->onEndDrag(ended.source, args);
    }
}

} // namespace

void Control::beginDrag(bool immediate, int threshold, const QPoint* from)
{
    if (!widget_)
        throw objectmodel::ComponentError("Control has no window");
    if (drag)
        finish(false);  // one drag at a time
    drag.emplace();
    drag->source = this;
    drag->sourceWidget = widget_;
    drag->start = from ? *from : QCursor::pos();
    drag->threshold = threshold < 0 ? kDefaultThreshold : threshold;
    qApp->installEventFilter(&watcher());
    if (immediate) {
        drag->started = true;
        moved(drag->start);
    }
}

void Control::endDrag(bool drop)
{
    if (dragging())
        finish(drop);
}

bool Control::dragging() const { return drag && drag->source == this && drag->started; }

Control* Control::dragTarget() { return drag && alive(drag->target, drag->targetWidget) ? drag->target : nullptr; }

void Control::cancelDrag()
{
    if (drag)
        finish(false);
}

bool Control::dragPending() { return drag.has_value(); }

} // namespace hostui
