// TKSPageSetupForm: the dialog's controls, built in code (it has no stored
// form): four tab pages, the page picture beside them, OK and Cancel.
#include "print/dialogs/pagesetupform.h"

#include "platform/qtext.h"
#include "platform/uitext_ids.h"
#include "print/dialogs/pageimage.h"
#include "print/printsystem.h"
#include "widgets/localise.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

#include <climits>

using objectmodel::ClassInfo;

namespace {

// The dialog's client area in pixels; the tab control, preview and buttons are placed to fit it.
constexpr int kClientWidth = 551;
constexpr int kClientHeight = 311;
// The largest paper a printer describes, in centimetres; margins and gaps
// cannot exceed it either.
constexpr double kMaxCentimetres = print::kMaxPaperTenths / 100.0;
// Paper boxes do not go below 0.1 cm, so a paper can never be zero wide or high.
constexpr double kMinPaperCentimetres = 0.1;
// The column count box's upper limit; its lower limit of 1 matches SetColumnCount.
constexpr int kMaxColumns = 100;

// A centimetre box that shows its value without trailing zeros.
class CentimetreBox : public QDoubleSpinBox {
public:
    // The range runs from the given minimum up to the largest paper. The arrows step by a
    // millimetre.
    CentimetreBox(QWidget* parent, int decimals, double minimum) : QDoubleSpinBox(parent)
    {
        setDecimals(decimals);
        setRange(minimum, kMaxCentimetres);
        setSingleStep(0.1);
        // Changes count once typed in full (Enter, leaving the box, the arrows).
        setKeyboardTracking(false);
    }

protected:
    // Formats in the box's locale with its fixed decimals, then strips trailing zeros and a bare
    // decimal point. Example: with 4 decimals, 21.0000 shows as "21" and 2.5400 as "2.54". Text
    // without a decimal point keeps its zeros, so 100 with 0 decimals stays "100".
    QString textFromValue(double value) const override
    {
        QString text = locale().toString(value, 'f', decimals());
        const QString point = locale().decimalPoint();
        if (text.contains(point)) {
            while (text.endsWith('0'))
                text.chop(1);
            if (text.endsWith(point))
                text.chop(point.size());
        }
        return text;
    }
};

// Labels are 18 pixels high and 72 wide unless told otherwise. Their text comes from the string
// resources, with the built-in text as a fallback.
QLabel* label(QWidget* parent, const char* name, int id, const char* builtIn, int left, int top, int width = 72)
{
    auto* l = new QLabel(UiText(id, builtIn), parent);
    l->setObjectName(name);
    l->setGeometry(left, top, width, 18);
    return l;
}

// Check boxes share a left edge of 12 and a size of 280×22; only their top varies.
QCheckBox* checkBox(QWidget* parent, const char* name, int id, const char* builtIn, int top)
{
    auto* box = new QCheckBox(UiText(id, builtIn), parent);
    box->setObjectName(name);
    box->setGeometry(12, top, 280, 22);
    return box;
}

// Returns the same pointer with its own type, so a widget can be created, named, placed and stored
// in one expression.
template <class W>
W* placed(W* widget, const char* name, int left, int top, int width, int height)
{
    widget->setObjectName(name);
    widget->setGeometry(left, top, width, height);
    return widget;
}

// A small sheet, upright or lying, with a letter on it.
QPixmap orientationGlyph(bool landscape)
{
    const QSize sheet = landscape ? QSize(38, 28) : QSize(28, 38);
    QPixmap pixmap(40, 40);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // The sheet is centred in the 40×40 pixmap. One pixel is taken off each size so the outline
    // drawRect adds stays inside the sheet.
    const QRect r((40 - sheet.width()) / 2, (40 - sheet.height()) / 2, sheet.width() - 1, sheet.height() - 1);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    painter.drawRect(r);
    QFont font = painter.font();
    font.setPixelSize(16);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(r, Qt::AlignCenter, "A");
    return pixmap;
}

QLabel* orientationPicture(QWidget* parent, const char* name, bool landscape)
{
    auto* picture = placed(new QLabel(parent), name, 10, 20, 40, 40);
    picture->setPixmap(orientationGlyph(landscape));
    return picture;
}

} // namespace

TK_DEFINE_PLAIN_CLASS_INFO(TKSPageSetupForm, "TKSPageSetupForm", hostui::Form)

