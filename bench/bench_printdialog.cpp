// Opening the print dialog: the printer list read again from the system (so
// that a queue added since shows), the printer box filled, the chosen
// printer's state, papers and calibration shown. Over fixed data of 20 queues
// (the engine's own cost) and, when CUPS_SERVER names the test print server
// (./bench.sh starts it), over CUPS with 20 queues made for the run.
#include "bench_cups_queues.h"
#include "bench_support.h"

#include "core/report.h"
#include "print/dialogs/printdialog.h"
#include "print/printerlist.h"
#include "support/printsystem_fixed.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <chrono>
#include <cstdlib>
#include <string>

namespace {

constexpr int kQueues = 20;

std::string benchQueue(int n) { return "tk-dialog-" + std::to_string(n); }

// Opens and closes the dialog once per iteration; the slowest opening is
// reported beside the mean (the goal is for every one).
void openDialogs(benchmark::State& state, TKSReport& report)
{
    double slowest = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        TKSPrintDialogForm dialog(&report, report.Printer());
        dialog.Prepare();
        dialog.show();
        QApplication::processEvents();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        slowest = std::max(slowest, took.count());
        dialog.close();
    }
    state.counters["slowest_ms"] = slowest;
    state.counters["printers"] = PrinterList().Count();
}

void BM_OpenPrintDialog_20Queues_FixedData(benchmark::State& state)
{
    bench::ensureWidgetApp();
    std::vector<print::FixedPrintSystem::Queue> queues;
    for (int n = 0; n < kQueues; ++n) {
        print::FixedPrintSystem::Queue queue;
        queue.id = benchQueue(n);
        queue.capabilities.media.push_back({"A4", "A4", 2100, 2970, 42, 42, 42, 42, false});
        queues.push_back(std::move(queue));
    }
    auto previous = print::setPrintSystem(std::make_unique<print::FixedPrintSystem>(std::move(queues), benchQueue(3)));
    PrinterList().Refresh();
    {
        TKSReport report;
        report.ChangePrinter(TKSPrinterList::kDefaultEntry);
        openDialogs(state, report);
    }
    print::setPrintSystem(std::move(previous));
    PrinterList().Refresh();
}
BENCHMARK(BM_OpenPrintDialog_20Queues_FixedData)->Unit(benchmark::kMillisecond);

void BM_OpenPrintDialog_20Queues_Cups(benchmark::State& state)
{
    bench::ensureWidgetApp();
    if (bench::cupsServer().empty()) {
        state.SkipWithError("CUPS_SERVER is not set (./bench.sh starts the test print server)");
        return;
    }
    bench::CupsQueues queues("tk-dialog-", kQueues);
    if (!queues.ok()) {
        state.SkipWithError("the test print server did not take the queues");
        return;
    }
    TKSReport report;
    report.ChangePrinter(PrinterList().IndexOf("tk-dialog-7"));
    openDialogs(state, report);
}
BENCHMARK(BM_OpenPrintDialog_20Queues_Cups)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
