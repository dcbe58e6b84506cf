// Bindings of groups Controls and StdCtrls over the platform's controls:
// geometry, visibility, text, focus, the standard controls' own members,
// their constants and event types.
#include "scriptforms/scriptforms.h"

#include "scriptforms/controls_extra.h"
#include "scriptforms/custom_controls.h"
#include "scriptforms/windows_only.h"

#include "hostui/controls.h"
#include "objectmodel/formtext.h"
#include "platform/gbk.h"
#include "script/event.h"
#include "scriptlib/bind_geometry.h"
#include "scriptlib/bind_util.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QWidget>

#include <charconv>

namespace {

using namespace bind;
using hostui::Control;
using hostui::WinControl;

// Group names that every registration here is filed under: classes, ordinals, functions and event
// types of group Controls go under kControls, and those of StdCtrls go under kStdCtrls.
constexpr const char* kControls = "Controls";
constexpr const char* kStdCtrls = "StdCtrls";

// Create(AOwner) of a control class: the owner frees it (nil: the script does).
template <class T> void ownedConstructor(ClassBinder& b)
{
    // Each class gets the same one-argument Create, bound like every other method in this file.
    // The new object is handed back to the script through makeObjectValue, and the true flag
    // passed to objectArg lets the owner argument be nil.
    b.get("Create", 1, [](Variant& v, TKSInterpreterArgs& a) {
        v = makeObjectValue(new T(objectArg<objectmodel::Component>(a, 0, true)));
    });
}

// A script may pass either a set value or a plain number. A set gives its mask, and anything else
// is read as an integer, so an integer 5 becomes mask 5 unchanged.
unsigned setOf(const Variant& v) { return isSetValue(v) ? setMaskOf(v) : unsigned(v.toInteger()); }

// Every member that needs the real widget goes through here. A control without a widget raises
// EKSHostError, which the script sees as an error rather than a null dereference.
QWidget& widgetOf(TKSInterpreterArgs& a)
{
    QWidget* widget = self<Control>(a).widget();
    if (!widget)
        throw EKSHostError("Control has no window");
    return *widget;
}

// The control's text: its Caption, else its Text.
const objectmodel::PropInfo* textProperty(const objectmodel::Object& o)
{
    // Caption wins when a class has both properties. A class with neither gives a null result, so
    // reading the text yields an empty string and writing it does nothing.
    if (const objectmodel::PropInfo* p = objectmodel::findProperty(o, "Caption"))
        return p;
    return objectmodel::findProperty(o, "Text");
}

std::string controlText(TKSInterpreterArgs& a)
{
    const objectmodel::PropInfo* p = textProperty(self<Control>(a));
    // The property is looked up again on each read, so it follows whatever the object's class
    // publishes.
    return p ? p->get(self<Control>(a)).toString() : std::string();
}

void setControlText(TKSInterpreterArgs& a, const Variant& v)
{
    // With no Caption or Text property, the value is dropped without an error.
    Control& c = self<Control>(a);
    if (const objectmodel::PropInfo* p = textProperty(c))
        p->set(c, v);
}

// Members a windowed control has again in its own right (its children
// repaint with it).
void registerRepainting(ClassBinder& b)
{
    // SetBounds(Left, Top, Width, Height) takes four integers and passes them to
    // Control::setBounds in that order.
    b.get("SetBounds", 4, [](Variant&, TKSInterpreterArgs& a) {
        self<Control>(a).setBounds(integer(a, 0), integer(a, 1), integer(a, 2), integer(a, 3));
    });
    // Update only schedules a paint event, while Repaint on the next line has Qt paint the widget
    // at once.
    b.get("Update", 0, [](Variant&, TKSInterpreterArgs& a) { widgetOf(a).update(); });
    b.get("Repaint", 0, [](Variant&, TKSInterpreterArgs& a) { widgetOf(a).repaint(); });
}

void registerControlMethods(ClassBinder& b)
{
    // Create on TControl builds a TKSPlainControl.
    ownedConstructor<TKSPlainControl>(b);
    // Show and Hide go through the control rather than the widget, so the control's Visible
    // property follows.
    b.get("Show", 0, [](Variant&, TKSInterpreterArgs& a) { self<Control>(a).setVisible(true); });
    b.get("Hide", 0, [](Variant&, TKSInterpreterArgs& a) { self<Control>(a).setVisible(false); });
    // raise and lower change only the widget's place among its siblings.
    b.get("BringToFront", 0, [](Variant&, TKSInterpreterArgs& a) { widgetOf(a).raise(); });
    b.get("SendToBack", 0, [](Variant&, TKSInterpreterArgs& a) { widgetOf(a).lower(); });
    // Invalidate and Refresh share one body: both only schedule a repaint.
    for (const char* name : {"Invalidate", "Refresh"})
        b.get(name, 0, [](Variant&, TKSInterpreterArgs& a) { widgetOf(a).update(); });
    // The same three members are bound again on TWinControl in registerWinControl.
    registerRepainting(b);
    // The point is in the control's client coordinates. For example, (10, 5) on a widget whose
    // top-left sits at screen (200, 100) gives (210, 105); ScreenToClient below does the reverse.
    b.get("ClientToScreen", 1, [](Variant& v, TKSInterpreterArgs& a) {
        const graphics::Point p = pointOf(a.arg(0));
        const QPoint g = widgetOf(a).mapToGlobal(QPoint(p.x, p.y));
        v = makePointRecord({g.x(), g.y()});
    });
    b.get("ScreenToClient", 1, [](Variant& v, TKSInterpreterArgs& a) {
        const graphics::Point p = pointOf(a.arg(0));
        const QPoint l = widgetOf(a).mapFromGlobal(QPoint(p.x, p.y));
        v = makePointRecord({l.x(), l.y()});
    });
    // The length is the size of the script string, counted in bytes, so a character that takes two
    // bytes in the script's encoding counts as 2.
    b.get("GetTextLen", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(int(controlText(a).size())); });
    // SetTextBuf takes any value and writes it through the same Caption-or-Text path as the Text
    // property.
    b.get("SetTextBuf", 1, [](Variant&, TKSInterpreterArgs& a) { setControlText(a, a.arg(0)); });
    // windowsOnly binds the name with its argument count and the reason given as the last
    // argument.
    windowsOnly(b, "GetTextBuf", 2, "it fills a character buffer, which scripts do not have; read Text");
    // Dragging between the program's controls (Control::beginDrag).
    b.get("BeginDrag", 1, [](Variant&, TKSInterpreterArgs& a) { self<Control>(a).beginDrag(boolean(a, 0)); });
    // EndDrag passes its Drop flag as a boolean to Control::endDrag, as BeginDrag above passes its
    // Immediate flag.
    b.get("EndDrag", 1, [](Variant&, TKSInterpreterArgs& a) { self<Control>(a).endDrag(boolean(a, 0)); });
    // DragDrop(Source, X, Y): the control's OnDragDrop, as a drop there calls it.
    b.get("DragDrop", 3, [](Variant&, TKSInterpreterArgs& a) {
        // The source is wrapped with hostui::eventObject, the address form that dragEventHandler
        // turns back into an object. The target is also the sender.
        Control& target = self<Control>(a);
        objectmodel::EventArgs args{hostui::eventObject(objectArg<objectmodel::Object>(a, 0, true)), Variant(integer(a, 1)),
                                 Variant(integer(a, 2))};
        target.onDragDrop(&target, args);
    });
    // Dragging answers Control::dragging() as a boolean.
    b.get("Dragging", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<Control>(a).dragging()); });
    windowsOnly(b, "Perform", 3, kMessages);
}

