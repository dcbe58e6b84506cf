// TForm1: reads the main window from its stored form data, wires its
// handlers by name, and prints the sheet with the typed texts fitted.
#include "mainform.h"

#include "artwork.h"
#include "fieldentry.h"
#include "formdata.h"
#include "ownsheet.h"
#include "printquestion.h"
#include "sheetpicture.h"
#include "stickerblanks.h"
#include "stickersheet.h"

#include "platform/dialogs.h"
#include "platform/gbk.h"
#include "platform/scopeexit.h"
#include "print/printerlist.h"

#include <QLabel>
#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimer>

using objectmodel::ClassInfo;
using platform::utf8ToGbk;
using objectmodel::EventArgs;
using objectmodel::MethodValue;

namespace {

// After the last keystroke of a burst the live picture is prepared again;
// short enough to follow the typing, long enough to take a paste or a held
// key as one change.
constexpr int kLiveSheetDelayMs = 15;
// The texts are written once the typing has paused this long: a crash loses
// at most the last moment's typing, and a burst of keys is one write.
constexpr int kTextsSaveDelayMs = 800;

} // namespace

std::unique_ptr<TForm1::Preparation> TForm1::prepare(TKSReport& report, const StickerFit& fit)
{
    return std::make_unique<Preparation>(report, fit, TearLineBox->isChecked(), lastPrinter_, CopiesBox->value());
}

const ClassInfo& TForm1::staticClassInfo()
{
    static const ClassInfo info = ClassInfo::define<TForm1>("TForm1", &Form::staticClassInfo()).noFactory();
    return info;
}

TForm1::TForm1(objectmodel::Component* owner) : Form(owner)
{
    hostui::registerHostControls();
    TKSReport::staticClassInfo();
    TSheetPicture::staticClassInfo();
    // The handlers the stored form names, by name.
    auto resolve = [this](std::string_view name) -> std::optional<MethodValue> {
        using Handler = std::function<void(EventArgs&)>;
        auto key = [](EventArgs& args) { return args.empty() ? 0 : args[0].toInteger(); };
        const std::pair<const char*, Handler> handlers[] = {
            {"FormShow", [this](EventArgs&) { FormShow(); }},
            {"Edit1KeyDown", [this, key](EventArgs& a) { Edit1KeyDown(key(a)); }},
            {"Edit2KeyDown", [this, key](EventArgs& a) { Edit2KeyDown(key(a)); }},
            {"Edit3KeyDown", [this, key](EventArgs& a) { Edit3KeyDown(key(a)); }},
            {"Edit6KeyDown", [this, key](EventArgs& a) { Edit6KeyDown(key(a)); }},
            {"BitBtn1Click", [this](EventArgs&) { BitBtn1Click(); }},
            {"BitBtn2Click", [this](EventArgs&) { BitBtn2Click(); }},
            {"Label4Click", [this](EventArgs&) { Label4Click(); }},
        };
        for (const auto& [handlerName, handler] : handlers)
            if (name == handlerName)
                return MethodValue{[handler](objectmodel::Object*, EventArgs& args) { handler(args); }, this,
                                   handlerName};
        return std::nullopt;
    };
    const std::string form = EmbeddedFormText("form1.dfm");
    objectmodel::readForm(form, *this, resolve);

    Label1 = RequireComponent<hostui::Label>(*this, "Label1");
    Label2 = RequireComponent<hostui::Label>(*this, "Label2");
    Label3 = RequireComponent<hostui::Label>(*this, "Label3");
    Label4 = RequireComponent<hostui::Label>(*this, "Label4");
    Label5 = RequireComponent<hostui::Label>(*this, "Label5");
    Label6 = RequireComponent<hostui::Label>(*this, "Label6");
    GroupBox1 = RequireComponent<hostui::GroupBox>(*this, "GroupBox1");
    Edit1 = RequireComponent<hostui::Edit>(*this, "Edit1");
    Edit2 = RequireComponent<hostui::Edit>(*this, "Edit2");
    Edit3 = RequireComponent<hostui::Edit>(*this, "Edit3");
    Edit4 = RequireComponent<hostui::Edit>(*this, "Edit4");
    Edit5 = RequireComponent<hostui::Edit>(*this, "Edit5");
    Edit6 = RequireComponent<hostui::Edit>(*this, "Edit6");
    BitBtn1 = RequireComponent<hostui::BitBtn>(*this, "BitBtn1");
    BitBtn2 = RequireComponent<hostui::BitBtn>(*this, "BitBtn2");
    SheetPicture = RequireComponent<TSheetPicture>(*this, "SheetPicture");
    KSReport1 = RequireComponent<TKSReport>(*this, "KSReport1");
    KSReport1->VouchForTemplate();  // the program's own

    objectmodel::Picture glyph;
    glyph.setData(PrintGlyphPng());
    BitBtn1->setGlyph(&glyph);
    glyph.setData(ExitGlyphPng());
    BitBtn2->setGlyph(&glyph);
    if (auto* notes = qobject_cast<QLabel*>(Label5->widget()))
        notes->setWordWrap(true);
    SheetPicture->setHint(utf8ToGbk("按现在的文字打印出来的样子"));
    // A grey hint, not a placeholder text: an empty field prints no code.
    if (auto* line = qobject_cast<QLineEdit*>(Edit6->widget()))
        line->setPlaceholderText(QStringLiteral("网址或文字，可不填"));

    // The live picture has a report of its own, read from the same stored
    // data: preparing it never touches the pages a preview of KSReport1 shows.
    liveReport_ = std::make_unique<TKSReport>();
    objectmodel::readForm(FormObjectText(form, "KSReport1"), *liveReport_);
    liveReport_->VouchForTemplate();
    liveReport_->ShowProgress = false;
    liveTimer_ = new QTimer(widget());
    liveTimer_->setSingleShot(true);
    liveTimer_->setInterval(kLiveSheetDelayMs);
    QObject::connect(liveTimer_, &QTimer::timeout, widget(), [this] { UpdateLiveSheet(); });
    textsTimer_ = new QTimer(widget());
    textsTimer_->setSingleShot(true);
    textsTimer_->setInterval(kTextsSaveDelayMs);
    QObject::connect(textsTimer_, &QTimer::timeout, widget(), [this] { WriteSettings(); });
    for (hostui::Edit* edit : {Edit1, Edit2, Edit3, Edit6}) {
        edit->onChange = MethodValue{[this](objectmodel::Object*, EventArgs&) {
            scheduleLiveSheet();
            scheduleTextsSave();
        }, this, "EditChange"};
        SelectTextOnEntry(*edit);
    }
    builtInSheet_ = SheetTemplateBytes(*liveReport_);
    buildSheetOptions();
    buildSheetMenu();
    buildQrPictureMenu();
    buildSavedSheets();
    loadOwnSheetAtStart();
    watchLengthLimits();
    writeOnSessionEnd();
    onClose = MethodValue{[this](objectmodel::Object*, EventArgs&) { formClose(); }, this, "FormClose"};
}

