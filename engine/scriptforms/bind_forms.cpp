// Bindings of group Forms: windows shown and closed by scripts, the
// application and screen objects, their constants and event types.
#include "scriptforms/scriptforms.h"

#include "hostui/controls.h"
#include "hostui/script_print_dialogs.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "objectmodel/reflection_graphics.h"
#include "objectmodel/reflection_strings.h"
#include "platform/gbk.h"
#include "script/event.h"
#include "script/expression.h"
#include "script/fm.h"
#include "scriptforms/custom_controls.h"
#include "scriptforms/windows_only.h"
#include "scriptlib/bind_util.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QToolTip>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <vector>

namespace {

using namespace bind;
using hostui::Form;

// Group name for the Forms classes, functions, constants and event types.
constexpr const char* kUnit = "Forms";

// The running program as scripts see it ("TApplication").
class ApplicationObject : public objectmodel::Component {
public:
    TK_CLASS_INFO
    std::string title() const { return platform::applicationTitle(); }
    void setTitle(const std::string& title) { platform::setApplicationTitle(title); }
    std::string hint;
    // Set by Terminate and read by Run's loop. Nothing in this file clears it, so after Terminate
    // a later Run returns at once.
    bool terminated = false;
    // Written only through the ShowMainForm setter and read by Run.
    bool showMainForm = true;
};

// HintPause, HintHidePause and ShowHint forward to process-wide hostui settings, so they keep no
// state in the object.
const objectmodel::ClassInfo& ApplicationObject::staticClassInfo()
{
    using A = ApplicationObject;
    static const objectmodel::ClassInfo info =
        objectmodel::ClassInfo::define<A>("TApplication", &objectmodel::Component::staticClassInfo())
            .prop("Title", &A::title, &A::setTitle)
            .prop("Hint", &A::hint)
            .prop("HintPause", [](const A&) { return hostui::hintPause(); },
                  [](A&, int ms) { hostui::setHintPause(ms); })
            .prop("HintHidePause", [](const A&) { return hostui::hintHidePause(); },
                  [](A&, int ms) { hostui::setHintHidePause(ms); })
            .prop("ShowHint", [](const A&) { return hostui::applicationShowsHints(); },
                  [](A&, bool show) { hostui::setApplicationShowsHints(show); })
            .noFactory();
    return info;
}

// The display and its open windows ("TScreen").
class ScreenObject : public objectmodel::Component {
public:
    TK_CLASS_INFO
};

const objectmodel::ClassInfo& ScreenObject::staticClassInfo()
{
    static const objectmodel::ClassInfo info =
        objectmodel::ClassInfo::define<ScreenObject>("TScreen", &objectmodel::Component::staticClassInfo()).noFactory();
    return info;
}

// One application object for the process, made on first use; the Application function hands out
// its address.
ApplicationObject& application()
{
    static ApplicationObject object;
    return object;
}

ScreenObject& screenObject()
{
    static ScreenObject object;
    return object;
}

// Keeps only the Form objects among the screen's components, in the order the screen lists them.
// Run and MainForm take the first one as the main window.
std::vector<Form*> openForms()
{
    std::vector<Form*> forms;
    for (objectmodel::Component* c : objectmodel::screen::components())
        if (auto* form = dynamic_cast<Form*>(c))
            forms.push_back(form);
    return forms;
}

QSize screenSize()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen, a size of 1024 by 768 is reported.
    return screen ? screen->size() : QSize(1024, 768);
}

// Pictures handed out by GetFormImage. Only what a script's constructors make
// is the script's to free, so the window keeps them and frees them when it
// goes; a bound keeps a loop of grabs from filling the memory.
constexpr std::size_t kMaxFormImages = 16;

