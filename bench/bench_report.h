// Building the benchmarks' report templates: a started engine with a report
// owned by a host component, pages, bands and text objects, and preparing it
// on every iteration.
#pragma once

#include "bench_support.h"

#include "core/engine_init.h"
#include "core/report.h"
#include "core/reportpage.h"
#include "objects/band.h"
#include "objects/memo.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace bench {

// Starts the engine; the report (without progress window) belongs to `host`,
// as do the datasets a benchmark adds next to it.
inline TKSReport& startReport(objectmodel::Component& host)
{
    ensureGuiApp();
    InitTabellomatics();
    auto* report = new TKSReport(&host);
    report->ShowProgress = false;
    return *report;
}

inline TKSReportPage& addPage(TKSReport& report)
{
    auto page = std::make_unique<TKSReportPage>();
    page->ParentReport = &report;
    TKSReportPage& added = *page;
    report.Pages.Add(std::move(page));
    return added;
}

inline TKSBand& addBand(TKSReportPage& page, int type, int top, int height)
{
    TKSBand& band = page.Adopt(CreateBand(type));
    band.umTop = top;
    band.umWidth = 180000;
    band.umHeight = height;
    return band;
}

inline void addMemo(TKSReportPage& page, const std::string& text, int left, int top)
{
    TKSMemoView& memo = page.Adopt(std::make_unique<TKSMemoView>());
    memo.umLeft = left;
    memo.umTop = top;
    memo.umWidth = 34000;
    memo.umHeight = 5000;
    memo.Memo = {text};
}

// Prepares the report on every iteration; counts its pages and the rows per
// second of wall-clock time (the benchmarks run on real time).
inline void prepareEachIteration(benchmark::State& state, TKSReport& report, int rows)
{
    int pages = 0;
    for (auto _ : state) {
        if (!report.PrepareReport())
            state.SkipWithError(report.ErrorText.c_str());
        pages = report.EndPages.Count();
    }
    state.counters["pages"] = pages;
    state.counters["rows/s"] = benchmark::Counter(double(rows) * double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace bench
