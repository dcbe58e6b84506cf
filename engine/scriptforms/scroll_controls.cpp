// Scroll bar and scroll box: property tables and the Qt scroll bar and scroll
// area behind them.
#include "scriptforms/scroll_controls.h"

#include "objectmodel/component.h"

#include <QChildEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

using objectmodel::ClassInfo;

// --- TKSScriptScrollBar ------------------------------------------------------------------

const ClassInfo& TKSScriptScrollBar::staticClassInfo()
{
    // TScrollBar builds on WinControl's table plus the tab properties. The defaults match the
    // constructor's range 0..100 and page step 1.
    static const ClassInfo info =
        hostui::withTabProperties(ClassInfo::define<TKSScriptScrollBar>("TScrollBar", &WinControl::staticClassInfo()))
            .prop("Kind", &TKSScriptScrollBar::kind, &TKSScriptScrollBar::setKind).type("TScrollBarKind").byDefault(0)
            .prop("Min", &TKSScriptScrollBar::min, &TKSScriptScrollBar::setMin).byDefault(0)
            .prop("Max", &TKSScriptScrollBar::max, &TKSScriptScrollBar::setMax).byDefault(100)
            .prop("Position", &TKSScriptScrollBar::position, &TKSScriptScrollBar::setPosition).byDefault(0)
            .prop("SmallChange", &TKSScriptScrollBar::smallChange, &TKSScriptScrollBar::setSmallChange).byDefault(1)
            .prop("LargeChange", &TKSScriptScrollBar::largeChange, &TKSScriptScrollBar::setLargeChange).byDefault(1)
            .event("OnChange", "TNotifyEvent", &TKSScriptScrollBar::onChange);
    return info;
}

// The bar starts horizontal, which is Kind 0.
TKSScriptScrollBar::TKSScriptScrollBar(Component* owner) : WinControl(owner, new QScrollBar(Qt::Horizontal), graphics::clBtnFace, true)
{
    bar()->setRange(0, 100);
    bar()->setPageStep(1);
    setBounds(0, 0, 121, 16);
    // valueChanged also fires for Position, Min, Max and SetParams changes made from script, so
    // OnChange fires for those too, not just for user scrolling.
    QObject::connect(bar(), &QScrollBar::valueChanged, bar(), [this] { fire(onChange); });
}

QScrollBar* TKSScriptScrollBar::bar() const { return static_cast<QScrollBar*>(widget()); }

// Kind is 1 for vertical and 0 otherwise. setKind makes only the value 1 vertical; any other value
// means horizontal.
int TKSScriptScrollBar::kind() const { return bar() && bar()->orientation() == Qt::Vertical ? 1 : 0; }

void TKSScriptScrollBar::setKind(int kind)
{
    if (bar())
        bar()->setOrientation(kind == 1 ? Qt::Vertical : Qt::Horizontal);
}

int TKSScriptScrollBar::min() const { return bar() ? bar()->minimum() : 0; }
// Min, Max and Position all go through setParams with the other two current values. Example: with
// Max 100, setMin(150) throws instead of inverting the range.
void TKSScriptScrollBar::setMin(int min) { setParams(position(), min, max()); }
int TKSScriptScrollBar::max() const { return bar() ? bar()->maximum() : 0; }
void TKSScriptScrollBar::setMax(int max) { setParams(position(), min(), max); }
int TKSScriptScrollBar::position() const { return bar() ? bar()->value() : 0; }
void TKSScriptScrollBar::setPosition(int position) { setParams(position, min(), max()); }
// With no widget, the getters fall back to 0 for Min, Max and Position and to 1 for the steps.
int TKSScriptScrollBar::smallChange() const { return bar() ? bar()->singleStep() : 1; }

void TKSScriptScrollBar::setSmallChange(int step)
{
    if (bar())
        bar()->setSingleStep(step);
}

int TKSScriptScrollBar::largeChange() const { return bar() ? bar()->pageStep() : 1; }

void TKSScriptScrollBar::setLargeChange(int step)
{
    if (bar())
        bar()->setPageStep(step);
}

void TKSScriptScrollBar::setParams(int position, int min, int max)
{
    // The range check comes before the widget check, so an inverted range throws even without a
    // widget.
    if (max < min)
        throw objectmodel::ComponentError("Scroll bar property out of range");
    if (!bar())
        return;
    bar()->setRange(min, max);
    // The range is set first, so the value is clamped against the new bounds. Example: (150, 0,
    // 100) sets position 100, and (-5, 0, 100) sets 0.
    bar()->setValue(std::clamp(position, min, max));
}

// --- TKSControlScrollBar -----------------------------------------------------------

