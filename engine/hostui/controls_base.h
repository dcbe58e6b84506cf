// Host controls, common part: a component wrapping one Qt widget, with the
// published geometry, visibility, font and colour of the platform's controls.
#pragma once

#include "graphics/colors.h"
#include "objectmodel/component.h"
#include "objectmodel/picture.h"
#include "objectmodel/reflection_font.h"
#include "objectmodel/reflection_graphics.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QEvent;
class QKeyEvent;

namespace hostui {

// Virtual key codes of key events.
inline constexpr int VK_BACK = 8;
inline constexpr int VK_TAB = 9;
inline constexpr int VK_RETURN = 13;
inline constexpr int VK_SHIFT = 16;
inline constexpr int VK_CONTROL = 17;
inline constexpr int VK_MENU = 18;
inline constexpr int VK_ESCAPE = 27;
inline constexpr int VK_SPACE = 32;
inline constexpr int VK_PRIOR = 33;
inline constexpr int VK_NEXT = 34;
inline constexpr int VK_END = 35;
inline constexpr int VK_HOME = 36;
inline constexpr int VK_LEFT = 37;
inline constexpr int VK_UP = 38;
inline constexpr int VK_RIGHT = 39;
inline constexpr int VK_DOWN = 40;
inline constexpr int VK_INSERT = 45;
inline constexpr int VK_DELETE = 46;
inline constexpr int VK_F1 = 112;

// Shift state set (TShiftState): bit n = ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble.
inline constexpr int ssShift = 1;
inline constexpr int ssAlt = 2;
inline constexpr int ssCtrl = 4;

// The virtual key of a Qt key code (0 when it has none) and the shift state of
// Qt keyboard modifiers.
int virtualKeyOf(int qtKey);
int shiftStateOf(Qt::KeyboardModifiers modifiers);

// Cursor codes (TCursor: crDefault 0, crArrow -2 ... crHandPoint -21).
inline constexpr int crDefault = 0;
inline constexpr int crHandPoint = -21;
// The Qt shape of a cursor code; null for crDefault and unknown codes.
const Qt::CursorShape* cursorShape(int cursor);

class Control;
// Application.ShowHint: off, no control shows its hint (each keeps its ShowHint).
bool applicationShowsHints();
void setApplicationShowsHints(bool show);
// Application.HintPause / HintHidePause, milliseconds: how long the mouse
// rests on a control before its hint shows, and how long the hint stays.
int hintPause();
int hintHidePause();
void setHintPause(int ms);
void setHintHidePause(int ms);

// The desktop's font (Screen.IconFont): controls with DesktopFont follow it,
// also when a script changes it. Starts as the application's font.
objectmodel::FontObject& desktopFont();

// Objects in the arguments of drag events travel as their address; the
// script side turns them into object values (null: nil).
values::Variant eventObject(objectmodel::Object* object);
objectmodel::Object* eventObjectOf(const values::Variant& value);

// Alignment in the parent (TAlign).
enum Align { alNone, alTop, alBottom, alLeft, alRight, alClient };
// Control state and style bits (TControlState, TControlStyle).
inline constexpr unsigned csLButtonDown = 1u << 0;
inline constexpr unsigned csReadingState = 1u << 3;
inline constexpr unsigned csAlignmentNeeded = 1u << 4;
inline constexpr unsigned csCreating = 1u << 6;
inline constexpr unsigned csAcceptsControls = 1u << 0;
inline constexpr unsigned csCaptureMouse = 1u << 1;
inline constexpr unsigned csClickEvents = 1u << 3;
inline constexpr unsigned csSetCaption = 1u << 5;
inline constexpr unsigned csOpaque = 1u << 6;
inline constexpr unsigned csDoubleClicks = 1u << 7;

// The control a widget belongs to (its own widget or an inner part of it);
// null for a widget of no control.
Control* controlOfWidget(const QWidget* widget);

// Base of the host controls ("TControl"). The control owns its widget; the
// widget of a parent control holds the widgets of its children. Positions are
// pixels at 96 dpi, relative to the parent's top-left corner.
//
// Events pass their arguments (EventArgs) as the event type declares them,
// after the sender: TNotifyEvent none; TKeyEvent {Key (var Integer), Shift
// (Integer set)}; TCloseEvent {Action (var Integer)}.
class Control : public objectmodel::Component {
public:
    TK_CLASS_INFO
    ~Control() override;

