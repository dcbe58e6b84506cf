// The preview: from the print button to the first painted preview of the
// sticker sheet; painting one sticker page at 100 %; scrolling a 2 000-page
// report from the first to the last page, step by step, with the objects of
// off-screen pages given back (resident memory and loaded pages reported).
#include "bench_sticker.h"

#include "core/endpages.h"
#include "core/report.h"
#include "objects/memo.h"
#include "platform/gbk.h"
#include "preview/drawpanel.h"
#include "preview/preview.h"
#include "preview/previewform.h"
#include "widgets/scrollbox.h"

#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <vector>

#include <time.h>

namespace {

using Clock = std::chrono::steady_clock;

// Processor time of this thread, in milliseconds (not counting time other
// programs on the machine take).
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    // Seconds and nanoseconds are joined into milliseconds, e.g. 2 s and 500 000 000 ns give 2500
    // ms.
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Resident set size now, in KiB.
long residentKiB()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    // The second field of statm is the resident page count, turned into KiB at 4 KiB a page; if
    // the file cannot be read both stay 0 and the result is 0.
    return resident * 4;
}

// Notes the end of the first paint of a ready preview, then closes it.
class FirstPaint : public QObject {
public:
    Clock::time_point painted;
    bool seen = false;

    // Installed on the whole application, so it sees every event; only the first paint of a draw
    // panel that belongs to a ready preview form is acted on, and all other events pass through
    // untouched.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* panel = dynamic_cast<TKSDrawPanel*>(watched);
        if (seen || event->type() != QEvent::Paint || !panel)
            return false;
        TKSPreviewForm* form = nullptr;
        for (objectmodel::Component* c : objectmodel::screen::components())
            if (auto* f = dynamic_cast<TKSPreviewForm*>(c); f && &f->Preview->DrawPanel() == panel)
                form = f;
        if (!form || !form->Preview->Ready())
            return false;
        seen = true;
        // seen is already true, so when this event comes through the filter again it is let
        // through to the panel, and returning true afterwards keeps the same paint from being
        // delivered a second time.
        QCoreApplication::sendEvent(panel, event);  // paint now, so the time includes it
        painted = Clock::now();
        // The close is queued on the form with a zero timer, so it runs from the event loop after
        // this filter has returned rather than in the middle of the paint.
        QTimer::singleShot(0, form->widget(), [form] { form->ExitClick(); });
        return true;
    }
};

void BM_PrintButtonToFirstPaintedPreview(benchmark::State& state)
{
    TearvelloWindows windows = bench::startFilledStickerForm();
    TForm1& form = *windows.Form1;
    form.show();
    for (auto _ : state) {
        FirstPaint watch;
        qApp->installEventFilter(&watch);
        const Clock::time_point start = Clock::now();
        form.BitBtn1->press();
        // The check of seen right below depends on the first paint having happened while press ran
        // with the filter installed.
        qApp->removeEventFilter(&watch);
        if (!watch.seen) {
            state.SkipWithError("the preview was not painted");
            break;
        }
        // The timed span ends at the end of the paint, so closing the preview is not counted.
        state.SetIterationTime(std::chrono::duration<double>(watch.painted - start).count());
    }
}
BENCHMARK(BM_PrintButtonToFirstPaintedPreview)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_PaintStickerPageAt100(benchmark::State& state)
{
    bench::ensureWidgetApp();
    TearvelloWindows windows = StartTearvello();
    TForm1& form = *windows.Form1;
    form.Edit3->setText("13912345678");
    if (!form.PrepareSheet()) {
        state.SkipWithError("the sheet did not prepare");
        return;
    }
    TKSPreview preview;
    preview.widget()->resize(1200, 900);
    preview.widget()->show();
    preview.Connect(form.KSReport1);
    // Lets the resize, show and connection take effect before the panel is painted.
    QApplication::processEvents();
    TKSDrawPanel& panel = preview.DrawPanel();
    panel.repaint();  // loads the page's objects once
    for (auto _ : state)
        panel.repaint();
    // Counts the pages visible after the last repaint.
    state.counters["visible_pages"] = double(panel.VisiblePages().size());
}
BENCHMARK(BM_PaintStickerPageAt100)->Unit(benchmark::kMillisecond);