objectmodel::BitmapObject& formImage(Form& form)
{
    // One list of pictures per window, keyed by the Form's address and holding the only owner of
    // each bitmap.
    static std::map<const Form*, std::vector<std::unique_ptr<objectmodel::BitmapObject>>> images;
    QWidget* widget = form.widget();
    if (!widget)
        throw EKSHostError("Control has no window");
    // The destroyed connection is made once, when the window's entry is first added. It drops the
    // whole entry and so frees every picture of that window.
    auto [it, added] = images.try_emplace(&form);
    if (added) {
        const Form* key = &form;
        QObject::connect(widget, &QObject::destroyed, [key] { images.erase(key); });
    }
    // The 17th grab of the same window throws; the earlier pictures stay valid until the window's
    // widget goes.
    if (it->second.size() >= kMaxFormImages)
        throw EKSHostError("GetFormImage: a window keeps at most " + std::to_string(kMaxFormImages) +
                           " pictures of itself until it is freed");
    auto bitmap = std::make_unique<objectmodel::BitmapObject>();
    bitmap->setImage(form.grabImage());
    it->second.push_back(std::move(bitmap));
    // The reference stays valid because the map owns the bitmap; the script must not free it.
    return *it->second.back();
}

// Release: the window is freed once control is back in the event loop, so
// that the handler calling it (usually one of the window's own) ends first.
// Only windows the script made are its to free, as with Free.
void release(Variant&, TKSInterpreterArgs& a)
{
    // A form without a widget cannot be released and throws.
    Form& form = self<Form>(a);
    QWidget* widget = form.widget();
    if (!widget)
        throw EKSHostError("Control has no window");
    Form* target = &form;
    TKSScriptWindows* windows = ScriptWindows();
    // A window managed by ScriptWindows is released through it. The queued call checks again that
    // it is still one of its windows, since it may have gone in between.
    if (windows && windows->isWindow(target)) {
        // Dropped unawares when the window goes first (the call belongs to its widget).
        QMetaObject::invokeMethod(widget, [target] {
            if (TKSScriptWindows* now = ScriptWindows(); now && now->isWindow(target))
                now->release(target);
        }, Qt::QueuedConnection);
        return;
    }
    // Otherwise the interpreter must have created the window, and it gives up its claim so that it
    // will not free the window a second time. A window it did not create throws.
    if (!a.interpreter || !a.interpreter->forgetCreatedObject(target))
        throw EKSHostError("TCustomForm.Release: the window '" + form.name() +
                           "' is not the script's own (only windows a script made are released)");
    // The delete is queued on the widget, so it runs after the current handler returns.
    QMetaObject::invokeMethod(widget, [target] { delete target; }, Qt::QueuedConnection);
}

