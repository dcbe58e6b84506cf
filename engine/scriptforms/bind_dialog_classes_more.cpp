// The font, find and replace dialogs of group Dialogs, and the two print
// dialogs. Without windows Execute answers False, as a cancelled dialog does.
#include "scriptforms/common_dialog.h"
#include "scriptforms/scriptforms.h"

#include "hostui/script_print_dialogs.h"
#include "objectmodel/component.h"
#include "objectmodel/reflection_font.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/gbk.h"
#include "scriptlib/bind_geometry.h"
#include "scriptlib/bind_util.h"

#include <QFontDialog>

#include <type_traits>

// Entry point of this file; registerFormsBindings calls it right after the first dialog file's
// registration.
void registerMoreDialogClassBindings(TKSInterpreterAdapter& registry);

namespace {

using namespace bind;

constexpr const char* kUnit = "Dialogs";

// Stricter than the test in the other dialog file: only Qt mode counts. Console and hook modes
// both make these Execute methods answer False, except where the find dialog adds hook mode
// itself.
bool windowsAvailable()
{
    return platform::widgetApplicationExists() && platform::dialogMode() == platform::DialogMode::Qt;
}

// Shared by every Options setter: a set value gives its mask, and anything else is read as an
// integer.
unsigned optionsOf(const Variant& v) { return isSetValue(v) ? setMaskOf(v) : unsigned(v.toInteger()); }

// TFontDialog. Execute seeds a QFontDialog from font and writes the choice back into the same font
// object.
class FontDialogObject : public CommonDialogObject {
public:
    TK_CLASS_INFO
    using CommonDialogObject::CommonDialogObject;
    objectmodel::FontObject font;
    int device = 0;  // fdScreen
    // MinFontSize and MaxFontSize only take part when fdLimitSize is in Options; 0 means no bound
    // on that side.
    int minFontSize = 0;
    int maxFontSize = 0;
    unsigned options = 0;

    bool execute();
};

// Sizes outside MinFontSize .. MaxFontSize are refused when fdLimitSize is set.
constexpr unsigned kLimitSize = 1u << 13;

bool FontDialogObject::execute()
{
    // Without Qt windows it answers False and the font is left as it was.
    if (!windowsAvailable())
        return false;
    const graphics::Font& current = font.font();
    // Font names are held in GBK: they are converted to UTF-8 for Qt here and back on return. The
    // initial font carries the name, size, bold and italic.
    QFont initial(QString::fromStdString(platform::gbkToUtf8(current.name())), current.size());
    initial.setBold(current.style() & graphics::fsBold);
    initial.setItalic(current.style() & graphics::fsItalic);
    bool ok = false;
    // ok is false when the user cancels; the font object is then left untouched.
    const QFont chosen = QFontDialog::getFont(&ok, initial);
    if (!ok)
        return false;
    // Starting from a copy of the current font keeps every attribute that is not set below.
    graphics::Font result = current;
    result.setName(platform::utf8ToGbk(chosen.family().toStdString()));
    // pointSize is not positive when the chosen font is sized in pixels; the old size is kept
    // then.
    int points = chosen.pointSize() > 0 ? chosen.pointSize() : current.size();
    // With fdLimitSize set, MinFontSize 8 and MaxFontSize 20, a choice of 6 becomes 8 and 24
    // becomes 20. With MaxFontSize 0, 24 stays 24.
    if ((options & kLimitSize) && minFontSize > 0 && points < minFontSize)
        points = minFontSize;
    if ((options & kLimitSize) && maxFontSize > 0 && points > maxFontSize)
        points = maxFontSize;
    result.setSize(points);
    // The style is rebuilt from the four flags, so a style bit of the old font that the dialog
    // turned off ends up cleared.
    graphics::FontStyles style = 0;
    if (chosen.bold())
        style |= graphics::fsBold;
    if (chosen.italic())
        style |= graphics::fsItalic;
    if (chosen.underline())
        style |= graphics::fsUnderline;
    if (chosen.strikeOut())
        style |= graphics::fsStrikeOut;
    result.setStyle(style);
    // The whole result is set at once, after the name, size and style are settled.
    font.setFont(result);
    return true;
}

// Find and replace: the platform has no modeless search box, so Execute asks
// for the text in an input box (the message box hook answers it in tests).
class FindDialogObject : public CommonDialogObject {
public:
    TK_CLASS_INFO
    using CommonDialogObject::CommonDialogObject;
    std::string findText;
    unsigned options = 1;  // frDown
    // Left and Top start at -1 and are only stored and read back; execute does not use them.
    int left = -1;
    int top = -1;

    bool execute()
    {
        // Runs when Qt windows exist or the message box hook is active; otherwise it answers
        // False, as a cancel does.
        if (!windowsAvailable() && platform::dialogMode() != platform::DialogMode::Hook)
            return false;
        // The box opens with the current FindText. Only on OK is the answer stored, so a cancel
        // keeps the old text.
        std::string entered = findText;
        if (!platform::inputQuery(caption(), prompt(), entered))
            return false;
        findText = entered;
        return true;
    }

