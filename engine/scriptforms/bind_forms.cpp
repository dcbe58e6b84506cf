// Bindings of group Forms: windows shown and closed by scripts, the
// application and screen objects, their constants and event types.
#include "scriptforms/scriptforms.h"

#include "hostui/controls.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/gbk.h"
#include "script/event.h"
#include "scriptlib/bind_util.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

namespace {

using namespace bind;
using platform::Form;

constexpr const char* kUnit = "Forms";

// The running program as scripts see it ("TApplication").
class ApplicationObject : public platform::Component {
public:
    TK_CLASS_INFO
    std::string title() const { return platform::applicationTitle(); }
    void setTitle(const std::string& title) { platform::setApplicationTitle(title); }
    std::string hint;
    int hintPause = 500;
    int hintHidePause = 2500;
    bool showHint = true;
    bool terminated = false;
};

const platform::ClassInfo& ApplicationObject::staticClassInfo()
{
    using A = ApplicationObject;
    static const platform::ClassInfo info =
        platform::ClassInfo::define<A>("TApplication", &platform::Component::staticClassInfo())
            .prop("Title", &A::title, &A::setTitle)
            .prop("Hint", &A::hint)
            .prop("HintPause", &A::hintPause)
            .prop("HintHidePause", &A::hintHidePause)
            .prop("ShowHint", &A::showHint)
            .noFactory();
    return info;
}

// The display and its open windows ("TScreen").
class ScreenObject : public platform::Component {
public:
    TK_CLASS_INFO
};

const platform::ClassInfo& ScreenObject::staticClassInfo()
{
    static const platform::ClassInfo info =
        platform::ClassInfo::define<ScreenObject>("TScreen", &platform::Component::staticClassInfo()).noFactory();
    return info;
}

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

std::vector<Form*> openForms()
{
    std::vector<Form*> forms;
    for (platform::Component* c : platform::screen::components())
        if (auto* form = dynamic_cast<Form*>(c))
            forms.push_back(form);
    return forms;
}

QSize screenSize()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->size() : QSize(1024, 768);
}

void registerForm(TKSInterpreterAdapter& r)
{
    ClassBinder b(r, Form::staticClassInfo());
    r.RegisterHostClass(kUnit, &b.classInfo());
    r.RegisterHostClass(kUnit, &b.classInfo(), "TCustomForm");  // every window here is both
    for (const char* name : {"Create", "CreateNew"})
        b.get(name, 1, [](Variant& v, TKSInterpreterArgs& a) {
            v = makeObjectValue(new Form(objectArg<platform::Component>(a, 0, true)));
        });
    b.get("Show", 0, [](Variant&, TKSInterpreterArgs& a) { self<Form>(a).show(); });
    b.get("Hide", 0, [](Variant&, TKSInterpreterArgs& a) { self<Form>(a).hide(); });
    b.get("Close", 0, [](Variant&, TKSInterpreterArgs& a) { self<Form>(a).close(); });
    b.get("ShowModal", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<Form>(a).showModal()); });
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
        v = Variant(!w ? 0 : w->isMinimized() ? 1 : w->isMaximized() ? 2 : 0);
    });
    b.get("FocusControl", 1, [](Variant&, TKSInterpreterArgs& a) { objectArg<platform::WinControl>(a, 0)->setFocus(); });
    b.get("ActiveControl", 0, [](Variant& v, TKSInterpreterArgs& a) {
        for (platform::Component* c : self<Form>(a).components())
            if (auto* w = dynamic_cast<platform::WinControl*>(c); w && w->focused()) {
                v = makeObjectValue(w);
                return;
            }
        v = makeObjectValue(nullptr);
    });
    b.set("ActiveControl", [](Variant& v, TKSInterpreterArgs&) {
        if (auto* w = dynamic_cast<platform::WinControl*>(objectOf(v)))
            w->setFocus();
    });
    // Release frees the window once its events are over: here the owner does.
    b.noOp("Release", 0);
    b.noOp("Print", 0);
    for (const char* name : {"Cascade", "Next", "Previous", "Tile"})
        b.noOp(name, 0);
    b.standIn("DefocusControl", 2, {});
    b.standIn("SendCancelMode", 1, {});
    b.standIn("SetFocusedControl", 1, Variant(false));
    b.standIn("GetFormImage", 0, {}, false, true);
    b.standIn("ActiveOleControl", 0, makeObjectValue(nullptr), true);
    b.standIn("Canvas", 0, {}, false, true);
    b.standIn("DropTarget", 0, Variant(false), true);
    b.standIn("HelpFile", 0, Variant(std::string()));
    b.standIn("KeyPreview", 0, Variant(false), true);
    b.standIn("Menu", 0, makeObjectValue(nullptr));
}

