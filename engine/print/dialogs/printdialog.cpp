// TKSPrintDialogForm: its controls (built in code, as it has no stored form),
// showing, the printer change, the properties button and the page-list check.
#include "print/dialogs/printdialog.h"

#include "core/report.h"
#include "platform/dialogs.h"
#include "platform/gbk.h"
#include "platform/qtext.h"
#include "platform/uitext_ids.h"
#include "platform/uitexts.h"
#include "print/calibration.h"
#include "print/dialogs/printercombo.h"
#include "print/dialogs/printerrefresh.h"
#include "print/printer.h"
#include "print/printerlist.h"
#include "streams/units.h"
#include "widgets/localise.h"
#include "widgets/spinedit.h"

#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QRadioButton>

#include <cmath>

using objectmodel::ClassInfo;

namespace {

// Largest offset, in centimetres, whose thousandths of a millimetre still fit an Integer.
constexpr double kMaxOffsetCm = 214748;

// A resource text, or the built-in one (UTF-8) when the resource is empty.
std::string text(int id, const char* builtIn)
{
    // Loaded texts are used as they are. Only the UTF-8 built-in text is converted to GBK.
    std::string loaded = platform::loadText(id);
    return loaded.empty() ? platform::utf8ToGbk(builtIn) : loaded;
}

template <class T>
T* place(hostui::Control* parent, const char* name, int left, int top, int width, int height)
{
    // The control is owned by the form but placed inside the given parent, at the given bounds in
    // its coordinates.
    auto* control = new T(parent->parentForm());
    control->setName(name);
    control->setParent(parent);
    control->setBounds(left, top, width, height);
    return control;
}

hostui::Label* label(hostui::Control* parent, const char* name, int id, const char* builtIn, int left, int top)
{
    auto* l = place<hostui::Label>(parent, name, left, top, 0, 13);
    l->setCaption(text(id, builtIn));
    return l;
}

hostui::Label* valueLabel(hostui::Control* parent, const char* name, int left, int top, int width)
{
    auto* l = place<hostui::Label>(parent, name, left, top, width, 13);
    // A fixed width with no auto-size gives showValue a width to elide against.
    l->setAutoSize(false);
    l->setCaption({});
    return l;
}

TKSSpinEdit* spin(hostui::Control* parent, TKSSpinEdit::ValueType type, int left, int top, int width)
{
    // Built on the parent's widget directly, not through the form's control model.
    auto* edit = new TKSSpinEdit(type, parent->widget());
    edit->setGeometry(left, top, width, 21);
    return edit;
}

QRadioButton* radio(hostui::Control* parent, int id, const char* builtIn, int left, int top, int width)
{
    auto* button = new QRadioButton(platform::toQString(text(id, builtIn)), parent->widget());
    button->setGeometry(left, top, width, 17);
    return button;
}

// A value wider than its label ends in "…" there; its tooltip holds it whole.
void showValue(hostui::Label& label, const std::string& value)
{
    const QString whole = platform::toQString(value);
    const QFontMetrics metrics(label.widget()->font());
    // Example: a status too long for the 210-pixel label is cut to fit and ends in "…".
    label.setCaption(platform::fromQString(metrics.elidedText(whole, Qt::ElideRight, label.width())));
    // The hint keeps the untruncated value.
    label.setHint(value);
}

std::string trimmed(std::string s)
{
    // Only spaces and tabs are trimmed. A string of nothing but these gives an empty string.
    const std::size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

} // namespace

// Entering the page edit chooses the page-list button.
class TKSPrintDialogForm::FocusWatcher : public QObject {
public:
    // Parented to the page edit's widget, so the watcher is deleted along with it.
    explicit FocusWatcher(TKSPrintDialogForm& form) : QObject(form.edtPages->widget()), form_(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn)
            form_.rbdPrintPapges->setChecked(true);
        // The event is passed on and not consumed, so the edit still receives its focus.
        return QObject::eventFilter(watched, event);
    }

private:
    TKSPrintDialogForm& form_;
};

TK_DEFINE_PLAIN_CLASS_INFO(TKSPrintDialogForm, "TKSPrintDialogForm", hostui::Form)

