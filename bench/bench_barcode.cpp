// The cost of barcodes: a 10 000-row list report (id and name from a CSV
// file) prepared and exported to PDF, with a Code 128 of each row's code and
// without it. Per-row cost of the barcode = the difference of the two over the
// rows; the counters split it into preparing (encoding each row's data to
// check it) and writing the PDF (encoding again and drawing the bars).
#include "bench_report.h"

#include "core/dbdataset.h"
#include "core/exportfilter.h"
#include "data/csvdataset.h"
#include "export/standard_exports.h"
#include "objects/barcode.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <chrono>
#include <fstream>

namespace {

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

std::string csvFile(int rows)
{
    const std::string path = folder().filePath(QString("codes-%1.csv").arg(rows)).toStdString();
    std::ofstream out(path);
    out << "id,name,code\n";
    for (int i = 0; i < rows; ++i)
        out << i + 1 << ",Customer " << i * 7919 % 100000 << ",TV-" << 1000000 + i * 37 << '\n';
    return path;
}

void listReport(TKSReport& report, bool withBarcode)
{
    using namespace bench;
    TKSReportPage& p = addPage(report);
    TKSBand& rows = addBand(p, ksbtMasterData, 0, 12000);
    rows.SetDataSetName("Orders");
    addMemo(p, "[Orders.id]", 0, 0);
    addMemo(p, "[Orders.name]", 36000, 0);
    if (!withBarcode)
        return;
    TKSBarCodeView& code = p.Adopt(std::make_unique<TKSBarCodeView>());
    code.Symbology = ksbcCode128;
    code.umLeft = 80000;
    code.umWidth = 60000;
    code.umHeight = 11000;
    code.Memo = {"[Orders.\"code\"]"};
}

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void listToPdf(benchmark::State& state, bool withBarcode)
{
    const int records = static_cast<int>(state.range(0));
    const std::string csv = csvFile(records);
    objectmodel::Component host;
    TKSReport& report = bench::startReport(host);
    RegisterStandardExportFilters();
    auto* source = new data::CsvDataSet;
    source->FileName = csv;
    auto* orders = new TKSDBDataset(&host);
    orders->setName("Orders");
    orders->insertComponent(source);
    orders->SetDataSet(source);
    listReport(report, withBarcode);
    const std::string pdf = folder().filePath("list.pdf").toStdString();
    TKSExportFilter* filter = ExportFilterForFile(pdf);
    double prepare = 0, write = 0;
    int pages = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!report.PrepareReport()) {
            state.SkipWithError(report.ErrorText.c_str());
            return;
        }
        prepare += seconds(start);
        const auto exported = std::chrono::steady_clock::now();
        if (!filter || !report.ExportTo(*filter, pdf)) {
            state.SkipWithError("the PDF was not written");
            return;
        }
        write += seconds(exported);
        pages = report.EndPages.Count();
    }
    const double n = double(state.iterations());
    state.counters["pages"] = pages;
    state.counters["prepare_ms"] = prepare / n * 1000;
    state.counters["pdf_ms"] = write / n * 1000;
    state.counters["us/row"] = (prepare + write) / n / records * 1e6;
}

void BM_ListToPdfWithoutBarcode(benchmark::State& state) { listToPdf(state, false); }
void BM_ListToPdfWithCode128(benchmark::State& state) { listToPdf(state, true); }

} // namespace

BENCHMARK(BM_ListToPdfWithoutBarcode)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ListToPdfWithCode128)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

BENCHMARK_MAIN();