TForm1::~TForm1() = default;

// The placeholders on the first show, unless texts typed before are
// remembered; the hidden fields follow.
void TForm1::FormShow()
{
    if (!textsFilled_) {
        textsFilled_ = true;
        Edit1->setText(utf8ToGbk("请写广告内容"));
        Edit2->setText(utf8ToGbk("请写地址"));
        Edit3->setText(utf8ToGbk("请写电话"));
        ReadSettings();
    }
    fillHiddenFields();
    scheduleLiveSheet();
}

void TForm1::fillHiddenFields()
{
    Edit4->setText(AddressFieldText(Edit2->text()));
    Edit5->setText(PhoneFieldText(Edit3->text()));
}

StickerTexts TForm1::TypedTexts() const
{
    return {Edit1->text(), Edit2->text(), Edit3->text(), Edit6->text()};
}

// Enter walks Edit1 -> Edit2 -> Edit3 -> print button without pressing it;
// the optional code's field, reached by Tab or a click, goes on to the button.
void TForm1::Edit1KeyDown(int key)
{
    if (key == hostui::VK_RETURN)
        Edit2->setFocus();
}

void TForm1::Edit2KeyDown(int key)
{
    if (key == hostui::VK_RETURN)
        Edit3->setFocus();
}

void TForm1::Edit3KeyDown(int key)
{
    if (key == hostui::VK_RETURN)
        BitBtn1->setFocus();
}

void TForm1::Edit6KeyDown(int key)
{
    if (key == hostui::VK_RETURN)
        BitBtn1->setFocus();
}

hostui::Edit* TForm1::field(StickerField which) const
{
    hostui::Edit* const fields[] = {Edit1, Edit2, Edit3, Edit6};
    return fields[static_cast<int>(which)];
}

void TForm1::refuse(const StickerFit& fit)
{
    platform::messageBox(fit.RefusalText(), utf8ToGbk("无法打印"), platform::MB_ICONWARNING);
    field(fit.refused.front())->setFocus();
}

bool TForm1::confirmBlanks()
{
    const StickerBlanks blanks = FindStickerBlanks(TypedTexts());
    if (!blanks.Any() || AskPrintAnyway(blanks.Question()))
        return true;
    field(blanks.FirstField())->setFocus();
    return false;
}

// The texts are kept before the preview opens: what was printed is what
// comes back at the next start, whatever happens meanwhile. The printer list
// is read again first, so that a remembered printer that is gone is not
// tried (the default printer takes the sheet, and the print dialog says so).
void TForm1::BitBtn1Click()
{
    fillHiddenFields();
    const StickerFit fit = PlanStickerFit(*KSReport1, TypedTexts());
    if (fit.Refused()) {
        refuse(fit);
        return;
    }
    if (!confirmBlanks())
        return;
    PrinterList().Refresh();
    forgetVanishedPrinter();
    WriteSettings();
    {
        const auto preparation = prepare(*KSReport1, fit);
        platform::ScopedValue showing(showingReport_, true);
        KSReport1->ShowReport();
    }
    rememberPrinter();
    if (livePending_)
        UpdateLiveSheet();
}

bool TForm1::PrepareSheet()
{
    fillHiddenFields();
    const StickerFit fit = PlanStickerFit(*KSReport1, TypedTexts());
    if (fit.Refused()) {
        refuse(fit);
        return false;
    }
    const auto preparation = prepare(*KSReport1, fit);
    return KSReport1->PrepareReport();
}

void TForm1::BitBtn2Click()
{
    close();
}

void TForm1::Label4Click()
{
    if (auto* about = dynamic_cast<hostui::Form*>(objectmodel::screen::find("Form2")))
        about->showModal();
}