    QWidget* widget() const { return widget_; }
    // Where child controls' widgets go: the widget itself, or the scrolled
    // area of a scrolling control.
    virtual QWidget* clientWidget() const { return widget_; }

    Control* parent() const { return parent_; }
    virtual void setParent(Control* parent);
    const std::vector<Control*>& controls() const { return controls_; }
    objectmodel::Component* parentComponent() const override { return parent_; }
    void setParentComponent(objectmodel::Component* parent) override;

    int left() const { return left_; }
    int top() const { return top_; }
    virtual int width() const { return width_; }
    virtual int height() const { return height_; }
    void setLeft(int left) { setBounds(left, top_, width(), height()); }
    void setTop(int top) { setBounds(left_, top, width(), height()); }
    void setWidth(int width) { setBounds(left_, top_, width, height()); }
    void setHeight(int height) { setBounds(left_, top_, width(), height); }
    virtual void setBounds(int left, int top, int width, int height);

    bool visible() const { return visible_; }
    virtual void setVisible(bool visible);
    bool enabled() const;
    void setEnabled(bool enabled);
    std::string hint() const;
    void setHint(const std::string& hint);
    int cursor() const { return cursor_; }
    void setCursor(int cursor);
    graphics::Color color() const { return color_; }
    void setColor(graphics::Color color);
    objectmodel::FontObject* font() const { return &font_; }
    void setFont(objectmodel::FontObject* font) { font_.assign(*font); }

    // Font and colour taken from the parent and kept in step with it; giving
    // the control a font or colour of its own clears the flag.
    bool parentFont() const { return parentFont_; }
    void setParentFont(bool inherit);
    bool parentColor() const { return parentColor_; }
    void setParentColor(bool inherit);
    // Whether the hint shows as a tooltip; ParentShowHint follows the parent's.
    bool showHint() const { return showHint_; }
    void setShowHint(bool show);
    bool parentShowHint() const { return parentShowHint_; }
    void setParentShowHint(bool inherit);

    // Alignment: an aligned control takes a side (or the rest) of its
    // parent's client area, in the order top, bottom, left, right, client;
    // among one side's controls the one nearer that side goes first. The
    // parent lays its aligned children out again whenever it is resized, one
    // of them is shown, hidden or resized, or a child joins or leaves.
    int align() const { return align_; }
    void setAlign(int align);
    // DisableAlign/EnableAlign nest; while disabled a layout is only noted
    // (csAlignmentNeeded) and done by the last EnableAlign.
    void disableAlign() { ++alignDisabled_; }
    void enableAlign();
    // `changed`: the child whose move asked for the layout; it goes first
    // among its side's controls at the same distance from that side.
    void realign(const Control* changed = nullptr);
    // The area children are laid out in: the client widget's size.
    QSize clientSize() const;

    // ControlState: the live bits (left button held on the control, being
    // read from form text, a layout pending) over the ones a script stored.
    unsigned controlState() const;
    void setControlState(unsigned state) { storedState_ = state; }
    // ControlStyle: the class's style until a script sets one; csOpaque
    // fills the background with Color.
    unsigned controlStyle() const { return style_; }
    void setControlStyle(unsigned style);

    // DesktopFont: the font is the desktop font and follows it; giving the
    // control a font of its own clears the flag.
    bool desktopFont() const { return desktopFont_; }
    void setDesktopFont(bool follow);

    // Dragging one control onto another within the program. BeginDrag starts
    // it at once, or once the mouse has moved `threshold` pixels (default 5);
    // a control with DragMode dmAutomatic starts one when pressed. The
    // control under the mouse is asked through OnDragOver (Source, X, Y,
    // State, var Accept; Accept starts True, a control without the handler
    // takes nothing), the cursor shows DragCursor or crNoDrop, letting go
    // over an accepting control fires its OnDragDrop (Source, X, Y), and the
    // source's OnEndDrag (Target, X, Y) hears where it ended (nil: nowhere).
    // Escape cancels. One drag at a time.
    // `from`: where the mouse was (global), when known better than the cursor.
    void beginDrag(bool immediate, int threshold = -1, const QPoint* from = nullptr);
    void endDrag(bool drop);
    bool dragging() const;
    static Control* dragTarget();
    static void cancelDrag();
    static bool dragPending();
    int dragMode() const { return dragMode_; }
    void setDragMode(int mode) { dragMode_ = mode; }
    int dragCursor() const { return dragCursor_; }
    void setDragCursor(int cursor) { dragCursor_ = cursor; }
    objectmodel::MethodValue onDragOver;
    objectmodel::MethodValue onDragDrop;
    objectmodel::MethodValue onEndDrag;

