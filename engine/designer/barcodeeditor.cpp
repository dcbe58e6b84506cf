/*
 * A modal dialog that edits a barcode view's data, symbology, QR level, quiet zone and text line,
 * and redraws the symbol after every change. The constructor fills each widget from the view,
 * connects every widget's change signal to encode(), and encodes once so the picture matches the
 * loaded values. encode() joins the data lines and skips encoding when they contain a bracket;
 * otherwise it calls EncodeBarCode and shows any thrown exception in the status line. accept()
 * writes back to the view and emits applied() only after encode() succeeds, so refused data keeps
 * the dialog open and leaves the view untouched.
 */
#include "designer/barcodeeditor.h"

#include "designer/texts.h"
#include "objects/barcode.h"
#include "platform/qtext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace designer {

namespace {

// This is both the label's fixed size and the pixmap's side, so the drawn symbol fills the label
// exactly.
constexpr int kSymbolSide = 220;  // pixels of the drawn symbol

std::vector<std::string> splitLines(const QString& text)
{
    std::vector<std::string> lines;
    // Empty text gives no lines rather than one empty line, so clearing the editor stores an empty
    // Memo; "a\nb" gives two lines.
    if (text.isEmpty())
        return lines;
    for (const QString& line : text.split('\n'))
        lines.push_back(platform::fromQString(line));
    return lines;
}

// Joins Memo lines with '\n' for the text editor; splitLines reverses this when the text is read
// back.
QString joinLines(const std::vector<std::string>& lines)
{
    QStringList out;
    for (const std::string& line : lines)
        out << platform::toQString(line);
    return out.join('\n');
}

// The bars of a symbol scaled into a square picture, modules kept square.
QPixmap drawSymbol(const TKSBarSymbol& symbol)
{
    QPixmap pixmap(kSymbolSide, kSymbolSide);
    pixmap.fill(Qt::white);
    // An empty symbol, the default-constructed one used for expressions and refusals, yields a
    // blank white square and avoids the division by zero below.
    if (symbol.width <= 0 || symbol.height <= 0)
        return pixmap;
    QPainter painter(&pixmap);
    // One scale for both axes keeps modules square. A symbol 110 wide and 55 high gets min(2, 4) =
    // 2, so it is drawn 220 by 110 with top (220 - 110) / 2 = 55.
    const double scale = std::min(kSymbolSide / symbol.width, kSymbolSide / symbol.height);
    const double top = (kSymbolSide - symbol.height * scale) / 2;
    // With no pen, each bar is filled exactly to its scaled rectangle, with no outline widening
    // it.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (const TKSBarRect& bar : symbol.bars)
        painter.drawRect(QRectF(bar.x * scale, top + bar.y * scale, bar.width * scale, bar.height * scale));
    return pixmap;
}

} // namespace

