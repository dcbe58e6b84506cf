// The printer properties dialog driven as a user would: it shows the printer's
// papers and bins, edits the settings record on OK and leaves it on Cancel.
#include "hostui/controls.h"
#include "platform/gbk.h"
#include "print/printerlist.h"
#include "print/propertiesdialog.h"
#include "support/printsystem_fixed.h"

#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <functional>

namespace {

// One queue with two media and two input slots; sizes are in tenths of a millimetre (A4 is 2100 ×
// 2970), and the slot codes 1 and 4 are the values a record's DefaultSource names in the tests
// below.
print::FixedPrintSystem::Queue office()
{
    print::FixedPrintSystem::Queue q;
    q.id = "office";
    q.capabilities.media = {{"A4", "A4", 2100, 2970}, {"Letter", "Letter", 2159, 2794}};
    q.capabilities.slots = {{"Upper", "Upper tray", 1}, {"Manual", "Manual feed", 4}};
    return q;
}

// Runs `act` on the dialog once it is shown.
void whenShown(std::function<void(QDialog&)> act)
{
    // A zero-delay timer fires only once the event loop runs, which happens inside the modal
    // dialog opened by the following ShowPrinterProperties call, so this must be called before
    // that call; the active modal widget is then the dialog.
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        act(*dialog);
    });
}

void press(QDialog& dialog, QDialogButtonBox::StandardButton which)
{
    // Takes the first button box in the dialog and clicks that standard button; the dialog must
    // offer it, since findChild and button give null otherwise.
    dialog.findChild<QDialogButtonBox*>()->button(which)->click();
}

} // namespace

class PropertiesDialogTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before all tests: the fixed system with only the office queue replaces the current
    // one, whose previous value is kept for cleanupTestCase, and info_ is read after the refresh
    // so it describes the office queue.
    void initTestCase()
    {
        hostui::registerHostControls();  // as a program with windows does at start-up
        previous_ = print::setPrintSystem(std::make_unique<print::FixedPrintSystem>(
            std::vector<print::FixedPrintSystem::Queue>{office()}, "office"));
        PrinterList().Refresh();
        info_ = PrinterList().Info(2);
    }

    void cleanupTestCase()
    {
        print::setPrintSystem(std::move(previous_));
        PrinterList().Refresh();
    }

    void showsThePrintersListsAndTheRecord()
    {
        TKSDevMode record;
        // Code 1 is the table's Letter and 4 the Manual slot, so the two combos should open on
        // those entries.
        record.PaperSize = 1;
        record.DefaultSource = 4;
        record.Copies = 2;
        whenShown([](QDialog& dialog) {
            const QList<QComboBox*> combos = dialog.findChildren<QComboBox*>();
            QCOMPARE(combos.size(), 2);
            QCOMPARE(combos[0]->count(), 8);  // A4, Letter, five engine papers, custom size
            // The queue's Letter is shown under the table's name for code 1, not under the
            // driver's name.
            QCOMPARE(combos[0]->currentText(), QString("Letter, 8 1/2 x 11\""));
            QCOMPARE(combos[0]->itemText(7), QString::fromUtf8("自定义大小"));
            QCOMPARE(combos[1]->currentText(), QString("Manual feed"));
            QCOMPARE(combos[1]->itemText(0), QString::fromUtf8("缺省"));
            QCOMPARE(dialog.findChild<QSpinBox*>()->value(), 2);
            QVERIFY(!dialog.findChildren<QDoubleSpinBox*>()[0]->isEnabled());
            press(dialog, QDialogButtonBox::Cancel);
        });
        const TKSDevMode before = record;
        QVERIFY(!ShowPrinterProperties(*info_, record));
        QVERIFY(record == before);
    }

    void okStoresTheEdits()
    {
        TKSDevMode record;
        whenShown([](QDialog& dialog) {
            const QList<QComboBox*> combos = dialog.findChildren<QComboBox*>();
            combos[0]->setCurrentIndex(7);
            const QList<QDoubleSpinBox*> sizes = dialog.findChildren<QDoubleSpinBox*>();
            QVERIFY(sizes[0]->isEnabled());
            // The boxes take centimetres: 12.5 and 20 come back as 1250 and 2000 tenths of a
            // millimetre, with code 256 for the custom size.
            sizes[0]->setValue(12.5);
            sizes[1]->setValue(20);
            // The second radio button gives Orientation 2, bin index 1 is the Upper tray with code
            // 1, and clearing the check box gives Color 1.
            dialog.findChildren<QRadioButton*>()[1]->click();
            combos[1]->setCurrentIndex(1);
            dialog.findChild<QSpinBox*>()->setValue(3);
            dialog.findChild<QCheckBox*>()->setChecked(false);
            press(dialog, QDialogButtonBox::Ok);
        });
        QVERIFY(ShowPrinterProperties(*info_, record));
        QVERIFY(record.ExplicitSize);
        QCOMPARE(record.PaperSize, 256);
        QCOMPARE(record.PaperWidth, 1250);
        QCOMPARE(record.PaperLength, 2000);
        QCOMPARE(record.Orientation, 2);
        QCOMPARE(record.DefaultSource, std::optional<int>(1));
        QCOMPARE(record.Copies, 3);
        QCOMPARE(record.Color, 1);

        whenShown([](QDialog& dialog) {
            // Index 2 is the first engine paper, 18.4 × 26 cm: the record keeps code 256 with that
            // size written in, and bin index 0, the default entry, empties DefaultSource.
            dialog.findChildren<QComboBox*>()[0]->setCurrentIndex(2);  // an engine paper: its own size
            dialog.findChildren<QComboBox*>()[1]->setCurrentIndex(0);
            press(dialog, QDialogButtonBox::Ok);
        });
        QVERIFY(ShowPrinterProperties(*info_, record));
        QCOMPARE(record.PaperSize, 256);
        QCOMPARE(record.PaperWidth, 1840);
        QCOMPARE(record.PaperLength, 2600);
        QCOMPARE(record.DefaultSource, std::optional<int>());
    }

private:
    std::unique_ptr<print::PrintSystem> previous_;
    std::shared_ptr<TKSPrinterInfo> info_;
};

QTEST_MAIN(PropertiesDialogTest)
#include "gui_properties.moc"
