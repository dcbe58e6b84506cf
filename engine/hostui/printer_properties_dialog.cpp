// The printer properties dialog over Qt widgets: papers and bins from the
// caller, the user's own size in centimetres, orientation, copies, colour.
#include "hostui/widgetservices_qt.h"

#include "platform/qtext.h"
#include "platform/uitexts.h"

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

#include <algorithm>
#include <cmath>

namespace hostui {
namespace {

QString text(int id) { return platform::toQString(platform::loadText(id)); }

class PropertiesDialog : public QDialog {
public:
    PropertiesDialog(std::string_view printerName, const platform::PrinterProperties& properties, QWidget* parent)
        : QDialog(parent), count_(int(properties.papers.size()))
    {
        // The title is the printer name, " - " and the loaded text.
        setWindowTitle(platform::toQString(printerName) + " - " + text(45042));  // 属性
        auto* form = new QFormLayout(this);
        for (const platform::PaperChoice& paper : properties.papers)
            paper_->addItem(platform::toQString(paper.name));
        // The paper list comes from the caller. Its last entry is the user's own size (see
        // enableSize).
        paper_->setCurrentIndex(properties.paper);
        form->addRow(text(45395), paper_);  // 大小:
        for (QDoubleSpinBox* box : {width_, height_}) {
            box->setDecimals(1);
            box->setRange(1, 1000);
        }
        // Sizes arrive in hundredths of a centimetre. For example, 2100 shows as 21.0. The range
        // is 1 to 1000 cm at one decimal.
        width_->setValue(properties.width / 100.0);
        height_->setValue(properties.height / 100.0);
        form->addRow(text(45396), width_);   // 宽度(厘米):
        form->addRow(text(45397), height_);  // 高度(厘米):
        portrait_->setText(text(45393));
        landscape_->setText(text(45394));
        (properties.landscape ? landscape_ : portrait_)->setChecked(true);
        form->addRow(text(45392), portrait_);  // 打印方向
        form->addRow(QString(), landscape_);
        for (const std::string& bin : properties.bins)
            bin_->addItem(platform::toQString(bin));
        bin_->setCurrentIndex(properties.bin);
        form->addRow(text(45412), bin_);  // 纸张来源:
        copies_->setRange(1, 999);
        // A stored copy count below 1 shows as 1.
        copies_->setValue(std::max(1, properties.copies));
        form->addRow(text(45050), copies_);  // 打印份数:
        color_->setText(text(45369));        // 彩色打印
        color_->setChecked(properties.color);
        form->addRow(QString(), color_);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        buttons->button(QDialogButtonBox::Ok)->setText(text(47000));
        buttons->button(QDialogButtonBox::Cancel)->setText(text(47001));
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        form->addRow(buttons);
        connect(paper_, &QComboBox::currentIndexChanged, this, [this] { enableSize(); });
        // This runs once here so that the size fields match the starting paper before any change
        // signal arrives.
        enableSize();
    }

    void store(platform::PrinterProperties& properties) const
    {
        // std::max turns a combo with no current entry (-1) into the first entry.
        properties.paper = std::max(0, paper_->currentIndex());
        // This converts back to hundredths. For example, 21.3 gives lround(2130.0) = 2130.
        properties.width = int(std::lround(width_->value() * 100));
        properties.height = int(std::lround(height_->value() * 100));
        properties.landscape = landscape_->isChecked();
        properties.bin = std::max(0, bin_->currentIndex());
        properties.copies = copies_->value();
        properties.color = color_->isChecked();
    }

private:
    // The size fields belong to the last paper, the size of the user's own.
    void enableSize()
    {
        // With 5 papers, only index 4 enables the fields. With no papers, count_ - 1 is -1, which
        // equals the empty combo's current index, so the fields stay enabled.
        const bool own = paper_->currentIndex() == count_ - 1;
        width_->setEnabled(own);
        height_->setEnabled(own);
    }

    // This is set in the initializer list before the widget members below are created, since it is
    // declared first.
    int count_;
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

bool qtPrinterProperties(std::string_view printerName, platform::PrinterProperties& properties)
{
    PropertiesDialog dialog(printerName, properties, QApplication::activeWindow());
    // Only OK writes the dialog back. Cancel leaves properties exactly as passed and returns
    // false.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.store(properties);
    return true;
}

} // namespace hostui
