// The preview's page setup driven through the real dialog: a report built
// from its template takes the new paper, orientation and margins and is built
// again (with the page count the new paper gives), its settings are stored
// and the notification sees them; pages loaded from a file are not rebuilt.
#include "preview_support.h"

#include "core/pages.h"
#include "objectmodel/component.h"
#include "objects/band.h"
#include "platform/dialogs.h"
#include "preview/report_windows_impl.h"
#include "print/dialogs/pagesetupform.h"
#include "print/printer.h"
#include "print/printerlist.h"
#include "script/values.h"
#include "support/printsystem_fixed.h"
#include "support/test_settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QDoubleSpinBox>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>

#include <functional>

using namespace preview_test;

namespace {

constexpr int kRows = 40;   // rows of 10 mm
constexpr int kA5Code = 11;

print::FixedPrintSystem::Queue office()
{
    print::FixedPrintSystem::Queue q;
    q.id = "office";
    auto media = [](const char* keyword, int width, int height) {
        print::PrintMedia m;
        m.keyword = m.name = keyword;
        m.width = width;
        m.height = height;
        return m;
    };
    q.capabilities.media = {media("A4", 2100, 2970), media("A5", 1480, 2100)};
    q.capabilities.slots = {{"Upper", "Upper tray", 1}, {"Manual", "Manual feed", 4}};
    q.capabilities.dpiX = q.capabilities.dpiY = 600;
    q.capabilities.defaultMedia = "A4";
    return q;
}

// Runs `act` on the page setup dialog once it is shown.
void whenPageSetupShown(std::function<void(TKSPageSetupForm&)> act)
{
    QTimer::singleShot(0, [act] {
        TKSPageSetupForm* form = nullptr;
        for (objectmodel::Component* c : objectmodel::screen::components())
            if (auto* f = dynamic_cast<TKSPageSetupForm*>(c); f && f->widget()->isVisible())
                form = f;
        QVERIFY(form);
        act(*form);
    });
}

// A report of one A4 page with 15 mm margins listing 40 rows of 10 mm:
// 26 rows fit on a page, so it prepares into two pages.
struct RowsReport {
    objectmodel::Component host;
    TKSReport* report = new TKSReport(&host);
    // The template page (preparing reloads the template: ask again each time).
    TKSReportPage& page() const { return *dynamic_cast<TKSReportPage*>(report->Pages.Page(0)); }
    RowsReport()
    {
        report->ShowProgress = false;
        report->ReportInfo.ReportTitle = "Rows";
        auto owned = std::make_unique<TKSReportPage>();
        owned->SetName("Page1");
        owned->ParentReport = report;
        owned->ChangePaper(kA4PaperSize, 2100, 2970, kDefaultPaperBin, kspoPortrait);
        TKSReportPage* page = owned.get();
        TKSBand& band = page->Adopt(CreateBand(ksbtMasterData));
        band.SetName("MasterData1");
        band.umTop = 0;
        band.umWidth = 180000;
        band.umHeight = 10000;
        band.SetDataSetName(std::to_string(kRows));
        TKSMemoView& memo = page->Adopt(std::make_unique<TKSMemoView>());
        memo.umLeft = 1000;
        memo.umWidth = 50000;
        memo.umHeight = 8000;
        memo.Memo = {"Row [_KS_Line]"};
        report->Pages.Add(std::move(owned));
    }
};

} // namespace

class PreviewPageSetupTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        isolateSettings();
        ensureEngine();
        InstallReportWindows();
        previous_ = print::setPrintSystem(std::make_unique<print::FixedPrintSystem>(
            std::vector<print::FixedPrintSystem::Queue>{office()}, "office"));
        PrinterList().Refresh();
        KSPrinter().SetPrinterIndex(TKSPrinterList::kDefaultEntry);
    }

    void cleanupTestCase()
    {
        print::setPrintSystem(std::move(previous_));
        PrinterList().Refresh();
    }

    void init() { KSPrinter().SetPrinterIndex(TKSPrinterList::kDefaultEntry); }

    // A5 takes 18 rows a page: the report is built again into three pages.
    void newPaperRebuildsTheReport()
    {
        RowsReport rows;
        TKSReport& report = *rows.report;
        QTemporaryDir dir;
        report.SaveReportOptions()->AutoLoadSaveSetting = true;
        report.SaveReportOptions()->UseRegistry = false;
        report.SaveReportOptions()->IniFileName = dir.filePath("report.ini").toStdString();
        report.TemplateTrusted = true;  // built here: its settings go where it says
        QVERIFY(report.PrepareReport());
        QCOMPARE(report.EndPages.Count(), 2);
        HostedPreview host(840, 640);
        host.preview.Connect(&report);
        host.preview.SetCurrentPage(2);
        int notified = 0, notifiedWidth = 0;
        host.preview.OnPageSetupChange.code = [&](objectmodel::Object*, objectmodel::EventArgs& args) {
            ++notified;
            auto* setting = dynamic_cast<TKSPageSetting*>(objectOf(args.at(0)));
            QVERIFY(setting);
            notifiedWidth = setting->PageWidth;
        };

        whenPageSetupShown([](TKSPageSetupForm& form) {
            QCOMPARE(form.cmbPaperNames->currentText(), QString("A4 210 x 297 mm"));
            QCOMPARE(form.edtMarginLeft->value(), 1.5);
            QCOMPARE(form.edtTitle->text(), QString("Rows"));
            form.cmbPaperNames->setCurrentIndex(1);
            form.edtMarginLeft->setValue(2);
            form.btnOK->press();
        });
        host.preview.PageSetup();

        QCOMPARE(report.EndPages.Count(), 3);
        const TKSReportPage& page = rows.page();
        QCOMPARE(page.PageSize, kA5Code);
        QCOMPARE(page.PageWidth, 1480);
        QCOMPARE(page.PageHeight, 2100);
        QCOMPARE(page.MarginLeft, 20000);
        QCOMPARE(page.MarginTop, 15000);
        QCOMPARE(report.EndPages.Page(0)->PageWidth, 1480);
        QCOMPARE(report.EndPages.Page(2)->MarginLeft, 20000);
        QVERIFY(host.preview.Ready());
        QCOMPARE(host.preview.CurrentPage(), 1);
        QCOMPARE(host.preview.PageLayoutRect(0).width(), TKSPreview::PagePixels(report.EndPages, 0).cx);
        QCOMPARE(notified, 1);
        QCOMPARE(notifiedWidth, 1480);

        // The per-report settings hold the new margins under the report's title.
        QSettings ini(dir.filePath("report.ini"), QSettings::IniFormat);
        QCOMPARE(ini.value("Rows/Page_0_LeftMargin").toInt(), 20000);
        QCOMPARE(ini.value("Rows/PageCount").toInt(), 1);
    }

    void landscapeAndOptionsReachTheReport()
    {
        RowsReport rows;
        TKSReport& report = *rows.report;
        QVERIFY(report.PrepareReport());
        HostedPreview host(840, 640);
        host.preview.Connect(&report);
        whenPageSetupShown([](TKSPageSetupForm& form) {
            form.rdbLandscape->click();
            form.chkTaoda->setChecked(true);
            form.chkColorPrint->setChecked(false);
            form.edtTitle->setText("Rows across");
            form.btnOK->press();
        });
        host.preview.PageSetup();
        const TKSReportPage& page = rows.page();
        QCOMPARE(page.PageOrientation, kspoLandscape);
        QCOMPARE(page.PageWidth, 2970);
        QCOMPARE(page.PageHeight, 2100);
        QCOMPARE(report.EndPages.Count(), 3);  // 180 mm of rows a page
        QCOMPARE(report.EndPages.Page(0)->PageOrientation, std::uint8_t(kspoLandscape));
        QVERIFY(report.Taoda);
        QVERIFY(!report.ColorPrint);
        QCOMPARE(report.ReportInfo.ReportTitle, std::string("Rows across"));
        // The title is the report's own now: it stays when the preview lets go.
        host.preview.Disconnect();
        QCOMPARE(report.ReportInfo.ReportTitle, std::string("Rows across"));
    }

    void cancelChangesNothing()
    {
        RowsReport rows;
        TKSReport& report = *rows.report;
        QVERIFY(report.PrepareReport());
        HostedPreview host(840, 640);
        host.preview.Connect(&report);
        int notified = 0;
        host.preview.OnPageSetupChange.code = [&](objectmodel::Object*, objectmodel::EventArgs&) { ++notified; };
        whenPageSetupShown([](TKSPageSetupForm& form) {
            form.cmbPaperNames->setCurrentIndex(1);
            form.btnCancel->press();
        });
        host.preview.PageSetup();
        QCOMPARE(rows.page().PageSize, kA4PaperSize);
        QCOMPARE(report.EndPages.Count(), 2);
        QCOMPARE(notified, 0);
    }

    // Pages loaded from a prepared-report file are not built again: only the
    // first page takes the margins, orientation and bin.
    void pagesFromAFileAreNotRebuilt()
    {
        RowsReport rows;
        TKSReport& report = *rows.report;
        QVERIFY(report.PrepareReport());
        QTemporaryDir dir;
        const std::string file = dir.filePath("rows.ksp").toStdString();
        report.SavePreparedReport(file);
        HostedPreview host(840, 640);
        host.preview.Connect(&report);
        host.preview.LoadFromFiles({file});
        QVERIFY(host.preview.PagesFromFile);
        QCOMPARE(report.EndPages.Count(), 2);
        whenPageSetupShown([](TKSPageSetupForm& form) {
            form.cmbPaperNames->setCurrentIndex(1);
            form.rdbLandscape->click();
            form.lstBinNames->setCurrentRow(2);
            form.edtMarginTop->setValue(3);
            form.btnOK->press();
        });
        host.preview.PageSetup();
        QCOMPARE(report.EndPages.Count(), 2);
        const TKSEndPage& first = *report.EndPages.Page(0);
        QCOMPARE(first.MarginTop, 30000);
        QCOMPARE(first.PageOrientation, std::uint8_t(kspoLandscape));
        QCOMPARE(first.PageBin, 4);
        QCOMPARE(first.PageWidth, 2100);  // the paper stays
        const TKSEndPage& second = *report.EndPages.Page(1);
        QCOMPARE(second.MarginTop, 15000);
        QCOMPARE(second.PageOrientation, std::uint8_t(kspoPortrait));
        QVERIFY(host.preview.Ready());
    }

    // Another printer: the report prints on it from now on, and preparing
    // again (which selects the printer the report names) keeps it.
    void printerChangeIsKept()
    {
        RowsReport rows;
        TKSReport& report = *rows.report;
        QVERIFY(report.PrepareReport());
        HostedPreview host(840, 640);
        host.preview.Connect(&report);
        whenPageSetupShown([](TKSPageSetupForm& form) {
            form.cmbPrinterNames->setCurrentIndex(TKSPrinterList::kVirtualEntry);
            form.btnOK->press();
        });
        host.preview.PageSetup();
        QCOMPARE(KSPrinter().PrinterIndex(), int(TKSPrinterList::kVirtualEntry));
        QCOMPARE(report.PrinterName, std::string("Virtual Printer"));
        QCOMPARE(report.EndPages.Count(), 2);
        QVERIFY(report.PrepareReport());
        QCOMPARE(KSPrinter().PrinterIndex(), int(TKSPrinterList::kVirtualEntry));
    }

private:
    std::unique_ptr<print::PrintSystem> previous_;
};

QTEST_MAIN(PreviewPageSetupTest)
#include "gui_preview_pagesetup.moc"