// The popup menu: this vocabulary has no menu classes, so it holds nil only.
void registerPopupMenu(ClassBinder& b)
{
    // PopupMenu reads nil; nil is accepted, any object refused (no menu classes here).
    b.get("PopupMenu", 0, [](Variant& v, TKSInterpreterArgs&) { v = makeObjectValue(nullptr); });
    // Assigning nil is accepted and has no effect; any object is refused.
    b.set("PopupMenu", [](Variant& v, TKSInterpreterArgs&) {
        if (objectOf(v))
            throw EKSHostError("TControl.PopupMenu takes a TPopupMenu, and this vocabulary has no menu classes");
    });
}

void registerControlProperties(ClassBinder& b)
{
    // These properties answer through their published property information, with no code of their
    // own here.
    for (const char* name : {"Parent", "Visible", "Enabled", "Left", "Top", "Width", "Height", "Cursor", "Hint",
                             "Color", "Font"})
        b.published(name);
    // Caption and Text share one getter and setter. On a control that has Caption, writing Text
    // therefore changes Caption.
    for (const char* name : {"Caption", "Text"}) {
        b.get(name, 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(controlText(a)); });
        b.set(name, [](Variant& v, TKSInterpreterArgs& a) { setControlText(a, v); });
    }
    // Right and Bottom are derived as Left + Width and Top + Height. For example, Left 10 and
    // Width 50 give Right 60.
    b.get("BoundsRect", 0, [](Variant& v, TKSInterpreterArgs& a) {
        const Control& c = self<Control>(a);
        v = makeRectRecord({c.left(), c.top(), c.left() + c.width(), c.top() + c.height()});
    });
    b.set("BoundsRect", [](Variant& v, TKSInterpreterArgs& a) {
        // The rectangle is turned back into a position and a size through Rect::width() and
        // Rect::height().
        const graphics::Rect r = rectOf(v);
        self<Control>(a).setBounds(r.left, r.top, r.width(), r.height());
    });
    // The client size is the widget's size, not the control's, so any difference between the two
    // acts as a frame.
    b.get("ClientWidth", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(widgetOf(a).width()); });
    b.get("ClientHeight", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(widgetOf(a).height()); });
    b.set("ClientWidth", [](Variant& v, TKSInterpreterArgs& a) {
        Control& c = self<Control>(a);
        // The frame (control width minus widget width) is kept, and the requested client width is
        // added to it. For example, a control of 120 with a widget of 100 and a new ClientWidth of
        // 200 gives setWidth(220).
        c.setWidth(c.width() - widgetOf(a).width() + v.toInteger());
    });
    b.set("ClientHeight", [](Variant& v, TKSInterpreterArgs& a) {
        Control& c = self<Control>(a);
        c.setHeight(c.height() - widgetOf(a).height() + v.toInteger());
    });
    // The client rectangle always starts at (0, 0) and spans the widget's width and height.
    b.get("ClientRect", 0, [](Variant& v, TKSInterpreterArgs& a) {
        v = makeRectRecord({0, 0, widgetOf(a).width(), widgetOf(a).height()});
    });
    // The widget's top-left corner in screen coordinates.
    b.get("ClientOrigin", 0, [](Variant& v, TKSInterpreterArgs& a) {
        const QPoint g = widgetOf(a).mapToGlobal(QPoint(0, 0));
        v = makePointRecord({g.x(), g.y()});
    });
    b.published("Align");
    // ControlState is read as a set; the setter takes a set or an integer mask through setOf, as
    // ControlStyle does.
    b.get("ControlState", 0, [](Variant& v, TKSInterpreterArgs& a) { v = makeSetValue(self<Control>(a).controlState()); });
    b.set("ControlState", [](Variant& v, TKSInterpreterArgs& a) { self<Control>(a).setControlState(setOf(v)); });
    b.get("ControlStyle", 0, [](Variant& v, TKSInterpreterArgs& a) { v = makeSetValue(self<Control>(a).controlStyle()); });
    b.set("ControlStyle", [](Variant& v, TKSInterpreterArgs& a) { self<Control>(a).setControlStyle(setOf(v)); });
    for (const char* name : {"ShowHint", "ParentShowHint", "ParentColor", "ParentFont"})
        b.published(name);
    windowsOnly(b, "WindowProc", 0, kMessages, true);
    // DesktopFont reads and writes as a boolean through Control::desktopFont() and setDesktopFont.
    b.get("DesktopFont", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<Control>(a).desktopFont()); });
    b.set("DesktopFont", [](Variant& v, TKSInterpreterArgs& a) { self<Control>(a).setDesktopFont(v.toBool()); });
    b.published("DragCursor");
    b.published("DragMode");
    // Every control here is a control of its own (no ActiveX wrapping): the exact answer.
    b.get("IsControl", 0, [](Variant& v, TKSInterpreterArgs&) { v = Variant(false); });
    // Only writing IsControl is refused; reading it answers False.
    b.set("IsControl", [](Variant&, TKSInterpreterArgs&) {
        notAvailable("TControl.IsControl", "it marks an ActiveX control's wrapper, which exists only on Windows");
    });
    // MouseCapture: the control's window takes every mouse event until released.
    b.get("MouseCapture", 0, [](Variant& v, TKSInterpreterArgs& a) {
        // True only while this control's widget is the one Qt reports as the mouse grabber.
        v = Variant(QWidget::mouseGrabber() == &widgetOf(a));
    });
    // True takes the grab. False releases it only when this widget holds it, so another widget's
    // grab is left alone.
    b.set("MouseCapture", [](Variant& v, TKSInterpreterArgs& a) {
        QWidget& widget = widgetOf(a);
        if (v.toBool())
            widget.grabMouse();
        else if (QWidget::mouseGrabber() == &widget)
            widget.releaseMouse();
    });
    // PopupMenu reads nil, and any object written to it raises an error.
    registerPopupMenu(b);
    windowsOnly(b, "WindowText", 0, "it is a character buffer, which scripts do not have; use Text", true);
}

