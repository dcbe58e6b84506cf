// Printers: building the printer list of 50 queues and filling one printer's
// paper and bin lists, over fixed data (the engine's own cost) and, when
// CUPS_SERVER names the test print server (./bench.sh starts it), over CUPS
// with 50 queues of the server's PDF driver description.
#include "bench_cups_queues.h"
#include "bench_support.h"

#include "print/printerlist.h"
#include "support/printsystem_fixed.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace {

constexpr int kQueues = 50;

// numbered("queue-", 7) gives queue-7 and numbered("P", 12) gives P12.
std::string numbered(std::string_view prefix, int n)
{
    std::string text(prefix);
    text += std::to_string(n);
    return text;
}

print::FixedPrintSystem::Queue fixedQueue(int n)
{
    print::FixedPrintSystem::Queue q;
    q.id = numbered("queue-", n);
    // Ten sizes are cycled over twenty papers, and the second ten get 1 added to the width (i / 10
    // is 1). So paper 12 is 1481 by 2100, where paper 2 is 1480 by 2100.
    static const int sizes[][2] = {{2100, 2970}, {2970, 4200}, {1480, 2100}, {2159, 2794}, {2159, 3556},
                                   {1100, 2200}, {1016, 1524}, {2500, 3530}, {1820, 2570}, {1000, 1480}};
    for (int i = 0; i < 20; ++i)
        q.capabilities.media.push_back({numbered("P", i), numbered("Paper ", i), sizes[i % 10][0] + i / 10,
                                        sizes[i % 10][1], 42, 42, 42, 42, false});
    // Every queue gets four trays, Tray0 to Tray3, numbered 1 to 4.
    for (int i = 0; i < 4; ++i)
        q.capabilities.slots.push_back({numbered("Tray", i), numbered("Tray ", i), i + 1});
    return q;
}

// Installs the fifty fixed queues as the print system for its lifetime and puts the previous
// system back on destruction, so later benchmarks see the system they had before.
struct FixedFifty {
    FixedFifty()
    {
        std::vector<print::FixedPrintSystem::Queue> queues;
        for (int n = 0; n < kQueues; ++n)
            queues.push_back(fixedQueue(n));
        auto owned = std::make_unique<print::FixedPrintSystem>(std::move(queues), "queue-7");
        // The raw pointer is taken before ownership passes to setPrintSystem, so the read counters
        // can still be queried. It is valid only while that system stays installed.
        system = owned.get();
        previous = print::setPrintSystem(std::move(owned));
    }
    ~FixedFifty() { print::setPrintSystem(std::move(previous)); }
    print::FixedPrintSystem* system;
    std::unique_ptr<print::PrintSystem> previous;
};

void BM_ListOf50Queues_FixedData(benchmark::State& state)
{
    bench::ensureGuiApp();
    FixedFifty fifty;
    for (auto _ : state) {
        PrinterList().Refresh();
        benchmark::DoNotOptimize(PrinterList().Count());
    }
    // Sums, over the fifty queues, how often each queue's capabilities were read across all the
    // refreshes above.
    int reads = 0;
    for (int n = 0; n < kQueues; ++n)
        reads += fifty.system->capabilityReads(numbered("queue-", n));
    state.counters["entries"] = PrinterList().Count();
    state.counters["queues_read_at_refresh"] = reads;
}
BENCHMARK(BM_ListOf50Queues_FixedData)->Unit(benchmark::kMicrosecond);

void BM_FillOnePrintersLists_FixedData(benchmark::State& state)
{
    bench::ensureGuiApp();
    FixedFifty fifty;
    // Refreshing after installing the fixed system makes Info(9) refer to one of its queues.
    PrinterList().Refresh();
    std::shared_ptr<TKSPrinterInfo> info = PrinterList().Info(9);
    for (auto _ : state) {
        // Each iteration re-reads this one printer's papers and bins; the counters afterwards
        // report what the last reload found.
        info->Reload();
        benchmark::DoNotOptimize(info->PaperCount());
    }
    state.counters["papers"] = info->PaperCount();
    state.counters["bins"] = double(info->Bins().size());
}
BENCHMARK(BM_FillOnePrintersLists_FixedData)->Unit(benchmark::kMicrosecond);

// --- Over CUPS: 50 queues made on the test print server for the run.

void BM_ListOf50Queues_Cups(benchmark::State& state)
{
    bench::ensureGuiApp();
    if (bench::cupsServer().empty()) {
        state.SkipWithError("CUPS_SERVER is not set (./bench.sh starts the test print server)");
        return;
    }
    // Constructing the object makes the queues on the server; ok() reports whether the server
    // accepted them.
    bench::CupsQueues fifty("tk-bench-", kQueues);
    if (!fifty.ok()) {
        state.SkipWithError("the test print server did not take the queues");
        return;
    }
    for (auto _ : state) {
        PrinterList().Refresh();
        benchmark::DoNotOptimize(PrinterList().Count());
    }
    state.counters["entries"] = PrinterList().Count();
}
BENCHMARK(BM_ListOf50Queues_Cups)->Unit(benchmark::kMillisecond);

void BM_FillOnePrintersLists_Cups(benchmark::State& state)
{
    bench::ensureGuiApp();
    if (bench::cupsServer().empty()) {
        state.SkipWithError("CUPS_SERVER is not set (./bench.sh starts the test print server)");
        return;
    }
    // Refreshes before looking up tk-odd, a queue the test server must already have; the bench
    // queues are not made here.
    PrinterList().Refresh();
    const int index = PrinterList().IndexOf("tk-odd");
    if (index < 0) {
        state.SkipWithError("the test print server has no queue tk-odd");
        return;
    }
    std::shared_ptr<TKSPrinterInfo> info = PrinterList().Info(index);
    for (auto _ : state) {
        info->Reload();
        benchmark::DoNotOptimize(info->PaperCount());
    }
    state.counters["papers"] = info->PaperCount();
    state.counters["bins"] = double(info->Bins().size());
}
BENCHMARK(BM_FillOnePrintersLists_Cups)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