const ClassInfo& TKSControlScrollBar::staticClassInfo()
{
    // TControlScrollBar is a Persistent with no factory. It exists only as a box's HorzScrollBar
    // or VertScrollBar.
    static const ClassInfo info =
        ClassInfo::define<TKSControlScrollBar>("TControlScrollBar", &Persistent::staticClassInfo())
            .noFactory()
            .prop("Increment", &TKSControlScrollBar::increment, &TKSControlScrollBar::setIncrement).byDefault(8)
            .prop("Margin", &TKSControlScrollBar::margin, &TKSControlScrollBar::setMargin).byDefault(0)
            .prop("Range", &TKSControlScrollBar::range, &TKSControlScrollBar::setRange).byDefault(0)
            .prop("Position", &TKSControlScrollBar::position, &TKSControlScrollBar::setPosition).byDefault(0)
            .prop("Tracking", &TKSControlScrollBar::tracking, &TKSControlScrollBar::setTracking).byDefault(false)
            .prop("Visible", &TKSControlScrollBar::visible, &TKSControlScrollBar::setVisible).byDefault(true);
    return info;
}

void TKSControlScrollBar::assign(const objectmodel::Persistent& source)
{
    // A source that is not a control scroll bar falls through to Persistent::assign.
    const auto* other = dynamic_cast<const TKSControlScrollBar*>(&source);
    if (!other) {
        Persistent::assign(source);
        return;
    }
    setVisible(other->visible());
    // Range is copied only when there is no box or the box does not scroll automatically, because
    // setRange would switch automatic scrolling off.
    if (!box_ || !box_->autoScroll())
        setRange(other->range());
    setIncrement(other->increment());
    setMargin(other->margin());
    setTracking(other->tracking());
    // Position goes last, so it is clamped against the range copied just before.
    setPosition(other->position());
}

QScrollBar* TKSControlScrollBar::bar() const
{
    QScrollArea* area = box_ ? box_->area() : nullptr;
    if (!area)
        return nullptr;
    // kind_ 1 selects the area's vertical bar and anything else the horizontal one. Without a box
    // or area the bar is null, and the accessors use their fallbacks.
    return kind_ == 1 ? area->verticalScrollBar() : area->horizontalScrollBar();
}

void TKSControlScrollBar::setRange(int range)
{
    // An explicit range turns the box's automatic scrolling off, so later child moves no longer
    // overwrite it.
    if (box_)
        box_->autoScroll_ = false;
    // Negative ranges are stored as 0.
    range_ = std::max(range, 0);
    if (box_)
        box_->applyRanges();
}

int TKSControlScrollBar::position() const { return bar() ? bar()->value() : 0; }

void TKSControlScrollBar::setPosition(int position)
{
    // Content sizes are brought up to date first, so the bar's maximum is current before the
    // clamp. Example: maximum 200, position 500 sets 200.
    if (box_)
        box_->applyRanges();
    if (bar())
        bar()->setValue(std::clamp(position, 0, bar()->maximum()));
}

// The fallback 8 matches the Increment default in the class table.
int TKSControlScrollBar::increment() const { return bar() ? bar()->singleStep() : 8; }

void TKSControlScrollBar::setIncrement(int increment)
{
    // Steps outside 1..32767 are clamped: 0 becomes 1.
    if (bar())
        bar()->setSingleStep(std::clamp(increment, 1, 32767));
}

bool TKSControlScrollBar::tracking() const { return bar() && bar()->hasTracking(); }

void TKSControlScrollBar::setTracking(bool tracking)
{
    if (bar())
        bar()->setTracking(tracking);
}

void TKSControlScrollBar::setVisible(bool visible)
{
    // The flag is stored even when there is no scroll area yet.
    visible_ = visible;
    QScrollArea* area = box_ ? box_->area() : nullptr;
    if (!area)
        return;
    // Visible does not force the bar on: ScrollBarAsNeeded shows it only while the content is
    // larger than the viewport.
    const Qt::ScrollBarPolicy policy = visible ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    if (kind_ == 1)
        area->setVerticalScrollBarPolicy(policy);
    else
        area->setHorizontalScrollBarPolicy(policy);
}

// --- TKSScriptScrollBox ------------------------------------------------------------------

const ClassInfo& TKSScriptScrollBox::staticClassInfo()
{
    // AutoScroll defaults to true. BorderStyle 1 is the framed style that the constructor's
    // QScrollArea starts with.
    static const ClassInfo info =
        hostui::withTabProperties(ClassInfo::define<TKSScriptScrollBox>("TScrollBox", &WinControl::staticClassInfo()))
            .prop("AutoScroll", &TKSScriptScrollBox::autoScroll, &TKSScriptScrollBox::setAutoScroll).byDefault(true)
            .prop("BorderStyle", &TKSScriptScrollBox::borderStyle, &TKSScriptScrollBox::setBorderStyle).type("TBorderStyle")
            .byDefault(1)
            .object("HorzScrollBar", TKSControlScrollBar::staticClassInfo(), &TKSScriptScrollBox::horzScrollBar,
                    &TKSScriptScrollBox::setHorzScrollBar)
            .object("VertScrollBar", TKSControlScrollBar::staticClassInfo(), &TKSScriptScrollBox::vertScrollBar,
                    &TKSScriptScrollBox::setVertScrollBar);
    return info;
}