void registerWinControl(TKSInterpreterAdapter& r)
{
    // TWinControl gets its own binder, filed under Controls. Its members are added to those bound
    // for TControl.
    ClassBinder b(r, WinControl::staticClassInfo());
    r.RegisterHostClass(kControls, &b.classInfo());
    // Create on TWinControl builds a TKSPlainWinControl.
    ownedConstructor<TKSPlainWinControl>(b);
    registerRepainting(b);
    b.get("Invalidate", 0, [](Variant&, TKSInterpreterArgs& a) { widgetOf(a).update(); });
    // CanFocus answers True when the control is both visible and enabled. Parents and TabStop are
    // not consulted.
    b.get("CanFocus", 0, [](Variant& v, TKSInterpreterArgs& a) {
        const WinControl& c = self<WinControl>(a);
        v = Variant(c.visible() && c.enabled());
    });
    b.get("Focused", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<WinControl>(a).focused()); });
    b.get("SetFocus", 0, [](Variant&, TKSInterpreterArgs& a) { self<WinControl>(a).setFocus(); });
    // The parent chain is walked up from the target, so the control itself counts as contained.
    // For example, a button in a group box inside this panel reaches the panel in two steps and
    // gives True, while a nil argument gives False.
    b.get("ContainsControl", 1, [](Variant& v, TKSInterpreterArgs& a) {
        const Control* target = objectArg<Control>(a, 0, true);
        const Control* parent = target;
        while (parent && parent != &self<WinControl>(a))
            parent = parent->parent();
        // A non-null parent means the walk stopped at this control rather than running off the top
        // of the chain.
        v = Variant(target && parent != nullptr);
    });
    b.get("ControlCount", 0, [](Variant& v, TKSInterpreterArgs& a) {
        v = Variant(int(self<WinControl>(a).controls().size()));
    });
    // Controls[i] is checked against the child count. Outside 0 to count-1 it raises a RangeError
    // naming the index.
    b.indexedGet("Controls", 1, [](Variant& v, TKSInterpreterArgs& a) {
        const auto& controls = self<WinControl>(a).controls();
        const int i = integer(a, 0);
        if (i < 0 || i >= int(controls.size()))
            throw platform::RangeError("List index out of bounds (" + std::to_string(i) + ")");
        v = makeObjectValue(controls[std::size_t(i)]);
    });
    // InsertControl simply makes this control the argument's parent.
    b.get("InsertControl", 1, [](Variant&, TKSInterpreterArgs& a) {
        objectArg<Control>(a, 0)->setParent(&self<WinControl>(a));
    });
    // A control whose parent is some other control is left where it is.
    b.get("RemoveControl", 1, [](Variant&, TKSInterpreterArgs& a) {
        Control* c = objectArg<Control>(a, 0);
        if (c->parent() == &self<WinControl>(a))
            c->setParent(nullptr);
    });
    // HandleAllocated is True exactly when the control has a widget.
    b.get("HandleAllocated", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<WinControl>(a).widget() != nullptr); });
    // A control's window exists while the control does: nothing to create.
    b.get("HandleNeeded", 0, [](Variant&, TKSInterpreterArgs&) {});
    // DisableAlign and EnableAlign pass straight through to WinControl, as Realign does.
    b.get("DisableAlign", 0, [](Variant&, TKSInterpreterArgs& a) { self<WinControl>(a).disableAlign(); });
    b.get("EnableAlign", 0, [](Variant&, TKSInterpreterArgs& a) { self<WinControl>(a).enableAlign(); });
    b.get("Realign", 0, [](Variant&, TKSInterpreterArgs& a) { self<WinControl>(a).realign(); });
    // Showing follows the widgets by itself here; what is left is the layout and a repaint.
    b.get("UpdateControlState", 0, [](Variant&, TKSInterpreterArgs& a) {
        self<WinControl>(a).realign();
        widgetOf(a).update();
    });
    // TabOrder reads and writes as an integer; TabStop below does the same as a boolean.
    b.get("TabOrder", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<WinControl>(a).tabOrder()); });
    b.set("TabOrder", [](Variant& v, TKSInterpreterArgs& a) { self<WinControl>(a).setTabOrder(v.toInteger()); });
    b.get("TabStop", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<WinControl>(a).tabStop()); });
    b.set("TabStop", [](Variant& v, TKSInterpreterArgs& a) { self<WinControl>(a).setTabStop(v.toBool()); });
    // Qt counts a widget as visible only while its ancestors up to the window are shown too. So
    // Showing can be False while Visible is True.
    b.get("Showing", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(widgetOf(a).isVisible()); });
    // Each of the following names is bound through windowsOnly with its argument count and a
    // reason, and has no working body here.
    windowsOnly(b, "Handle", 0, kWindowHandles);
    windowsOnly(b, "WindowHandle", 0, kWindowHandles, true);
    windowsOnly(b, "ParentWindow", 0, kWindowHandles, true);
    windowsOnly(b, "ParentWidget", 0, kWindowHandles, true);
    windowsOnly(b, "DefWndProc", 0, kMessages, true);
    windowsOnly(b, "Brush", 0, "the window's background brush is a Windows object; use Color");
    windowsOnly(b, "HelpContext", 0, kHelpFiles, true);
    windowsOnly(b, "Ctl3D", 0, kCtl3D, true);
    windowsOnly(b, "ParentCtl3D", 0, kCtl3D, true);
    windowsOnly(b, "ImeMode", 0, kIme, true);
    windowsOnly(b, "ImeName", 0, kIme, true);
    windowsOnly(b, "Broadcast", 1, kMessages);
    windowsOnly(b, "CreateParented", 1, kWindowHandles);
    // ControlAtPos(Pos, AllowDisabled) tests the point in this control's client coordinates
    // against each child's bounds. It answers nil when no child matches.
    b.get("ControlAtPos", 2, [](Variant& v, TKSInterpreterArgs& a) {
        const graphics::Point p = pointOf(a.arg(0));
        const bool allowDisabled = a.arg(1).toBool();
        const auto& controls = self<WinControl>(a).controls();
        v = makeObjectValue(nullptr);
        // The last child is the topmost one.
        for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
            const Control& c = **it;
            // The bounds are half-open. For a child at Left 10 with Width 20, x from 10 to 29 hits
            // and 30 misses.
            if (c.visible() && (allowDisabled || c.enabled()) && p.x >= c.left() && p.y >= c.top() &&
                p.x < c.left() + c.width() && p.y < c.top() + c.height()) {
                v = makeObjectValue(*it);
                return;
            }
        }
    });
    windowsOnly(b, "GetTabOrderList", 1, "it fills a TList of pointers; walk Controls and TabOrder instead");
    // PaintTo(Canvas, X, Y): the control as it shows, drawn at (X, Y).
    b.get("PaintTo", 3, [](Variant&, TKSInterpreterArgs& a) {
        // dynamic_cast yields null for nil and for any object that is not a CanvasObject, and both
        // cases raise the error.
        auto* canvas = dynamic_cast<objectmodel::CanvasObject*>(objectOf(a.arg(0)));
        if (!canvas)
            throw EKSHostError("TWinControl.PaintTo draws on a TCanvas (a device context is a Windows handle)");
        // A null image, as when the control has no widget, raises an error before anything is
        // drawn.
        const QImage image = self<WinControl>(a).grabImage();
        if (image.isNull())
            throw EKSHostError("Control has no window");
        const int x = integer(a, 1);
        const int y = integer(a, 2);
        // The image is drawn unscaled into the rectangle from (X, Y) to (X + width, Y + height).
        // prepared() is taken before the drawing and drawn() is called after it.
        canvas->prepared().drawImage({x, y, x + image.width(), y + image.height()}, image);
        canvas->drawn();
    });
    b.get("ScaleBy", 2, [](Variant&, TKSInterpreterArgs& a) {
        // For example, ScaleBy(3, 2) passes. (1, 0) fails because D is not positive, and (201, 2)
        // fails because 201 is more than 100 × 2.
        const int m = integer(a, 0);
        const int d = integer(a, 1);
        // Beyond 100 times either way sizes stop meaning anything (and may overflow).
        if (d <= 0 || m <= 0 || m > 100 * d || d > 100 * m)
            throw EKSHostError("ScaleBy(" + std::to_string(m) + ", " + std::to_string(d) +
                               "): the factor must be positive and within 1/100 to 100");
        self<WinControl>(a).scaleBy(m, d);
    });
    // QWidget::scroll moves the widget's painted contents and its child widgets by DeltaX and
    // DeltaY.
    b.get("ScrollBy", 2, [](Variant&, TKSInterpreterArgs& a) { widgetOf(a).scroll(integer(a, 0), integer(a, 1)); });
}