void BM_Scroll2000Pages(benchmark::State& state)
{
    bench::ensureWidgetApp();
    TKSReport report;
    TKSReportPage paper(9, 2100, 2970, kDefaultPaperBin, kspoPortrait);
    TKSMemoView memo;
    memo.Font.setName(platform::utf8ToGbk("宋体"));
    memo.Font.setHeight(-13);
    memo.SetspWidth(300);
    memo.SetspHeight(18);
    for (int p = 0; p < 2000; ++p) {
        streams::MemoryStream& stream = report.EndPages.Add(paper, 1).Stream();
        for (int i = 0; i < 40; ++i) {
            memo.SetspLeft(20 + (i % 2) * 330);
            memo.SetspTop(20 + (i / 2) * 24);
            memo.Memo1.assign(1, platform::utf8ToGbk("商品 ") + std::to_string(p * 40 + i));
            memo.PlaceOnEndPage(stream);
        }
    }
    report.EndPages.FinishPage(report.EndPages.Count() - 1);

    TKSPreview preview;
    preview.widget()->resize(1000, 760);
    preview.widget()->show();
    preview.Connect(&report);
    QApplication::processEvents();
    TKSScrollBar& bar = preview.VertScrollBar();
    // The baseline is taken after the preview is shown, so the growth reflects scrolling alone.
    const long residentBefore = residentKiB();
    std::vector<double> wall, cpu;
    int mostLoaded = 0;
    for (auto _ : state) {
        bar.SetPosition(0);
        QApplication::processEvents();
        // Each step moves half a LargeChange and stops once within a LargeChange of Max; e.g. with
        // Max 1000 and LargeChange 100 the position runs 50, 100, … 900, eighteen steps.
        while (bar.Position() < bar.Max() - bar.LargeChange()) {
            const Clock::time_point start = Clock::now();
            const double cpuStart = threadCpuMs();
            bar.SetPosition(bar.Position() + bar.LargeChange() / 2);
            QApplication::processEvents();
            // Thread CPU time beside wall time separates this thread's work from waiting or other
            // programs' load.
            cpu.push_back(threadCpuMs() - cpuStart);
            wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            int loaded = 0;
            // After each step, counts the pages whose objects are loaded; the highest count seen
            // is reported.
            for (int p = 0; p < report.EndPages.Count(); ++p)
                loaded += report.EndPages.Page(p)->LoadedPage() != nullptr;
            mostLoaded = std::max(mostLoaded, loaded);
        }
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    // Picks the sample at the truncated index q·(n−1) of the sorted list, e.g. p99 of 100 steps is
    // index 98 and q 1.0 the largest; an empty list gives 0.
    auto at = [](const std::vector<double>& v, double q) { return v.empty() ? 0.0 : v[std::size_t(q * (v.size() - 1))]; };
    state.counters["steps"] = double(wall.size());
    state.counters["step_p50_ms"] = at(wall, 0.5);
    state.counters["step_p99_ms"] = at(wall, 0.99);
    state.counters["step_max_ms"] = at(wall, 1.0);
    state.counters["step_cpu_max_ms"] = at(cpu, 1.0);
    state.counters["steps_over_16ms"] =
        double(wall.end() - std::upper_bound(wall.begin(), wall.end(), 16.0));
    state.counters["most_loaded_pages"] = mostLoaded;
    state.counters["last_page"] = preview.CurrentPage();
    state.counters["rss_growth_KiB"] = double(residentKiB() - residentBefore);
}
BENCHMARK(BM_Scroll2000Pages)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