void registerForm(TKSInterpreterAdapter& r)
{
    ClassBinder b(r, Form::staticClassInfo());
    r.RegisterHostClass(kUnit, &b.classInfo());
    // Registered under its own class name and again as TCustomForm, so scripts can use either type
    // name.
    r.RegisterHostClass(kUnit, &b.classInfo(), "TCustomForm");  // every window here is both
    // Create and CreateNew do the same thing: each makes a plain Form with the given owner.
    for (const char* name : {"Create", "CreateNew"})
        b.get(name, 1, [](Variant& v, TKSInterpreterArgs& a) {
            v = makeObjectValue(new Form(objectArg<objectmodel::Component>(a, 0, true)));
        });
    // Show, Hide, Close and SetFocus forward to the Form; ShowModal returns the Form's modal
    // result.
    b.get("Show", 0, [](Variant&, TKSInterpreterArgs& a) { self<Form>(a).show(); });
    b.get("Hide", 0, [](Variant&, TKSInterpreterArgs& a) { self<Form>(a).hide(); });
    b.get("Close", 0, [](Variant&, TKSInterpreterArgs& a) { self<Form>(a).close(); });
    b.get("ShowModal", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<Form>(a).showModal()); });
    // CloseQuery always answers True.
    b.get("CloseQuery", 0, [](Variant& v, TKSInterpreterArgs&) { v = Variant(true); });
    b.get("SetFocus", 0, [](Variant&, TKSInterpreterArgs& a) { self<Form>(a).setFocus(); });
    b.get("ModalResult", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<Form>(a).modalResult()); });
    b.set("ModalResult", [](Variant& v, TKSInterpreterArgs& a) { self<Form>(a).setModalResult(v.toInteger()); });
    b.get("Active", 0, [](Variant& v, TKSInterpreterArgs& a) {
        const QWidget* w = self<Form>(a).widget();
        v = Variant(w && w->isActiveWindow());
    });
    b.get("WindowState", 0, [](Variant& v, TKSInterpreterArgs& a) {
        const QWidget* w = self<Form>(a).widget();
        // The values 0, 1 and 2 follow the order wsNormal, wsMinimized, wsMaximized. A window
        // without a widget reads 0, and minimized is tested before maximized.
        v = Variant(!w ? 0 : w->isMinimized() ? 1 : w->isMaximized() ? 2 : 0);
    });
    b.get("FocusControl", 1, [](Variant&, TKSInterpreterArgs& a) { objectArg<hostui::WinControl>(a, 0)->setFocus(); });
    // Returns the first focused windowed control among the window's components, or nil if none has
    // focus.
    b.get("ActiveControl", 0, [](Variant& v, TKSInterpreterArgs& a) {
        for (objectmodel::Component* c : self<Form>(a).components())
            if (auto* w = dynamic_cast<hostui::WinControl*>(c); w && w->focused()) {
                v = makeObjectValue(w);
                return;
            }
        v = makeObjectValue(nullptr);
    });
    // A value that is not a windowed control is ignored without an error.
    b.set("ActiveControl", [](Variant& v, TKSInterpreterArgs&) {
        if (auto* w = dynamic_cast<hostui::WinControl*>(objectOf(v)))
            w->setFocus();
    });
    b.get("Release", 0, release);
    // Print: the window's picture as one page on the program's printer.
    b.get("Print", 0, [](Variant&, TKSInterpreterArgs& a) {
        Form& form = self<Form>(a);
        hostui::ScriptImagePrinter print = hostui::scriptImagePrinter();
        if (!print)
            throw EKSHostError("TCustomForm.Print is not available in this program: it has no printing");
        // The picture is taken before printing, and a null image means the window has no widget. A
        // runtime_error from the printer is rethrown as a host error so the script can catch it.
        const QImage image = form.grabImage();
        if (image.isNull())
            throw EKSHostError("Control has no window");
        try {
            print(image, form.caption());
        } catch (const std::runtime_error& e) {
            throw EKSHostError(e.what());
        }
    });
    for (const char* name : {"Cascade", "Next", "Previous", "Tile"})
        windowsOnly(b, name, 0, "multiple-document windows are not provided here");
    // DefocusControl(Control, Removing): the focus leaves the control (for the window).
    b.get("DefocusControl", 2, [](Variant&, TKSInterpreterArgs& a) {
        // The second argument is not read; a nil control, or one without focus, is left alone.
        auto* control = objectArg<hostui::Control>(a, 0, true);
        if (control && control->widget() && control->widget()->hasFocus())
            control->widget()->clearFocus();
    });
    // SendCancelMode(Sender): a control holding the mouse lets it go.
    b.get("SendCancelMode", 1, [](Variant&, TKSInterpreterArgs&) {
        // Sender is not read: whichever widget holds the mouse lets it go.
        if (QWidget* grabber = QWidget::mouseGrabber())
            grabber->releaseMouse();
    });
    b.get("SetFocusedControl", 1, [](Variant& v, TKSInterpreterArgs& a) {
        auto* control = objectArg<hostui::WinControl>(a, 0);
        // Only a control whose parent form is this window can be focused here; the call answers
        // True after focusing it.
        if (control->parentForm() != &self<Form>(a))
            throw EKSHostError("Control '" + control->name() + "' is not on this window");
        control->setFocus();
        v = Variant(true);
    });
    b.get("GetFormImage", 0, [](Variant& v, TKSInterpreterArgs& a) { v = makeObjectValue(&formImage(self<Form>(a))); });
    windowsOnly(b, "ActiveOleControl", 0, kOle, true);
    windowsOnly(b, "DropTarget", 0, kOle, true);
    // Draws on the window while its OnPaint runs (see Form::canvas).
    b.get("Canvas", 0, [](Variant& v, TKSInterpreterArgs& a) { v = makeObjectValue(self<Form>(a).canvas()); });
    windowsOnly(b, "HelpFile", 0, kHelpFiles);
    b.published("KeyPreview");
    // No menu classes exist in this vocabulary: a window has no main menu.
    // Menu reads nil (no menu classes here).
    b.get("Menu", 0, [](Variant& v, TKSInterpreterArgs&) { v = makeObjectValue(nullptr); });
}