// The drag events' first argument (Source or Target) comes as an address
// (hostui::eventObject) and goes to the routine as an object.
void dragEventHandler(TKSInterpreterEvent& event, objectmodel::Object* sender, objectmodel::EventArgs& args)
{
    // Only the copy's first argument is turned into an object. args keeps its address form for the
    // caller.
    objectmodel::EventArgs passed = args;
    if (!passed.empty())
        passed[0] = makeObjectValue(hostui::eventObjectOf(args[0]));
    // After the routine runs, the values it assigned to later arguments (var parameters) are
    // copied back into args. Index 0 is never copied back, and the loop stops at the shorter list.
    TKSInterpreterEvent::standardHandler(event, sender, passed);
    for (std::size_t i = 1; i < args.size() && i < passed.size(); ++i)
        args[i] = passed[i];
}

void registerControlsConstants(TKSInterpreterAdapter& r)
{
    // No values are given, so each list registers its names by position. The order of a list is
    // therefore what it registers, and reordering a list changes the constants.
    ordinals(r, kControls, {"dmDragEnter", "dmDragLeave", "dmDragMove", "dmDragDrop", "dmDragCancel", "dmFindTarget"});
    ordinals(r, kControls, {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"});
    ordinals(r, kControls, {"csLButtonDown", "csClicked", "csPalette", "csReadingState", "csAlignmentNeeded",
                            "csFocusing", "csCreating", "csPaintCopy"});
    ordinals(r, kControls, {"csAcceptsControls", "csCaptureMouse", "csDesignInteractive", "csClickEvents", "csFramed",
                            "csSetCaption", "csOpaque", "csDoubleClicks", "csFixedWidth", "csFixedHeight",
                            "csNoDesignVisible", "csReplicatable", "csNoStdEvents", "csDisplayDragImage",
                            "csReflector", "csActionClient", "csMenuEvents"});
    ordinals(r, kControls, {"mbLeft", "mbRight", "mbMiddle"});
    ordinals(r, kControls, {"dmManual", "dmAutomatic"});
    ordinals(r, kControls, {"dsDragEnter", "dsDragLeave", "dsDragMove"});
    ordinals(r, kControls, {"sfLeft", "sfTop", "sfWidth", "sfHeight", "sfFont"});
    ordinals(r, kControls, {"imDisable", "imClose", "imOpen", "imDontCare", "imSAlpha", "imAlpha", "imHira", "imSKata",
                            "imKata", "imChinese", "imSHanguel", "imHanguel"});
    ordinals(r, kControls, {"dsFocus", "dsSelected", "dsNormal", "dsTransparent"});
    ordinals(r, kControls, {"itImage", "itMask"});
    ordinals(r, kControls, {"rtBitmap", "rtCursor", "rtIcon"});
    ordinals(r, kControls, {"lrDefaultColor", "lrDefaultSize", "lrFromFile", "lrMap3DColors", "lrTransparent",
                            "lrMonoChrome"});
}

void registerControlsFunctions(TKSInterpreterAdapter& r)
{
    // GetShortHint takes the text before the first '|'. With no bar, find gives npos and substr
    // returns the whole hint. For example, "Open|Opens a file" gives "Open".
    function(r, kControls, "GetShortHint", 1, [](Variant& v, TKSInterpreterArgs& a) {
        const std::string hint = text(a, 0);
        v = Variant(hint.substr(0, hint.find('|')));
    });
    function(r, kControls, "GetLongHint", 1, [](Variant& v, TKSInterpreterArgs& a) {
        const std::string hint = text(a, 0);
        // GetLongHint takes the text after the first bar only, so "a|b|c" gives "b|c". A hint
        // without a bar comes back whole.
        const std::size_t bar = hint.find('|');
        v = Variant(bar == std::string::npos ? hint : hint.substr(bar + 1));
    });
    // A drag's source is the control itself: no drag-object classes exist.
    function(r, kControls, "IsDragObject", 1, [](Variant& v, TKSInterpreterArgs&) { v = Variant(false); });
    // CancelDrag is a static call on Control, so it takes no control argument.
    function(r, kControls, "CancelDrag", 0, [](Variant&, TKSInterpreterArgs&) { Control::cancelDrag(); });
    // FindDragTarget(Pos, AllowDisabled): the control under a point of the
    // screen, or its nearest enabled parent unless disabled ones are allowed.
    function(r, kControls, "FindDragTarget", 2, [](Variant& v, TKSInterpreterArgs& a) {
        const graphics::Point p = pointOf(a.arg(0));
        // Pos is in screen coordinates. The widget found there is mapped back to its control.
        Control* control = hostui::controlOfWidget(QApplication::widgetAt(p.x, p.y));
        // When AllowDisabled is False, a disabled control hands over to its nearest enabled
        // ancestor; if none is enabled, the walk ends at nil.
        while (control && !boolean(a, 1) && !control->enabled())
            control = control->parent();
        v = makeObjectValue(control);
    });
    // The control whose window holds the mouse (a button while pressed).
    function(r, kControls, "GetCaptureControl", 0, [](Variant& v, TKSInterpreterArgs&) {
        v = makeObjectValue(hostui::controlOfWidget(QWidget::mouseGrabber()));
    });
    // SetCaptureControl(Control): that control's window takes the mouse; nil releases it.
    function(r, kControls, "SetCaptureControl", 1, [](Variant&, TKSInterpreterArgs& a) {
        // A nil argument, or a control with no widget, releases whatever widget holds the grab, if
        // any.
        if (Control* control = objectArg<Control>(a, 0, true); control && control->widget())
            control->widget()->grabMouse();
        else if (QWidget* grabber = QWidget::mouseGrabber())
            grabber->releaseMouse();
    });
    // FindVCLWindow(Pos): the control under a point of the screen.
    function(r, kControls, "FindVCLWindow", 1, [](Variant& v, TKSInterpreterArgs& a) {
        // Unlike FindDragTarget, disabled controls are returned as they are.
        const graphics::Point p = pointOf(a.arg(0));
        v = makeObjectValue(hostui::controlOfWidget(QApplication::widgetAt(p.x, p.y)));
    });
    function(r, kControls, "CursorToString", 1, [](Variant& v, TKSInterpreterArgs& a) {
        const int cursor = integer(a, 0);
        // A known TCursor code gives its constant name; any other code gives its decimal digits,
        // so 42 gives "42".
        v = Variant(objectmodel::integerConstantName("TCursor", cursor).value_or(std::to_string(cursor)));
    });
    function(r, kControls, "StringToCursor", 1, [](Variant& v, TKSInterpreterArgs& a) {
        const std::string name = text(a, 0);
        // A constant name is tried first. Failing that, the whole string must parse as a decimal
        // integer.
        if (std::optional<int> cursor = objectmodel::integerConstant("TCursor", name)) {
            v = Variant(*cursor);
            return;
        }
        int number = 0;
        const char* end = name.data() + name.size();
        // from_chars must consume every character. "-5" is accepted, while "12a", " 12" and "+12"
        // raise the error.
        if (const auto [at, error] = std::from_chars(name.data(), end, number); error != std::errc() || at != end)
            throw EKSHostError("'" + name + "' is not a cursor name or number");
        v = Variant(number);
    });
    windowsOnlyFunction(r, kControls, "FindControl", 1, kWindowHandles);
    // CursorToIdent(Cursor, var Ident) and IdentToCursor(Ident, var Cursor):
    // True with the var argument set when the code or name is a cursor constant.
    function(r, kControls, "CursorToIdent", 2, [](Variant& v, TKSInterpreterArgs& a) {
        // When the code has no name, the var argument is left untouched and the result is False.
        const std::optional<std::string> name = objectmodel::integerConstantName("TCursor", integer(a, 0));
        if (name)
            setVar(a, 1, Variant(*name));
        v = Variant(name.has_value());
    }, {3, kstype::VarParam | 256});
    // IdentToCursor mirrors CursorToIdent: the name comes first, and the var cursor is the second
    // parameter.
    function(r, kControls, "IdentToCursor", 2, [](Variant& v, TKSInterpreterArgs& a) {
        const std::optional<int> cursor = objectmodel::integerConstant("TCursor", text(a, 0));
        if (cursor)
            setVar(a, 1, Variant(*cursor));
        v = Variant(cursor.has_value());
    }, {256, kstype::VarParam | 3});
    // These functions are bound by name and argument count with a reason, through
    // windowsOnlyFunction.
    windowsOnlyFunction(r, kControls, "InitWndProc", 4, kMessages);
    windowsOnlyFunction(r, kControls, "SendAppMessage", 3, kMessages);
    windowsOnlyFunction(r, kControls, "MoveWindowOrg", 3, "it moves the origin of a device context, a Windows handle");
}

QLineEdit& lineEditOf(TKSInterpreterArgs& a)
{
    // qobject_cast yields null both when the edit has no widget and when its widget is not a
    // QLineEdit.
    auto* line = qobject_cast<QLineEdit*>(self<hostui::Edit>(a).widget());
    if (!line)
        throw EKSHostError("Control has no window");
    return *line;
}

// The edit part of a combo box; a drop-down list has none.
QLineEdit& comboEditOf(TKSInterpreterArgs& a)
{
    // Two separate failures are reported: a combo box with no widget, and a combo box without a
    // line edit. Qt gives a line edit only to an editable combo box.
    auto* combo = qobject_cast<QComboBox*>(self<hostui::ComboBox>(a).widget());
    if (!combo)
        throw EKSHostError("Control has no window");
    if (!combo->lineEdit())
        throw EKSHostError("The combo box has no edit part");
    return *combo->lineEdit();
}

using LineEditOf = QLineEdit& (*)(TKSInterpreterArgs&);

// The selected text of an edit or of a combo box's edit part (positions in characters).
template <LineEditOf lineOf> void registerTextSelection(ClassBinder& b)
{
    // The template parameter picks which line edit to use, so edits and combo boxes share these
    // bindings. Positions and lengths count QString characters, not script bytes.
    b.get("SelectAll", 0, [](Variant&, TKSInterpreterArgs& a) { lineOf(a).selectAll(); });
    // With text selected, SelStart is where the selection begins; otherwise it is the caret.
    b.get("SelStart", 0, [](Variant& v, TKSInterpreterArgs& a) {
        QLineEdit& line = lineOf(a);
        v = Variant(line.hasSelectedText() ? line.selectionStart() : line.cursorPosition());
    });
    b.set("SelStart", [](Variant& v, TKSInterpreterArgs& a) { lineOf(a).setCursorPosition(v.toInteger()); });
    // SelLength is the number of selected QString characters, which for non-ASCII text can differ
    // from the byte length of SelText.
    b.get("SelLength", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(int(lineOf(a).selectedText().size())); });
    // The selection starts at the caret. For example, SelStart := 2 then SelLength := 3 selects
    // characters 2 to 4; Qt also accepts a negative length.
    b.set("SelLength", [](Variant& v, TKSInterpreterArgs& a) {
        QLineEdit& line = lineOf(a);
        line.setSelection(line.cursorPosition(), v.toInteger());
    });
    b.get("SelText", 0, [](Variant& v, TKSInterpreterArgs& a) {
        // Qt's text is UTF-8, while scripts get GBK strings; the setter below converts the other
        // way.
        v = Variant(platform::utf8ToGbk(lineOf(a).selectedText().toStdString()));
    });
    b.set("SelText", [](Variant& v, TKSInterpreterArgs& a) {
        // QLineEdit::insert deletes any selected text first, so writing SelText replaces the
        // selection.
        lineOf(a).insert(QString::fromStdString(platform::gbkToUtf8(v.toString())));
    });
}

// Selection and clipboard of an edit.
void registerEditSelection(ClassBinder& edit)
{
    registerTextSelection<lineEditOf>(edit);
    edit.get("ClearSelection", 0, [](Variant&, TKSInterpreterArgs& a) { lineEditOf(a).del(); });
    edit.get("CopyToClipboard", 0, [](Variant&, TKSInterpreterArgs& a) { lineEditOf(a).copy(); });
    edit.get("CutToClipboard", 0, [](Variant&, TKSInterpreterArgs& a) { lineEditOf(a).cut(); });
    edit.get("PasteFromClipboard", 0, [](Variant&, TKSInterpreterArgs& a) { lineEditOf(a).paste(); });
    // Modified reads and writes the line edit's modified flag.
    edit.get("Modified", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(lineEditOf(a).isModified()); });
    edit.set("Modified", [](Variant& v, TKSInterpreterArgs& a) { lineEditOf(a).setModified(v.toBool()); });
    windowsOnly(edit, "GetSelTextBuf", 2, "it fills a character buffer, which scripts do not have; use SelText");
    windowsOnly(edit, "SetSelTextBuf", 1, "it reads a character buffer, which scripts do not have; use SelText");
}

