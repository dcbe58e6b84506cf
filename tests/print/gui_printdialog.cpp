// The print dialog and the print commands driven as a user would, on a
// printing system of fixed data: the printer box without the virtual
// printer, status and papers following the printer, Cancel restoring it, the
// page-list check, the collate picture, the offsets, the calibration
// remembered per printer, and the commands' jobs with and without the dialog.
#include "pdf_tools.h"

#include "core/endpages.h"
#include "core/engine_init.h"
#include "core/report.h"
#include "objects/memo.h"
#include "platform/gbk.h"
#include "print/calibration.h"
#include "print/dialogs/printcommand.h"
#include "print/dialogs/printdialog.h"
#include "print/dialogs/printercombo.h"
#include "print/printer.h"
#include "print/printerlist.h"
#include "support/captured_boxes.h"
#include "support/printsystem_fixed.h"
#include "support/shown_print_dialog.h"
#include "support/test_settings.h"
#include "widgets/spinedit.h"

#include <QComboBox>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

using print::FixedPrintSystem;

namespace {

// The dialog's texts and combo items are compared as GBK bytes, so the Chinese expectations are
// written here in UTF-8 and converted before the comparison.
std::string gbk(const char* utf8) { return platform::utf8ToGbk(utf8); }

// Sizes are in tenths of a millimetre, as the dialog shows: 2100 x 2970 is listed as "A4 210 x 297
// mm". Keyword and name are the same string, and margins stay at their defaults.
print::PrintMedia paper(const char* keyword, int width, int height)
{
    print::PrintMedia m;
    m.keyword = m.name = keyword;
    m.width = width;
    m.height = height;
    return m;
}

// Every queue gets 300 dpi, and its first paper becomes the default. `papers` must not be empty,
// because front() is read from it.
FixedPrintSystem::Queue queue(const char* id, const char* model, std::vector<print::PrintMedia> papers)
{
    FixedPrintSystem::Queue q;
    q.id = id;
    q.capabilities.media = std::move(papers);
    q.capabilities.dpiX = q.capabilities.dpiY = 300;
    q.capabilities.defaultMedia = q.capabilities.media.front().keyword;
    q.status.model = model;
    return q;
}

// Two printers: "office" (the default, idle) and "lab" (stopped, commented).
class Printers {
public:
    // Builds two queues, installs them as the print system with "office" as the default, and
    // selects office in the global printer. All of this lasts only as long as this object.
    Printers()
    {
        FixedPrintSystem::Queue office = queue("office", "Office Laser", {paper("A4", 2100, 2970), paper("A5", 1480, 2100)});
        FixedPrintSystem::Queue lab = queue("lab", "Lab Inkjet", {paper("Letter", 2159, 2794), paper("Legal", 2159, 3556)});
        // The stopped state, the comment and the device are what the dialog's status, comment and
        // position labels show when lab is chosen.
        lab.status.state = print::QueueState::Stopped;
        lab.status.comment = "2nd floor";
        lab.status.device = "usb://lab";
        // Holding the scoped system in a member keeps the installed queues in place until the
        // Printers object is destroyed at the end of each test.
        installed_ = std::make_unique<print::ScopedFixedPrintSystem>(
            std::vector<FixedPrintSystem::Queue>{office, lab}, "office");
        // This pointer is borrowed from installed_ and is usable only while this object lives.
        system = installed_->system;
        // Each test starts on office, even if an earlier test switched the global printer to lab.
        KSPrinter().SetPrinterIndex(kOffice);
    }

    // These are printer-list indexes. The list has two entries before the queues, so office is 2.
    // The dialog's box drops the virtual entry, so office and lab appear there as items 1 and 2.
    static constexpr int kOffice = 2, kLab = 3;
    FixedPrintSystem* system;

