// The printer properties dialog over Qt widgets: the printer's papers and bins
// from its lists, the custom size in centimetres, orientation, copies, colour.
#include "print/propertiesdialog.h"

#include "platform/dialogs.h"
#include "platform/qtext.h"
#include "platform/uitexts.h"
#include "print/printtypes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <mutex>

namespace {

std::mutex hookMutex;
TKSPrinterPropertiesHook propertiesHook;

QString text(int id) { return platform::toQString(platform::loadText(id)); }

class PropertiesDialog : public QDialog {
public:
    PropertiesDialog(TKSPrinterInfo& printer, const TKSDevMode& record, QWidget* parent)
        : QDialog(parent), papers_(printer.Papers()), bins_(printer.Bins()), firstEngine_(printer.FirstEnginePaper())
    {
        setWindowTitle(platform::toQString(printer.DeviceName()) + " - " + text(45042));
        auto* form = new QFormLayout(this);
        for (const TPaperInfo& paper : papers_)
            paper_->addItem(platform::toQString(paper.Name));
        int selected = int(papers_.size()) - 1;  // an explicit size is the custom entry
        for (std::size_t i = 0; i < papers_.size() && !record.ExplicitSize; ++i)
            if (papers_[i].Code == record.PaperSize)
                selected = int(i);
        paper_->setCurrentIndex(selected);
        form->addRow(text(45395), paper_);
        for (QDoubleSpinBox* box : {width_, height_}) {
            box->setDecimals(1);
            box->setRange(1, 1000);
        }
        width_->setValue(record.ExplicitSize ? record.PaperWidth / 100.0 : 21.0);
        height_->setValue(record.ExplicitSize ? record.PaperLength / 100.0 : 29.7);
        form->addRow(text(45396), width_);
        form->addRow(text(45397), height_);
        portrait_->setText(text(45393));
        landscape_->setText(text(45394));
        (record.Orientation == 2 ? landscape_ : portrait_)->setChecked(true);
        form->addRow(text(45392), portrait_);
        form->addRow(QString(), landscape_);
        for (const TKSBinInfo& bin : bins_)
            bin_->addItem(platform::toQString(bin.Name));
        for (std::size_t i = 0; i < bins_.size(); ++i)
            if (record.DefaultSource ? bins_[i].Code == *record.DefaultSource : bins_[i].Code == kDefaultPaperBin)
                bin_->setCurrentIndex(int(i));
        form->addRow(text(45412), bin_);
        copies_->setRange(1, 999);
        copies_->setValue(std::max(1, record.Copies));
        form->addRow(text(45050), copies_);
        color_->setText(text(45369));
        color_->setChecked(record.Color != 1);
        form->addRow(QString(), color_);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        buttons->button(QDialogButtonBox::Ok)->setText(text(47000));
        buttons->button(QDialogButtonBox::Cancel)->setText(text(47001));
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        form->addRow(buttons);
        connect(paper_, &QComboBox::currentIndexChanged, this, [this] { enableSize(); });
        enableSize();
    }

    void store(TKSDevMode& record) const
    {
        const std::size_t index = std::size_t(std::max(0, paper_->currentIndex()));
        const bool custom = index + 1 == papers_.size();
        record.ExplicitSize = index >= std::size_t(firstEngine_);
        record.PaperSize = record.ExplicitSize ? kCustomPaperSize : papers_[index].Code;
        record.PaperWidth = record.PaperLength = 0;
        if (record.ExplicitSize) {
            record.PaperWidth = custom ? int(std::lround(width_->value() * 100)) : papers_[index].Width;
            record.PaperLength = custom ? int(std::lround(height_->value() * 100)) : papers_[index].Height;
        }
        record.Orientation = landscape_->isChecked() ? 2 : 1;
        const int bin = bin_->currentIndex() >= 0 ? bins_[std::size_t(bin_->currentIndex())].Code : kDefaultPaperBin;
        record.DefaultSource = bin == kDefaultPaperBin ? std::nullopt : std::optional<int>(bin);
        record.Copies = copies_->value();
        record.Color = color_->isChecked() ? 2 : 1;
    }

private:
    void enableSize()
    {
        const bool custom = paper_->currentIndex() + 1 == int(papers_.size());
        width_->setEnabled(custom);
        height_->setEnabled(custom);
    }

    std::vector<TPaperInfo> papers_;
    std::vector<TKSBinInfo> bins_;
    int firstEngine_;
    QComboBox* paper_ = new QComboBox(this);
    QDoubleSpinBox* width_ = new QDoubleSpinBox(this);
    QDoubleSpinBox* height_ = new QDoubleSpinBox(this);
    QRadioButton* portrait_ = new QRadioButton(this);
    QRadioButton* landscape_ = new QRadioButton(this);
    QComboBox* bin_ = new QComboBox(this);
    QSpinBox* copies_ = new QSpinBox(this);
    QCheckBox* color_ = new QCheckBox(this);
};

} // namespace

void SetPrinterPropertiesHook(TKSPrinterPropertiesHook hook)
{
    std::lock_guard lock(hookMutex);
    propertiesHook = std::move(hook);
}

bool ShowPrinterProperties(TKSPrinterInfo& printer, TKSDevMode& record)
{
    TKSPrinterPropertiesHook hook;
    {
        std::lock_guard lock(hookMutex);
        hook = propertiesHook;
    }
    if (hook)
        return hook(printer, record);
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())
        || platform::dialogMode() == platform::DialogMode::Console)
        return false;
    PropertiesDialog dialog(printer, record, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.store(record);
    return true;
}