void registerComboBox(ClassBinder& combo)
{
    using hostui::ComboBox;
    // Clear hands an empty list to setItems instead of clearing the items in place.
    combo.get("Clear", 0, [](Variant&, TKSInterpreterArgs& a) {
        objectmodel::StringList empty;
        self<ComboBox>(a).setItems(&empty);
    });
    combo.published("Items");
    combo.published("ItemIndex");
    registerTextSelection<comboEditOf>(combo);
    // The helper is captured by value in both DroppedDown bindings. Like the other helpers, it
    // raises an error when there is no combo widget.
    auto comboOf = [](TKSInterpreterArgs& a) -> QComboBox& {
        auto* box = qobject_cast<QComboBox*>(self<ComboBox>(a).widget());
        if (!box)
            throw EKSHostError("Control has no window");
        return *box;
    };
    combo.get("DroppedDown", 0, [comboOf](Variant& v, TKSInterpreterArgs& a) {
        // DroppedDown is True when the list view sits in a top-level window of its own, separate
        // from the combo box's window, and that window is visible.
        const QWidget* popup = comboOf(a).view() ? comboOf(a).view()->window() : nullptr;
        v = Variant(popup && popup != comboOf(a).window() && popup->isVisible());
    });
    // True opens the list and False closes it, through Qt's showPopup and hidePopup.
    combo.set("DroppedDown", [comboOf](Variant& v, TKSInterpreterArgs& a) {
        if (v.toBool())
            comboOf(a).showPopup();
        else
            comboOf(a).hidePopup();
    });
    windowsOnly(combo, "Canvas", 0, kOwnPaint);
}