TKSPrintDialogForm::TKSPrintDialogForm(TKSReport* report, TKSPrinter& printer, objectmodel::Component* owner)
    : hostui::Form(owner), report_(report), printer_(printer)
{
    // The host controls are registered before build creates any of them.
    hostui::registerHostControls();
    setName("KSPrintDialogForm");
    setBorderStyle(hostui::BorderStyle::Dialog);
    setBorderIcons(hostui::biSystemMenu);
    setPosition(hostui::FormPosition::ScreenCenter);
    setCaption(text(uitext::PrintDialogCaption, "打印"));
    setClientWidth(466);
    setClientHeight(390);
    build();
    // Runs after build so that every control gets the localised font.
    LocaliseFont(*this);
}

TKSPrintDialogForm::~TKSPrintDialogForm() = default;

void TKSPrintDialogForm::build()
{
    buildPrinterGroup();
    buildPagesGroup();
    buildCopiesGroup();
    buildScaleGroup();
    buildOffsetsGroup();

    // OK is the default button and closes only through OKClick's page-list check. Cancel sets its
    // result directly, with no checks.
    btnOK = place<hostui::Button>(this, "btnOK", 296, 356, 75, 25);
    btnOK->setCaption(text(47000, "确认"));
    btnOK->setDefault(true);
    btnOK->onClick.code = [this](objectmodel::Object*, objectmodel::EventArgs&) { OKClick(); };
    btnCancel = place<hostui::Button>(this, "btnCancel", 383, 356, 75, 25);
    btnCancel->setCaption(text(uitext::Cancel, "取消"));
    btnCancel->setCancel(true);
    btnCancel->setModalResult(hostui::mrCancel);

    lblPrinterNote = place<hostui::Label>(this, "lblPrinterNote", 8, 356, 280, 26);
    lblPrinterNote->setAutoSize(false);
    // A note that cannot wrap, because the label is not a QLabel, keeps the plain styling.
    if (auto* note = qobject_cast<QLabel*>(lblPrinterNote->widget())) {
        note->setWordWrap(true);
        note->setStyleSheet(QStringLiteral("color: #800000"));
    }
    lblPrinterNote->setCaption({});
}

void TKSPrintDialogForm::buildPrinterGroup()
{
    GroupBox1 = place<hostui::GroupBox>(this, "GroupBox1", 8, 6, 450, 124);
    GroupBox1->setCaption(text(45041, "打印机"));
    Label4 = label(GroupBox1, "Label4", 45049, "名称(&N):", 12, 24);
    cmbPrinters = place<hostui::ComboBox>(GroupBox1, "cmbPrinters", 76, 19, 262, 24);
    cmbPrinters->setStyle(hostui::ComboBoxStyle::DropDownList);
    auto* box = static_cast<QComboBox*>(cmbPrinters->widget());
    // Ignored while filling_, so filling the box and syncing its index do not call PrinterChange
    // again.
    QObject::connect(box, &QComboBox::currentIndexChanged, box, [this] {
        if (!filling_)
            PrinterChange();
    });
    btnPrinterProp = place<hostui::Button>(GroupBox1, "btnPrinterProp", 350, 18, 88, 25);
    btnPrinterProp->setCaption(text(45042, "属性"));
    btnPrinterProp->onClick.code = [this](objectmodel::Object*, objectmodel::EventArgs&) { PrinterPropClick(); };

    Label6 = label(GroupBox1, "Label6", 45056, "状态:", 12, 52);
    Label7 = label(GroupBox1, "Label7", 45057, "类型:", 12, 70);
    Label8 = label(GroupBox1, "Label8", 45058, "位置:", 12, 88);
    Label9 = label(GroupBox1, "Label9", 46831, "备注:", 12, 106);
    lblStatus = valueLabel(GroupBox1, "lblStatus", 76, 52, 210);
    lblType = valueLabel(GroupBox1, "lblType", 76, 70, 210);
    lblPosition = valueLabel(GroupBox1, "lblPosition", 76, 88, 210);
    lblCommon = valueLabel(GroupBox1, "lblCommon", 76, 106, 210);

    chkTaoda = place<hostui::CheckBox>(GroupBox1, "chkTaoda", 296, 70, 146, 17);
    chkTaoda->setCaption(text(45375, "不打印背景图"));
    chkColorPrint = place<hostui::CheckBox>(GroupBox1, "chkColorPrint", 296, 94, 146, 17);
    chkColorPrint->setCaption(text(45369, "彩色打印"));
}