// CreateForm(Class, var Reference): a window of the class, loaded as its
// Create would load it (a script's window class from its description), kept
// in Reference. The script's window goes with the script, as windows it
// creates otherwise do.
void createForm(Variant&, TKSInterpreterArgs& a)
{
    // The first argument can be a script window object or a class; anything else throws.
    const Variant& kind = a.arg(0);
    objectmodel::Object* made = nullptr;
    TKSScriptWindows* windows = ScriptWindows();
    auto* fm = dynamic_cast<TKSInterpreterFm*>(a.interpreter);
    if (objectmodel::Object* window = isObjectValue(kind) ? objectOf(kind) : nullptr;
        window && windows && fm && windows->isWindow(window)) {
        made = windows->load(*fm, window);  // the class name alone made it empty
    } else if (const objectmodel::ClassInfo* cls = classOf(kind); cls && cls->inheritsFrom(Form::staticClassInfo())) {
        std::unique_ptr<objectmodel::Object> object = cls->canCreate() ? cls->create() : std::make_unique<Form>();
        if (!dynamic_cast<Form*>(object.get()))
            throw EKSHostError("TApplication.CreateForm: " + cls->name() + " is not a window class");
        // Ownership passes to the interpreter's list of created objects, so the window goes with
        // the script; without an interpreter it is not recorded.
        made = object.release();
        if (a.interpreter)
            a.interpreter->noteCreatedObject(made);
    } else {
        throw EKSHostError("TApplication.CreateForm takes a window class (TForm or a window class of a unit)");
    }
    // Reference is a var parameter (see the CreateForm binding); it receives the window on both
    // paths.
    setVar(a, 1, makeObjectValue(made));
}

