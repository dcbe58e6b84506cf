// Preparing a list report: page header with the page number, a master-data
// band of five text objects fed by a user dataset, page footer and summary;
// 10 000 and 100 000 records. Reports rows per second, pages and peak memory.
#include "bench_report.h"

#include "core/reportdataset.h"

namespace {

using namespace bench;

void BM_PrepareListReport(benchmark::State& state)
{
    const int records = static_cast<int>(state.range(0));
    objectmodel::Component host;
    TKSReport* report = &startReport(host);
    report->CompressLevel = kszcFastest;  // finished pages are kept compressed
    auto* data = new TKSUserDataset(&host);
    data->setName("Data1");
    data->RangeEnd = ksreCount;
    data->RangeEndCount = records;
    report->OnGetValue.code = [data](objectmodel::Object*, objectmodel::EventArgs& args) {
        if (args[0].toString() == "NAME")
            args[1] = values::Variant("Item " + std::to_string(data->RecordNo));
    };
    TKSReportPage& p = addPage(*report);
    addBand(p, ksbtPageHeader, 0, 8000);
    addMemo(p, "Page [_KS_Page]", 0, 0);
    addBand(p, ksbtMasterData, 10000, 5000).SetDataSetName("Data1");
    for (int i = 0; i < 5; ++i)
        addMemo(p, i == 0 ? "[_KS_Line]" : "[NAME]", i * 35000, 10000);
    addBand(p, ksbtPageFooter, 250000, 6000);
    addMemo(p, "footer", 0, 250000);
    addBand(p, ksbtReportSummary, 20000, 6000);
    addMemo(p, "end", 0, 20000);
    const long peakBefore = peakResidentKiB();
    prepareEachIteration(state, *report, records);
    std::size_t stored = 0;
    for (int i = 0; i < report->EndPages.Count(); ++i)
        stored += report->EndPages.Page(i)->Stream().bytes().size();
    state.counters["peak_kB"] = double(peakResidentKiB());
    state.counters["peak_growth_kB"] = double(peakResidentKiB() - peakBefore);
    state.counters["stored_kB"] = double(stored) / 1024.0;
}

} // namespace

BENCHMARK(BM_PrepareListReport)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

BENCHMARK_MAIN();
