// Host controls, common part: the widget wrapper, its published properties,
// pictures, and the key codes of key events.
#include "hostui/controls_base.h"

#include "graphics/font_resolver.h"
#include "graphics/graphic.h"
#include "hostui/controls_form.h"
#include "platform/qtext.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QToolTip>
#include <QWidget>

#include <algorithm>
#include <cstdint>

namespace hostui {

namespace {
// Marks the widgets that are a control's own (not inner parts of one).
constexpr const char* kControlWidget = "tkControlWidget";
} // namespace

// Walks up from the widget to the first ancestor that a Control constructor marked. An inner part
// of a compound widget therefore maps to the control that owns it. The result is null when no
// widget on the way is marked.
Control* controlOfWidget(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant mark = w->property(kControlWidget);
        if (mark.isValid())
            return static_cast<Control*>(mark.value<void*>());
    }
    return nullptr;
}

// Routes the widget's events to its control while both exist.
class Control::EventFilter : public QObject {
public:
    // The filter is a child of the widget, so it is deleted along with the widget. detach lets the
    // control's destructor cut the link before that happens.
    EventFilter(Control* control, QWidget* widget) : QObject(widget), control_(control) {}
    void detach() { control_ = nullptr; }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!control_)
            return false;
        // Key preview comes first: when the form's handler takes the key, the widget never sees
        // it.
        if (event->type() == QEvent::KeyPress && control_->previewKey(watched, static_cast<QKeyEvent*>(event)))
            return true;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                control_->leftButtonDown_ = true;
                // In automatic drag mode (1, dmAutomatic) a left press on the control's own
                // widget, not one of its inner parts, starts a drag at the press's global
                // position. It does so only when no drag is already pending.
                if (control_->dragMode_ == 1 && watched == control_->widget_ && !dragPending()) {
                    const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
                    control_->beginDrag(false, -1, &at);
                }
            }
            break;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                control_->leftButtonDown_ = false;
            break;
        case QEvent::Resize:
            // When the client widget is resized, the aligned children are placed again to fit its
            // new size.
            if (watched == control_->clientWidget())
                control_->realign();
            break;
        default:
            break;
        }
        // hintEvent swallows Qt's own ToolTip events. Every other event goes on to widgetEvent,
        // which declines it unless a subclass handles it.
        if (control_->hintEvent(event))
            return true;
        return control_->widgetEvent(event);
    }

private:
    Control* control_;
};

// Maps the negative cursor codes to Qt shapes. 0, -5 and any unlisted code give null, and
// setCursor then unsets the widget's cursor so that it shows its parent's. The pointer points into
// a static table, so it stays valid.
const Qt::CursorShape* cursorShape(int cursor)
{
    struct Entry { int cursor; Qt::CursorShape shape; };
    static const Entry table[] = {
        {-1, Qt::BlankCursor}, {-2, Qt::ArrowCursor}, {-3, Qt::CrossCursor}, {-4, Qt::IBeamCursor},
        {-6, Qt::SizeBDiagCursor}, {-7, Qt::SizeVerCursor}, {-8, Qt::SizeFDiagCursor}, {-9, Qt::SizeHorCursor},
        {-10, Qt::UpArrowCursor}, {-11, Qt::WaitCursor}, {-12, Qt::DragMoveCursor}, {-13, Qt::ForbiddenCursor},
        {-14, Qt::SplitHCursor}, {-15, Qt::SplitVCursor}, {-16, Qt::DragCopyCursor}, {-17, Qt::WaitCursor},
        {-18, Qt::ForbiddenCursor}, {-19, Qt::BusyCursor}, {-20, Qt::WhatsThisCursor}, {-21, Qt::PointingHandCursor},
        {-22, Qt::SizeAllCursor},
    };
    for (const Entry& e : table) {
        if (e.cursor == cursor)
            return &e.shape;
    }
    return nullptr;
}