void registerApplication(TKSInterpreterAdapter& r)
{
    ClassBinder b(r, ApplicationObject::staticClassInfo());
    r.RegisterHostClass(kUnit, &b.classInfo());
    // One program and one display: scripts reach them through Application and Screen.
    b.standIn("Create", 1, {}, false, true);
    for (const char* name : {"Title", "Hint", "HintPause", "HintHidePause", "ShowHint"})
        b.published(name);
    b.get("ProcessMessages", 0, [](Variant&, TKSInterpreterArgs&) { QCoreApplication::processEvents(); });
    b.get("Terminate", 0, [](Variant&, TKSInterpreterArgs& a) { self<ApplicationObject>(a).terminated = true; });
    b.get("Terminated", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<ApplicationObject>(a).terminated); });
    b.get("ExeName", 0, [](Variant& v, TKSInterpreterArgs&) {
        v = Variant(platform::utf8ToGbk(QCoreApplication::applicationFilePath().toStdString()));
    });
    b.get("MainForm", 0, [](Variant& v, TKSInterpreterArgs&) {
        const std::vector<Form*> forms = openForms();
        v = makeObjectValue(forms.empty() ? nullptr : forms.front());
    });
    b.get("MessageBox", 3, [](Variant& v, TKSInterpreterArgs& a) {
        v = Variant(platform::messageBox(text(a, 0), text(a, 1), integer(a, 2)));
    });
    b.get("ShowException", 1, [](Variant&, TKSInterpreterArgs& a) {
        platform::messageBox(readPublishedMember(*objectArg<platform::Object>(a, 0), "Message").toString(),
                             platform::applicationTitle(), platform::MB_ICONERROR);
    });
    b.get("Active", 0, [](Variant& v, TKSInterpreterArgs&) { v = Variant(QGuiApplication::focusWindow() != nullptr); });
    // The program's own event loop and windows are the host's: scripts cannot run or replace them.
    for (const char* name : {"Initialize", "Run", "HandleMessage", "CancelHint", "HideHint", "Minimize", "Restore",
                             "NormalizeAllTopMosts", "NormalizeTopMosts", "RestoreTopMosts"})
        b.noOp(name, 0);
    b.noOp("ControlDestroyed", 1);
    b.standIn("CreateForm", 2, {}, false, true);
    b.standIn("HelpCommand", 2, Variant(false));
    b.standIn("HelpContext", 1, Variant(false));
    b.standIn("CurrentHelpFile", 0, Variant(std::string()));
    b.standIn("HelpFile", 0, Variant(std::string()));
    b.standIn("DialogHandle", 0, Variant(0), true);
    b.standIn("Handle", 0, Variant(0), true);
    b.standIn("HintColor", 0, Variant(int(0xE1FFFF)));
    b.standIn("HintShortPause", 0, Variant(50));
    b.standIn("Icon", 0, makeObjectValue(nullptr));
    b.standIn("UpdateFormatSettings", 0, Variant(true), true);
    b.standIn("UpdateMetricSettings", 0, Variant(true), true);
    NoteStandIn("TApplication.ShowMainForm", "write ignored");
    r.RegisterSetter(&b.classInfo(), "ShowMainForm", 0, {}, [](Variant&, TKSInterpreterArgs&) {});
}

