// The user's whole job on the test print server: typing the texts and a QR
// code's link, pressing the print button, pressing print in the preview and OK in the
// print dialog puts the sheet in the default queue; a printer chosen there
// is offered first at the next start.
#include "mainform.h"
#include "startup.h"

#include "core/report.h"
#include "platform/gbk.h"
#include "preview/preview.h"
#include "preview/previewform.h"
#include "print/dialogs/printdialog.h"
#include "print/pdf_tools.h"
#include "support/barcode_reader.h"
#include "support/captured_boxes.h"
#include "support/preview_windows.h"
#include "support/shown_print_dialog.h"
#include "support/test_settings.h"
#include "widgets/spinedit.h"
#include "widgets/toolbar.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <cstdlib>

namespace {

// Presses OK in the print dialog once it is shown, after `look`.
void confirmWhenShown(std::function<void(TKSPrintDialogForm&)> look)
{
    // Moves look into the stored callback. It runs before OK is pressed, so it reads the dialog as
    // first offered; OK then closes the dialog and starts the job.
    testdialogs::whenPrintDialogShown([look = std::move(look)](TKSPrintDialogForm& dialog) {
        look(dialog);
        dialog.btnOK->press();
    });
}

} // namespace

class PrintStickerTest : public QObject {
    Q_OBJECT

private:
    TearvelloWindows windows_;
    // Made before the windows start; both tests expect its shown list to be empty after printing.
    std::unique_ptr<CapturedBoxes> boxes_;

private Q_SLOTS:
    void initTestCase()
    {
        // A QSKIP in initTestCase skips every test in this class, since they all need the print
        // server named by CUPS_SERVER.
        if (!std::getenv("CUPS_SERVER"))
            QSKIP("CUPS_SERVER is not set (./test.sh starts the test print server)");
        isolateSettings();
        boxes_ = std::make_unique<CapturedBoxes>();
        windows_ = StartTearvello();
        windows_.Form1->show();
    }

    void typedSheetReachesThePrinter()
    {
        TForm1& form = *windows_.Form1;
        form.Edit1->setText(platform::utf8ToGbk("开业大酬宾"));
        form.Edit2->setText(platform::utf8ToGbk("人民路88号"));
        form.Edit3->setText("13912345678");
        form.Edit6->setText("https://example.com/shop/88");
        std::string dialogCaption, chosenPrinter;
        int copies = 0;
        // The print-dialog hook is registered inside the preview callback, before btnPrint is
        // clicked. The modal dialog would otherwise block the click with nothing there to answer
        // it.
        preview_windows::whenShown([&](TKSPreviewForm& preview) {
            QTRY_VERIFY(preview.Preview->Ready());
            confirmWhenShown([&](TKSPrintDialogForm& dialog) {
                dialogCaption = platform::gbkToUtf8(dialog.caption());
                chosenPrinter = platform::gbkToUtf8(dialog.cmbPrinters->text());
                copies = dialog.spnCopies->AsInteger();
            });
            preview.btnPrint->click();
            // Checks that the preview is still ready after the print dialog has closed.
            QVERIFY(preview.Preview->Ready());
        });
        form.BitBtn1->press();

        QCOMPARE(dialogCaption, std::string("打印"));
        QCOMPARE(chosenPrinter, std::string("默认打印机"));
        QCOMPARE(copies, 1);
        const TKSReport& report = *form.KSReport1;
        QCOMPARE(report.PrintJobIds.size(), std::size_t(1));
        // Literal concatenation with TK_SOURCE_DIR. Job id 7, for example, gives
        // .../build/cups/pdf/tk-pdf/job-7.pdf.
        const std::string pdf =
            TK_SOURCE_DIR "/build/cups/pdf/tk-pdf/job-" + std::to_string(report.PrintJobIds[0]) + ".pdf";
        // The file may not exist yet when the press returns, so this polls for up to 200 × 50 ms =
        // 10 s. The size check below fails if the file never appears.
        for (int i = 0; i < 200 && !QFile::exists(QString::fromStdString(pdf)); ++i)
            QThread::msleep(50);
        // Exactly one page of 842 × 595 points, wider than it is tall, so A4 lies landscape.
        QCOMPARE(printtest::pdfPageSizes(pdf), std::vector<std::string>{"842 x 595 pts (A4)"});
        const std::vector<std::string> text = printtest::pdfPageTexts(pdf);
        QCOMPARE(text.size(), std::size_t(1));
        QVERIFY(text[0].find("开业大酬宾") != std::string::npos);
        // The phone number must appear after its label, not on its own.
        QVERIFY(text[0].find("联系电话：13912345678") != std::string::npos);
        QVERIFY(boxes_->shown.empty());
        // The QR code reads back from the printed page.
        QTemporaryDir pictures;
        // Rasterizes at 150 dpi under the prefix job; the first page's picture is then read as
        // job-1.png.
        QVERIFY(barcodes::pdfToPngs(QString::fromStdString(pdf), pictures.filePath("job"), 150));
        const std::vector<barcodes::Decoded> found = barcodes::zbar(pictures.filePath("job-1.png"));
        QCOMPARE(found.size(), std::size_t(1));
        QCOMPARE(found[0].text, std::string("https://example.com/shop/88"));
        // Empties the link so that the next test prints a sheet without a QR code.
        form.Edit6->setText("");
    }

    void chosenPrinterIsOfferedAtTheNextStart()
    {
        // The preview's print button, choosing `queue` (empty: keeping what
        // the dialog offers); what the dialog offered.
        auto printOn = [this](const QString& queue) {
            std::string offered;
            preview_windows::whenShown([&](TKSPreviewForm& preview) {
                QTRY_VERIFY(preview.Preview->Ready());
                confirmWhenShown([&](TKSPrintDialogForm& dialog) {
                    offered = platform::gbkToUtf8(dialog.cmbPrinters->text());
                    auto* box = static_cast<QComboBox*>(dialog.cmbPrinters->widget());
                    // An empty queue leaves the offered printer selected.
                    if (!queue.isEmpty())
                        box->setCurrentIndex(box->findText(queue));
                });
                preview.btnPrint->click();
            });
            windows_.Form1->BitBtn1->press();
            return offered;
        };
        // The first start in the isolated settings offers 默认打印机; tk-pdf is chosen and the job
        // sent.
        QCOMPARE(printOn("tk-pdf"), std::string("默认打印机"));
        QCOMPARE(windows_.Form1->KSReport1->PrintJobIds.size(), std::size_t(1));
        // Destroys the old forms before the second start, so the choice must have been stored by
        // the first instance to be offered again.
        windows_ = {};
        windows_ = StartTearvello();
        windows_.Form1->show();
        // Nothing is picked this time, so the result is what the fresh start offered on its own.
        QCOMPARE(printOn({}), std::string("tk-pdf"));
        QVERIFY(boxes_->shown.empty());
    }
};

// Creates the QApplication and runs the private slots in declaration order.
QTEST_MAIN(PrintStickerTest)
#include "gui_print_sticker.moc"