void TKSPrintDialogForm::buildPagesGroup()
{
    GroupBox2 = place<hostui::GroupBox>(this, "GroupBox2", 8, 136, 240, 132);
    GroupBox2->setCaption(text(45044, "页范围"));
    rdbPrintAll = radio(GroupBox2, 45045, "全部(&A)", 12, 20, 200);
    rbdPrintCurPage = radio(GroupBox2, 45046, "当前页(&g)", 12, 42, 200);
    rbdPrintPapges = radio(GroupBox2, 45047, "页(&P):", 12, 66, 64);
    // The dialog opens on All, and pageListOf then gives an empty list.
    rdbPrintAll->setChecked(true);
    edtPages = place<hostui::Edit>(GroupBox2, "edtPages", 80, 64, 148, 21);
    edtPages->setText({});
    edtPages->widget()->installEventFilter(new FocusWatcher(*this));
    // Clicking the page-list button moves into the edit. The focus watcher then checks the same
    // button again.
    QObject::connect(rbdPrintPapges, &QRadioButton::clicked, rbdPrintPapges, [this] { edtPages->setFocus(); });
    Label2 = place<hostui::Label>(GroupBox2, "Label2", 12, 92, 218, 32);
    Label2->setAutoSize(false);
    if (auto* widget = qobject_cast<QLabel*>(Label2->widget()))
        widget->setWordWrap(true);
    Label2->setCaption(text(45048, "输入页号或页范围,逗号分隔.例如: 1,3,5-12"));
}

void TKSPrintDialogForm::buildCopiesGroup()
{
    GroupBox3 = place<hostui::GroupBox>(this, "GroupBox3", 256, 136, 202, 132);
    GroupBox3->setCaption(text(45043, "打印份数"));
    Label1 = label(GroupBox3, "Label1", 45050, "打印份数:", 12, 24);
    spnCopies = spin(GroupBox3, TKSSpinEdit::ValueType::Integer, 100, 20, 88);
    // Copies start at 1. RunPrintCommand also raises lower values to 1.
    spnCopies->SetMinValue(1);
    imgCollate = place<hostui::Image>(GroupBox3, "imgCollate", 8, 48, 72, 26);
    chkCollate = place<hostui::CheckBox>(GroupBox3, "chkCollate", 100, 54, 96, 17);
    chkCollate->setCaption(text(45051, "逐份打印"));
    chkCollate->onClick.code = [this](objectmodel::Object*, objectmodel::EventArgs&) { CollateClick(); };
    Label5 = label(GroupBox3, "Label5", 45052, "打印:", 12, 100);
    cmbPrintAll = place<hostui::ComboBox>(GroupBox3, "cmbPrintAll", 60, 96, 120, 21);
    cmbPrintAll->setStyle(hostui::ComboBoxStyle::DropDownList);
    // The order of the entries is the order of the job's parity, which RunPrintCommand takes from
    // the item index.
    cmbPrintAll->items()->setLines(
        {text(45053, "全部页"), text(45054, "奇数页"), text(45055, "偶数页")});
    cmbPrintAll->setItemIndex(0);
}

void TKSPrintDialogForm::buildScaleGroup()
{
    GroupBox4 = place<hostui::GroupBox>(this, "GroupBox4", 8, 274, 240, 76);
    GroupBox4->setCaption(text(46860, "缩放"));
    lblScale = label(GroupBox4, "lblScale", 46863, "缩放比例:", 12, 22);
    spnScale = spin(GroupBox4, TKSSpinEdit::ValueType::Integer, 100, 18, 80);
    spnScale->SetMinValue(kMinPrintScale);
    spnScale->SetMaxValue(kMaxPrintScale);
    spnScale->SetValue(100);
    Label3 = label(GroupBox4, "Label3", 46861, "按纸型缩放:", 12, 48);
    cmbScalePapers = place<hostui::ComboBox>(GroupBox4, "cmbScalePapers", 100, 44, 130, 21);
    cmbScalePapers->setStyle(hostui::ComboBoxStyle::DropDownList);
}

void TKSPrintDialogForm::buildOffsetsGroup()
{
    GroupBox5 = place<hostui::GroupBox>(this, "GroupBox5", 256, 274, 202, 76);
    GroupBox5->setCaption(text(45414, "打印偏移"));
    Label10 = label(GroupBox5, "Label10", 45370, "上偏移(厘米):", 12, 22);
    Label11 = label(GroupBox5, "Label11", 45404, "左偏移(厘米):", 12, 48);
    spnOffsetTop = spin(GroupBox5, TKSSpinEdit::ValueType::Float, 110, 18, 80);
    spnOffsetLeft = spin(GroupBox5, TKSSpinEdit::ValueType::Float, 110, 44, 80);
    for (TKSSpinEdit* offset : {spnOffsetTop, spnOffsetLeft}) {
        offset->SetIncrement(0.1);
        // The same range applies to both offsets.
        offset->SetMinValue(-kMaxOffsetCm);
        offset->SetMaxValue(kMaxOffsetCm);
    }
    // Centimetres times 10000 gives thousandths of a millimetre: 1.25 cm becomes 12500.
    spnOffsetTop->OnChange = [this] { umOffsetTop = roundHalfEven(spnOffsetTop->Value() * 10000); };
    spnOffsetLeft->OnChange = [this] { umOffsetLeft = roundHalfEven(spnOffsetLeft->Value() * 10000); };
}