BarCodeEditor::BarCodeEditor(TKSBarCodeView& view, QWidget* parent) : QDialog(parent), view_(view)
{
    setWindowTitle(uiText(text::BarCodeEditorTitle, "条码") + " - " + platform::toQString(view.Name()));
    symbology_ = new QComboBox;
    symbology_->setObjectName("symbology");
    // The item data is the symbology number, so findData and currentData select by value whatever
    // the item order.
    for (int s = 0; s < kSymbologyCount; ++s)
        symbology_->addItem(platform::toQString(SymbologyName(s)), s);
    // findData gives -1 for a symbology missing from the list, which leaves the combo with no
    // selection.
    symbology_->setCurrentIndex(symbology_->findData(int(view.Symbology)));
    level_ = new QComboBox;
    level_->setObjectName("level");
    level_->setToolTip(uiText(text::TipQRLevel, "QR 码的纠错等级：符号可损坏的比例越高，能容纳的数据越少"));
    level_->addItem("L (7%)", int(ksqlL));
    level_->addItem("M (15%)", int(ksqlM));
    level_->addItem("Q (25%)", int(ksqlQ));
    level_->addItem("H (30%)", int(ksqlH));
    level_->setCurrentIndex(level_->findData(int(view.QRLevel)));
    quietZone_ = new QSpinBox;
    quietZone_->setObjectName("quietZone");
    // -1 is the minimum, so the spin box shows the special "standard" text instead of a number.
    quietZone_->setRange(-1, TKSBarCodeView::kMaxQuietZone);
    quietZone_->setSpecialValueText(uiText(text::QuietZoneStandard, "标准"));
    quietZone_->setValue(view.QuietZone);
    showText_ = new QCheckBox(uiText(text::BarShowText, "显示文字"));
    showText_->setObjectName("showText");
    showText_->setChecked(view.ShowText);
    data_ = new QPlainTextEdit(joinLines(view.Memo));
    data_->setObjectName("data");
    data_->setToolTip(uiText(text::TipBarData, "条码的数据；可含 [表达式]，打印时计算"));
    data_->setMaximumHeight(80);
    symbol_ = new QLabel;
    symbol_->setObjectName("symbol");
    symbol_->setFixedSize(kSymbolSide, kSymbolSide);
    status_ = new QLabel;
    status_->setWordWrap(true);

    auto* form = new QFormLayout;
    form->addRow(uiText(text::BarData, "数据"), data_);
    form->addRow(uiText(text::BarSymbology, "码制"), symbology_);
    form->addRow(uiText(text::BarLevel, "纠错等级"), level_);
    form->addRow(uiText(text::BarQuietZone, "静区（模块）"), quietZone_);
    form->addRow(QString(), showText_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(uiText(text::Ok, "确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(uiText(text::Cancel, "取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &BarCodeEditor::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &BarCodeEditor::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(symbol_, 0, Qt::AlignHCenter);
    layout->addWidget(status_);
    layout->addWidget(buttons);

    // Every control re-encodes on change, so the picture and status line follow each edit. The set
    // calls above run before these connections exist, so they trigger nothing.
    auto again = [this] { encode(); };
    connect(symbology_, &QComboBox::currentIndexChanged, this, again);
    connect(level_, &QComboBox::currentIndexChanged, this, again);
    connect(quietZone_, &QSpinBox::valueChanged, this, again);
    connect(showText_, &QCheckBox::toggled, this, again);
    connect(data_, &QPlainTextEdit::textChanged, this, again);
    encode();
}

bool BarCodeEditor::encode()
{
    const int symbology = symbology_->currentData().toInt();
    // The level combo stays in the form but is disabled for other symbologies; accept() still
    // writes its value back.
    level_->setEnabled(symbology == ksbcQRCode);  // only QR codes have levels
    const std::vector<std::string> lines = splitLines(data_->toPlainText());
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += (i ? "\r\n" : "") + lines[i];
    // Any '[' marks an expression that is evaluated when printing, so nothing can be encoded now.
    // This case counts as success, which lets accept() proceed.
    if (text.find('[') != std::string::npos) {
        symbol_->setPixmap(drawSymbol({}));
        status_->setText(uiText(text::BarFromExpression, "数据含表达式，打印时才能编码。"));
        return true;
    }
    // The options are built from the current widget values on each call, so nothing is cached
    // between edits.
    const TKSBarOptions options{symbology, level_->currentData().toInt(), quietZone_->value(), showText_->isChecked()};
    try {
        symbol_->setPixmap(drawSymbol(EncodeBarCode(options, text)));
        status_->clear();
        return true;
    } catch (const std::exception& error) {
        symbol_->setPixmap(drawSymbol({}));
        status_->setText(uiText(text::BarRefused, "这种码制不能容纳这些数据：%1").arg(platform::toQString(error.what())));
        return false;
    }
}

void BarCodeEditor::accept()
{
    // Encoding runs again here rather than reusing the last result, so pressing OK on refused data
    // leaves the dialog open and the view unchanged.
    if (!encode())
        return;
    // Memo stores lines without separators, split on '\n' as the editor shows them.
    view_.Memo = splitLines(data_->toPlainText());
    view_.Symbology = TKSSymbology(symbology_->currentData().toInt());
    view_.QRLevel = TKSQRLevel(level_->currentData().toInt());
    view_.QuietZone = quietZone_->value();
    view_.ShowText = showText_->isChecked();
    // applied is emitted after every field has been written and before the dialog closes.
    Q_EMIT applied();
    QDialog::accept();
}

} // namespace designer