// Run: the main window (the first one open) is shown, unless ShowMainForm was
// turned off, and events are handled until Terminate, or until that window
// is closed or freed.
void run(Variant&, TKSInterpreterArgs& a)
{
    ApplicationObject& app = self<ApplicationObject>(a);
    const std::vector<Form*> forms = openForms();
    if (forms.empty())
        throw EKSHostError("TApplication.Run: there is no window to run (make one with CreateForm)");
    // The main window is the first open form at the moment Run starts.
    Form* main = forms.front();
    // The QPointer becomes null when the widget is destroyed, which ends the loop.
    QPointer<QWidget> alive = main->widget();
    if (app.showMainForm)
        main->show();
    // Only a hide after the window has been seen visible ends the loop. With ShowMainForm off, the
    // loop waits until the window is shown and then hidden, is freed, or Terminate is called.
    bool shown = alive && alive->isVisible();
    while (!app.terminated && alive) {
        if (shown && !alive->isVisible())
            break;
        shown = shown || alive->isVisible();
        // Blocks until events arrive, so the loop does not spin.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

void registerApplication(TKSInterpreterAdapter& r)
{
    ClassBinder b(r, ApplicationObject::staticClassInfo());
    r.RegisterHostClass(kUnit, &b.classInfo());
    // One program and one display: scripts reach them through Application and Screen.
    b.unavailable("Create", 1, "there is one application object; scripts reach it as Application");
    for (const char* name : {"Title", "Hint", "HintPause", "HintHidePause", "ShowHint"})
        b.published(name);
    // Handles the pending events without waiting, unlike HandleMessage.
    b.get("ProcessMessages", 0, [](Variant&, TKSInterpreterArgs&) { QCoreApplication::processEvents(); });
    b.get("Terminate", 0, [](Variant&, TKSInterpreterArgs& a) { self<ApplicationObject>(a).terminated = true; });
    b.get("Terminated", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<ApplicationObject>(a).terminated); });
    b.get("ExeName", 0, [](Variant& v, TKSInterpreterArgs&) {
        // The path comes from Qt in UTF-8 and is converted to GBK.
        v = Variant(platform::utf8ToGbk(QCoreApplication::applicationFilePath().toStdString()));
    });
    b.get("MainForm", 0, [](Variant& v, TKSInterpreterArgs&) {
        const std::vector<Form*> forms = openForms();
        // The same first open form that Run would use, or nil when no form is open.
        v = makeObjectValue(forms.empty() ? nullptr : forms.front());
    });
    b.get("MessageBox", 3, [](Variant& v, TKSInterpreterArgs& a) {
        // Passes the text, caption and flags to platform::messageBox and returns its result.
        v = Variant(platform::messageBox(text(a, 0), text(a, 1), integer(a, 2)));
    });
    b.get("ShowException", 1, [](Variant&, TKSInterpreterArgs& a) {
        // The message is read from the object's published Message member and shown with the
        // application title and an error icon.
        platform::messageBox(readPublishedMember(*objectArg<objectmodel::Object>(a, 0), "Message").toString(),
                             platform::applicationTitle(), platform::MB_ICONERROR);
    });
    // True while any window of the program has the focus.
    b.get("Active", 0, [](Variant& v, TKSInterpreterArgs&) { v = Variant(QGuiApplication::focusWindow() != nullptr); });
    // The program set itself up before any script: there is nothing left to initialise.
    // Initialize does nothing: the program is initialised before scripts run.
    b.get("Initialize", 0, [](Variant&, TKSInterpreterArgs&) {});
    b.get("Run", 0, run);
    // HandleMessage: waits for the next event and handles what is pending.
    b.get("HandleMessage", 0, [](Variant&, TKSInterpreterArgs&) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    });
    // The second parameter is declared as a var parameter so createForm can store the window in
    // it.
    b.get("CreateForm", 2, createForm, {kstype::Untyped, kstype::VarParam});
    for (const char* name : {"CancelHint", "HideHint"})
        b.get(name, 0, [](Variant&, TKSInterpreterArgs&) { QToolTip::hideText(); });
    b.get("Minimize", 0, [](Variant&, TKSInterpreterArgs&) {
        // Only visible windows are minimized and only minimized ones are restored; hidden windows
        // are left as they are.
        for (Form* form : openForms())
            if (form->widget() && form->widget()->isVisible())
                form->widget()->showMinimized();
    });
    b.get("Restore", 0, [](Variant&, TKSInterpreterArgs&) {
        for (Form* form : openForms())
            if (form->widget() && form->widget()->isMinimized())
                form->widget()->showNormal();
    });
    for (const char* name : {"NormalizeAllTopMosts", "NormalizeTopMosts", "RestoreTopMosts"})
        windowsOnly(b, name, 0, "it works around the Windows z-order of topmost windows");
    // The windows tell their owners themselves when they go.
    // ControlDestroyed does nothing: controls are unlinked when freed.
    b.get("ControlDestroyed", 1, [](Variant&, TKSInterpreterArgs&) {});
    windowsOnly(b, "HelpCommand", 2, kHelpFiles);
    windowsOnly(b, "HelpContext", 1, kHelpFiles);
    windowsOnly(b, "CurrentHelpFile", 0, kHelpFiles);
    windowsOnly(b, "HelpFile", 0, kHelpFiles);
    windowsOnly(b, "DialogHandle", 0, kWindowHandles, true);
    windowsOnly(b, "Handle", 0, kWindowHandles, true);
    b.get("HintColor", 0, [](Variant& v, TKSInterpreterArgs&) {
        // The tooltip background colour, converted to the engine's colour number.
        v = Variant(int(graphics::fromQColor(QToolTip::palette().color(QPalette::ToolTipBase))));
    });
    // Always a fixed 50.
    b.get("HintShortPause", 0, [](Variant& v, TKSInterpreterArgs&) { v = Variant(50); });
    windowsOnly(b, "Icon", 0, "the program's icon is the desktop entry's");
    windowsOnly(b, "UpdateFormatSettings", 0, "it answers Windows setting-change messages", true);
    windowsOnly(b, "UpdateMetricSettings", 0, "it answers Windows setting-change messages", true);
    // Whether Run shows the main window.
    r.RegisterSetter(&b.classInfo(), "ShowMainForm", 0, {}, [](Variant& v, TKSInterpreterArgs& a) {
        self<ApplicationObject>(a).showMainForm = v.toBool();
    });
}