// --- Showing -----------------------------------------------------------------

int TKSPrintDialogForm::PrinterIndexOfItem(int item)
{
    if (item < 0)
        return -1;
    // The first item is the default entry. A later item maps one index higher, because
    // fillPrinters leaves out the virtual entry. A negative item means no selection.
    return item == 0 ? TKSPrinterList::kDefaultEntry : item + 1;
}

int TKSPrintDialogForm::ItemOfPrinterIndex(int index)
{
    // The inverse of PrinterIndexOfItem: an index above the virtual entry moves down one item (5
    // becomes item 4, which maps back to 5). The virtual entry and any index below it show as the
    // first item.
    return index > TKSPrinterList::kVirtualEntry ? index - 1 : 0;
}

int TKSPrintDialogForm::SelectedPrinterIndex() const
{
    return PrinterIndexOfItem(cmbPrinters->itemIndex());
}

void TKSPrintDialogForm::fillPrinters()
{
    std::vector<std::string> names;
    TKSPrinterList& list = PrinterList();
    // The virtual entry is skipped, which is why items and printer indexes differ by one.
    for (int i = 0; i < list.Count(); ++i)
        if (i != TKSPrinterList::kVirtualEntry)
            names.push_back(list.Name(i));
    cmbPrinters->items()->setLines(std::move(names));
    MakeOwnerDrawnPrinterBox(*static_cast<QComboBox*>(cmbPrinters->widget()));
}

void TKSPrintDialogForm::Prepare()
{
    // While filling_ is set, index changes of the printer box do not call PrinterChange.
    filling_ = true;
    lblPrinterNote->setCaption(RereadPrinterList(report_, printer_));
    fillPrinters();
    // Remembered so that Execute can return to this printer when the dialog is cancelled.
    shownPrinterIndex_ = std::max(0, printer_.PrinterIndex());
    const int item = ItemOfPrinterIndex(shownPrinterIndex_);
    // An index past the end of the list selects the first item.
    cmbPrinters->setItemIndex(item < cmbPrinters->items()->count() ? item : 0);
    CollateClick();
    cmbPrintAll->setItemIndex(0);
    // The print combo is placed 11 pixels after Label5, whose width depends on its loaded text.
    cmbPrintAll->setLeft(Label5->left() + Label5->width() + 11);
    filling_ = false;
    // Called once the box is complete. This selects the printer and loads its status, scale papers
    // and calibration.
    PrinterChange();
    showOffsets();
}

bool TKSPrintDialogForm::Execute()
{
    Prepare();
    const bool ok = showModal() == hostui::mrOk;
    // A cancelled dialog puts back the printer shown at opening if a printer change switched it.
    // The change goes through the report when there is one.
    if (!ok && printer_.PrinterIndex() != shownPrinterIndex_) {
        if (report_) {
            report_->ChangePrinter(shownPrinterIndex_);
        } else {
            try {
                printer_.SetPrinterIndex(shownPrinterIndex_);
            } catch (const std::exception&) {
                // The printer then selected stays: it could be opened.
            }
        }
    }
    return ok;
}

void TKSPrintDialogForm::showOffsets()
{
    const int top = umOffsetTop, left = umOffsetLeft;
    // Setting the boxes raises OnChange, which would store the boxes' rounded values.
    spnOffsetTop->SetValue(top / 10000.0);
    spnOffsetLeft->SetValue(left / 10000.0);
    // The boxes round to their decimals; the exact values stay until edited.
    umOffsetTop = top;
    umOffsetLeft = left;
}

// --- Printer -----------------------------------------------------------------