    // The page texts of every job, in order.
    std::vector<std::vector<std::string>> jobPages() const
    {
        std::vector<std::vector<std::string>> pages;
        QTemporaryDir dir;
        for (const FixedPrintSystem::Job& job : system->jobs()) {
            // The file is named after the number of jobs already read (0.pdf, 1.pdf, ...), so
            // every job gets its own file in the directory.
            const QString path = dir.filePath(QString::number(pages.size()) + ".pdf");
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(QByteArray::fromStdString(job.pdf));
            // The file is closed before pdfPageTexts opens it by path, so all bytes are written by
            // then.
            file.close();
            pages.push_back(printtest::pdfPageTexts(path.toStdString()));
        }
        return pages;
    }

private:
    std::unique_ptr<print::ScopedFixedPrintSystem> installed_;
};

// count A4 pages, page n showing "PAGE-n".
void fill(TKSReport& report, int count)
{
    // The page uses size code 9 with A4's 2100 x 2970 tenths. The page setup tests also expect
    // code 9 for A4.
    TKSReportPage paper(9, 2100, 2970, kDefaultPaperBin, kspoPortrait);
    paper.MarginLeft = paper.MarginTop = 10000;
    for (int n = 1; n <= count; ++n) {
        TKSMemoView memo;
        memo.SetName("Memo1");
        // Memo sizes are in thousandths of a millimetre: the memo is 80 mm wide and 10 mm tall.
        memo.umWidth = 80000;
        memo.umHeight = 10000;
        memo.Memo1 = {"PAGE-" + std::to_string(n)};
        // Each pass adds one end page holding one memo, so page n carries only the text "PAGE-n".
        // The PDF text check can then tell which pages were printed and in what order.
        memo.WriteObjectRecord(report.EndPages.Add(paper, 1).Stream());
    }
    report.ShowProgress = false;
}

// The preview as the commands see it, recording what they do to it.
struct FakeTarget : TKSPrintTarget {
    // Null until a test points it at its report. The print commands reach the pages through
    // Report().
    TKSReport* report = nullptr;
    int currentPage = 1;
    std::vector<std::string> calls;
    bool readyDuringJob = true;

    TKSReport* Report() const override { return report; }
    int CurrentPage() const override { return currentPage; }
    void BeginPrinting() override { calls.push_back("begin"); }
    // The entry records whether the command handed over the report. The plain print command ends
    // with "end+take", and the current-page command ends with a plain "end".
    void EndPrinting(bool takeReport) override { calls.push_back(takeReport ? "end+take" : "end"); }
};

using testdialogs::shownPrintDialog;
using testdialogs::whenPrintDialogShown;

// The combo's lines, compared as the raw (GBK) strings the box holds.
std::vector<std::string> items(const hostui::ComboBox& box) { return box.items()->lines(); }

} // namespace