TKSPageSetupForm::TKSPageSetupForm(objectmodel::Component* owner) : hostui::Form(owner)
{
    hostui::registerHostControls();
    setBorderStyle(hostui::BorderStyle::Dialog);
    setBorderIcons(hostui::biSystemMenu);
    setPosition(hostui::FormPosition::ScreenCenter);
    setClientWidth(kClientWidth);
    setClientHeight(kClientHeight);
    setCaption(platform::fromQString(UiText(uitext::SetupCaption, "页面设置")));
    QWidget* client = widget();

    // The tabs are added in the order paper, source, margins, other; index 0, made current below,
    // is the paper tab.
    PageControl1 = placed(new QTabWidget(client), "PageControl1", 8, 8, 330, 262);
    buildPaperTab();
    buildSourceTab();
    buildMarginsTab();
    buildOtherTab();
    PageControl1->setCurrentIndex(0);

    grbPreview = placed(new QGroupBox(UiText(uitext::SetupPagePreview, "预览"), client), "grbPreview", 346, 8, 197, 156);
    PageImage = new TKSPageImage(grbPreview);
    PageImage->setObjectName("PageImage");
    // The picture sits 5 pixels inside the group box's sides and 20 from its top, below the group
    // title.
    PageImage->setGeometry(5, 20, grbPreview->width() - 10, grbPreview->height() - 30);

    auto button = [this](const char* name, int left, const QString& caption) {
        auto* b = new hostui::Button(this);
        b->setName(name);
        b->setParent(this);
        b->setBounds(left, 278, 75, 25);
        b->setCaption(platform::fromQString(caption));
        return b;
    };
    btnOK = button("btnOK", 387, UiText(uitext::Confirm, "确认"));
    btnOK->setDefault(true);
    // OK runs OkClick. Unlike Cancel, it is given no modal result here.
    btnOK->onClick.code = [this](objectmodel::Object*, objectmodel::EventArgs&) { OkClick(); };
    btnCancel = button("btnCancel", 468, UiText(uitext::Cancel, "取消"));
    btnCancel->setCancel(true);
    btnCancel->setModalResult(hostui::mrCancel);
    // The printer note sits under the tabs, left of the buttons, wrapping over two lines in dark
    // red.
    lblPrinterNote = placed(new QLabel(widget()), "lblPrinterNote", 8, 276, 370, 30);
    lblPrinterNote->setWordWrap(true);
    lblPrinterNote->setStyleSheet(QStringLiteral("color: #800000"));

    // Events are connected only after every control above exists.
    connectEvents();
    // The font is localised last, so it reaches every control created above.
    LocaliseFont(*this);
}

TKSPageSetupForm::~TKSPageSetupForm() = default;

void TKSPageSetupForm::buildPaperTab()
{
    // The tab page is created without a parent; addTab reparents it into the tab control, which
    // then owns it.
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName("TabSheet1");
    PageControl1->addTab(TabSheet1, UiText(uitext::SetupPaperTab, "纸张类型(&S)"));
    lblPrinterName = label(TabSheet1, "lblPrinterName", uitext::SetupPrinterLabel, "打印机:", 8, 12);
    cmbPrinterNames = placed(new QComboBox(TabSheet1), "cmbPrinterNames", 80, 8, 232, 24);
    lblPaperSize = label(TabSheet1, "lblPaperSize", uitext::SetupPaperSizeLabel, "大小:", 8, 42);
    cmbPaperNames = placed(new QComboBox(TabSheet1), "cmbPaperNames", 80, 38, 232, 24);
    Label1 = label(TabSheet1, "Label1", uitext::SetupPaperWidthLabel, "宽度(厘米):", 8, 72);
    // Paper sizes take two decimals of a centimetre, a tenth of a millimetre, the unit the paper
    // sizes are kept in.
    edtPaperWidth = placed(new CentimetreBox(TabSheet1, 2, kMinPaperCentimetres), "edtPaperWidth", 80, 68, 76, 24);
    Label2 = label(TabSheet1, "Label2", uitext::SetupPaperHeightLabel, "高度(厘米):", 164, 72);
    edtPaperHeight = placed(new CentimetreBox(TabSheet1, 2, kMinPaperCentimetres), "edtPaperHeight", 236, 68, 76, 24);

    GroupBox2 = placed(new QGroupBox(UiText(uitext::SetupOrientation, "打印方向"), TabSheet1), "GroupBox2", 8, 98, 304, 70);
    imgPortrait = orientationPicture(GroupBox2, "imgPortrait", false);
    imgLandScape = orientationPicture(GroupBox2, "imgLandScape", true);
    rdbPortrait = placed(new QRadioButton(UiText(uitext::SetupPortrait, "纵向(&P)"), GroupBox2), "rdbPortrait", 60, 20, 200, 20);
    rdbLandscape =
        placed(new QRadioButton(UiText(uitext::SetupLandscape, "横向(&L)"), GroupBox2), "rdbLandscape", 60, 42, 200, 20);

    chkUnlimitedHeight = checkBox(TabSheet1, "chkUnlimitedHeight", uitext::SetupUnlimitedHeight, "不限制高度", 174);
    // Moved to x 8, away from checkBox's fixed 12, to line up with the tab's labels.
    chkUnlimitedHeight->move(8, 174);
    Label9 = label(TabSheet1, "Label9", uitext::SetupTitleLabel, "标题:", 8, 206);
    edtTitle = placed(new QLineEdit(TabSheet1), "edtTitle", 80, 202, 232, 24);
}