// Screen.Cursor: the cursor over every window of the program while it is not
// crDefault (the usual crHourGlass around a long task).
void registerScreenCursor(ClassBinder& b)
{
    // One cursor value for the whole program, kept across calls and starting at crDefault.
    static int cursor = hostui::crDefault;
    b.get("Cursor", 0, [](Variant& v, TKSInterpreterArgs&) { v = Variant(cursor); });
    b.set("Cursor", [](Variant& v, TKSInterpreterArgs&) {
        const int wanted = v.toInteger();
        const Qt::CursorShape* shape = hostui::cursorShape(wanted);
        // An unknown code throws before anything changes.
        if (wanted != hostui::crDefault && !shape)
            throw EKSHostError("Invalid cursor " + std::to_string(wanted));
        // The override pushed for the previous non-default cursor is popped before a new one is
        // pushed. At most one entry made here sits on Qt's override stack; going from one
        // non-default cursor to another pops one entry and pushes one.
        if (cursor != hostui::crDefault)
            QApplication::restoreOverrideCursor();
        if (shape)
            QApplication::setOverrideCursor(*shape);
        cursor = wanted;
    });
}

// The installed font families, their names sorted as engine text (every
// name has a form there). The list is the screen's.
objectmodel::StringList& screenFonts()
{
    // One list for the process, cleared and refilled on each call, so every reference a script
    // holds shows the latest families.
    static objectmodel::StringList fonts;
    fonts.clear();
    std::vector<std::string> names;
    for (const QString& family : QFontDatabase::families())
        names.push_back(platform::utf8ToGbk(family.toStdString()));
    // Sorted by the bytes of the GBK names; names that came out equal are kept only once.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    for (const std::string& name : names)
        fonts.add(name);
    return fonts;
}

