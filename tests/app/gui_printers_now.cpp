// Printers as they are now: a queue added on the test print server while the
// main window is open shows in the next print dialog and takes the sheet; once
// it is removed, the dialog falls back to the default printer and says why.
#include "mainform.h"
#include "startup.h"

#include "core/report.h"
#include "platform/gbk.h"
#include "preview/preview.h"
#include "preview/previewform.h"
#include "print/dialogs/pagesetupform.h"
#include "support/captured_boxes.h"
#include "support/preview_windows.h"
#include "support/process_run.h"
#include "support/shown_print_dialog.h"
#include "support/test_settings.h"
#include "widgets/spinedit.h"
#include "widgets/toolbar.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QSpinBox>
#include <QThread>
#include <QtTest>

#include <unistd.h>

#include <cstdlib>

namespace {

testrun::ProcessRun lpadmin(const QStringList& arguments)
{
    return testrun::runProcess("lpadmin", QStringList{"-h", qEnvironmentVariable("CUPS_SERVER")} + arguments);
}

QStringList printerItems(TKSPrintDialogForm& dialog)
{
    auto* box = static_cast<QComboBox*>(dialog.cmbPrinters->widget());
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

} // namespace

class PrintersNowTest : public QObject {
    Q_OBJECT

private:
    TearvelloWindows windows_;
    std::unique_ptr<CapturedBoxes> boxes_;
    const QString queue_ = QStringLiteral("tk-added-%1").arg(getpid());

    TForm1& form() { return *windows_.Form1; }

    // The print button, the preview's print button and `act` on the dialog
    // (which closes it).
    void inPrintDialog(std::function<void(TKSPrintDialogForm&)> act)
    {
        preview_windows::whenShown([act = std::move(act)](TKSPreviewForm& preview) {
            QTRY_VERIFY(preview.Preview->Ready());
            testdialogs::whenPrintDialogShown(act);
            preview.btnPrint->click();
        });
        form().BitBtn1->press();
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!std::getenv("CUPS_SERVER"))
            QSKIP("CUPS_SERVER is not set (./test.sh starts the test print server)");
        isolateSettings();
        boxes_ = std::make_unique<CapturedBoxes>();
        windows_ = StartTearvello();
        form().show();
        form().Edit1->setText(platform::utf8ToGbk("开业大酬宾"));
        form().Edit2->setText(platform::utf8ToGbk("人民路88号"));
        form().Edit3->setText("13912345678");
    }

    void cleanupTestCase() { lpadmin({"-x", queue_}); }