void registerListBox(TKSInterpreterAdapter& r)
{
    // The list box class is filed under its own name and again as TCustomListBox, both with the
    // same class information.
    ClassBinder b(r, TKSListBox::staticClassInfo());
    r.RegisterHostClass(kStdCtrls, &b.classInfo());
    r.RegisterHostClass(kStdCtrls, &b.classInfo(), "TCustomListBox");
    ownedConstructor<TKSListBox>(b);
    // Unlike the combo box, Clear empties the existing items list in place.
    b.get("Clear", 0, [](Variant&, TKSInterpreterArgs& a) { self<TKSListBox>(a).items()->clear(); });
    b.published("Items");
    b.published("ItemIndex");
    // ItemAtPos(Pos, Existing): itemAt gives a negative index on a miss, which is returned as it
    // is when Existing is True.
    b.get("ItemAtPos", 2, [](Variant& v, TKSInterpreterArgs& a) {
        const graphics::Point p = pointOf(a.arg(0));
        const int item = self<TKSListBox>(a).itemAt(p.x, p.y);
        // Existing = False answers the count for a point below the last item.
        v = Variant(item >= 0 || boolean(a, 1) ? item : self<TKSListBox>(a).items()->count());
    });
    // ItemRect returns the rectangle TKSListBox gives for the index, as a rect record.
    b.get("ItemRect", 1, [](Variant& v, TKSInterpreterArgs& a) {
        v = makeRectRecord(self<TKSListBox>(a).itemRect(integer(a, 0)));
    });
    // SelCount counts the selected items of the underlying list widget.
    b.get("SelCount", 0, [](Variant& v, TKSInterpreterArgs& a) {
        v = Variant(int(self<TKSListBox>(a).list()->selectedItems().size()));
    });
    // When there is a list widget, the item's own selection is answered; otherwise the answer is
    // whether the index equals ItemIndex.
    b.get("Selected", 1, [](Variant& v, TKSInterpreterArgs& a) {
        TKSListBox& box = self<TKSListBox>(a);
        const int index = integer(a, 0);
        if (index < 0 || index >= box.items()->count())
            throw platform::RangeError("List index out of bounds (" + std::to_string(index) + ")");
        const QListWidgetItem* item = box.list() ? box.list()->item(index) : nullptr;
        v = Variant(item ? item->isSelected() : box.itemIndex() == index);
    });
    // Selected is indexed, so its setter is registered with the adapter directly. True makes the
    // item the ItemIndex; False clears ItemIndex only when it was this item.
    r.RegisterSetter(&b.classInfo(), "Selected", 1, {}, [](Variant& v, TKSInterpreterArgs& a) {
        TKSListBox& box = self<TKSListBox>(a);
        const int index = integer(a, 0);
        if (index < 0 || index >= box.items()->count())
            throw platform::RangeError("List index out of bounds (" + std::to_string(index) + ")");
        if (v.toBool())
            box.setItemIndex(index);
        else if (box.itemIndex() == index)
            box.setItemIndex(-1);
    });
    // TopIndex reads and writes the first visible item through TKSListBox.
    b.get("TopIndex", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<TKSListBox>(a).topIndex()); });
    b.set("TopIndex", [](Variant& v, TKSInterpreterArgs& a) { self<TKSListBox>(a).setTopIndex(v.toInteger()); });
    windowsOnly(b, "Canvas", 0, kOwnPaint);
}