void registerScreen(TKSInterpreterAdapter& r)
{
    ClassBinder b(r, ScreenObject::staticClassInfo());
    r.RegisterHostClass(kUnit, &b.classInfo());
    b.unavailable("Create", 1, "there is one screen object; scripts reach it as Screen");
    // FormCount and CustomFormCount both count every open form.
    b.get("FormCount", 0, [](Variant& v, TKSInterpreterArgs&) { v = Variant(int(openForms().size())); });
    b.get("CustomFormCount", 0, [](Variant& v, TKSInterpreterArgs&) { v = Variant(int(openForms().size())); });
    auto formAt = [](Variant& v, TKSInterpreterArgs& a) {
        const std::vector<Form*> forms = openForms();
        // Index 0 is the first open form. An index outside 0 .. count-1 throws a RangeError naming
        // it.
        const int i = integer(a, 0);
        if (i < 0 || i >= int(forms.size()))
            throw platform::RangeError("List index out of bounds (" + std::to_string(i) + ")");
        v = makeObjectValue(forms[std::size_t(i)]);
    };
    // Forms is bound as an indexed property and CustomForms as a one-argument method; both use the
    // same lookup.
    b.indexedGet("Forms", 1, formAt);
    b.get("CustomForms", 1, formAt);
    b.get("Width", 0, [](Variant& v, TKSInterpreterArgs&) { v = Variant(screenSize().width()); });
    b.get("Height", 0, [](Variant& v, TKSInterpreterArgs&) { v = Variant(screenSize().height()); });
    // Always a fixed 96.
    b.get("PixelsPerInch", 0, [](Variant& v, TKSInterpreterArgs&) { v = Variant(96); });
    b.get("ActiveForm", 0, [](Variant& v, TKSInterpreterArgs&) {
        // Returns the first active window found.
        for (Form* form : openForms())
            if (form->widget() && form->widget()->isActiveWindow()) {
                v = makeObjectValue(form);
                return;
            }
        v = makeObjectValue(nullptr);
    });
    b.get("ActiveCustomForm", 0, [](Variant& v, TKSInterpreterArgs& a) {
        (void)a;
        // Unlike ActiveForm, the loop does not stop, so the last active window found is returned,
        // or nil when there is none.
        v = makeObjectValue(nullptr);
        for (Form* form : openForms())
            if (form->widget() && form->widget()->isActiveWindow())
                v = makeObjectValue(form);
    });
    b.get("ActiveControl", 0, [](Variant& v, TKSInterpreterArgs&) {
        // Maps the widget Qt has focused back to its control.
        v = makeObjectValue(hostui::controlOfWidget(QApplication::focusWidget()));
    });
    registerScreenCursor(b);
    static constexpr const char* kCursorHandles = "cursors are Windows cursor handles; use the cr* cursor codes";
    // Cursors is refused for both reading and writing, with the same text.
    windowsOnly(b, "Cursors", 1, kCursorHandles);
    r.RegisterSetter(&b.classInfo(), "Cursors", 1, {}, [](Variant&, TKSInterpreterArgs&) -> void {
        notAvailable("TScreen.Cursors", kCursorHandles);
    });
    b.get("DataModules", 1, [](Variant& v, TKSInterpreterArgs& a) {
        // Uses the same index rule as Forms, over the data modules.
        const auto& modules = TKSDataModule::all();
        const int i = integer(a, 0);
        if (i < 0 || i >= int(modules.size()))
            throw platform::RangeError("List index out of bounds (" + std::to_string(i) + ")");
        v = makeObjectValue(modules[std::size_t(i)]);
    });
    b.get("DataModuleCount", 0, [](Variant& v, TKSInterpreterArgs&) { v = Variant(int(TKSDataModule::all().size())); });
    // The desktop font object is shared: setting IconFont assigns into it rather than replacing
    // it.
    b.get("IconFont", 0, [](Variant& v, TKSInterpreterArgs&) { v = makeObjectValue(&hostui::desktopFont()); });
    b.set("IconFont", [](Variant& v, TKSInterpreterArgs&) {
        auto* font = dynamic_cast<objectmodel::FontObject*>(objectOf(v));
        if (!font)
            invalidCast();
        hostui::desktopFont().assign(*font);
    });
    b.get("Fonts", 0, [](Variant& v, TKSInterpreterArgs&) { v = makeObjectValue(&screenFonts()); });
    windowsOnly(b, "Imes", 0, kIme);
    windowsOnly(b, "DefaultKbLayout", 0, kIme);
}

void registerFunctions(TKSInterpreterAdapter& r)
{
    // Application and Screen always return the same single objects, never new ones.
    function(r, kUnit, "Application", 0, [](Variant& v, TKSInterpreterArgs&) { v = makeObjectValue(&application()); });
    function(r, kUnit, "Screen", 0, [](Variant& v, TKSInterpreterArgs&) { v = makeObjectValue(&screenObject()); });
    auto parentForm = [](Variant& v, TKSInterpreterArgs& a) {
        // GetParentForm may return nil, whereas ValidParentForm throws in that case.
        v = makeObjectValue(objectArg<hostui::Control>(a, 0)->parentForm());
    };
    function(r, kUnit, "GetParentForm", 1, parentForm);
    function(r, kUnit, "ValidParentForm", 1, [](Variant& v, TKSInterpreterArgs& a) {
        Form* form = objectArg<hostui::Control>(a, 0)->parentForm();
        if (!form)
            throw EKSHostError("Control '" + objectArg<hostui::Control>(a, 0)->name() + "' has no parent window");
        v = makeObjectValue(form);
    });
    function(r, kUnit, "KeysToShiftState", 1, [](Variant& v, TKSInterpreterArgs& a) {
        const int keys = integer(a, 0);  // MK_SHIFT 4, MK_CONTROL 8, MK_LBUTTON 1, MK_RBUTTON 2, MK_MBUTTON 16
        unsigned state = 0;
        // MK_SHIFT with MK_CONTROL (12) gives bits 0 and 2, the set value 5. Bit 1 is never set
        // from these flags.
        if (keys & 4) state |= 1;
        if (keys & 8) state |= 4;
        if (keys & 1) state |= 8;
        if (keys & 2) state |= 16;
        if (keys & 16) state |= 32;
        v = makeSetValue(state);
    });
    // True while any window of the program has the focus, as Application.Active answers.
    function(r, kUnit, "ForegroundTask", 0, [](Variant& v, TKSInterpreterArgs&) {
        v = Variant(QGuiApplication::focusWindow() != nullptr);
    });
    for (const char* name : {"DisableTaskWindows", "EnableTaskWindows"})
        windowsOnlyFunction(r, kUnit, name, 1, "they take a Windows list of window handles; ShowModal disables the others");
    windowsOnlyFunction(r, kUnit, "KeyDataToShiftState", 1, "it reads the key data of a Windows key message");
    // IsAccel(Key, Caption): the caption marks that key's character with '&'.
    function(r, kUnit, "IsAccel", 2, [](Variant& v, TKSInterpreterArgs& a) {
        const int key = integer(a, 0);
        const std::string caption = text(a, 1);
        bool found = false;
        // Steps by whole characters so the trail byte of a two-byte character is never read as
        // '&'. The loop stops at the first single '&' whose following character matches.
        for (std::size_t i = 0; i + 1 < caption.size() && !found; i += platform::charLength(caption, i)) {
            if (caption[i] != '&')
                continue;
            // After "&&", the ++i and the loop step together move past both ampersands.
            if (caption[i + 1] == '&') {
                ++i;  // "&&" is a plain ampersand
                continue;
            }
            // The byte after '&' is upper-cased before the comparison. Key 70 matches "&File" and
            // "&file", and "Save && &Exit" matches 69 but not 83.
            found = std::toupper(static_cast<unsigned char>(caption[i + 1])) == key;
        }
        v = Variant(found);
    });
}

