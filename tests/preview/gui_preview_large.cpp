// A prepared report larger than its in-memory page budget: its pages wait in
// the page store, and the preview shows them, the search finds in them, a
// saved file holds them and a print job prints them as they were made.
#include "preview_support.h"

#include "platform/gbk.h"
#include "preview/pagesearch.h"
#include "preview/report_windows_impl.h"
#include "preview/textmatch.h"
#include "print/pdf_tools.h"
#include "print/printerlist.h"
#include "streams/stream.h"
#include "support/printsystem_fixed.h"

#include <QTemporaryDir>

using namespace preview_test;

namespace {

constexpr int kPages = 400;

// A title, a line of its own and, on one page only, the text searched for.
std::vector<ObjectSpec> pageObjects(int index)
{
    std::vector<ObjectSpec> objects = pageTitle(index);
    objects.push_back({"Line", 0, 20000, 150000, 10000, std::string(60, char('a' + index % 26)), {}});
    if (index == kPages - 3)
        objects.push_back({"Needle", 0, 40000, 80000, 10000, "needle in the stack", {}});
    return objects;
}

std::string savedBytes(TKSReport& report)
{
    streams::MemoryStream file;
    report.SavePreparedToStream(file);
    return file.toString();
}

} // namespace

class LargeReportTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        ensureEngine();
        InstallReportWindows();
    }

    void storedPagesAreShownSearchedSavedAndPrinted()
    {
        print::FixedPrintSystem::Queue queue;
        queue.id = "big";
        queue.capabilities.dpiX = queue.capabilities.dpiY = 600;
        print::PrintMedia a4;
        a4.keyword = a4.name = "A4";
        a4.width = 2100;
        a4.height = 2970;
        queue.capabilities.media = {a4};
        queue.capabilities.defaultMedia = "A4";
        auto system = std::make_unique<print::FixedPrintSystem>(std::vector{queue}, "big");
        print::FixedPrintSystem& printer = *system;
        std::unique_ptr<print::PrintSystem> previous = print::setPrintSystem(std::move(system));
        PrinterList().Refresh();

        auto paper = a4Paper();
        TKSReport report, reference;
        report.EndPages.MemoryBudget = 8 * 1024;
        addPages(report, *paper, kPages, pageObjects);
        addPages(reference, *paper, kPages, pageObjects);
        QVERIFY(report.EndPages.StoredPageCount() > kPages / 2);
        QCOMPARE(reference.EndPages.StoredPageCount(), 0);

        // Shown: the last pages look as those of the report held in memory.
        HostedPreview shown(800, 600), expected(800, 600);
        shown.preview.Connect(&report);
        expected.preview.Connect(&reference);
        for (HostedPreview* p : {&shown, &expected})
            p->preview.LastPage();
        QCOMPARE(shown.preview.CurrentPage(), kPages);
        QTRY_COMPARE(shown.grab(), expected.grab());
        shown.preview.SetCurrentPage(kPages / 2);
        expected.preview.SetCurrentPage(kPages / 2);
        QTRY_COMPARE(shown.grab(), expected.grab());

        // Searched: the one find, on its page, from the first page on.
        int page = 0, resume = 0;
        const std::optional<TKSTextFind> found =
            FindInPages(report.EndPages, {SearchKey("needle", false), false, false}, page, resume);
        QVERIFY(found);
        QCOMPARE(found->Page, kPages - 3);
        QVERIFY(!FindInPages(report.EndPages, {SearchKey("needle", false), false, false}, page, resume));

        // Saved: the file of the report held in memory.
        QCOMPARE(savedBytes(report), savedBytes(reference));

        // Printed: every page, in order, with its text.
        report.ShowPrintDialog = false;
        report.ChangePrinter(PrinterList().IndexOf("big"));
        QVERIFY(report.PrintPreparedReport("", 1, false, ksppAll));
        const std::vector<print::FixedPrintSystem::Job> jobs = printer.jobs();
        QCOMPARE(int(jobs.size()), 1);
        QTemporaryDir dir;
        const std::string pdf = dir.filePath("job.pdf").toStdString();
        QFile file(QString::fromStdString(pdf));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(jobs.front().pdf.data(), qint64(jobs.front().pdf.size()));
        file.close();
        const std::vector<std::string> texts = printtest::pdfPageTexts(pdf);
        QCOMPARE(int(texts.size()), kPages);
        QVERIFY(texts.front().find("Page 1") == 0);
        QVERIFY(texts.back().find("Page 400") == 0);
        QVERIFY(texts[kPages - 3].find("needle in the stack") != std::string::npos);

        shown.preview.Connect(nullptr);
        expected.preview.Connect(nullptr);
        print::setPrintSystem(std::move(previous));
        PrinterList().Refresh();
    }
};

QTEST_MAIN(LargeReportTest)
#include "gui_preview_large.moc"
