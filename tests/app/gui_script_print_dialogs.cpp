// A script's TPrintDialog and TPrinterSetupDialog show the program's print
// dialog, driven here as a user would on a printing system of fixed data: OK
// hands the copies, collation, pages and printer to the script, Cancel leaves
// everything as it was, pages outside MinPage .. MaxPage are refused.
#include "startup.h"

#include "platform/gbk.h"
#include "print/pdf_tools.h"
#include "print/dialogs/printdialog.h"
#include "print/printer.h"
#include "print/printerlist.h"
#include "script/fm.h"
#include "support/printsystem_fixed.h"
#include "support/shown_print_dialog.h"
#include "support/test_settings.h"
#include "widgets/spinedit.h"

#include <QApplication>
#include <QMessageBox>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>
#include <tuple>

using print::FixedPrintSystem;

namespace {

// Builds a queue with the given id that offers only A4 media (2100 x 2970, also the default) at
// 300 dpi both ways. Every printer in these tests therefore has the same capabilities and differs
// only by its id.
FixedPrintSystem::Queue queue(const char* id)
{
    FixedPrintSystem::Queue q;
    q.id = id;
    print::PrintMedia a4;
    a4.keyword = a4.name = "A4";
    a4.width = 2100;
    a4.height = 2970;
    q.capabilities.media = {a4};
    q.capabilities.defaultMedia = "A4";
    q.capabilities.dpiX = q.capabilities.dpiY = 300;
    return q;
}

// "office" (the default, item 1 of the printer box) and "lab" (item 2).
class Printers {
    // Because the fixed print system is a member, it lives exactly as long as each Printers
    // object. "office" is passed as its default queue.
    print::ScopedFixedPrintSystem installed_{{queue("office"), queue("lab")}, "office"};

public:
    // Selecting kOffice here makes each case start from the office printer, whatever the previous
    // case left selected. Later checks compare PrinterIndex against kOffice or kLab.
    Printers() { KSPrinter().SetPrinterIndex(kOffice); }
    // These are KSPrinter printer indexes, not printer box items: printDialogAnswersTheUsersChoice
    // maps kLab to item 2 and kOffice to item 1.
    static constexpr int kOffice = 2, kLab = 3;
    FixedPrintSystem* system = installed_.system;
};

using testdialogs::shownPrintDialog;
using testdialogs::whenPrintDialogShown;

// Runs a script in a fresh interpreter and returns its result as text. Any exception becomes
// "error: " plus the exception text and the interpreter's last error, so a failing script shows up
// in the QCOMPARE output instead of ending the test.
std::string run(const std::string& program)
{
    TKSInterpreterFm fm;
    fm.setSource(program);
    try {
        return fm.Run().toString();
    } catch (const std::exception& e) {
        return std::string("error: ") + e.what() + " " + fm.lastError().message;
    }
}

// The dialog's settings as the script reads them after Execute.
const char* const kPrint =
    "var D: TPrintDialog; begin D := TPrintDialog.Create(nil); D.Copies := 2; D.FromPage := 1; D.ToPage := 1; "
    "D.MinPage := 1; D.MaxPage := %MAX%; D.Options := [%OPTIONS%]; "
    "Result := IntToStr(Ord(D.Execute)) + ' ' + IntToStr(D.Copies) + ' ' + IntToStr(Ord(D.Collate)) + ' ' + "
    "IntToStr(D.PrintRange) + ' ' + IntToStr(D.FromPage) + '-' + IntToStr(D.ToPage); D.Free end";

// Fills kPrint's placeholders; "%MAX%" is five characters and "%OPTIONS%" nine, the lengths given
// to replace. printScript(0) yields "D.MaxPage := 0; D.Options := [poPageNums];". The script
// answers Execute, Copies, Collate, PrintRange and FromPage-ToPage, e.g. "1 3 1 2 2-4".
std::string printScript(int maxPage, const std::string& options = "poPageNums")
{
    std::string s = kPrint;
    s.replace(s.find("%MAX%"), 5, std::to_string(maxPage));
    s.replace(s.find("%OPTIONS%"), 9, options);
    return s;
}

// Sets the controls as a user would. When pages is non-null it checks the page-list radio and
// types the list; when pages is null it checks the all-pages radio. The printer box item is chosen
// last.
void choose(TKSPrintDialogForm& dialog, int copies, bool collate, const char* pages, int printerItem)
{
    dialog.spnCopies->SetValue(copies);
    dialog.chkCollate->setChecked(collate);
    if (pages) {
        dialog.rbdPrintPapges->setChecked(true);
        dialog.edtPages->setText(pages);
    } else {
        dialog.rdbPrintAll->setChecked(true);
    }
    dialog.cmbPrinters->setItemIndex(printerItem);
}

} // namespace

class ScriptPrintDialogsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Settings are isolated before the engine starts, so stored user settings cannot change
        // the printer choice or the dialog's state.
        isolateSettings();
        StartTearvelloEngine();
    }

    // The page list can be chosen only with poPageNums, the selection is
    // offered only with poSelection, as the script's Options say.
    void printDialogOffersWhatTheOptionsAsk()
    {
        struct Case {
            const char* options;
            bool pagesEnabled, selectionShown;
            bool chooseSelection;
            const char* result;
        };
        // Every script starts with Copies 2 and pages 1-1, so only choosing the selection radio
        // changes the answer: PrintRange becomes 1 instead of 0.
        const Case cases[] = {
            {"", false, false, false, "1 2 0 0 1-1"},
            {"poPageNums", true, false, false, "1 2 0 0 1-1"},
            {"poSelection", false, true, true, "1 2 0 1 1-1"},
            {"poPageNums, poSelection", true, true, false, "1 2 0 0 1-1"},
        };
        for (const Case& c : cases) {
            Printers printers;
            // Each flag starts at the opposite of its expected value, so a dialog that never
            // appears fails both checks instead of passing by default.
            bool pagesEnabled = !c.pagesEnabled, selectionShown = !c.selectionShown;
            whenPrintDialogShown([&](TKSPrintDialogForm& dialog) {
                pagesEnabled = dialog.rbdPrintPapges->isEnabled() && dialog.edtPages->enabled();
                selectionShown = dialog.rbdPrintCurPage->isVisible();
                if (c.chooseSelection)
                    dialog.rbdPrintCurPage->setChecked(true);
                QTest::mouseClick(dialog.btnOK->widget(), Qt::LeftButton);
            });
            QCOMPARE(run(printScript(0, c.options)), std::string(c.result));
            QVERIFY2(pagesEnabled == c.pagesEnabled, c.options);
            QVERIFY2(selectionShown == c.selectionShown, c.options);
        }
    }

    // With poWarning a machine without a printer queue says so and Execute
    // answers False; without it the dialog is shown all the same.
    void printDialogWarnsWithoutAPrinterWhenAsked()
    {
        // An empty queue list and an empty default leave this test with no printer at all.
        const print::ScopedFixedPrintSystem none({}, "");
        const char* const script = "var D: TPrintDialog; begin D := TPrintDialog.Create(nil); D.Options := [%s]; "
                                   "Result := IntToStr(Ord(D.Execute)); D.Free end";
        for (const bool warning : {true, false}) {
            std::string program = script;
            program.replace(program.find("%s"), 2, warning ? "poWarning" : "");
            // Whichever window comes is closed; the watchers may outlive this
            // round, so what they note is shared, not on the stack.
            auto shown = std::make_shared<bool>(false);
            auto warned = std::make_shared<QString>();
            auto boxLooked = std::make_shared<bool>(false);
            // After 50 ms the timer looks for a modal message box, records its text and accepts
            // it. It sets boxLooked in every case, so the later wait also ends when no box came.
            QTimer::singleShot(50, [warned, boxLooked] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    *warned = box->text();
                    box->accept();
                }
                *boxLooked = true;
            });
            // The returned flag tells when this watcher has finished; the test waits on it before
            // reading what the watcher noted.
            const std::shared_ptr<const bool> dialogLooked = whenPrintDialogShown(
                [shown](TKSPrintDialogForm& dialog) {
                    *shown = true;
                    QTest::mouseClick(dialog.btnCancel->widget(), Qt::LeftButton);
                },
                warning ? 30 : 500);
            // Execute answers False in both rounds. With the warning, the box is accepted and no
            // dialog follows; without it, the dialog is cancelled.
            QCOMPARE(run(program), std::string("0"));
            // Polls until both watchers have run, so the shared values are final before they are
            // compared.
            QTRY_VERIFY(*boxLooked && *dialogLooked);  // the watchers have finished
            QCOMPARE(*shown, !warning);
            QCOMPARE(*warned, QString(warning ? "没有安装打印机。" : ""));
        }
    }

    void printDialogAnswersTheUsersChoice()
    {
        struct Case {
            const char* name;
            int copies;
            bool collate;
            const char* pages;  // nullptr: all pages
            bool ok;
            const char* result;
            int printer;
        };
        const Case cases[] = {
            {"OK with a page range on the other printer", 3, true, "4,2-3", true, "1 3 1 2 2-4", Printers::kLab},
            {"OK with one page", 1, false, "5", true, "1 1 0 2 5-5", Printers::kOffice},
            {"OK with all pages", 4, false, nullptr, true, "1 4 0 0 1-1", Printers::kLab},
            {"Cancel keeps everything", 7, true, "3", false, "0 2 0 0 1-1", Printers::kOffice},
        };
        for (const Case& c : cases) {
            Printers printers;
            // Turns the printer index into a printer box item: kLab is item 2, kOffice item 1.
            const int item = c.printer == Printers::kLab ? 2 : 1;
            bool shown = false;
            bool pagesOnly = false;
            whenPrintDialogShown([&](TKSPrintDialogForm& dialog) {
                shown = true;
                // What a script has no place for is not offered.
                pagesOnly = !dialog.GroupBox4->visible() && !dialog.GroupBox5->visible() &&
                            !dialog.rbdPrintCurPage->isVisible() && dialog.GroupBox2->visible();
                // On Cancel the lab item (2) is still picked, so the later PrinterIndex check
                // shows that a cancelled choice is not applied.
                choose(dialog, c.copies, c.collate, c.pages, c.ok ? item : 2);
                QTest::mouseClick((c.ok ? dialog.btnOK : dialog.btnCancel)->widget(), Qt::LeftButton);
            });
            // For case one, copies 3, collate on and pages "4,2-3" are expected to give "1 3 1 2
            // 2-4". That is PrintRange 2, with the list answered as its lowest to its highest
            // page.
            QCOMPARE(run(printScript(0)), std::string(c.result));
            QVERIFY2(shown && pagesOnly, c.name);
            // After Cancel the index must still be kOffice, as Printers set it; after OK it must
            // be the printer chosen in the box.
            QCOMPARE(KSPrinter().PrinterIndex(), c.printer);
            // The printer's copies are compared only after OK; for Cancel the case makes no claim
            // about them.
            if (c.ok)
                QCOMPARE(KSPrinter().Copies(), c.copies);
        }
    }

    // A page range the dialog starts with is shown; pages beyond MaxPage are
    // refused with a message and the dialog shown again.
    void pagesOutsideMinAndMaxAreRefused()
    {
        Printers printers;
        std::string startedWith;
        QString refusal;
        whenPrintDialogShown([&](TKSPrintDialogForm& dialog) {
            // Records the page text the dialog opened with and whether the page radio was checked.
            // The expected "2-3 checked" comes from FromPage 2, ToPage 3 and prPageNums.
            startedWith = dialog.edtPages->text() + (dialog.rbdPrintPapges->isChecked() ? " checked" : "");
            dialog.edtPages->setText("2-9");
            // The timer is armed before OK is pressed, so it fires while the refusal box is modal.
            // After accepting the box, it registers a second watcher for the dialog shown again,
            // which types 2-5 (within 1..5) and presses OK.
            QTimer::singleShot(50, [&] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    refusal = box->text();
                    box->accept();
                }
                whenPrintDialogShown([](TKSPrintDialogForm& again) {
                    again.edtPages->setText("2-5");
                    QTest::mouseClick(again.btnOK->widget(), Qt::LeftButton);
                });
            });
            QTest::mouseClick(dialog.btnOK->widget(), Qt::LeftButton);
        });
        const std::string program = "var D: TPrintDialog; begin D := TPrintDialog.Create(nil); D.PrintRange := "
                                    "prPageNums; D.Options := [poPageNums]; D.FromPage := 2; D.ToPage := 3; D.MinPage := 1; "
                                    "D.MaxPage := 5; "
                                    "Result := IntToStr(Ord(D.Execute)) + ' ' + IntToStr(D.FromPage) + '-' + "
                                    "IntToStr(D.ToPage); D.Free end";
        // "1 2-5" shows that the refused 2-9 never reached the script and the accepted 2-5 did.
        QCOMPARE(run(program), std::string("1 2-5"));
        QCOMPARE(startedWith, std::string("2-3 checked"));
        QCOMPARE(refusal, QString("页号必须在 1 到 5 之间"));
    }

    // TForm.Print: the window's picture as one page on the chosen printer.
    void formPrintsItsPicture()
    {
        Printers printers;
        // Lab is chosen after Printers selected office, so a job queueId of "lab" shows that Print
        // uses the current printer.
        KSPrinter().SetPrinterIndex(Printers::kLab);
        QCOMPARE(run("var F: TForm; begin F := TForm.Create(nil); F.Caption := 'Sheet'; F.Color := 255; "
                     "F.ClientWidth := 200; F.ClientHeight := 100; F.Print; F.Free; Result := 'printed' end"),
                 std::string("printed"));
        const std::vector<FixedPrintSystem::Job> jobs = printers.system->jobs();
        QCOMPARE(jobs.size(), std::size_t(1));
        QCOMPARE(jobs[0].queueId, std::string("lab"));
        QCOMPARE(jobs[0].title, std::string("Sheet"));
        // One page, the window's colour (grey: the job is not in colour) from
        // the printable area's corner at its size on screen (200 x 100 pixels
        // of 1/96 inch: 150 x 75 points).
        QTemporaryDir dir;
        // The PDF bytes go to a temporary file because the PDF helpers take a path. The inner
        // block closes the file before it is read.
        const std::string path = dir.filePath("job.pdf").toStdString();
        {
            QFile file(QString::fromStdString(path));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray::fromStdString(jobs[0].pdf));
        }
        QCOMPARE(printtest::pdfPageSizes(path).size(), std::size_t(1));
        // At 72 dpi one pixel is one point, so the 150 x 75 point window is covered by (10,10) and
        // (145,70), which must be dark. (160,40) lies to its right and (40,85) below it, and both
        // must stay light.
        const QImage page = printtest::pdfPageImage(path, 1, 72);
        for (const auto& [x, y, inked] : {std::tuple{10, 10, true}, std::tuple{145, 70, true},
                                          std::tuple{160, 40, false}, std::tuple{40, 85, false}})
            QVERIFY2((qGray(page.pixel(x, y)) < 128) == inked, qPrintable(QString("%1,%2").arg(x).arg(y)));
    }

    void printerSetupChoosesThePrinter()
    {
        // Each round builds its own Printers, so both OK and Cancel begin on the office printer.
        for (const bool ok : {true, false}) {
            Printers printers;
            bool printerOnly = false;
            whenPrintDialogShown([&](TKSPrintDialogForm& dialog) {
                // The setup dialog must show only the printer group and its own caption. The
                // caption is compared after converting the expected text to GBK.
                printerOnly = dialog.GroupBox1->visible() && !dialog.GroupBox2->visible() &&
                              !dialog.GroupBox3->visible() && dialog.caption() == platform::utf8ToGbk("打印设置");
                // Item 2 is the lab printer, so OK should select kLab and Cancel should keep
                // kOffice.
                dialog.cmbPrinters->setItemIndex(2);
                QTest::mouseClick((ok ? dialog.btnOK : dialog.btnCancel)->widget(), Qt::LeftButton);
            });
            QCOMPARE(run("var D: TPrinterSetupDialog; begin D := TPrinterSetupDialog.Create(nil); "
                         "Result := IntToStr(Ord(D.Execute)); D.Free end"),
                     std::string(ok ? "1" : "0"));
            QVERIFY(printerOnly);
            QCOMPARE(KSPrinter().PrinterIndex(), ok ? Printers::kLab : Printers::kOffice);
        }
    }
};

QTEST_MAIN(ScriptPrintDialogsTest)
#include "gui_script_print_dialogs.moc"