    // Multiplies the size (and, for children, the position) and font height
    // of this control and everything on it by multiplier/divisor.
    void scaleBy(int multiplier, int divisor);
    // The control as it shows now, children included (null when it has no window).
    QImage grabImage() const;

    // The form this control is on (itself for a form); null when none.
    class Form* parentForm() const;

protected:
    // Takes ownership of the widget; derived constructors create theirs.
    Control(objectmodel::Component* owner, QWidget* widget, graphics::Color defaultColor);

    // Events of the widget, seen before the widget handles them; answering
    // true consumes the event.
    virtual bool widgetEvent(QEvent* event);
    // Pushes stored state (geometry, colour...) to the widget.
    virtual void applyGeometry();
    virtual void applyColor();
    // Called after a click on the widget (fires OnClick where published).
    virtual void click() {}
    // Called after the font has been applied to the widget.
    virtual void fontChanged() {}
    void fire(const objectmodel::MethodValue& handler, objectmodel::EventArgs args = {});

    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;

private:
    class EventFilter;
    friend class EventFilter;
    void applyFont();
    friend void setApplicationShowsHints(bool show);
    void applyHint();
    void inheritFromParent();
    void takeDesktopFont();
    friend objectmodel::FontObject& desktopFont();
    void realignParent();
    // The hint after HintPause, shown for HintHidePause.
    bool hintEvent(QEvent* event);
    void scaleChildren(int multiplier, int divisor);
    void scaleFont(int multiplier, int divisor);
    // Form-level key preview: true when the form's handler took the key.
    bool previewKey(QObject* watched, QKeyEvent* event);

    QPointer<QWidget> widget_;
    EventFilter* filter_ = nullptr;
    Control* parent_ = nullptr;
    std::vector<Control*> controls_;
    bool visible_ = true;
    int cursor_ = 0;
    graphics::Color color_;
    bool fontAssigned_ = false;
    bool parentFont_ = false;
    bool parentColor_ = false;
    bool showHint_ = true;
    bool parentShowHint_ = false;
    bool inheriting_ = false;  // the font changes because the parent's (or the desktop's) did
    bool desktopFont_ = false;
    int align_ = alNone;
    int alignDisabled_ = 0;
    bool alignmentNeeded_ = false;
    bool aligning_ = false;
    bool leftButtonDown_ = false;
    unsigned storedState_ = 0;
    int dragMode_ = 0;       // dmManual
    int dragCursor_ = -12;   // crDrag
    unsigned style_ = 0;
    std::string hint_;
    mutable objectmodel::FontObject font_;
};

// A control that takes the keyboard focus and has a place in the tab order
// ("TWinControl").
class WinControl : public Control {
public:
    TK_CLASS_INFO

    int tabOrder() const { return tabOrder_; }
    void setTabOrder(int order);
    bool tabStop() const { return tabStop_; }
    void setTabStop(bool stop);
    void setFocus();
    bool focused() const;

protected:
    WinControl(objectmodel::Component* owner, QWidget* widget, graphics::Color defaultColor, bool tabStop);

private:
    int tabOrder_ = -1;
    bool tabStop_;
};

// Adds the published TabOrder and TabStop to a windowed control class.
template <class T>
objectmodel::ClassBuilder<T> withTabProperties(objectmodel::ClassBuilder<T> builder)
{
    builder.prop("TabOrder", &WinControl::tabOrder, &WinControl::setTabOrder).type("TTabOrder")
        .prop("TabStop", &WinControl::tabStop, &WinControl::setTabStop);
    return builder;
}

} // namespace hostui