int virtualKeyOf(int qtKey)
{
    // Qt's letter and digit key codes equal ASCII 'A' to 'Z' and '0' to '9'. The function keys are
    // contiguous, so Key_F5 gives VK_F1 + 4. Keys that are not listed give 0.
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return qtKey;  // the same codes as upper-case ASCII and the digits
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return VK_F1 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    default: return 0;
    }
}

// Only Shift, Alt and Control are carried over; other modifiers such as Meta are dropped.
int shiftStateOf(Qt::KeyboardModifiers modifiers)
{
    int state = 0;
    if (modifiers & Qt::ShiftModifier)
        state |= ssShift;
    if (modifiers & Qt::AltModifier)
        state |= ssAlt;
    if (modifiers & Qt::ControlModifier)
        state |= ssCtrl;
    return state;
}

// --- Control ---------------------------------------------------------------

namespace {
const objectmodel::EnumType kAlignType("TAlign", {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"});
const objectmodel::EnumType kDragModeType("TDragMode", {"dmManual", "dmAutomatic"});
} // namespace

const objectmodel::ClassInfo& Control::staticClassInfo()
{
    // Parent is published but marked notStored, and setting it goes through setParent with its
    // cycle check. The DragCursor default of -12 is the drag-move shape in cursorShape.
    static const objectmodel::ClassInfo info = objectmodel::ClassInfo::define<Control>("TControl", &objectmodel::Component::staticClassInfo())
        .object("Parent", "TWinControl", &WinControl::staticClassInfo, &Control::parent,
                [](Control& c, Control* p) { c.setParent(p); }).notStored()
        .prop("Left", &Control::left, &Control::setLeft)
        .prop("Top", &Control::top, &Control::setTop)
        .prop("Width", &Control::width, &Control::setWidth)
        .prop("Height", &Control::height, &Control::setHeight)
        .enumeration("Align", kAlignType, &Control::align, &Control::setAlign).byDefault(0)
        .enumeration("DragMode", kDragModeType, &Control::dragMode, &Control::setDragMode).byDefault(0)
        .prop("DragCursor", &Control::dragCursor, &Control::setDragCursor).type("TCursor").byDefault(-12)
        .prop("Cursor", &Control::cursor, &Control::setCursor).type("TCursor").byDefault(0)
        .prop("Hint", &Control::hint, &Control::setHint)
        .prop("Color", &Control::color, &Control::setColor).type("TColor").byDefault(graphics::clBtnFace)
        .object("Font", objectmodel::FontObject::staticClassInfo(), &Control::font, &Control::setFont)
        .prop("ParentColor", &Control::parentColor, &Control::setParentColor).byDefault(false)
        .prop("ParentFont", &Control::parentFont, &Control::setParentFont).byDefault(false)
        .prop("ShowHint", &Control::showHint, &Control::setShowHint).byDefault(true)
        .prop("ParentShowHint", &Control::parentShowHint, &Control::setParentShowHint).byDefault(false)
        .prop("Enabled", &Control::enabled, &Control::setEnabled).byDefault(true)
        .prop("Visible", &Control::visible, &Control::setVisible).byDefault(true)
        .event("OnDragOver", "TDragOverEvent", &Control::onDragOver)
        .event("OnDragDrop", "TDragDropEvent", &Control::onDragDrop)
        .event("OnEndDrag", "TEndDragEvent", &Control::onEndDrag)
        .noFactory();
    return info;
}

Control::Control(objectmodel::Component* owner, QWidget* widget, graphics::Color defaultColor)
    : objectmodel::Component(owner), widget_(widget), color_(defaultColor)
{
    filter_ = new EventFilter(this, widget);
    widget->installEventFilter(filter_);
    // The mark holds this control as a void*, which controlOfWidget casts back to a Control.
    widget->setProperty(kControlWidget, QVariant::fromValue(static_cast<void*>(this)));
    style_ = csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks;
    // Any change marks the font as assigned. A change made outside an inheriting step ends
    // following the parent's font and the desktop font, while inherited changes set inheriting_ so
    // that both flags stay.
    font_.onChange = [this] {
        fontAssigned_ = true;
        if (!inheriting_) {
            parentFont_ = false;
            desktopFont_ = false;
        }
        applyFont();
    };
}

Control::~Control()
{
    // The children lose their parent link, so that they never erase themselves from this control's
    // list once it is gone.
    for (Control* child : controls_)
        child->parent_ = nullptr;
    controls_.clear();
    if (parent_) {
        std::erase(parent_->controls_, this);
        // An aligned, visible control that leaves frees its space, so the parent places the
        // remaining children again.
        if (align_ != alNone && visible_)
            parent_->realign();
    }
    if (widget_) {
        // Detaching first means that events sent while the widget is being deleted reach no
        // control that is part-way through destruction.
        filter_->detach();
        widget_->disconnect();
        delete widget_;
    }
}

void Control::setParent(Control* parent)
{
    if (parent == parent_)
        return;
    // Walks up from the new parent. Finding this control there means the change would make a
    // cycle, for example a control becoming the parent of its own grandparent. The throw comes
    // before any state changes.
    for (const Control* p = parent; p; p = p->parent_) {
        if (p == this)
            throw objectmodel::ComponentError("A control cannot be its own parent");
    }
    Control* previous = parent_;
    if (parent_)
        std::erase(parent_->controls_, this);
    parent_ = parent;
    if (parent_)
        parent_->controls_.push_back(this);
    // The old parent places its remaining aligned children again, without this control.
    if (previous && align_ != alNone)
        previous->realign();
    if (!widget_)
        return;
    // The widget goes into the parent's client widget, which may be an inner widget rather than
    // the parent's own. Without a parent it becomes top-level.
    widget_->setParent(parent_ ? parent_->clientWidget() : nullptr);
    applyGeometry();
    inheritFromParent();
    // Visibility is applied only under a parent, so a parentless control's widget is never shown
    // as a window from here.
    if (parent_)
        widget_->setVisible(visible_);
    realignParent();
}

void Control::setParentComponent(objectmodel::Component* parent)
{
    if (auto* control = dynamic_cast<Control*>(parent))
        setParent(control);
}

void Control::setBounds(int left, int top, int width, int height)
{
    left_ = left;
    top_ = top;
    // Negative sizes are clamped to 0. Alignment then runs twice: first this control's children
    // are fitted to its new size, then its parent places its siblings.
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    applyGeometry();
    realign();
    realignParent();
}

void Control::applyGeometry()
{
    if (widget_)
        widget_->setGeometry(left_, top_, width_, height_);
}

void Control::setVisible(bool visible)
{
    const bool changed = visible_ != visible;
    visible_ = visible;
    // A parentless control can be hidden here but is never shown, which matches setParent.
    if (widget_ && (parent_ || !visible))
        widget_->setVisible(visible);
    // Only a real change realigns the parent, because hidden aligned controls take no space.
    if (changed)
        realignParent();
}

bool Control::enabled() const
{
    // WA_ForceDisabled is set only when the widget itself was disabled. A control inside a
    // disabled parent therefore still reports enabled, and a control with no widget reports
    // disabled.
    return widget_ && !widget_->testAttribute(Qt::WA_ForceDisabled);
}

void Control::setEnabled(bool enabled)
{
    if (widget_)
        widget_->setEnabled(enabled);
}

std::string Control::hint() const
{
    return hint_;
}

void Control::setHint(const std::string& hint)
{
    hint_ = hint;
    applyHint();
}

namespace {
// These settings are shared by every control: whether the application shows hints, and the delay
// before a hint shows and how long it stays, both in milliseconds.
bool hintsShown = true;
int pauseMs = 500;
int hidePauseMs = 2500;
// The control waiting for its hint to show (one at a time: the mouse is on one).
QPointer<QWidget> hintWaiting;
// One single-shot timer serves every control. It is created on first use under qApp, and the
// QPointer makes it be created again if it was destroyed. On timeout the hint shows only if the
// waiting widget still exists, still has a tooltip and is visible, and it then shows at the cursor
// for hidePauseMs.
QTimer* hintTimer()
{
    static QPointer<QTimer> timer;
    if (!timer) {
        timer = new QTimer(qApp);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, [] {
            if (hintWaiting && !hintWaiting->toolTip().isEmpty() && hintWaiting->isVisible())
                QToolTip::showText(QCursor::pos(), hintWaiting->toolTip(), hintWaiting, QRect(), hidePauseMs);
        });
    }
    return timer;
}
} // namespace

int hintPause() { return pauseMs; }
int hintHidePause() { return hidePauseMs; }
// Negative pauses are clamped to 0.
void setHintPause(int ms) { pauseMs = std::max(ms, 0); }
void setHintHidePause(int ms) { hidePauseMs = std::max(ms, 0); }

// Qt's own tooltip (after its fixed delay, for its own time) is replaced by
// one after HintPause, shown for HintHidePause; leaving or pressing ends it.
bool Control::hintEvent(QEvent* event)
{
    if (!widget_ || widget_->toolTip().isEmpty())
        return false;
    switch (event->type()) {
    // Entering a widget makes it the one waiting and restarts the timer, which replaces any widget
    // that was waiting before.
    case QEvent::Enter:
        hintWaiting = widget_;
        hintTimer()->start(pauseMs);
        return false;
    case QEvent::Leave:
    case QEvent::MouseButtonPress:
        // The waiting widget is cleared only when it is this one, so a Leave that arrives after
        // another widget's Enter does not cancel that widget's hint.
        if (hintWaiting == widget_) {
            hintTimer()->stop();
            hintWaiting = nullptr;
        }
        QToolTip::hideText();
        return false;
    case QEvent::ToolTip:
        // Consuming Qt's ToolTip event keeps its own tooltip from ever showing.
        return true;
    default:
        return false;
    }
}

bool applicationShowsHints()
{
    return hintsShown;
}

void setApplicationShowsHints(bool show)
{
    hintsShown = show;
    std::vector<Control*> pending;
    // Starts from every control among the screen's components and visits all of their descendants
    // depth-first through an explicit stack, setting each tooltip again.
    for (objectmodel::Component* c : objectmodel::screen::components())
        if (auto* control = dynamic_cast<Control*>(c))
            pending.push_back(control);
    while (!pending.empty()) {
        Control* control = pending.back();
        pending.pop_back();
        control->applyHint();
        pending.insert(pending.end(), control->controls_.begin(), control->controls_.end());
    }
}

// The tooltip carries the hint only while hints show; Qt shows any non-empty one.
void Control::applyHint()
{
    if (widget_)
        widget_->setToolTip(showHint_ && hintsShown ? platform::toQString(hint_) : QString());
}

void Control::setShowHint(bool show)
{
    // Setting ShowHint directly ends inheriting it. Children that inherit ShowHint then take the
    // new value.
    parentShowHint_ = false;
    showHint_ = show;
    applyHint();
    for (Control* child : controls_)
        child->inheritFromParent();
}

void Control::setParentShowHint(bool inherit)
{
    parentShowHint_ = inherit;
    inheritFromParent();
}

void Control::setParentFont(bool inherit)
{
    parentFont_ = inherit;
    inheritFromParent();
}

void Control::setParentColor(bool inherit)
{
    parentColor_ = inherit;
    inheritFromParent();
}

// Takes what the Parent* flags ask for from the parent and hands it on to
// the children that inherit from this control in turn.
void Control::inheritFromParent()
{
    if (!parent_)
        return;
    // Hint and colour are copied only when they differ, so the widget is not updated for nothing.
    if (parentShowHint_ && showHint_ != parent_->showHint_) {
        showHint_ = parent_->showHint_;
        applyHint();
    }
    if (parentColor_ && color_ != parent_->color_) {
        color_ = parent_->color_;
        applyColor();
    }
    if (parentFont_) {
        // inheriting_ keeps the font's change handler from clearing parentFont_. It is reset even
        // when setFont throws.
        inheriting_ = true;
        try {
            font_.setFont(parent_->font_.font());
        } catch (...) {
            inheriting_ = false;
            throw;
        }
        inheriting_ = false;
        return;  // the font's change handler passed it on
    }
    for (Control* child : controls_)
        child->inheritFromParent();
}

void Control::setCursor(int cursor)
{
    cursor_ = cursor;
    if (!widget_)
        return;
    if (const Qt::CursorShape* shape = cursorShape(cursor))
        widget_->setCursor(*shape);
    else
        widget_->unsetCursor();
}

void Control::setColor(graphics::Color color)
{
    parentColor_ = false;
    color_ = color;
    applyColor();
    for (Control* child : controls_)
        child->inheritFromParent();
}

void Control::applyColor()
{
    // System colours, which are not RGB, leave the palette as it is.
    if (!widget_ || !graphics::isRgbColor(color_))
        return;
    QPalette palette = widget_->palette();
    palette.setColor(QPalette::Window, graphics::toQColor(color_));
    widget_->setPalette(palette);
}

void Control::applyFont()
{
    if (!widget_)
        return;
    QFont font = graphics::makeQFont(font_.font().logical());
    font.setHintingPreference(QFont::PreferDefaultHinting);
    widget_->setFont(font);
    QPalette palette = widget_->palette();
    // Only an RGB font colour becomes the window text colour. Otherwise the palette keeps its
    // current text colour.
    if (graphics::isRgbColor(font_.font().color()))
        palette.setColor(QPalette::WindowText, graphics::toQColor(font_.font().color()));
    widget_->setPalette(palette);
    fontChanged();
    for (Control* child : controls_)
        child->inheritFromParent();
}

void Control::scaleBy(int multiplier, int divisor)
{
    // A divisor of 0 throws. Sizes are computed in 64 bits and truncate toward zero: a width of
    // 101 scaled by 3/2 becomes 151. The control keeps its own position, while its children's
    // positions are scaled as well.
    if (divisor == 0)
        throw objectmodel::ComponentError("ScaleBy: the divisor is 0");
    setBounds(left_, top_, int(std::int64_t(width()) * multiplier / divisor),
                       int(std::int64_t(height()) * multiplier / divisor));
    scaleFont(multiplier, divisor);
    scaleChildren(multiplier, divisor);
}

void Control::scaleChildren(int multiplier, int divisor)
{
    // Each child's position is scaled within its parent's client area, and then its font and its
    // own children are scaled too.
    for (Control* child : std::vector<Control*>(controls_)) {
        auto scaled = [&](int v) { return int(std::int64_t(v) * multiplier / divisor); };
        child->setBounds(scaled(child->left_), scaled(child->top_), scaled(child->width()), scaled(child->height()));
        child->scaleFont(multiplier, divisor);
        child->scaleChildren(multiplier, divisor);
    }
}

// An inheriting font follows the parent's, which is scaled already.
void Control::scaleFont(int multiplier, int divisor)
{
    if (parentFont_ && parent_)
        return;
    graphics::Font font = font_.font();
    font.setHeight(int(std::int64_t(font.height()) * multiplier / divisor));
    // inheriting_ also keeps the desktop-font flag as it is.
    inheriting_ = true;  // scaling keeps ParentFont as it is
    font_.setFont(font);
    inheriting_ = false;
}

QImage Control::grabImage() const
{
    return widget_ ? widget_->grab().toImage() : QImage();
}

Form* Control::parentForm() const
{
    // The search starts with this control, so a form returns itself.
    for (const Control* c = this; c; c = c->parent_) {
        if (auto* form = dynamic_cast<Form*>(const_cast<Control*>(c)))
            return form;
    }
    return nullptr;
}

bool Control::widgetEvent(QEvent*)
{
    return false;
}

// Only the innermost control around the focused widget previews, so a key
// that travels up through the parents reaches the form's handler once.
bool Control::previewKey(QObject* watched, QKeyEvent* event)
{
    Form* form = parentForm();
    // The form itself never previews, and nothing is previewed unless the form has KeyPreview set.
    if (!form || form == this || !form->keyPreview())
        return false;
    // The window's focus widget: the application's needs an active window.
    QWidget* inner = widget_ ? widget_->window()->focusWidget() : nullptr;
    // Climbs from the focus widget to the nearest widget that carries a control mark, which is the
    // innermost control around the focus.
    while (inner && !inner->property(kControlWidget).isValid())
        inner = inner->parentWidget();
    // The key goes to the form only when that innermost control's widget is both the watched
    // object and this control's widget. Events filtered on inner parts or on ancestors are
    // skipped.
    if (!inner || inner != watched || inner != widget_)
        return false;
    return form->previewKeyDown(event);
}

void Control::fire(const objectmodel::MethodValue& handler, objectmodel::EventArgs args)
{
    handler(this, args);
}

// --- Desktop font ------------------------------------------------------------

objectmodel::FontObject& desktopFont()
{
    // Created on first use and never deleted. It starts from the application font's family, and
    // from its point size when that size is positive; a font set in pixels has no point size, so
    // the default size stays.
    static objectmodel::FontObject* font = [] {
        auto* f = new objectmodel::FontObject;
        const QFont app = QGuiApplication::font();
        graphics::Font initial = f->font();
        initial.setName(platform::fromQString(app.family()));
        if (app.pointSize() > 0)
            initial.setSize(app.pointSize());
        f->setFont(initial);
        // After a change, every screen component's tree of controls is searched, and the controls
        // that follow the desktop font take it again.
        f->onChange = [] {
            for (objectmodel::Component* c : objectmodel::screen::components()) {
                std::vector<Control*> pending;
                if (auto* control = dynamic_cast<Control*>(c))
                    pending.push_back(control);
                while (!pending.empty()) {
                    Control* control = pending.back();
                    pending.pop_back();
                    if (control->desktopFont_)
                        control->takeDesktopFont();
                    pending.insert(pending.end(), control->controls_.begin(), control->controls_.end());
                }
            }
        };
        return f;
    }();
    return *font;
}

void Control::setDesktopFont(bool follow)
{
    desktopFont_ = follow;
    // Turning this off only clears the flag; the control keeps the font it has.
    if (follow) {
        parentFont_ = false;
        takeDesktopFont();
    }
}

void Control::takeDesktopFont()
{
    inheriting_ = true;
    try {
        font_.setFont(hostui::desktopFont().font());
    } catch (...) {
        inheriting_ = false;
        throw;
    }
    inheriting_ = false;
}

// --- Alignment ---------------------------------------------------------------

void Control::setAlign(int align)
{
    if (align < alNone || align > alClient)
        throw objectmodel::ComponentError("Invalid Align value " + std::to_string(align));
    align_ = align;
    realignParent();
}

void Control::realignParent()
{
    if (parent_ && align_ != alNone)
        parent_->realign(this);
}

void Control::enableAlign()
{
    // Disabling alignment nests as a counter. Alignment runs again only when the last enable
    // brings it to 0 and a realign was asked for meanwhile. Extra enables at 0 do nothing.
    if (alignDisabled_ > 0 && --alignDisabled_ == 0 && alignmentNeeded_)
        realign();
}

QSize Control::clientSize() const
{
    const QWidget* client = clientWidget();
    return client ? client->size() : QSize(width(), height());
}

void Control::realign(const Control* changed)
{
    // aligning_ stops re-entry, since each setBounds below calls realignParent on this control.
    if (aligning_)
        return;  // the children's own moves below
    if (alignDisabled_ > 0) {
        alignmentNeeded_ = true;
        return;
    }
    alignmentNeeded_ = false;
    if (std::none_of(controls_.begin(), controls_.end(), [](const Control* c) { return c->align_ != alNone; }))
        return;
    aligning_ = true;
    const QSize size = clientSize();
    // The free rectangle shrinks as each side is filled, in the order top, bottom, left, right,
    // client. For a 200x100 client with a top control 20 high, a left control 50 wide and a client
    // control, they get (0,0,200,20), (0,20,50,80) and (50,20,150,80).
    int left = 0, top = 0, right = size.width(), bottom = size.height();
    for (int side : {alTop, alBottom, alLeft, alRight, alClient}) {
        std::vector<Control*> placed;
        for (Control* c : controls_)
            if (c->align_ == side && c->visible_)
                placed.push_back(c);
        // Nearer the side first: the order the user sees stays as it was.
        auto edge = [side](const Control* c) {
            switch (side) {
            case alTop: return c->top_;
            case alBottom: return -(c->top_ + c->height());
            case alLeft: return c->left_;
            case alRight: return -(c->left_ + c->width());
            default: return 0;
            }
        };
        std::stable_sort(placed.begin(), placed.end(), [&](const Control* a, const Control* b) {
            // Controls at the same edge put the one that just changed first, so a control moved
            // onto an occupied edge is placed before the control already there.
            return edge(a) < edge(b) || (edge(a) == edge(b) && a == changed && b != changed);
        });
        for (Control* c : placed) {
            const int w = c->width(), h = c->height();
            switch (side) {
            // Each control keeps its size across the side it is aligned to, and alClient controls
            // fill the whole remaining space.
            case alTop: c->setBounds(left, top, right - left, h); top += h; break;
            case alBottom: c->setBounds(left, bottom - h, right - left, h); bottom -= h; break;
            case alLeft: c->setBounds(left, top, w, bottom - top); left += w; break;
            case alRight: c->setBounds(right - w, top, w, bottom - top); right -= w; break;
            default: c->setBounds(left, top, right - left, bottom - top); break;
            }
        }
    }
    aligning_ = false;
}

// --- State and style ---------------------------------------------------------

unsigned Control::controlState() const
{
    // The stored bits for these four states are dropped and worked out again from the live state.
    unsigned state = storedState_ & ~(csLButtonDown | csReadingState | csAlignmentNeeded | csCreating);
    if (leftButtonDown_)
        state |= csLButtonDown;
    if (isLoading())
        state |= csReadingState | csCreating;
    if (alignmentNeeded_)
        state |= csAlignmentNeeded;
    return state;
}

void Control::setControlStyle(unsigned style)
{
    // The widget's background fill changes only when csOpaque itself changes.
    const bool opaqueChanged = (style ^ style_) & csOpaque;
    style_ = style;
    if (widget_ && opaqueChanged)
        widget_->setAutoFillBackground(style & csOpaque);
}

// --- WinControl ------------------------------------------------------------

const objectmodel::ClassInfo& WinControl::staticClassInfo()
{
    static const objectmodel::ClassInfo info =
        objectmodel::ClassInfo::define<WinControl>("TWinControl", &Control::staticClassInfo()).noFactory();
    return info;
}

WinControl::WinControl(objectmodel::Component* owner, QWidget* widget, graphics::Color defaultColor, bool tabStop)
    : Control(owner, widget, defaultColor), tabStop_(tabStop)
{
    // A tab stop takes focus by tab or click (StrongFocus); any other control takes it only by
    // click.
    widget->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
}

void WinControl::setTabOrder(int order)
{
    tabOrder_ = order;
    if (Form* form = parentForm(); form && form->visible())
        form->updateTabOrder();
}

void WinControl::setTabStop(bool stop)
{
    tabStop_ = stop;
    if (widget())
        widget()->setFocusPolicy(stop ? Qt::StrongFocus : Qt::ClickFocus);
}

void WinControl::setFocus()
{
    if (widget())
        widget()->setFocus(Qt::OtherFocusReason);
}

bool WinControl::focused() const
{
    return widget() && widget()->hasFocus();
}

} // namespace hostui
