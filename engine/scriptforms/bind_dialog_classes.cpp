// The dialog classes of group Dialogs that this platform has: the open and
// save file dialogs and the colour dialog. Without windows (the command-line
// tool, console boxes) Execute answers False, as a cancelled dialog does.
#include "scriptforms/scriptforms.h"

#include "graphics/colors.h"
#include "objectmodel/component.h"
#include "objectmodel/reflection_strings.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/qtext.h"
#include "scriptforms/common_dialog.h"
#include "scriptforms/windows_only.h"
#include "scriptlib/bind_util.h"
#include "widgets/filedialog.h"

#include <QApplication>
#include <QColorDialog>
#include <QEvent>
#include <QFileDialog>

#include <charconv>

// Entry point of this file; registerFormsBindings calls it before any other registration of the
// Forms group.
void registerDialogClassBindings(TKSInterpreterAdapter& registry);

namespace {

using namespace bind;

// Group name given to RegisterHostClass for each class here; the font, find and print dialogs
// register under the same name.
constexpr const char* kUnit = "Dialogs";

// True only when a widget application exists and dialogs are not in console mode. Hook mode counts
// as available here, so the colour dialog tests for hook mode first.
bool windowsAvailable()
{
    return platform::widgetApplicationExists() && platform::dialogMode() != platform::DialogMode::Console;
}

// Option bits (TOpenOptions) the file dialog acts on.
constexpr unsigned kOverwritePrompt = 1u << 1;
constexpr unsigned kAllowMultiSelect = 1u << 6;
constexpr unsigned kFileMustExist = 1u << 9;

// While a script's file dialog runs, gives the file dialog that shows the
// folders of HistoryList as its history (the "look in" box lists them).
class HistoryFeeder : public QObject {
public:
    // Copies the folder lines once, then watches every event of the application until destroyed,
    // so any QFileDialog shown in that time gets them.
    explicit HistoryFeeder(const objectmodel::StringList& history)
    {
        for (const std::string& folder : history.lines())
            history_ << platform::toQString(folder);
        qApp->installEventFilter(this);
    }
    // Removing the filter here ties the history to the feeder's scope; a dialog shown after that
    // gets no history from this object.
    ~HistoryFeeder() override { qApp->removeEventFilter(this); }
    HistoryFeeder(const HistoryFeeder&) = delete;
    HistoryFeeder& operator=(const HistoryFeeder&) = delete;

    // Acts only on the Show event of file dialogs and returns false, so the event still reaches
    // the dialog and every other object's events pass unchanged.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (auto* dialog = qobject_cast<QFileDialog*>(watched))
                dialog->setHistory(history_);
        return false;
    }

private:
    QStringList history_;
};

// A script's TOpenDialog. Its properties are stored here and copied into the TKSFileDialog just
// before it runs, and the chosen names are copied back afterwards.
class OpenDialogObject : public CommonDialogObject {
public:
    TK_CLASS_INFO
    explicit OpenDialogObject(objectmodel::Component* owner = nullptr,
                              TKSFileDialog::Kind kind = TKSFileDialog::Kind::Open)
        : CommonDialogObject(owner), dialog(kind)
    {
    }

    // Returns False without touching FileName or Files when there is no window or the user
    // cancels; only on OK are FileName and Files rewritten.
    bool execute()
    {
        if (!windowsAvailable())
            return false;
        // The three flags are taken from Options on each call, so a change to Options between two
        // calls takes effect at the next one; other bits of Options are not read.
        dialog.MultiSelect = options & kAllowMultiSelect;
        dialog.FileMustExist = options & kFileMustExist;
        dialog.OverwritePrompt = options & kOverwritePrompt;
        bool chosen = false;
        {
            // The inner block ends the feeder before the results are handled, so the event filter
            // is gone as soon as the dialog returns.
            HistoryFeeder feeder(history);
            chosen = dialog.Execute();
        }
        if (chosen) {
            dialog.FileName = withDefaultExt(dialog.FileName);
            // When the dialog leaves Files empty, Files still gets one line: the single FileName.
            std::vector<std::string> chosenFiles = dialog.Files.empty() ? std::vector<std::string>{dialog.FileName}
                                                                        : dialog.Files;
            for (std::string& file : chosenFiles)
                file = withDefaultExt(file);
            // Files is replaced as a whole, so lines from an earlier Execute do not remain.
            files.setLines(std::move(chosenFiles));
        }
        return chosen;
    }

    // A chosen name without an extension gets DefaultExt.
    std::string withDefaultExt(const std::string& file) const
    {
        // Only the part after the last slash or backslash is searched for a dot. With DefaultExt
        // "txt", "my.dir/report" becomes "my.dir/report.txt", while "report.old" and "dir/.cfg"
        // are kept as they are.
        const std::size_t nameStart = file.find_last_of("/\\");
        const bool hasExt = file.find('.', nameStart == std::string::npos ? 0 : nameStart + 1) != std::string::npos;
        // An empty DefaultExt leaves every name unchanged.
        return defaultExt.empty() || hasExt ? file : file + "." + defaultExt;
    }