void registerScreen(TKSInterpreterAdapter& r)
{
    ClassBinder b(r, ScreenObject::staticClassInfo());
    r.RegisterHostClass(kUnit, &b.classInfo());
    b.standIn("Create", 1, {}, false, true);
    b.get("FormCount", 0, [](Variant& v, TKSInterpreterArgs&) { v = Variant(int(openForms().size())); });
    b.get("CustomFormCount", 0, [](Variant& v, TKSInterpreterArgs&) { v = Variant(int(openForms().size())); });
    auto formAt = [](Variant& v, TKSInterpreterArgs& a) {
        const std::vector<Form*> forms = openForms();
        const int i = integer(a, 0);
        if (i < 0 || i >= int(forms.size()))
            throw platform::RangeError("List index out of bounds (" + std::to_string(i) + ")");
        v = makeObjectValue(forms[std::size_t(i)]);
    };
    b.indexedGet("Forms", 1, formAt);
    b.get("CustomForms", 1, formAt);
    b.get("Width", 0, [](Variant& v, TKSInterpreterArgs&) { v = Variant(screenSize().width()); });
    b.get("Height", 0, [](Variant& v, TKSInterpreterArgs&) { v = Variant(screenSize().height()); });
    b.get("PixelsPerInch", 0, [](Variant& v, TKSInterpreterArgs&) { v = Variant(96); });
    b.get("ActiveForm", 0, [](Variant& v, TKSInterpreterArgs&) {
        for (Form* form : openForms())
            if (form->widget() && form->widget()->isActiveWindow()) {
                v = makeObjectValue(form);
                return;
            }
        v = makeObjectValue(nullptr);
    });
    b.get("ActiveCustomForm", 0, [](Variant& v, TKSInterpreterArgs& a) {
        (void)a;
        v = makeObjectValue(nullptr);
        for (Form* form : openForms())
            if (form->widget() && form->widget()->isActiveWindow())
                v = makeObjectValue(form);
    });
    b.standIn("ActiveControl", 0, makeObjectValue(nullptr));
    b.standIn("Cursor", 0, Variant(0), true);
    // Cursor handles are the platform's own: none is handed out or taken.
    NoteStandIn("TScreen.Cursors", "reads 0, write ignored");
    b.get("Cursors", 1, [](Variant& v, TKSInterpreterArgs&) { v = Variant(0); });
    r.RegisterSetter(&b.classInfo(), "Cursors", 1, {}, [](Variant&, TKSInterpreterArgs&) {});
    b.standIn("DataModules", 1, makeObjectValue(nullptr));
    b.standIn("DataModuleCount", 0, Variant(0));
    b.standIn("IconFont", 0, makeObjectValue(nullptr), true);
    b.standIn("Fonts", 0, makeObjectValue(nullptr));
    b.standIn("Imes", 0, makeObjectValue(nullptr));
    b.standIn("DefaultKbLayout", 0, Variant(0));
}

void registerFunctions(TKSInterpreterAdapter& r)
{
    function(r, kUnit, "Application", 0, [](Variant& v, TKSInterpreterArgs&) { v = makeObjectValue(&application()); });
    function(r, kUnit, "Screen", 0, [](Variant& v, TKSInterpreterArgs&) { v = makeObjectValue(&screenObject()); });
    auto parentForm = [](Variant& v, TKSInterpreterArgs& a) {
        v = makeObjectValue(objectArg<platform::Control>(a, 0)->parentForm());
    };
    function(r, kUnit, "GetParentForm", 1, parentForm);
    function(r, kUnit, "ValidParentForm", 1, [](Variant& v, TKSInterpreterArgs& a) {
        Form* form = objectArg<platform::Control>(a, 0)->parentForm();
        if (!form)
            throw EKSHostError("Control '" + objectArg<platform::Control>(a, 0)->name() + "' has no parent window");
        v = makeObjectValue(form);
    });
    function(r, kUnit, "KeysToShiftState", 1, [](Variant& v, TKSInterpreterArgs& a) {
        const int keys = integer(a, 0);  // MK_SHIFT 4, MK_CONTROL 8, MK_LBUTTON 1, MK_RBUTTON 2, MK_MBUTTON 16
        unsigned state = 0;
        if (keys & 4) state |= 1;
        if (keys & 8) state |= 4;
        if (keys & 1) state |= 8;
        if (keys & 2) state |= 16;
        if (keys & 16) state |= 32;
        v = makeSetValue(state);
    });
    function(r, kUnit, "ForegroundTask", 0, [](Variant& v, TKSInterpreterArgs&) {
        v = Variant(QGuiApplication::focusWindow() != nullptr);
    });
    for (const char* name : {"DisableTaskWindows", "EnableTaskWindows", "KeyDataToShiftState"})
        unavailableFunction(r, kUnit, name, 1);
    unavailableFunction(r, kUnit, "IsAccel", 2);
}

void registerConstants(TKSInterpreterAdapter& r)
{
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
    registerDialogClassBindings(registry);
    registerMoreDialogClassBindings(registry);
    registerForm(registry);
    registerMoreFormsBindings(registry);
    registerApplication(registry);
    registerScreen(registry);
    registerFunctions(registry);
    registerConstants(registry);
    for (const char* type : {"TCloseEvent", "TCloseQueryEvent", "TExceptionEvent", "TIdleEvent", "TShowHintEvent"})
        registry.RegisterEventHandler(kUnit, type, TKSInterpreterEvent::standardHandler);
}