// The standard controls' own members (their published properties answer too).
void registerStdCtrls(TKSInterpreterAdapter& r)
{
    using namespace platform;
    using namespace objectmodel;
    using namespace hostui;
    // Each of these classes is filed under StdCtrls by its own name.
    for (const ClassInfo* c : {&Edit::staticClassInfo(), &Label::staticClassInfo(), &GroupBox::staticClassInfo(),
                               &Button::staticClassInfo(), &BitBtn::staticClassInfo(), &Image::staticClassInfo(),
                               &CheckBox::staticClassInfo(), &ComboBox::staticClassInfo(), &Memo::staticClassInfo()})
        r.RegisterHostClass(kStdCtrls, c);
    // Each standard control here is also its "custom" ancestor of the platform
    // library: the ancestor's name answers with the same class.
    r.RegisterHostClass(kStdCtrls, &Edit::staticClassInfo(), "TCustomEdit");
    r.RegisterHostClass(kStdCtrls, &Label::staticClassInfo(), "TCustomLabel");
    r.RegisterHostClass(kStdCtrls, &Memo::staticClassInfo(), "TCustomMemo");
    r.RegisterHostClass(kStdCtrls, &ComboBox::staticClassInfo(), "TCustomComboBox");
    r.RegisterHostClass(kStdCtrls, &CheckBox::staticClassInfo(), "TCustomCheckBox");
    // Each standard class gets a binder for the members it adds beyond its published properties.
    ClassBinder edit(r, Edit::staticClassInfo());
    ownedConstructor<Edit>(edit);
    // Clear on an edit sets an empty text.
    edit.get("Clear", 0, [](Variant&, TKSInterpreterArgs& a) { self<Edit>(a).setText({}); });
    registerEditSelection(edit);
    ClassBinder label(r, Label::staticClassInfo());
    ownedConstructor<Label>(label);
    windowsOnly(label, "Canvas", 0, kOwnPaint);
    ClassBinder group(r, GroupBox::staticClassInfo());
    ownedConstructor<GroupBox>(group);
    ClassBinder button(r, Button::staticClassInfo());
    ownedConstructor<Button>(button);
    // Click calls the button's press(), in place of a real mouse press.
    button.get("Click", 0, [](Variant&, TKSInterpreterArgs& a) { self<Button>(a).press(); });
    ClassBinder check(r, CheckBox::staticClassInfo());
    ownedConstructor<CheckBox>(check);
    ClassBinder combo(r, ComboBox::staticClassInfo());
    ownedConstructor<ComboBox>(combo);
    registerComboBox(combo);
    ClassBinder memo(r, Memo::staticClassInfo());
    ownedConstructor<Memo>(memo);
    // Clear on a memo replaces its lines with an empty list.
    memo.published("Lines");
    memo.get("Clear", 0, [](Variant&, TKSInterpreterArgs& a) {
        StringList empty;
        self<Memo>(a).setLines(&empty);
    });
    ClassBinder image(r, Image::staticClassInfo());
    ownedConstructor<Image>(image);

    // The list box, radio button and static text classes register their names themselves, with
    // their own binders.
    registerListBox(r);
    ClassBinder radio(r, TKSRadioButton::staticClassInfo());
    r.RegisterHostClass(kStdCtrls, &radio.classInfo());
    ownedConstructor<TKSRadioButton>(radio);
    ClassBinder staticText(r, TKSStaticText::staticClassInfo());
    r.RegisterHostClass(kStdCtrls, &staticText.classInfo());
    r.RegisterHostClass(kStdCtrls, &staticText.classInfo(), "TCustomStaticText");
    ownedConstructor<TKSStaticText>(staticText);

    // As with the Controls constants, each list registers its names by position.
    ordinals(r, kStdCtrls, {"tlTop", "tlCenter", "tlBottom"});
    ordinals(r, kStdCtrls, {"ecNormal", "ecUpperCase", "ecLowerCase"});
    ordinals(r, kStdCtrls, {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"});
    ordinals(r, kStdCtrls, {"csDropDown", "csSimple", "csDropDownList", "csOwnerDrawFixed", "csOwnerDrawVariable"});
    ordinals(r, kStdCtrls, {"odSelected", "odGrayed", "odDisabled", "odChecked", "odFocused"});
    ordinals(r, kStdCtrls, {"cbUnchecked", "cbChecked", "cbGrayed"});
    ordinals(r, kStdCtrls, {"lbStandard", "lbOwnerDrawFixed", "lbOwnerDrawVariable"});
    ordinals(r, kStdCtrls, {"scLineUp", "scLineDown", "scPageUp", "scPageDown", "scPosition", "scTrack", "scTop",
                            "scBottom", "scEndScroll"});
    ordinals(r, kStdCtrls, {"sbsNone", "sbsSingle", "sbsSunken"});
}

} // namespace

// Scroll bar, plain controls and image list (bind_more_controls.cpp).
void registerMoreControlsBindings(TKSInterpreterAdapter& registry);
void registerMoreStdCtrlsBindings(TKSInterpreterAdapter& registry);

// TControl is filed under Controls first. Then come its members, TWinControl, the further control
// classes, the constants, the functions and the event types.
void registerControlsBindings(TKSInterpreterAdapter& registry)
{
    ClassBinder control(registry, Control::staticClassInfo());
    registry.RegisterHostClass(kControls, &control.classInfo());
    registerControlMethods(control);
    registerControlProperties(control);
    registerWinControl(registry);
    registerMoreControlsBindings(registry);
    registerControlsConstants(registry);
    registerControlsFunctions(registry);
    // Key and mouse events pass their arguments in declaration order.
    for (const char* type : {"TMouseEvent", "TMouseMoveEvent", "TKeyEvent", "TKeyPressEvent", "TStartDragEvent"})
        registry.RegisterEventHandler(kControls, type, TKSInterpreterEvent::standardHandler);
    // Drag events go through dragEventHandler, so the routine receives Source or Target as an
    // object instead of an address.
    for (const char* type : {"TDragOverEvent", "TDragDropEvent", "TEndDragEvent"})
        registry.RegisterEventHandler(kControls, type, dragEventHandler);
}

// StdCtrls classes and constants come first, then the further StdCtrls bindings, then the event
// types.
void registerStdCtrlsBindings(TKSInterpreterAdapter& registry)
{
    registerStdCtrls(registry);
    registerMoreStdCtrlsBindings(registry);
    // These three StdCtrls event types pass their arguments unchanged through the standard
    // handler.
    for (const char* type : {"TDrawItemEvent", "TMeasureItemEvent", "TScrollEvent"})
        registry.RegisterEventHandler(kStdCtrls, type, TKSInterpreterEvent::standardHandler);
}