    // Holds FileName, Filter, InitialDir, Title and FilterIndex; the bindings read and write them
    // on this member directly.
    TKSFileDialog dialog;
    std::string defaultExt;
    // Option bits as the script set them, from either a set or a plain integer.
    unsigned options = 0;
    // Files and HistoryList are handed to scripts as pointers to these members, so a script's
    // reference stays bound to this dialog object.
    objectmodel::StringList files;
    objectmodel::StringList history;
};

// Differs only in the kind passed to TKSFileDialog; every field and the execute logic are shared
// with the open dialog.
class SaveDialogObject : public OpenDialogObject {
public:
    TK_CLASS_INFO
    explicit SaveDialogObject(objectmodel::Component* owner = nullptr)
        : OpenDialogObject(owner, TKSFileDialog::Kind::Save)
    {
    }
};

// TColorDialog. Execute reads and writes only color; options and customColors are kept for the
// script but are not passed to the dialog.
class ColorDialogObject : public CommonDialogObject {
public:
    TK_CLASS_INFO
    using CommonDialogObject::CommonDialogObject;
    // The colour shown at the start and the one returned on OK; a cancel leaves it as it was.
    graphics::Color color = graphics::clBlack;
    unsigned options = 0;
    objectmodel::StringList customColors;

    bool execute();
};

} // namespace

// The common base derives from the component class and is defined without a factory. The dialog
// classes below name it as their parent.
const objectmodel::ClassInfo& CommonDialogObject::staticClassInfo()
{
    static const objectmodel::ClassInfo info = objectmodel::ClassInfo::define<CommonDialogObject>(
        "TCommonDialog", &objectmodel::Component::staticClassInfo()).noFactory();
    return info;
}

TK_DEFINE_PLAIN_CLASS_INFO(OpenDialogObject, "TOpenDialog", CommonDialogObject)

TK_DEFINE_PLAIN_CLASS_INFO(SaveDialogObject, "TSaveDialog", OpenDialogObject)

// Under the dialog hook the colour is asked as its number in an input box,
// so tests answer it without a window; an answer that is no number cancels.
bool ColorDialogObject::execute()
{
    // Hook mode is checked before windowsAvailable, which would also accept it.
    if (platform::dialogMode() == platform::DialogMode::Hook) {
        std::string entered = std::to_string(int(color));
        if (!platform::inputQuery("Color", "Color", entered))
            return false;
        int value = 0;
        // Only an answer that is entirely a decimal integer is taken. "255" sets the colour to
        // 255, while "255 " and "12ab" cancel. An empty answer, or one too large for an int, also
        // cancels.
        const auto [end, error] = std::from_chars(entered.data(), entered.data() + entered.size(), value);
        if (error != std::errc() || end != entered.data() + entered.size())
            return false;
        color = graphics::Color(value);
        return true;
    }
    if (!windowsAvailable())
        return false;
    // QColorDialog returns an invalid colour on cancel; that leaves color unchanged and makes
    // execute answer False.
    const QColor chosen = QColorDialog::getColor(graphics::toQColor(color));
    if (chosen.isValid())
        color = graphics::fromQColor(chosen);
    return chosen.isValid();
}

TK_DEFINE_PLAIN_CLASS_INFO(ColorDialogObject, "TColorDialog", CommonDialogObject)

namespace {

// Binds the one-argument Create. The owner argument is passed to the constructor, and the new
// object is given to the script as an object value.
template <class T> void ownedConstructor(ClassBinder& b)
{
    b.get("Create", 1, [](Variant& v, TKSInterpreterArgs& a) {
        v = makeObjectValue(new T(objectArg<objectmodel::Component>(a, 0, true)));
    });
}

// A text field of the file dialog as a read/write member.
void textField(ClassBinder& b, const char* name, std::string TKSFileDialog::*field)
{
    // The member pointer picks which string field of the dialog the getter and setter use, so one
    // helper serves all four text properties.
    b.get(name, 0, [field](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<OpenDialogObject>(a).dialog.*field); });
    b.set(name, [field](Variant& v, TKSInterpreterArgs& a) { self<OpenDialogObject>(a).dialog.*field = v.toString(); });
}