// QtTest runs each private slot as a test. cleanup runs after every one of them.
class PrintDialogTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Settings are isolated before the engine is initialised and before any test saves a
        // calibration.
        isolateSettings();
        InitTabellomatics();
    }

    void cleanup()
    {
        // Saving an empty calibration leaves nothing stored, as the store test shows. This keeps
        // offsets typed in one test from appearing in the next.
        for (const char* queue : {"office", "lab"})
            SavePrinterCalibration(queue, {});
    }

    // The box lists the default entry and the two queues, with office selected as item 1. The
    // status label shows idle, the type label shows the queue's model, and the scale papers start
    // with "no scaling".
    void printerBoxOffersEveryPrinterButTheVirtualOne()
    {
        Printers printers;
        TKSReport report;
        TKSPrintDialogForm dialog(&report, KSPrinter());
        dialog.Prepare();
        QCOMPARE(items(*dialog.cmbPrinters), (std::vector<std::string>{gbk("默认打印机"), "office", "lab"}));
        QCOMPARE(dialog.cmbPrinters->itemIndex(), 1);
        QCOMPARE(dialog.SelectedPrinterIndex(), Printers::kOffice);
        // Item-to-index-to-item must round-trip for every item. The virtual entry has no item of
        // its own and maps to item 0, the default printer.
        for (int item : {0, 1, 2})
            QCOMPARE(TKSPrintDialogForm::ItemOfPrinterIndex(TKSPrintDialogForm::PrinterIndexOfItem(item)), item);
        QCOMPARE(TKSPrintDialogForm::ItemOfPrinterIndex(TKSPrinterList::kVirtualEntry), 0);
        auto* box = static_cast<QComboBox*>(dialog.cmbPrinters->widget());
        QVERIFY(dynamic_cast<TKSPrinterItemDelegate*>(box->itemDelegate()));
        QVERIFY(!PrinterGlyph().isNull());
        QCOMPARE(PrinterGlyph().size(), QSize(18, 16));
        // A non-null mask shows the glyph has transparent pixels where its background colour was.
        QVERIFY2(!PrinterGlyph().mask().isNull(), "the olive background is transparent");
        QCOMPARE(platform::gbkToUtf8(dialog.lblStatus->caption()), std::string("空闲"));
        QCOMPARE(dialog.lblType->caption(), std::string("Office Laser"));
        // The list is the no-scaling entry, the queue's two papers, then five engine papers, with
        // no custom size.
        QCOMPARE(items(*dialog.cmbScalePapers), (std::vector<std::string>{gbk("无缩放"), "A4 210 x 297 mm", "A5 148 x 210 mm", gbk("16开(18.4 x 26 厘米)"), gbk("32开(13 x 18.4 厘米)"), gbk("大32开(14 x 20.3 厘米)"), gbk("宽行连续纸"), gbk("窄行连续纸")}));  // the custom size is not offered
        QCOMPARE(dialog.cmbPrintAll->itemIndex(), 0);
        // The page-subset box sits 11 pixels after the right edge of Label5.
        QCOMPARE(dialog.cmbPrintAll->left(), dialog.Label5->left() + dialog.Label5->width() + 11);
        QVERIFY(dialog.rdbPrintAll->isChecked());
    }

    void printerChangeRefreshesStatusAndPapers()
    {
        Printers printers;
        TKSReport report;
        TKSPrintDialogForm dialog(&report, KSPrinter());
        dialog.Prepare();
        // A scale paper is chosen first, so the reset to item 0 after the printer change shows the
        // list was rebuilt.
        dialog.cmbScalePapers->setItemIndex(2);
        // Changing the box switches the global printer to lab at once, before OK is pressed.
        dialog.cmbPrinters->setItemIndex(2);
        QCOMPARE(KSPrinter().PrinterIndex(), Printers::kLab);
        QCOMPARE(platform::gbkToUtf8(dialog.lblStatus->caption()), std::string("暂停"));
        QCOMPARE(dialog.lblType->caption(), std::string("Lab Inkjet"));
        QCOMPARE(dialog.lblPosition->caption(), std::string("usb://lab"));
        QCOMPARE(dialog.lblCommon->caption(), std::string("2nd floor"));
        QCOMPARE(items(*dialog.cmbScalePapers).at(1), std::string("Letter, 8 1/2 x 11\""));
        QCOMPARE(items(*dialog.cmbScalePapers).at(2), std::string("Legal, 8 1/2 x 14\""));
        QCOMPARE(dialog.cmbScalePapers->itemIndex(), 0);
        dialog.cmbScalePapers->setItemIndex(2);
        // The chosen scale paper carries the queue's size in tenths of a millimetre: Legal is 2159
        // x 3556.
        const TKSPrintDialogForm::ScalePaper legal = dialog.SelectedScalePaper();
        QCOMPARE(legal.width, 2159);
        QCOMPARE(legal.height, 3556);
    }

    void cancelSelectsThePrinterOfShowingAgain()
    {
        Printers printers;
        TKSReport report;
        // The same run is made twice, first with Cancel, then with OK, each starting from office.
        // After Cancel the printer of the moment the dialog was shown is restored; after OK lab
        // stays. In both cases report.PrinterIndex follows the global printer.
        for (bool confirm : {false, true}) {
            KSPrinter().SetPrinterIndex(Printers::kOffice);
            TKSPrintDialogForm dialog(&report, KSPrinter());
            whenPrintDialogShown([confirm](TKSPrintDialogForm& shown) {
                shown.cmbPrinters->setItemIndex(2);
                (confirm ? shown.btnOK : shown.btnCancel)->press();
            });
            QCOMPARE(dialog.Execute(), confirm);
            QCOMPARE(KSPrinter().PrinterIndex(), confirm ? Printers::kLab : Printers::kOffice);
            QCOMPARE(report.PrinterIndex, KSPrinter().PrinterIndex());
        }
    }

    void pageListIsCheckedWhenConfirming()
    {
        Printers printers;
        TKSReport report;
        struct Case {
            const char* text;
            bool accepted;
            bool message;
        };
        // A semicolon or a space inside the list gets the error message. A zero start, a leading
        // dash or a letter is refused without one. Surrounding spaces are trimmed, "  1,3-5  " is
        // kept as "1,3-5", and an empty list is accepted.
        const Case cases[] = {
            {"1;3", false, true}, {"1, 3", false, true}, {"0-3", false, false}, {"-3", false, false},
            {"a3", false, false}, {"  1,3-5  ", true, false}, {"", true, false},
        };
        for (const Case& c : cases) {
            TKSPrintDialogForm dialog(&report, KSPrinter());
            CapturedBoxes boxes;
            bool stayed = false, focused = false;
            whenPrintDialogShown([&](TKSPrintDialogForm& shown) {
                shown.edtPages->setText(c.text);
                shown.btnOK->press();
                // Lets the button's handling and the focus change finish before modalResult and
                // the focus widget are read.
                QApplication::processEvents();
                stayed = shown.modalResult() == hostui::mrNone;
                focused = QApplication::focusWidget() == shown.edtPages->widget();
                // A refused list leaves the dialog open, so Cancel is pressed to end the modal
                // loop and let Execute return.
                if (stayed)
                    shown.btnCancel->press();
            });
            QCOMPARE(dialog.Execute(), c.accepted);
            QCOMPARE(stayed, !c.accepted);
            if (!c.accepted)
                QVERIFY2(focused, c.text);
            QCOMPARE(boxes.shown.size(), c.message ? 1u : 0u);
            if (c.message) {
                QCOMPARE(boxes.shown[0].text, std::string("Page Number Setting Error!"));
                QCOMPARE(platform::gbkToUtf8(boxes.shown[0].caption), std::string("警告"));
                // Only the icon bits of the flags are compared.
                QCOMPARE(boxes.shown[0].flags & platform::MB_ICONMASK, platform::MB_ICONERROR);
            }
            if (c.accepted)
                QCOMPARE(dialog.edtPages->text(), std::string(c.text).empty() ? std::string() : std::string("1,3-5"));
        }
    }

    void pageEditAndItsButtonGoTogether()
    {
        Printers printers;
        TKSReport report;
        TKSPrintDialogForm dialog(&report, KSPrinter());
        whenPrintDialogShown([](TKSPrintDialogForm& shown) {
            shown.edtPages->setFocus();
            QApplication::processEvents();
            // Putting focus in the page edit checks the page-range button by itself.
            QVERIFY(shown.rbdPrintPapges->isChecked());
            shown.rdbPrintAll->setFocus();
            // Clicking the page-range button moves the focus into the edit beside it.
            QTest::mouseClick(shown.rbdPrintPapges, Qt::LeftButton);
            QApplication::processEvents();
            QCOMPARE(QApplication::focusWidget(), shown.edtPages->widget());
            shown.btnCancel->press();
        });
        dialog.Execute();
    }

    void collatePictureFollowsTheCheckBox()
    {
        Printers printers;
        TKSReport report;
        TKSPrintDialogForm dialog(&report, KSPrinter());
        // The check box is set before Prepare, so the first picture comes from Prepare and the
        // second from the change handler.
        dialog.chkCollate->setChecked(true);
        dialog.Prepare();
        QCOMPARE(dialog.imgCollate->picture()->data(), CollatePicture(true));
        dialog.chkCollate->setChecked(false);
        QCOMPARE(dialog.imgCollate->picture()->data(), CollatePicture(false));
        QVERIFY(!dialog.imgCollate->picture()->empty());
        QVERIFY(CollatePicture(true) != CollatePicture(false));
    }

    // Offsets are kept in thousandths of a millimetre and shown in centimetres to two places.
    // 12345 shows as 1.23 (12.345 mm), and -5000 as -0.5. The stored value changes only when a box
    // is edited: 0.55 cm gives 5500, and one step down from -0.5 gives -0.6 cm, that is -6000.
    void offsetBoxesShowAndStoreThousandthsOfAMillimetre()
    {
        Printers printers;
        TKSReport report;
        TKSPrintDialogForm dialog(&report, KSPrinter());
        dialog.umOffsetTop = 12345;
        dialog.umOffsetLeft = -5000;
        dialog.Prepare();
        QCOMPARE(dialog.spnOffsetTop->Value(), 1.23);
        QCOMPARE(dialog.spnOffsetLeft->Value(), -0.5);
        QCOMPARE(dialog.umOffsetTop, 12345);  // kept exactly until edited
        dialog.spnOffsetTop->SetValue(0.55);
        QCOMPARE(dialog.umOffsetTop, 5500);
        dialog.spnOffsetLeft->stepDown();
        QCOMPARE(dialog.umOffsetLeft, -6000);
    }

    // --- The commands ---------------------------------------------------------------

    void printWithoutDialogUsesTheReportsDefaults()
    {
        Printers printers;
        TKSReport report;
        fill(report, 2);
        report.ShowPrintDialog = false;
        report.DefaultCopies = 2;
        report.DefaultCollate = false;
        FakeTarget target;
        target.report = &report;
        // With ShowPrintDialog off, the command prints at once with the report's defaults. Two
        // uncollated copies repeat each page in turn (1, 1, 2, 2) in one job on office.
        RunPrintCommand(target);
        QVERIFY(!shownPrintDialog());
        QCOMPARE(printers.jobPages(),
                 (std::vector<std::vector<std::string>>{{"PAGE-1", "PAGE-1", "PAGE-2", "PAGE-2"}}));
        QCOMPARE(target.calls, (std::vector<std::string>{"begin", "end+take"}));
        QCOMPARE(printers.system->jobs()[0].queueId, std::string("office"));
    }

    // The current page is 4, so "current page" prints PAGE-4. A range of 2-3 with two collated
    // copies gives 2, 3, 2, 3. Subset items 1 and 2 print the odd and even pages. Choosing lab
    // prints all five pages.
    void dialogChoicesReachTheJob()
    {
        Printers printers;
        TKSReport report;
        fill(report, 5);
        FakeTarget target;
        target.report = &report;
        target.currentPage = 4;
        // The boxes are captured because the stopped lab queue raises a warning box when its job
        // is sent.
        CapturedBoxes boxes;  // "lab" is stopped: its job comes with a warning
        struct Case {
            std::function<void(TKSPrintDialogForm&)> choose;
            std::vector<std::vector<std::string>> printed;
        };
        const Case cases[] = {
            {[](TKSPrintDialogForm& d) { d.rbdPrintCurPage->setChecked(true); }, {{"PAGE-4"}}},
            {[](TKSPrintDialogForm& d) {
                 d.rbdPrintPapges->setChecked(true);
                 d.edtPages->setText("2-3");
                 d.spnCopies->SetValue(2);
                 d.chkCollate->setChecked(true);
             },
             {{"PAGE-2", "PAGE-3", "PAGE-2", "PAGE-3"}}},
            {[](TKSPrintDialogForm& d) { d.cmbPrintAll->setItemIndex(1); }, {{"PAGE-1", "PAGE-3", "PAGE-5"}}},
            {[](TKSPrintDialogForm& d) { d.cmbPrintAll->setItemIndex(2); }, {{"PAGE-2", "PAGE-4"}}},
            {[](TKSPrintDialogForm& d) { d.cmbPrinters->setItemIndex(2); }, {{"PAGE-1", "PAGE-2", "PAGE-3", "PAGE-4", "PAGE-5"}}},
        };
        for (const Case& c : cases) {
            const std::size_t before = printers.system->jobs().size();
            whenPrintDialogShown([&](TKSPrintDialogForm& shown) {
                c.choose(shown);
                shown.btnOK->press();
            });
            RunPrintCommand(target);
            std::vector<std::vector<std::string>> jobs = printers.jobPages();
            // Only the jobs added by this case are compared. The cast is needed for the iterator
            // offset.
            jobs.erase(jobs.begin(), jobs.begin() + long(before));
            QCOMPARE(jobs, c.printed);
        }
        QCOMPARE(printers.system->jobs().back().queueId, std::string("lab"));  // the printer chosen in the dialog
    }

    void cancelledDialogPrintsNothing()
    {
        Printers printers;
        TKSReport report;
        fill(report, 1);
        FakeTarget target;
        target.report = &report;
        whenPrintDialogShown([](TKSPrintDialogForm& shown) { shown.btnCancel->press(); });
        // After Cancel no job is sent, and the target is never asked to begin printing.
        RunPrintCommand(target);
        QVERIFY(printers.system->jobs().empty());
        QVERIFY(target.calls.empty());
    }

    void printCurrentPageLeavesTheBackgroundOutOnPreprintedForms()
    {
        Printers printers;
        TKSReport report;
        fill(report, 3);
        FakeTarget target;
        target.report = &report;
        target.currentPage = 2;
        for (bool taoda : {false, true}) {
            report.Taoda = taoda;
            bool background = !taoda;
            // The handler samples PrintBackground while the page is being printed. With Taoda on,
            // the background must be off during the job.
            report.OnPrintReportEvent.code = [&](objectmodel::Object*, objectmodel::EventArgs&) {
                background = report.PrintBackground();
            };
            target.calls.clear();
            RunPrintCurrentPageCommand(target);
            QCOMPARE(background, !taoda);
            QCOMPARE(target.calls, (std::vector<std::string>{"begin", "end"}));
        }
        QCOMPARE(printers.jobPages(), (std::vector<std::vector<std::string>>{{"PAGE-2"}, {"PAGE-2"}}));
        // Once both jobs are done, the background setting is back on.
        QVERIFY(report.PrintBackground());
    }

    void failedJobIsShownAndThePagesStay()
    {
        Printers printers;
        // Office now refuses jobs. The error box shows "打印失败" with the print system's own reason
        // and the caption "错误". The report's pages and their bytes are left as they were.
        printers.system->queue("office")->rejectsJobs = true;
        TKSReport report;
        fill(report, 2);
        report.ShowPrintDialog = false;
        // Page 1's bytes are taken before the failed job, so they can be compared afterwards.
        const std::string page = report.EndPages.Page(1)->DecompressedBytes();
        FakeTarget target;
        target.report = &report;
        CapturedBoxes boxes;
        RunPrintCommand(target);
        QCOMPARE(boxes.shown.size(), 1u);
        QVERIFY(platform::gbkToUtf8(boxes.shown[0].text).find("打印失败") != std::string::npos);
        QVERIFY(boxes.shown[0].text.find("not currently accepting jobs") != std::string::npos);
        QCOMPARE(platform::gbkToUtf8(boxes.shown[0].caption), std::string("错误"));
        QCOMPARE(target.calls, (std::vector<std::string>{"begin", "end+take"}));
        QCOMPARE(report.EndPages.Count(), 2);
        QCOMPARE(report.EndPages.Page(1)->DecompressedBytes(), page);
        QVERIFY(!report.IsPrinting());

        // A stopped queue only warns: its job is still taken. Office's job was refused, so this is
        // the only job in the system.
        printers.system->queue("lab")->status.state = print::QueueState::Stopped;
        KSPrinter().SetPrinterIndex(Printers::kLab);
        boxes.shown.clear();
        RunPrintCommand(target);
        QCOMPARE(boxes.shown.size(), 1u);
        QVERIFY(platform::gbkToUtf8(boxes.shown[0].text).find("已暂停") != std::string::npos);
        QCOMPARE(boxes.shown[0].flags & platform::MB_ICONMASK, platform::MB_ICONWARNING);
        QCOMPARE(printers.system->jobs().size(), 1u);  // the stopped queue took it
    }

    // Offsets and scale typed for a printer come back whenever it is chosen;
    // a report with offsets of its own keeps them.
    void calibrationIsRememberedPerPrinter()
    {
        // The first run saves office's scale 97 and offsets of 0.2 cm and -0.15 cm as {2000,
        // -1500, 97}, in thousandths of a millimetre. The second run finds them on office, and
        // finds lab at 100 and 0 before cancelling.
        Printers printers;
        TKSReport report;
        fill(report, 1);
        FakeTarget target;
        target.report = &report;
        whenPrintDialogShown([](TKSPrintDialogForm& shown) {
            shown.spnScale->SetValue(97);
            shown.spnOffsetTop->SetValue(0.2);
            shown.spnOffsetLeft->SetValue(-0.15);
            shown.btnOK->press();
        });
        RunPrintCommand(target);
        QCOMPARE(LoadPrinterCalibration("office"), (TKSPrinterCalibration{2000, -1500, 97}));
        QCOMPARE(report.mmPrintOffsetTop, 0);  // the report's own offsets stay unset

        int officeScale = 0, labScale = 0;
        double officeTop = 0, labTop = 1;
        whenPrintDialogShown([&](TKSPrintDialogForm& shown) {
            officeScale = shown.spnScale->AsInteger();
            officeTop = shown.spnOffsetTop->Value();
            shown.cmbPrinters->setItemIndex(2);
            labScale = shown.spnScale->AsInteger();
            labTop = shown.spnOffsetTop->Value();
            shown.btnCancel->press();
        });
        RunPrintCommand(target);
        QCOMPARE(officeScale, 97);
        QCOMPARE(officeTop, 0.2);
        QCOMPARE(labScale, 100);
        QCOMPARE(labTop, 0.0);

        // Once the report has offsets of its own (3000, shown as 0.3 cm), they take precedence
        // over the saved calibration. An edit to 0.4 goes to the report as 4000, and office's
        // stored top offset stays at 2000.
        report.mmPrintOffsetTop = 3000;
        double shownTop = 0;
        whenPrintDialogShown([&](TKSPrintDialogForm& shown) {
            shownTop = shown.spnOffsetTop->Value();
            shown.spnOffsetTop->SetValue(0.4);
            shown.btnOK->press();
        });
        RunPrintCommand(target);
        QCOMPARE(shownTop, 0.3);
        QCOMPARE(report.mmPrintOffsetTop, 4000);  // the report's offsets are the report's
        QCOMPARE(LoadPrinterCalibration("office").umOffsetTop, 2000);
    }

    void calibrationStoreRefusesWhatIsNoCalibration()
    {
        // Zero offsets with a scale of 5000 read back as an empty calibration, and so does a
        // calibration saved for an empty queue name. A name containing a backslash is stored and
        // read back, and saving {} clears it again.
        SavePrinterCalibration("office", {0, 0, 5000});
        QCOMPARE(LoadPrinterCalibration("office"), TKSPrinterCalibration{});
        SavePrinterCalibration("", {100, 100, 90});
        QCOMPARE(LoadPrinterCalibration(""), TKSPrinterCalibration{});
        SavePrinterCalibration("a\\b", {100, 200, 90});
        QCOMPARE(LoadPrinterCalibration("a\\b"), (TKSPrinterCalibration{100, 200, 90}));
        SavePrinterCalibration("a\\b", {});
        QCOMPARE(LoadPrinterCalibration("a\\b"), TKSPrinterCalibration{});
    }
};

// The moc output is included because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(PrintDialogTest)
#include "gui_printdialog.moc"