    // Caption and prompt are virtual so the replace class can change the caption; the text is
    // converted to GBK like every engine string.
    virtual std::string caption() const { return platform::utf8ToGbk("查找"); }
    virtual std::string prompt() const { return platform::utf8ToGbk("查找内容："); }
};

// Keeps Find's prompt, Options, position and execute, and adds the ReplaceText field, which
// execute does not ask for.
class ReplaceDialogObject : public FindDialogObject {
public:
    TK_CLASS_INFO
    using FindDialogObject::FindDialogObject;
    std::string replaceText;
    std::string caption() const override { return platform::utf8ToGbk("替换"); }
};

// The print dialogs show the program's print dialog (the printing room puts
// it in the slot); the printer chosen there is the one the program prints on.
// A program without that room refuses Execute rather than pretend a Cancel.
[[noreturn]] void noPrintDialog(const char* member)
{
    // Thrown as a host error, so the script sees an exception rather than a False result.
    throw EKSHostError(std::string(member) + " is not available in this program: it has no print dialog");
}

class PrinterSetupDialogObject : public CommonDialogObject {
public:
    TK_CLASS_INFO
    using CommonDialogObject::CommonDialogObject;

    // Returns False when no Qt window exists. Otherwise the program's printer setup function must
    // be set, or the call throws.
    bool execute()
    {
        if (!windowsAvailable())
            return false;
        // The function is fetched on each call, so a dialog the program sets later is used by
        // later calls.
        hostui::ScriptPrinterSetupDialog show = hostui::scriptPrinterSetupDialog();
        if (!show)
            noPrintDialog("TPrinterSetupDialog.Execute");
        return show();
    }
};

class PrintDialogObject : public CommonDialogObject {
public:
    TK_CLASS_INFO
    using CommonDialogObject::CommonDialogObject;
    bool collate = false;
    int copies = 1;
    int fromPage = 0;
    int toPage = 0;
    int minPage = 0;
    int maxPage = 0;
    unsigned options = 0;
    bool printToFile = false;
    int printRange = 0;  // prAllPages

    // OK copies the user's copies, collation and pages back; Cancel changes nothing.
    bool execute()
    {
        if (!windowsAvailable())
            return false;
        hostui::ScriptPrintDialog show = hostui::scriptPrintDialog();
        if (!show)
            noPrintDialog("TPrintDialog.Execute");
        // The bit positions of poPageNums, poSelection and poWarning in Options; no other bits are
        // passed on.
        constexpr unsigned kPageNums = 1u << 1, kSelection = 1u << 2, kWarning = 1u << 3;  // poPageNums ...
        // The choice is filled from the script's fields in the order ScriptPrintChoice takes them,
        // followed by the three option flags.
        hostui::ScriptPrintChoice choice{copies,  collate, printRange, fromPage, toPage, minPage, maxPage,
                                           (options & kPageNums) != 0, (options & kSelection) != 0,
                                           (options & kWarning) != 0};
        // A cancel returns before any field is written back.
        if (!show(choice))
            return false;
        copies = choice.copies;
        collate = choice.collate;
        printRange = choice.printRange;
        // Pages are copied only when the range is not 0 (all pages). A range of 1 with pages 2 to
        // 5 sets FromPage 2 and ToPage 5, while all pages leaves the script's FromPage and ToPage.
        // MinPage, MaxPage, PrintToFile and Options are never written back.
        if (choice.printRange != 0) {
            fromPage = choice.fromPage;
            toPage = choice.toPage;
        }
        return true;
    }
};

} // namespace

// Class info for each dialog class, naming its script class and its parent.
TK_DEFINE_PLAIN_CLASS_INFO(FontDialogObject, "TFontDialog", CommonDialogObject)
TK_DEFINE_PLAIN_CLASS_INFO(FindDialogObject, "TFindDialog", CommonDialogObject)
TK_DEFINE_PLAIN_CLASS_INFO(ReplaceDialogObject, "TReplaceDialog", FindDialogObject)
TK_DEFINE_PLAIN_CLASS_INFO(PrinterSetupDialogObject, "TPrinterSetupDialog", CommonDialogObject)
TK_DEFINE_PLAIN_CLASS_INFO(PrintDialogObject, "TPrintDialog", CommonDialogObject)

namespace {

// Binds the one-argument Create, passing the owner argument to the new object's constructor.
template <class T> void ownedConstructor(ClassBinder& b)
{
    b.get("Create", 1, [](Variant& v, TKSInterpreterArgs& a) {
        v = makeObjectValue(new T(objectArg<objectmodel::Component>(a, 0, true)));
    });
}

// A plain field of dialog T as a read/write member.
template <class T, class F> void field(ClassBinder& b, const char* name, F T::*member)
{
    // The getter wraps the field in a Variant of the field's own type.
    b.get(name, 0, [member](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<T>(a).*member); });
    b.set(name, [member](Variant& v, TKSInterpreterArgs& a) {
        // The conversion is chosen at compile time from the field's type. Strings and bools have
        // their own conversions, and every other field type is set from an integer.
        if constexpr (std::is_same_v<F, std::string>)
            self<T>(a).*member = v.toString();
        else if constexpr (std::is_same_v<F, bool>)
            self<T>(a).*member = v.toBool();
        else
            self<T>(a).*member = v.toInteger();
    });
}

