// Exports as a user runs them: `tabellomatics sticker … -o sheet.pdf` as a
// whole process, batches of 1 000 and 10 000 CSV rows into one PDF (and one
// prepared file), and the list report of bench_list.h from 10 000 and
// 300 000 CSV rows to a prepared file and to PDF (peak memory must not grow
// with the rows). Each run is a child process: wall time and the child's
// peak resident memory (what /usr/bin/time -v reports) are the figures.
#include "bench_list.h"

#include "streams/stream.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace {

const std::string kTool = TK_BINARY_DIR "/bin/tabellomatics";

struct ChildRun {
    double seconds = 0;
    long peakKiB = 0;
    int status = -1;
};

ChildRun runTool(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv{const_cast<char*>(kTool.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    ChildRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawn(&child, kTool.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.peakKiB = usage.ru_maxrss;
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

// Rows of shops with texts of every sheet's own.
std::string shopsCsv(int rows)
{
    std::string csv = "ad,address,phone\n";
    for (int i = 0; i < rows; ++i)
        csv += "开业大酬宾 " + std::to_string(i) + ",人民路" + std::to_string(i % 500) + "号,139"
               + std::to_string(10000000 + i) + "\n";
    return csv;
}

// Runs the tool once per iteration; the mean wall time of a run in seconds.
double report(benchmark::State& state, const std::vector<std::string>& arguments, const QString& output)
{
    double peakMiB = 0, seconds = 0;
    for (auto _ : state) {
        const ChildRun run = runTool(arguments);
        if (run.status != 0) {
            state.SkipWithError("the tool failed");
            return 0;
        }
        state.SetIterationTime(run.seconds);
        seconds += run.seconds;
        peakMiB = std::max(peakMiB, run.peakKiB / 1024.0);
    }
    state.counters["peak_MiB"] = peakMiB;
    state.counters["output_KiB"] = double(QFile(output).size()) / 1024.0;
    return state.iterations() ? seconds / double(state.iterations()) : 0;
}

void BM_StickerSheetToPdf(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("sheet.pdf");
    report(state,
           {"sticker", "--ad", "开业大酬宾", "--address", "人民路88号", "--phone", "13912345678", "-o",
            out.toStdString()},
           out);
}
BENCHMARK(BM_StickerSheetToPdf)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_BatchSheets(benchmark::State& state, const char* extension)
{
    QTemporaryDir dir;
    const QString csv = dir.filePath("shops.csv");
    QFile file(csv);
    if (!file.open(QIODevice::WriteOnly))
        return state.SkipWithError("no CSV file");
    file.write(QByteArray::fromStdString(shopsCsv(int(state.range(0)))));
    file.close();
    const QString out = dir.filePath(QStringLiteral("sheets.") + extension);
    const double seconds = report(state, {"sticker", "--csv", csv.toStdString(), "-o", out.toStdString()}, out);
    state.counters["ms_per_sheet"] = seconds * 1000.0 / double(state.range(0));
}
BENCHMARK_CAPTURE(BM_BatchSheets, pdf, "pdf")
    ->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_BatchSheets, ksp, "ksp")
    ->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// The list report's template and data, made once per row count.
QString listFixture(const QTemporaryDir& dir, int rows)
{
    static objectmodel::Component host;
    static TKSReport& report = [] () -> TKSReport& {
        TKSReport& made = bench::startReport(host);
        bench::listReport(made);
        return made;
    }();
    streams::MemoryStream stored;
    report.SaveToStream(stored);
    QFile file(dir.filePath("list.ksf"));
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(QByteArray::fromStdString(stored.toString()));
    bench::writeListCsv(dir.filePath("orders.csv").toStdString(), rows);
    return dir.filePath("list.ksf");
}

void BM_ListReport(benchmark::State& state, const char* extension)
{
    QTemporaryDir dir;
    const QString list = listFixture(dir, int(state.range(0)));
    const QString out = dir.filePath(QStringLiteral("list.") + extension);
    const double seconds = report(state,
                                  {"render", list.toStdString(), "--data",
                                   "Orders=" + dir.filePath("orders.csv").toStdString(), "-o", out.toStdString()},
                                  out);
    state.counters["us_per_row"] = seconds * 1e6 / double(state.range(0));
}
BENCHMARK_CAPTURE(BM_ListReport, ksp, "ksp")
    ->Arg(10000)->Arg(300000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ListReport, pdf, "pdf")
    ->Arg(10000)->Arg(300000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
