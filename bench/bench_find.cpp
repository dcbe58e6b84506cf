// Text search over a long report: 2 000 prepared pages of 40 text objects
// each, the text on the last page only. Every page is drawn once more into the
// text-recording canvas and searched; reports the time per page and how far
// the peak resident size grew while searching (one page's objects at a time).
#include "bench_support.h"

#include "core/engine_init.h"
#include "core/report.h"
#include "objects/memo.h"
#include "platform/gbk.h"
#include "preview/pagesearch.h"
#include "preview/textmatch.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kPages = 2000;
constexpr int kObjectsPerPage = 40;

void buildPages(TKSReport& report)
{
    TKSReportPage paper(kA4PaperSize, 2100, 2970, kDefaultPaperBin, kspoPortrait);
    paper.MarginLeft = paper.MarginTop = paper.MarginRight = paper.MarginBottom = 10000;
    TKSMemoView memo;
    memo.Font.setName(platform::utf8ToGbk("宋体"));
    memo.Font.setHeight(-13);
    memo.umWidth = 90000;
    memo.umHeight = 6000;
    for (int p = 0; p < kPages; ++p) {
        streams::MemoryStream& stream = report.EndPages.Add(paper, 1).Stream();
        for (int i = 0; i < kObjectsPerPage; ++i) {
            memo.umLeft = (i % 2) * 95000;
            memo.umTop = (i / 2) * 7000;
            const bool target = p == kPages - 1 && i == kObjectsPerPage - 1;
            memo.Memo1 = {target ? platform::utf8ToGbk("合计 Grand total 1234567.89")
                                 : platform::utf8ToGbk("商品 ") + std::to_string(p * 100 + i) + " x "
                                       + std::to_string((p * 7 + i * 13) % 1000)};
            memo.WriteObjectRecord(stream);
        }
    }
    report.EndPages.FinishPage(report.EndPages.Count() - 1);
}

void BM_FindOnTheLastOf2000Pages(benchmark::State& state)
{
    bench::ensureGuiApp();
    InitTabellomatics();
    TKSReport report;
    buildPages(report);
    const TKSTextQuery query{SearchKey("grand total", false), false, false};
    const long rssBefore = bench::peakResidentKiB();
    int foundPage = -1, loadedAfter = 0;
    for (auto _ : state) {
        int page = 0, resume = 0;
        const std::optional<TKSTextFind> found = FindInPages(report.EndPages, query, page, resume);
        foundPage = found ? found->Page : -1;
        loadedAfter = 0;
        for (int i = 0; i < report.EndPages.Count(); ++i)
            loadedAfter += report.EndPages.Page(i)->LoadedPage() != nullptr;
        report.EndPages.FreePage(kPages - 1);
    }
    if (foundPage != kPages - 1)
        state.SkipWithError("the text on the last page was not found");
    state.counters["pages"] = kPages;
    state.counters["time_per_page"] =
        benchmark::Counter(double(kPages) * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                           benchmark::Counter::kIs1000);
    state.counters["pages_loaded_after"] = loadedAfter;
    state.counters["peak_rss_growth_KiB"] = double(bench::peakResidentKiB() - rssBefore);
    state.counters["peak_rss_KiB"] = double(bench::peakResidentKiB());
}
BENCHMARK(BM_FindOnTheLastOf2000Pages)->Unit(benchmark::kMillisecond)->Iterations(3);

// Every find on pages full of matches: range(0) pages of 10 000 text objects
// that all match, found with FindAllInPages (tabellomatics find --all). Each
// page is drawn once, so the time per find stays flat as pages are added.
void BM_FindEveryMatchIn10000ObjectPages(benchmark::State& state)
{
    bench::ensureGuiApp();
    InitTabellomatics();
    TKSReport report;
    TKSReportPage paper(kA4PaperSize, 2100, 2970, kDefaultPaperBin, kspoPortrait);
    TKSMemoView memo;
    memo.Font.setHeight(-8);
    memo.umWidth = 19000;
    memo.umHeight = 2800;
    for (int p = 0; p < state.range(0); ++p) {
        streams::MemoryStream& stream = report.EndPages.Add(paper, 1).Stream();
        for (int i = 0; i < 10000; ++i) {
            memo.umLeft = (i % 10) * 20000;
            memo.umTop = (i / 10) * 290;
            memo.Memo1 = {"item " + std::to_string(i)};
            memo.WriteObjectRecord(stream);
        }
    }
    report.EndPages.FinishPage(report.EndPages.Count() - 1);
    const TKSTextQuery query{SearchKey("item", false), false, false};
    std::int64_t finds = 0;
    for (auto _ : state) {
        finds = 0;
        FindAllInPages(report.EndPages, query, [&](const TKSTextFind&) { return ++finds > 0; });
    }
    state.counters["finds"] = double(finds);
    state.SetItemsProcessed(finds * state.iterations());
}
BENCHMARK(BM_FindEveryMatchIn10000ObjectPages)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