namespace {

// Tells the box when a control on its scrolled area comes, goes, moves or
// changes size. Lives as the scrolled area's child, so it goes with it.
class AutoRangeWatch : public QObject {
public:
    // The watcher's parent is the scrolled area, and it filters that area's events.
    AutoRangeWatch(QWidget* content, TKSScriptScrollBox* box) : QObject(content), content_(content), box_(box)
    {
        content->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::ChildAdded:
            // Each widget later added to the scrolled area gets the filter too, so its moves and
            // resizes are seen. The watcher itself is skipped.
            if (watched == content_ && static_cast<QChildEvent*>(event)->child() != this)
                static_cast<QChildEvent*>(event)->child()->installEventFilter(this);
            break;
        case QEvent::ChildRemoved:
            // Removing a child from the scrolled area recomputes the ranges.
            if (watched == content_)
                box_->autoRange();
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            // Only the children's own geometry events recompute. The scrolled area's resizes,
            // which applyRanges itself causes, are ignored, so recomputing does not trigger
            // itself.
            if (watched != content_)
                box_->autoRange();
            break;
        default: break;
        }
        // Returning false lets every event reach its target as usual.
        return false;
    }

private:
    QWidget* content_;
    TKSScriptScrollBox* box_;
};

} // namespace

// The scrolled area lives as long as the scroll area (its child).
TKSScriptScrollBox::TKSScriptScrollBox(Component* owner)
    : WinControl(owner, new QScrollArea, graphics::clBtnFace, false), content_(new QWidget), horz_(this, 0),
      vert_(this, 1)
{
    // With widgetResizable off, the scrolled area keeps the size applyRanges gives it instead of
    // following the viewport.
    area()->setWidgetResizable(false);
    area()->setWidget(content_);
    // The watcher is owned by the scrolled area through its QObject parent and is not stored.
    new AutoRangeWatch(content_, this);
    setBounds(0, 0, 185, 41);
    applyRanges();
}

void TKSScriptScrollBox::setAutoScroll(bool on)
{
    autoScroll_ = on;
    // Turning AutoScroll on recomputes the ranges; turning it off makes autoRange return early and
    // leaves them as they are.
    autoRange();
}

void TKSScriptScrollBox::enableAutoRange()
{
    // The counter never goes below zero. The ranges are recomputed only when the last lock is
    // released.
    if (autoRangeLocks_ > 0 && --autoRangeLocks_ == 0)
        autoRange();
}

void TKSScriptScrollBox::autoRange()
{
    // Nothing is recomputed while AutoScroll is off, while locks are held, or without a scroll
    // area.
    if (!autoScroll_ || autoRangeLocks_ > 0 || !area())
        return;
    int right = 0, bottom = 0;
    for (const QObject* child : content_->children()) {
        const auto* w = qobject_cast<const QWidget*>(child);
        // Only widgets that are direct children of the scrolled area and visible within it count
        // toward the extent.
        if (!w || !w->isVisibleTo(content_))
            continue;
        // Example: a child at x 10 and 50 wide has right() 59, giving 60. With margin 5, the
        // horizontal range becomes 65.
        right = std::max(right, w->geometry().right() + 1);
        bottom = std::max(bottom, w->geometry().bottom() + 1);
    }
    // range_ is written directly rather than through setRange, so automatic scrolling stays on.
    // With no visible children the range is 0, and no margin is added.
    horz_.range_ = right > 0 ? right + horz_.margin() : 0;
    vert_.range_ = bottom > 0 ? bottom + vert_.margin() : 0;
    applyRanges();
}

QScrollArea* TKSScriptScrollBox::area() const { return static_cast<QScrollArea*>(widget()); }

// The scrolled area is reported as the client widget only while the scroll area exists.
QWidget* TKSScriptScrollBox::clientWidget() const { return area() ? content_ : nullptr; }

// Only NoFrame reads back as 0. setBorderStyle maps 0 to NoFrame and every other value to
// StyledPanel.
int TKSScriptScrollBox::borderStyle() const { return area() && area()->frameShape() == QFrame::NoFrame ? 0 : 1; }

void TKSScriptScrollBox::setBorderStyle(int style)
{
    if (area())
        area()->setFrameShape(style == 0 ? QFrame::NoFrame : QFrame::StyledPanel);
}

void TKSScriptScrollBox::applyRanges()
{
    if (!area())
        return;
    const QSize visible = area()->viewport()->size();
    // The scrolled area is never smaller than the viewport. Example: viewport 180 wide, range 300
    // gives width 300 and room to scroll; range 100 gives 180, so nothing scrolls.
    content_->resize(std::max(horz_.range(), visible.width()), std::max(vert_.range(), visible.height()));
}