    void addedQueueShowsInTheNextDialog()
    {
        QStringList before;
        inPrintDialog([&](TKSPrintDialogForm& dialog) {
            before = printerItems(dialog);
            dialog.btnCancel->press();
        });
        QVERIFY(before.contains("tk-pdf"));
        QVERIFY(!before.contains(queue_));

        QCOMPARE(addQueue(), 0);
        // The copies chosen in the main window are what the dialog offers.
        form().CopiesBox->setValue(2);
        QStringList after;
        int copies = 0;
        inPrintDialog([&](TKSPrintDialogForm& dialog) {
            after = printerItems(dialog);
            copies = dialog.spnCopies->AsInteger();
            auto* box = static_cast<QComboBox*>(dialog.cmbPrinters->widget());
            box->setCurrentIndex(box->findText(queue_));
            dialog.btnOK->press();
        });
        QVERIFY(after.contains(queue_));
        QCOMPARE(copies, 2);
        form().CopiesBox->setValue(1);
        QCOMPARE(form().KSReport1->PrintJobIds.size(), std::size_t(1));
        const QString pdf = QStringLiteral(TK_SOURCE_DIR "/build/cups/pdf/%1/job-%2.pdf")
                                .arg(queue_)
                                .arg(form().KSReport1->PrintJobIds[0]);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(pdf), 10000);
        QVERIFY(boxes_->shown.empty());
    }

    // The printer's type is shown whole: in the label when it fits, in its
    // tooltip always. A driver's A4 (595 points, 209.9 mm) shows as 21.00 cm.
    void typeShownWholeAndPaperAtItsSize()
    {
        std::string type, typeHint;
        inPrintDialog([&](TKSPrintDialogForm& dialog) {
            auto* box = static_cast<QComboBox*>(dialog.cmbPrinters->widget());
            box->setCurrentIndex(box->findText("tk-pdf"));
            type = platform::gbkToUtf8(dialog.lblType->caption());
            typeHint = platform::gbkToUtf8(dialog.lblType->hint());
            dialog.btnCancel->press();
        });
        QCOMPARE(typeHint, std::string("Tabellomatics Test PDF Printer"));
        QVERIFY(type == typeHint || (type.size() > 3 && typeHint.find(type.substr(0, type.size() - 3)) == 0));

        double width = 0, height = 0;
        preview_windows::whenShown([&](TKSPreviewForm& preview) {
            QTRY_VERIFY(preview.Preview->Ready());
            QTimer::singleShot(10, [&] {
                for (objectmodel::Component* component : objectmodel::screen::components())
                    if (auto* setup = dynamic_cast<TKSPageSetupForm*>(component);
                        setup && setup->widget()->isVisible()) {
                        width = setup->edtPaperWidth->value();
                        height = setup->edtPaperHeight->value();
                        setup->btnCancel->press();
                    }
            });
            preview.btnPageSetup->click();
        });
        form().BitBtn1->press();
        QCOMPARE(width, 29.70);
        QCOMPARE(height, 21.00);
    }

    // The printer the last job went to is offered first; once it is gone the
    // sheet goes to the default printer and the notes under the fields say why.
    void vanishedRememberedPrinterIsSaid()
    {
        QCOMPARE(lpadmin({"-x", queue_}).status, 0);
        std::string chosen;
        inPrintDialog([&](TKSPrintDialogForm& dialog) {
            chosen = platform::gbkToUtf8(dialog.cmbPrinters->text());
            dialog.btnCancel->press();
        });
        QCOMPARE(chosen, std::string("默认打印机"));
        const std::string notes = platform::gbkToUtf8(form().Label5->caption());
        QVERIFY2(notes.find(gone(queue_)) != std::string::npos, notes.c_str());
        QVERIFY(boxes_->shown.empty());
    }

    // A queue removed while the preview is open: the next print dialog there
    // offers the default printer and says why.
    void vanishedPrinterFallsBackToTheDefaultInTheDialog()
    {
        QCOMPARE(addQueue(), 0);
        std::string first, after, note;
        QStringList items;
        preview_windows::whenShown([&](TKSPreviewForm& preview) {
            QTRY_VERIFY(preview.Preview->Ready());
            testdialogs::whenPrintDialogShown([&](TKSPrintDialogForm& dialog) {
                auto* box = static_cast<QComboBox*>(dialog.cmbPrinters->widget());
                box->setCurrentIndex(box->findText(queue_));
                first = platform::gbkToUtf8(dialog.cmbPrinters->text());
                dialog.btnOK->press();
            });
            preview.btnPrint->click();
            QCOMPARE(lpadmin({"-x", queue_}).status, 0);
            testdialogs::whenPrintDialogShown([&](TKSPrintDialogForm& dialog) {
                after = platform::gbkToUtf8(dialog.cmbPrinters->text());
                note = platform::gbkToUtf8(dialog.lblPrinterNote->caption());
                items = printerItems(dialog);
                dialog.btnCancel->press();
            });
            preview.btnPrint->click();
        });
        form().BitBtn1->press();
        QCOMPARE(first, queue_.toStdString());
        QVERIFY(!items.contains(queue_));
        QCOMPARE(after, std::string("默认打印机"));
        QCOMPARE(note, gone(queue_));
    }

private:
    int addQueue()
    {
        return lpadmin({"-p", queue_, "-E", "-v", "tkpdf:/" + queue_, "-P",
                        TK_SOURCE_DIR "/tests/print/fixtures/tk-pdf.ppd"})
            .status;
    }
    static std::string gone(const QString& queue)
    {
        return "打印机“" + queue.toStdString() + "”已不在，改用默认打印机";
    }
};

QTEST_MAIN(PrintersNowTest)
#include "gui_printers_now.moc"
