// Host controls: the top-level window, its modal loop, placement on the
// screen, window decorations, default and cancel buttons, and tab order.
#include "hostui/controls_form.h"

#include "graphics/painter_canvas.h"
#include "hostui/controls_std.h"
#include "platform/qtext.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <exception>

namespace hostui {

namespace {

const objectmodel::EnumType kPositionType("TPosition", {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly",
                                           "poScreenCenter", "poDesktopCenter", "poMainFormCenter",
                                           "poOwnerFormCenter"});
// Names of the published BorderStyle values; setBorderStyle and captionHeight give the sizeable
// and tool styles their own frame handling.
const objectmodel::EnumType kBorderStyleType("TFormBorderStyle",
                                {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"});
const objectmodel::EnumType kBorderIconType("TBorderIcon", {"biSystemMenu", "biMinimize", "biMaximize", "biHelp"});
const objectmodel::SetType kBorderIconsType{"TBorderIcons", &kBorderIconType};

// Frame metrics of a bordered window on a 96-dpi desktop.
constexpr int kFrame = 3;
// Caption bar heights added to the client height to get Height: kCaption for Single, Sizeable and
// Dialog borders, kToolCaption for the two tool-window styles, none for bsNone.
constexpr int kCaption = 22;
constexpr int kToolCaption = 16;

// Windowed controls in tab order: each container's children sorted by
// TabOrder (stable), a container's own children right after it.
void collectTabChain(const Control& container, std::vector<QWidget*>& chain)
{
    // Only windowed children join the chain, and the recursion enters only them, so windowed
    // controls inside a non-windowed control are left out of the tab chain.
    std::vector<WinControl*> children;
    for (Control* c : container.controls()) {
        if (auto* w = dynamic_cast<WinControl*>(c))
            children.push_back(w);
    }
    // Stable sort: children with equal TabOrder (for example all still -1) keep their order in
    // controls().
    std::stable_sort(children.begin(), children.end(),
                     [](const WinControl* a, const WinControl* b) { return a->tabOrder() < b->tabOrder(); });
    for (WinControl* child : children) {
        // A child without a widget still has its own children collected.
        if (child->widget())
            chain.push_back(child->widget());
        collectTabChain(*child, chain);
    }
}

// The button of the form (at any depth) marked Default or Cancel.
Button* findButton(const Control& container, bool wantDefault)
{
    // Depth-first in controls() order, entering every control, so the first marked button found
    // wins even when a later one is visible and enabled.
    for (Control* c : container.controls()) {
        if (auto* b = dynamic_cast<Button*>(c); b && (wantDefault ? b->isDefault() : b->isCancel()))
            return b;
        if (Button* nested = findButton(*c, wantDefault))
            return nested;
    }
    return nullptr;
}

} // namespace

// Built once on first use. ClientWidth and ClientHeight are not stored because Width and Height
// already carry the same size.
const objectmodel::ClassInfo& Form::staticClassInfo()
{
    static const objectmodel::ClassInfo info = objectmodel::ClassInfo::define<Form>("TForm", &WinControl::staticClassInfo())
        .set("BorderIcons", kBorderIconsType, &Form::borderIcons, &Form::setBorderIcons)
        .byDefault(static_cast<int>(biSystemMenu | biMinimize | biMaximize))
        .enumeration("BorderStyle", kBorderStyleType, &Form::borderStyle, &Form::setBorderStyle)
        .byDefault(static_cast<int>(BorderStyle::Sizeable))
        .prop("Caption", &Form::caption, &Form::setCaption).type("TCaption")
        .prop("ClientHeight", &Form::clientHeight, &Form::setClientHeight).notStored()
        .prop("ClientWidth", &Form::clientWidth, &Form::setClientWidth).notStored()
        .enumeration("Position", kPositionType, &Form::position, &Form::setPosition)
        .byDefault(static_cast<int>(FormPosition::Designed))
        .prop("Visible", &Form::visible, &Form::setVisible).byDefault(false)
        .prop("KeyPreview", &Form::keyPreview, &Form::setKeyPreview).byDefault(false)
        .event("OnClose", "TCloseEvent", &Form::onClose)
        .event("OnCreate", "TNotifyEvent", &Form::onCreate)
        .event("OnKeyDown", "TKeyEvent", &Form::onKeyDown)
        .event("OnShow", "TNotifyEvent", &Form::onShow)
        .event("OnPaint", "TNotifyEvent", &Form::onPaint);
    return info;
}

// Hidden and given window flags before the first setBounds; with a sizeable border the 320x240
// outer size leaves a 314x212 client area (320-2*3, 240-2*3-22).
Form::Form(objectmodel::Component* owner) : WinControl(owner, new QWidget, graphics::clBtnFace, false)
{
    setVisible(false);
    applyWindowFlags();
    setBounds(0, 0, 320, 240);
    setControlStyle(controlStyle() | csAcceptsControls);
    objectmodel::screen::add(this);
}

Form::~Form()
{
    // destroyedFlag_ points at showModal's local, telling it the form is gone; quitting the loop
    // lets that showModal return instead of running a loop for a dead window.
    if (destroyedFlag_)
        *destroyedFlag_ = true;
    if (loop_)
        loop_->quit();
    // Owned controls go first, while the window still exists.
    destroyComponents();
}

std::string Form::caption() const
{
    return widget() ? platform::fromQString(widget()->windowTitle()) : std::string();
}

void Form::setCaption(const std::string& caption)
{
    if (widget())
        widget()->setWindowTitle(platform::toQString(caption));
}

// Only bsNone has no frame; every other style uses the same kFrame on each side.
int Form::frameWidth() const
{
    return borderStyle_ == BorderStyle::None ? 0 : kFrame;
}

int Form::captionHeight() const
{
    switch (borderStyle_) {
    case BorderStyle::None: return 0;
    case BorderStyle::ToolWindow:
    case BorderStyle::SizeToolWin: return kToolCaption;
    default: return kCaption;
    }
}

// Outer size comes from the stored client size, e.g. client 314 wide plus 2*3 frame gives Width
// 320.
int Form::width() const { return clientWidth_ + 2 * frameWidth(); }
int Form::height() const { return clientHeight_ + 2 * frameWidth() + captionHeight(); }
int Form::clientWidth() const { return clientWidth_; }
int Form::clientHeight() const { return clientHeight_; }

// Width and Height are turned into a client size, never below 0: asking for Width 4 with a 3-pixel
// frame gives ClientWidth 0, and Width then reads 6.
void Form::setBounds(int left, int top, int width, int height)
{
    left_ = left;
    top_ = top;
    clientWidth_ = std::max(width - 2 * frameWidth(), 0);
    clientHeight_ = std::max(height - 2 * frameWidth() - captionHeight(), 0);
    applyGeometry();
    realign();
}

void Form::setClientWidth(int width)
{
    clientWidth_ = std::max(width, 0);
    applyGeometry();
    realign();
}

void Form::setClientHeight(int height)
{
    clientHeight_ = std::max(height, 0);
    applyGeometry();
    realign();
}

void Form::applyGeometry()
{
    QWidget* w = widget();
    if (!w)
        return;
    // Sizeable styles lift the limits so the user can resize; other styles pin the window to the
    // client size.
    if (borderStyle_ == BorderStyle::Sizeable || borderStyle_ == BorderStyle::SizeToolWin) {
        w->setMinimumSize(0, 0);
        w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        w->resize(clientWidth_, clientHeight_);
    } else {
        w->setFixedSize(clientWidth_, clientHeight_);
    }
    w->move(left_, top_);
}

void Form::applyColor()
{
    // Without background filling the top-level widget would not show its Color.
    Control::applyColor();
    if (widget())
        widget()->setAutoFillBackground(true);
}

void Form::setBorderStyle(BorderStyle style)
{
    // The client size is kept, so Width and Height change with the frame: going from Sizeable to
    // None turns a 320x240 form into 314x212.
    borderStyle_ = style;
    applyWindowFlags();
    applyGeometry();
}

void Form::setBorderIcons(unsigned icons)
{
    // Bits outside the four known icons are dropped.
    borderIcons_ = icons & (biSystemMenu | biMinimize | biMaximize | biHelp);
    applyWindowFlags();
}

void Form::applyWindowFlags()
{
    QWidget* w = widget();
    if (!w)
        return;
    // Dialog and the tool styles replace the plain window type; bsNone keeps it and drops the
    // frame.
    Qt::WindowFlags flags = Qt::Window;
    switch (borderStyle_) {
    case BorderStyle::None: flags |= Qt::FramelessWindowHint; break;
    case BorderStyle::Dialog: flags = Qt::Dialog; break;
    case BorderStyle::ToolWindow:
    case BorderStyle::SizeToolWin: flags = Qt::Tool; break;
    default: break;
    }
    if (borderStyle_ != BorderStyle::None) {
        // CustomizeWindowHint makes only the buttons added below appear.
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (borderIcons_ & biSystemMenu)
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        // Dialog borders have no minimise or maximise box, whatever the icons say.
        bool dialog = borderStyle_ == BorderStyle::Dialog;
        if ((borderIcons_ & biMinimize) && !dialog)
            flags |= Qt::WindowMinimizeButtonHint;
        if ((borderIcons_ & biMaximize) && !dialog)
            flags |= Qt::WindowMaximizeButtonHint;
        if (borderIcons_ & biHelp)
            flags |= Qt::WindowContextHelpButtonHint;
    }
    // Qt hides a visible window when its flags change, so a shown form is shown again.
    bool shown = w->isVisible();
    w->setWindowFlags(flags);
    if (shown)
        w->show();
}

void Form::placeOnScreen()
{
    QWidget* w = widget();
    QRect area;
    // Centring example: an available area of 1920x1040 at the origin and a 320x240 form give Left
    // 800, Top 400.
    if (position_ == FormPosition::ScreenCenter || position_ == FormPosition::DesktopCenter) {
        if (QScreen* screen = QGuiApplication::primaryScreen())
            area = screen->availableGeometry();
    } else if (position_ == FormPosition::MainFormCenter || position_ == FormPosition::OwnerFormCenter) {
        // Both owner-centred positions use the owning form, falling back to the primary screen
        // when the owner is no visible form.
        auto* ownerForm = dynamic_cast<Form*>(owner());
        if (ownerForm && ownerForm->widget() && ownerForm->widget()->isVisible())
            area = ownerForm->widget()->frameGeometry();
        else if (QScreen* screen = QGuiApplication::primaryScreen())
            area = screen->availableGeometry();
    } else if (position_ == FormPosition::Designed) {
        w->move(left_, top_);
        return;
    }
    // The default positions leave the area invalid, so the window is not moved at all.
    if (area.isValid()) {
        left_ = area.left() + (area.width() - width()) / 2;
        top_ = area.top() + (area.height() - height()) / 2;
        w->move(left_, top_);
    }
}

void Form::setVisible(bool visible)
{
    QWidget* w = widget();
    if (!w)
        return;
    // Tab order and screen placement are redone only when a hidden form is being shown.
    if (visible && !w->isVisible()) {
        updateTabOrder();
        placeOnScreen();
    }
    w->setVisible(visible);
    Control::setVisible(visible);
}

void Form::close()
{
    if (widget())
        widget()->close();
}

void Form::setModalResult(int result)
{
    modalResult_ = result;
    // mrNone leaves a running modal loop going; any other result ends it.
    if (loop_ && result != mrNone)
        loop_->quit();
}

int Form::showModal()
{
    QWidget* w = widget();
    // No window, or this form already runs a modal loop: nothing is shown and mrNone comes back.
    if (!w || loop_)
        return mrNone;
    modalResult_ = mrNone;
    w->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    bool destroyed = false;
    loop_ = &loop;
    destroyedFlag_ = &destroyed;
    // OnShow may already set ModalResult, close or free the form, so the loop starts only if none
    // of these happened.
    show();
    if (!destroyed && modalResult_ == mrNone && w->isVisible())
        loop.exec();
    // Members are not touched here, because the form object no longer exists.
    if (destroyed)  // a handler freed the form while it was shown
        return mrCancel;
    loop_ = nullptr;
    destroyedFlag_ = nullptr;
    int result = modalResult_;
    // Hidden before modality is reset, so the window never shows as a plain modeless window.
    hide();
    w->setWindowModality(Qt::NonModal);
    return result;
}

void Form::updateTabOrder()
{
    std::vector<QWidget*> chain;
    collectTabChain(*this, chain);
    // Links each widget to the next; a chain of fewer than two widgets changes nothing.
    for (std::size_t i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

void Form::loaded()
{
    WinControl::loaded();
    // OnCreate fires after loading, so the handler sees the loaded properties and controls.
    fire(onCreate);
}

bool Form::widgetEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
        fire(onShow);
        return false;
    case QEvent::Close:
        return handleClose(event);
    case QEvent::Paint:
        // painting_ keeps a paint raised from inside OnPaint from running the handler again.
        if (onPaint && !painting_)
            paint();
        return false;
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // With KeyPreview a key from a focused control was previewed already.
        const QWidget* focus = widget()->focusWidget();
        const bool previewed = keyPreview_ && focus && focus != widget();
        if (!previewed && fireKeyDown(key))
            return true;
        // Keys that OnKeyDown did not consume still get the default and cancel button handling.
        return handleKey(key);
    }
    default:
        return false;
    }
}

objectmodel::CanvasObject* Form::canvas() const
{
    // The canvas is made on first request and kept for the form's life; it is only attached to a
    // surface while OnPaint runs.
    if (!canvas_)
        canvas_ = std::make_unique<objectmodel::CanvasObject>();
    return canvas_.get();
}

// OnPaint with the canvas on the window; the window's own background is
// painted already, its controls paint afterwards.
void Form::paint()
{
    graphics::PainterCanvas surface(*widget());
    objectmodel::CanvasObject* c = canvas();
    c->attach(&surface);
    painting_ = true;
    // Detaching in a destructor clears the canvas and the painting flag on every way out, thrown
    // errors included.
    struct Detach {
        objectmodel::CanvasObject* canvas;
        bool& painting;
        ~Detach()
        {
            canvas->attach(nullptr);
            painting = false;
        }
    } detach{c, painting_};
    try {
        fire(onPaint);
    } catch (...) {
        // An error must not cross the paint system half-way through a paint:
        // it reaches whoever runs the event loop next, as the errors of other
        // handlers do, and the handler is dropped (each repaint would raise it again).
        onPaint = {};
        // The widget is the timer's context, so the error is dropped if the window is gone by
        // then.
        QTimer::singleShot(0, widget(), [error = std::current_exception()] { std::rethrow_exception(error); });
    }
}

bool Form::previewKeyDown(QKeyEvent* event)
{
    return fireKeyDown(event);
}

// OnKeyDown with the key's virtual code; true when the handler cleared Key.
bool Form::fireKeyDown(QKeyEvent* event)
{
    const int key = virtualKeyOf(event->key());
    // Keys with no virtual code, such as plain letters, never reach OnKeyDown.
    if (!onKeyDown || key == 0)
        return false;
    objectmodel::EventArgs args{values::Variant(key), values::Variant(shiftStateOf(event->modifiers()))};
    onKeyDown(this, args);  // by reference: the handler may clear Key
    // Example: a handler setting Key to 0 makes this true and the key is consumed.
    return !args.empty() && args[0].toInteger() == 0;
}

// Enter and Escape that no control took press the default and cancel buttons.
bool Form::handleKey(QKeyEvent* event)
{
    // Both the main Return key and the keypad Enter count as Enter.
    bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter && event->key() != Qt::Key_Escape)
        return false;
    Button* button = findButton(*this, enter);
    if (!button || !button->visible() || !button->enabled())
        return false;
    button->press();
    return true;
}

bool Form::handleClose(QEvent* event)
{
    // Action starts as caHide; a handler that empties the arguments also gets caHide.
    objectmodel::EventArgs args{values::Variant(caHide)};
    onClose(this, args);
    int action = args.empty() ? caHide : args[0].toInteger();
    if (action == caNone) {
        // Ignoring the close event keeps the window open.
        event->ignore();
        return true;
    }
    if (loop_ && modalResult_ == mrNone)
        setModalResult(mrCancel);
    // Only the stored flag changes here; the window itself is hidden by the close going on.
    Control::setVisible(false);
    if (action == caMinimize) {
        // caMinimize minimises instead of closing, so the close event is ignored.
        widget()->showMinimized();
        event->ignore();
        return true;
    }
    if (action == caFree) {
        // Freed once control is back in the event loop, unless already gone
        // (the widget dies with the form).
        QPointer<QWidget> alive = widget();
        // Deleting later keeps the form alive until this close event has been handled; the check
        // skips a form freed in between.
        QTimer::singleShot(0, [alive, this] {
            if (alive)
                delete this;
        });
    }
    // False lets the widget finish closing, which hides it.
    return false;
}

} // namespace hostui