void TKSPageSetupForm::buildSourceTab()
{
    TabSheet4 = new QWidget;
    TabSheet4->setObjectName("TabSheet4");
    PageControl1->addTab(TabSheet4, UiText(uitext::SetupSourceTab, "纸张来源(&P)"));
    lblPaperTray = label(TabSheet4, "lblPaperTray", uitext::SetupPaperTrayLabel, "纸张来源:", 8, 10, 200);
    lstBinNames = placed(new QListWidget(TabSheet4), "lstBinNames", 8, 32, 304, 190);
}

void TKSPageSetupForm::buildMarginsTab()
{
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName("TabSheet2");
    PageControl1->addTab(TabSheet2, UiText(uitext::SetupMarginsTab, "页边距(&M)"));
    // The group box reuses the tab's caption resource.
    GroupBox3 = placed(new QGroupBox(UiText(uitext::SetupMarginsTab, "页边距(&M)"), TabSheet2), "GroupBox3", 8, 8, 304, 96);
    // Margins keep a thousandth of a millimetre: four decimals of a centimetre.
    auto margin = [this](const char* name, int left, int top) {
        // Margin boxes start at 0: a margin may be zero but not negative, as SetMargin requires.
        return placed(new CentimetreBox(GroupBox3, 4, 0), name, left, top, 70, 24);
    };
    Label4 = label(GroupBox3, "Label4", uitext::SetupMarginTopLabel, "上(厘米):", 10, 28);
    edtMarginTop = margin("edtMarginTop", 80, 24);
    Label6 = label(GroupBox3, "Label6", uitext::SetupMarginBottomLabel, "下(厘米):", 158, 28);
    edtMarginBottom = margin("edtMarginBottom", 226, 24);
    Label3 = label(GroupBox3, "Label3", uitext::SetupMarginLeftLabel, "左(厘米):", 10, 62);
    edtMarginLeft = margin("edtMarginLeft", 80, 58);
    Label5 = label(GroupBox3, "Label5", uitext::SetupMarginRightLabel, "右(厘米):", 158, 62);
    edtMarginRight = margin("edtMarginRight", 226, 58);

    GroupBox5 = placed(new QGroupBox(UiText(uitext::SetupColumnsGroup, "分栏"), TabSheet2), "GroupBox5", 8, 112, 304, 90);
    Label7 = label(GroupBox5, "Label7", uitext::SetupColumnCountLabel, "栏数(&N):", 10, 28, 100);
    edtColumnCount = placed(new QSpinBox(GroupBox5), "edtColumnCount", 116, 24, 70, 24);
    // At least one column, as SetColumnCount accepts nothing below 1.
    edtColumnCount->setRange(1, kMaxColumns);
    // A label shows its caption's "&" as an accelerator only with a buddy:
    // Alt+N then goes to the column count instead of "&N" being shown.
    Label7->setBuddy(edtColumnCount);
    Label8 = label(GroupBox5, "Label8", uitext::SetupColumnGapLabel, "栏间隔(厘米):", 10, 60, 100);
    // The gap box takes four decimals and no negative values, as SetColumnGap requires.
    edtColumnGap = placed(new CentimetreBox(GroupBox5, 4, 0), "edtColumnGap", 116, 56, 70, 24);
}

void TKSPageSetupForm::buildOtherTab()
{
    TabSheet3 = new QWidget;
    TabSheet3->setObjectName("TabSheet3");
    PageControl1->addTab(TabSheet3, UiText(uitext::SetupOtherTab, "其它"));
    // The six options are stacked 26 pixels apart, starting 22 pixels below the group title.
    GroupBox1 = placed(new QGroupBox(UiText(uitext::SetupOptionsGroup, "选项"), TabSheet3), "GroupBox1", 8, 8, 304, 190);
    chkPrintToPrevPage = checkBox(GroupBox1, "chkPrintToPrevPage", uitext::SetupPrintToPrevPage, "打印到前一页(&P)", 22);
    chkDoublePass = checkBox(GroupBox1, "chkDoublePass", uitext::SetupDoublePass, "两遍报表(&T)", 48);
    chkTaoda = checkBox(GroupBox1, "chkTaoda", uitext::SetupTaoda, "不打印背景图", 74);
    chkColorPrint = checkBox(GroupBox1, "chkColorPrint", uitext::SetupColorPrint, "彩色打印", 100);
    chkNewPage = checkBox(GroupBox1, "chkNewPage", uitext::SetupAutoPageLength, "自动设置页面长度(即打即停)", 126);
    chkConvertNulls = checkBox(GroupBox1, "chkConvertNulls", uitext::SetupConvertNulls, "自动转换Nulls值的字段为空值", 152);
}