void TKSPrintDialogForm::PrinterChange()
{
    const int index = SelectedPrinterIndex();
    // With no selection, nothing changes.
    if (index < 0)
        return;
    if (report_) {
        report_->ChangePrinter(index);
    } else {
        try {
            printer_.SetPrinterIndex(index);
        } catch (const std::exception&) {
            // The previous printer stays selected; the box shows it below.
        }
    }
    filling_ = true;
    // Syncs the box with the printer actually selected, which is still the previous one when
    // SetPrinterIndex failed.
    cmbPrinters->setItemIndex(ItemOfPrinterIndex(std::max(0, printer_.PrinterIndex())));
    filling_ = false;
    RefreshStatus();
    fillScalePapers();
    // Loaded before showOffsets so that the boxes show this printer's offsets.
    loadCalibration();
    showOffsets();
}

void TKSPrintDialogForm::RefreshStatus()
{
    // A negative printer index is read as entry 0.
    const TKSPrinterStatus status = PrinterList().Status(std::max(0, printer_.PrinterIndex()));
    showValue(*lblStatus, status.Text);
    showValue(*lblType, status.Type);
    showValue(*lblPosition, status.Position);
    showValue(*lblCommon, status.Comment);
}

void TKSPrintDialogForm::fillScalePapers()
{
    // Item 0 means no scaling, so item n is paper n - 1 in SelectedScalePaper.
    std::vector<std::string> names{text(46862, "无缩放")};
    if (std::shared_ptr<TKSPrinterInfo> info = printer_.PrinterInfo()) {
        const std::vector<TPaperInfo> papers = info->Papers();
        // The last paper is the custom size and is left out.
        for (std::size_t i = 0; i + 1 < papers.size(); ++i)  // the custom size is left out
            names.push_back(papers[i].Name);
    }
    cmbScalePapers->items()->setLines(std::move(names));
    cmbScalePapers->setItemIndex(0);
}

TKSPrintDialogForm::ScalePaper TKSPrintDialogForm::SelectedScalePaper() const
{
    const int item = cmbScalePapers->itemIndex();
    std::shared_ptr<TKSPrinterInfo> info = printer_.PrinterInfo();
    // Item 0 (no scaling), no selection or no printer info returns a default-built ScalePaper.
    if (item <= 0 || !info)
        return {};
    const std::optional<TPaperInfo> paper = info->Paper(item - 1);
    if (!paper)
        return {};
    return {paper->Code, paper->Width, paper->Height};
}

// The scale box shows the printer's calibrated scale; the offset boxes its
// offsets unless the report sets its own.
void TKSPrintDialogForm::loadCalibration()
{
    const TKSPrinterCalibration calibration =
        LoadPrinterCalibration(CalibrationQueueOf(std::max(0, printer_.PrinterIndex())));
    // This replaces the 100 set by RunPrintCommand with the printer's calibrated scale.
    spnScale->SetValue(calibration.Scale);
    if (OffsetsFromCalibration) {
        umOffsetTop = calibration.umOffsetTop;
        umOffsetLeft = calibration.umOffsetLeft;
    }
}

void TKSPrintDialogForm::PrinterPropClick()
{
    // The flag is set only when the properties dialog returns true. The status is refreshed either
    // way.
    if (printer_.PropertiesDialog())
        PrinterSettingsEdited = true;
    RefreshStatus();
}

// --- Copies and pages ------------------------------------------------------------

void TKSPrintDialogForm::CollateClick()
{
    objectmodel::Picture picture;
    // The picture is chosen by the collate box's current state.
    picture.setData(CollatePicture(chkCollate->checked()));
    imgCollate->setPicture(&picture);
}

bool TKSPrintDialogForm::CheckPages()
{
    const std::string pages = trimmed(edtPages->text());
    // The trimmed text is written back, so pageListOf reads it without surrounding blanks.
    edtPages->setText(pages);
    // A list must begin with a digit from 1 to 9. "0", "-5" or ",2" are refused by moving focus
    // back to the edit, without a message.
    if (!pages.empty() && (pages[0] < '1' || pages[0] > '9')) {
        edtPages->setFocus();
        return false;
    }
    for (char c : pages) {
        // Any character besides digits, commas and hyphens, such as an inner space in "3 5", gives
        // the error message. An empty list passes, since All and the current page leave the edit
        // empty.
        if ((c < '0' || c > '9') && c != ',' && c != '-') {
            platform::messageBox("Page Number Setting Error!", text(uitext::WarningCaption, "警告"),
                                 platform::MB_ICONERROR);
            edtPages->setFocus();
            return false;
        }
    }
    return true;
}

void TKSPrintDialogForm::OKClick()
{
    // A failed check leaves the dialog open with the focus in the page edit.
    if (CheckPages())
        setModalResult(hostui::mrOk);
}