// T must have a field named options; every class bound with this helper has one.
template <class T> void optionsField(ClassBinder& b)
{
    b.get("Options", 0, [](Variant& v, TKSInterpreterArgs& a) { v = makeSetValue(self<T>(a).options); });
    b.set("Options", [](Variant& v, TKSInterpreterArgs& a) { self<T>(a).options = optionsOf(v); });
}

void registerFontDialog(TKSInterpreterAdapter& r)
{
    ClassBinder b(r, FontDialogObject::staticClassInfo());
    r.RegisterHostClass(kUnit, &b.classInfo());
    ownedConstructor<FontDialogObject>(b);
    b.get("Execute", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<FontDialogObject>(a).execute()); });
    // Returns the dialog's own font object, so changes a script makes through it are what the next
    // Execute starts from.
    b.get("Font", 0, [](Variant& v, TKSInterpreterArgs& a) { v = makeObjectValue(&self<FontDialogObject>(a).font); });
    b.set("Font", [](Variant& v, TKSInterpreterArgs& a) {
        // Only font objects are accepted. Their values are assigned into the dialog's font, which
        // stays the same object.
        auto* font = dynamic_cast<objectmodel::FontObject*>(objectOf(v));
        if (!font)
            invalidCast();
        self<FontDialogObject>(a).font.assign(*font);
    });
    field(b, "Device", &FontDialogObject::device);
    field(b, "MinFontSize", &FontDialogObject::minFontSize);
    field(b, "MaxFontSize", &FontDialogObject::maxFontSize);
    optionsField<FontDialogObject>(b);
}

void registerFindDialogs(TKSInterpreterAdapter& r)
{
    ClassBinder find(r, FindDialogObject::staticClassInfo());
    r.RegisterHostClass(kUnit, &find.classInfo());
    ownedConstructor<FindDialogObject>(find);
    find.get("Execute", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<FindDialogObject>(a).execute()); });
    // The find dialog is modal: nothing is open when a script can call this.
    find.get("CloseDialog", 0, [](Variant&, TKSInterpreterArgs&) {});
    field(find, "FindText", &FindDialogObject::findText);
    field(find, "Left", &FindDialogObject::left);
    field(find, "Top", &FindDialogObject::top);
    // Position is a point record built from Left and Top; setting it writes both.
    find.get("Position", 0, [](Variant& v, TKSInterpreterArgs& a) {
        const FindDialogObject& d = self<FindDialogObject>(a);
        v = makePointRecord({d.left, d.top});
    });
    find.set("Position", [](Variant& v, TKSInterpreterArgs& a) {
        const graphics::Point p = pointOf(v);
        self<FindDialogObject>(a).left = p.x;
        self<FindDialogObject>(a).top = p.y;
    });
    optionsField<FindDialogObject>(find);

    ClassBinder replace(r, ReplaceDialogObject::staticClassInfo());
    r.RegisterHostClass(kUnit, &replace.classInfo());
    ownedConstructor<ReplaceDialogObject>(replace);
    // Only ReplaceText is bound on the replace class itself.
    field(replace, "ReplaceText", &ReplaceDialogObject::replaceText);
}

void registerPrintDialogs(TKSInterpreterAdapter& r)
{
    ClassBinder setup(r, PrinterSetupDialogObject::staticClassInfo());
    r.RegisterHostClass(kUnit, &setup.classInfo());
    ownedConstructor<PrinterSetupDialogObject>(setup);
    setup.get("Execute", 0, [](Variant& v, TKSInterpreterArgs& a) {
        v = Variant(self<PrinterSetupDialogObject>(a).execute());
    });

    ClassBinder print(r, PrintDialogObject::staticClassInfo());
    r.RegisterHostClass(kUnit, &print.classInfo());
    ownedConstructor<PrintDialogObject>(print);
    print.get("Execute", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<PrintDialogObject>(a).execute()); });
    // Every print dialog field is bound as a plain read/write member; execute reads them all but
    // writes back only some.
    field(print, "Collate", &PrintDialogObject::collate);
    field(print, "Copies", &PrintDialogObject::copies);
    field(print, "FromPage", &PrintDialogObject::fromPage);
    field(print, "ToPage", &PrintDialogObject::toPage);
    field(print, "MinPage", &PrintDialogObject::minPage);
    field(print, "MaxPage", &PrintDialogObject::maxPage);
    field(print, "PrintToFile", &PrintDialogObject::printToFile);
    field(print, "PrintRange", &PrintDialogObject::printRange);
    optionsField<PrintDialogObject>(print);
}

} // namespace

// Registers the font dialog, then the find and replace dialogs, then the print dialogs.
void registerMoreDialogClassBindings(TKSInterpreterAdapter& registry)
{
    registerFontDialog(registry);
    registerFindDialogs(registry);
    registerPrintDialogs(registry);
}