void registerFileDialogs(TKSInterpreterAdapter& r)
{
    // The common class gets only Windows-only members; Execute is bound on each concrete class.
    ClassBinder common(r, CommonDialogObject::staticClassInfo());
    r.RegisterHostClass(kUnit, &common.classInfo());
    windowsOnly(common, "Handle", 0, kWindowHandles);
    windowsOnly(common, "Ctl3D", 0, kCtl3D, true);
    windowsOnly(common, "HelpContext", 0, kHelpFiles, true);

    ClassBinder open(r, OpenDialogObject::staticClassInfo());
    r.RegisterHostClass(kUnit, &open.classInfo());
    ownedConstructor<OpenDialogObject>(open);
    open.get("Execute", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<OpenDialogObject>(a).execute()); });
    textField(open, "FileName", &TKSFileDialog::FileName);
    textField(open, "Filter", &TKSFileDialog::Filter);
    textField(open, "InitialDir", &TKSFileDialog::InitialDir);
    textField(open, "Title", &TKSFileDialog::Title);
    open.get("FilterIndex", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<OpenDialogObject>(a).dialog.FilterIndex); });
    open.set("FilterIndex", [](Variant& v, TKSInterpreterArgs& a) { self<OpenDialogObject>(a).dialog.FilterIndex = v.toInteger(); });
    open.get("DefaultExt", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<OpenDialogObject>(a).defaultExt); });
    open.set("DefaultExt", [](Variant& v, TKSInterpreterArgs& a) { self<OpenDialogObject>(a).defaultExt = v.toString(); });
    // Read as a set value; written from either a set or a plain integer.
    open.get("Options", 0, [](Variant& v, TKSInterpreterArgs& a) { v = makeSetValue(self<OpenDialogObject>(a).options); });
    open.set("Options", [](Variant& v, TKSInterpreterArgs& a) {
        self<OpenDialogObject>(a).options = isSetValue(v) ? setMaskOf(v) : unsigned(v.toInteger());
    });
    // The list returned is the dialog's own and is refilled by each successful Execute.
    open.get("Files", 0, [](Variant& v, TKSInterpreterArgs& a) { v = makeObjectValue(&self<OpenDialogObject>(a).files); });
    windowsOnly(open, "FileEditStyle", 0, "it chooses a control of the Windows file dialog", true);
    open.get("HistoryList", 0, [](Variant& v, TKSInterpreterArgs& a) {
        v = makeObjectValue(&self<OpenDialogObject>(a).history);
    });
    open.set("HistoryList", [](Variant& v, TKSInterpreterArgs& a) {
        // Any string list object is accepted and its lines are assigned into the dialog's own
        // list; any other value raises the invalid-cast error.
        auto* lines = dynamic_cast<objectmodel::Strings*>(objectOf(v));
        if (!lines)
            invalidCast();
        self<OpenDialogObject>(a).history.assign(*lines);
    });

    ClassBinder save(r, SaveDialogObject::staticClassInfo());
    r.RegisterHostClass(kUnit, &save.classInfo());
    ownedConstructor<SaveDialogObject>(save);
    // Execute is bound again on the save class with its own self type.
    save.get("Execute", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<SaveDialogObject>(a).execute()); });
}

void registerColorDialog(TKSInterpreterAdapter& r)
{
    ClassBinder b(r, ColorDialogObject::staticClassInfo());
    r.RegisterHostClass(kUnit, &b.classInfo());
    ownedConstructor<ColorDialogObject>(b);
    b.get("Execute", 0, [](Variant& v, TKSInterpreterArgs& a) {
        v = Variant(self<ColorDialogObject>(a).execute());
    });
    // The colour crosses to scripts as a plain integer in both directions.
    b.get("Color", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(int(self<ColorDialogObject>(a).color)); });
    b.set("Color", [](Variant& v, TKSInterpreterArgs& a) { self<ColorDialogObject>(a).color = graphics::Color(v.toInteger()); });
    b.get("Options", 0, [](Variant& v, TKSInterpreterArgs& a) { v = makeSetValue(self<ColorDialogObject>(a).options); });
    b.set("Options", [](Variant& v, TKSInterpreterArgs& a) {
        self<ColorDialogObject>(a).options = isSetValue(v) ? setMaskOf(v) : unsigned(v.toInteger());
    });
    b.get("CustomColors", 0, [](Variant& v, TKSInterpreterArgs& a) {
        v = makeObjectValue(&self<ColorDialogObject>(a).customColors);
    });
    // As with HistoryList, a value that is not a list is refused, and the dialog keeps its own
    // list object.
    b.set("CustomColors", [](Variant& v, TKSInterpreterArgs& a) {
        auto* lines = dynamic_cast<objectmodel::Strings*>(objectOf(v));
        if (!lines)
            invalidCast();
        self<ColorDialogObject>(a).customColors.assign(*lines);
    });
}

} // namespace

// Registers the file dialogs, together with the common base class, then the colour dialog.
void registerDialogClassBindings(TKSInterpreterAdapter& registry)
{
    registerFileDialogs(registry);
    registerColorDialog(registry);
}