void registerConstants(TKSInterpreterAdapter& r)
{
    // Each list is registered as ordinal constants in its given order; the WindowState getter
    // returns numbers in the wsNormal, wsMinimized, wsMaximized order.
    ordinals(r, kUnit, {"sbHorizontal", "sbVertical"});
    ordinals(r, kUnit, {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"});
    ordinals(r, kUnit, {"wsNormal", "wsMinimized", "wsMaximized"});
    ordinals(r, kUnit, {"fsNormal", "fsMDIChild", "fsMDIForm", "fsStayOnTop"});
    ordinals(r, kUnit, {"biSystemMenu", "biMinimize", "biMaximize", "biHelp"});
    ordinals(r, kUnit, {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly", "poScreenCenter"});
    ordinals(r, kUnit, {"poNone", "poProportional", "poPrintToFit"});
    ordinals(r, kUnit, {"saIgnore", "saRestore", "saMinimize", "saMaximize"});
    ordinals(r, kUnit, {"tbHorizontal", "tbVertical"});
    ordinals(r, kUnit, {"caNone", "caHide", "caFree", "caMinimize"});
    ordinals(r, kUnit, {"fsCreating", "fsVisible", "fsShowing", "fsModal", "fsCreatedMDIChild", "fsActivated"});
    ordinals(r, kUnit, {"tmShow", "tmHide"});
}

} // namespace

// The dialog classes of group Dialogs (bind_dialog_classes.cpp).
void registerDialogClassBindings(TKSInterpreterAdapter& registry);
void registerMoreDialogClassBindings(TKSInterpreterAdapter& registry);
// Scroll box, its bars and the data module (bind_more_controls.cpp).
void registerMoreFormsBindings(TKSInterpreterAdapter& registry);

void registerFormsBindings(TKSInterpreterAdapter& registry)
{
    // The dialog classes are registered first, then the window class and the remaining forms
    // classes, then the application and screen, the functions and the constants.
    registerDialogClassBindings(registry);
    registerMoreDialogClassBindings(registry);
    registerForm(registry);
    registerMoreFormsBindings(registry);
    registerApplication(registry);
    registerScreen(registry);
    registerFunctions(registry);
    registerConstants(registry);
    // Each event type of this group gets the interpreter's standard handler.
    for (const char* type : {"TCloseEvent", "TCloseQueryEvent", "TExceptionEvent", "TIdleEvent", "TShowHintEvent"})
        registry.RegisterEventHandler(kUnit, type, TKSInterpreterEvent::standardHandler);
}
