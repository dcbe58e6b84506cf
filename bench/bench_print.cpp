// Printing on the test print server (scripts/cups.sh; ./bench.sh starts it):
// from pressing print in the sticker sheet's preview (no dialog) to the job
// accepted by the print queue, and a 200-page list report: time and spooled
// bytes per page.
#include "bench_sticker.h"

#include "core/endpages.h"
#include "core/report.h"
#include "objects/memo.h"
#include "platform/gbk.h"
#include "preview/preview.h"
#include "preview/previewform.h"
#include "print/printerlist.h"
#include "widgets/toolbar.h"

#include <QFileInfo>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// Both checks must pass: CUPS_SERVER set and non-empty, and the queue tk-pdf already in the
// printer list. Otherwise the benchmark is marked skipped with the reason, and the caller returns
// before any timing.
bool haveTestServer(benchmark::State& state)
{
    const char* server = std::getenv("CUPS_SERVER");
    if (server && *server && PrinterList().IndexOf("tk-pdf") >= 0)
        return true;
    state.SkipWithError("the test print server is not running (./bench.sh starts it)");
    return false;
}

// Returns the first visible preview form among the screen's components, or nullptr when none is
// shown; hidden preview forms are passed over.
TKSPreviewForm* shownPreview()
{
    for (objectmodel::Component* c : objectmodel::screen::components())
        if (auto* form = dynamic_cast<TKSPreviewForm*>(c); form && form->widget()->isVisible())
            return form;
    return nullptr;
}

void BM_PrintButtonToJobAccepted(benchmark::State& state)
{
    TearvelloWindows windows = bench::startFilledStickerForm();
    if (!haveTestServer(state))
        return;
    TForm1& form = *windows.Form1;
    TKSReport& report = *form.KSReport1;
    if (!form.PrepareSheet()) {
        state.SkipWithError("the sheet did not prepare");
        return;
    }
    // With a modeless preview, ShowPreparedReport returns while the preview stays open, so it can
    // be found below and its print button pressed. Without the print dialog, pressing print goes
    // straight to the queue.
    report.ModalPreview = false;
    report.ShowPrintDialog = false;
    // haveTestServer has already required this index to be at least 0.
    report.ChangePrinter(PrinterList().IndexOf("tk-pdf"));
    report.ShowPreparedReport();
    TKSPreviewForm* preview = shownPreview();
    if (!preview) {
        state.SkipWithError("no preview window");
        return;
    }
    // Runs pending window events once before the first timed click, so setting up the preview is
    // not counted in it.
    QApplication::processEvents();
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        preview->btnPrint->click();  // returns once the queue accepted the job and the preview is back
        const Clock::time_point accepted = Clock::now();
        // Each click must leave exactly one job id in the report; any other count ends the run
        // with an error instead of recording a time.
        if (report.PrintJobIds.size() != 1) {
            state.SkipWithError("the job was not accepted");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(accepted - start).count());
    }
    // Closes the preview after the last iteration, also when an error ended the loop early.
    preview->ExitClick();
}
BENCHMARK(BM_PrintButtonToJobAccepted)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// A list report's pages: a heading and 45 rows of four framed columns.
void fillListReport(TKSReport& report, int pages)
{
    TKSReportPage paper(9, 2100, 2970, kDefaultPaperBin, kspoPortrait);
    paper.MarginLeft = paper.MarginTop = paper.MarginRight = paper.MarginBottom = 10000;
    // The widths add up to 190000, the heading's width. Each cell's left edge is the sum of the
    // widths before it, e.g. the third column starts at 20000 + 80000 = 100000.
    const int widths[4] = {20000, 80000, 45000, 45000};
    for (int p = 0; p < pages; ++p) {
        TKSEndPage& page = report.EndPages.Add(paper, 1);
        TKSMemoView heading;
        heading.umWidth = 190000;
        heading.umHeight = 10000;
        // Only the non-ASCII parts go through utf8ToGbk; the page number from to_string is ASCII,
        // which GBK shares byte for byte, so the pieces can be joined.
        heading.Memo1 = {platform::utf8ToGbk("销售明细表  第 ") + std::to_string(p + 1) + platform::utf8ToGbk(" 页")};
        heading.WriteObjectRecord(page.Stream());
        for (int row = 0; row < 45; ++row) {
            int left = 0;
            for (int column = 0; column < 4; ++column) {
                TKSMemoView cell;
                cell.umLeft = left;
                // Rows start 12000 down, below the 10000-high heading, and step by the cell
                // height, so row 44 spans 254000 to 259500.
                cell.umTop = 12000 + row * 5500;
                cell.umWidth = widths[column];
                cell.umHeight = 5500;
                for (int side = 0; side < 4; ++side)
                    cell.Frame(side).Visible = true;
                // Row numbers run on across pages. Page index 1, row 0 gives n = 46, so the cells
                // read 46, the name with suffix 46 (46 % 97), 702.00 (46 × 37 = 1702, mod 1000)
                // and 8 (46 % 13 + 1).
                const int n = p * 45 + row + 1;
                const std::string texts[4] = {std::to_string(n), platform::utf8ToGbk("商品名称 ") + std::to_string(n % 97),
                                              std::to_string(n * 37 % 1000) + ".00", std::to_string(n % 13 + 1)};
                cell.Memo1 = {texts[column]};
                cell.WriteObjectRecord(page.Stream());
                left += widths[column];
            }
        }
    }
    report.EndPages.FinishPage(report.EndPages.Count() - 1);
}

void BM_Print200PageListReport(benchmark::State& state)
{
    bench::ensureWidgetApp();
    StartTearvello();
    if (!haveTestServer(state))
        return;
    constexpr int kPages = 200;
    TKSReport report;
    report.ShowProgress = false;
    // The pages are built once, outside the loop, and each iteration prints the same prepared
    // pages again.
    fillListReport(report, kPages);
    report.ChangePrinter(PrinterList().IndexOf("tk-pdf"));
    qint64 bytes = 0;
    double printingMs = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        if (!report.PrintPreparedReport("", 1, true, ksppAll) || report.PrintJobIds.size() != 1) {
            state.SkipWithError("the job was not accepted");
            break;
        }
        // printingMs sums only the print call. The wait for the spooled file below runs with
        // timing paused.
        printingMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        state.PauseTiming();
        const QString pdf = QStringLiteral(TK_SOURCE_DIR "/build/cups/pdf/tk-pdf/job-%1.pdf").arg(report.PrintJobIds[0]);
        // Polls for the job's PDF under the build tree, giving up after 400 waits of 25 ms, about
        // 10 seconds.
        for (int i = 0; i < 400 && !QFileInfo::exists(pdf); ++i)
            QThread::msleep(25);
        // Only the last iteration's size is kept. If the file never appeared, QFileInfo reports 0.
        bytes = QFileInfo(pdf).size();
        state.ResumeTiming();
    }
    state.counters["pages"] = kPages;
    // Total printing time divided by pages times iterations; the iteration count is floored at 1,
    // so the divisor is never zero.
    state.counters["ms_per_page"] = printingMs / (double(kPages) * double(std::max<benchmark::IterationCount>(1, state.iterations())));
    state.counters["spooled_bytes_per_page"] = double(bytes) / kPages;
}
BENCHMARK(BM_Print200PageListReport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

BENCHMARK_MAIN();
