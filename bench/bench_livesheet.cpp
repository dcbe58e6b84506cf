// The live picture of the main window: from a keystroke in the advertisement
// field to the picture of the sheet repainted with it (the pause that ends a
// burst of typing, preparing through the print button's path, drawing);
// the preparing and drawing alone, also of the longest texts a field takes.
#include "bench_sticker.h"

#include "sheetpicture.h"

#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// Runs the event loop until the picture has been repainted; false after two
// seconds without.
bool waitForRepaint(TForm1& form)
{
    QEventLoop loop;
    bool painted = false;
    form.SheetPicture->onPainted = [&] {
        painted = true;
        loop.quit();
    };
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    loop.exec();
    form.SheetPicture->onPainted = {};
    return painted;
}

void press(QWidget* widget, Qt::Key key, const QString& text)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &down);
    QApplication::sendEvent(widget, &up);
}

void BM_KeystrokeToLivePicture(benchmark::State& state)
{
    TearvelloWindows windows = bench::startFilledStickerForm();
    TForm1& form = *windows.Form1;
    form.show();
    if (!waitForRepaint(form))
        return state.SkipWithError("the live picture was never painted");
    QWidget* edit = form.Edit1->widget();
    edit->setFocus();
    bool typed = false;
    double slowest = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        // A letter, then Backspace: the text changes at every keystroke.
        if (typed)
            press(edit, Qt::Key_Backspace, {});
        else
            press(edit, Qt::Key_A, QStringLiteral("a"));
        typed = !typed;
        if (!waitForRepaint(form))
            return state.SkipWithError("no repaint after a keystroke");
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        slowest = std::max(slowest, seconds);
    }
    state.counters["slowest_ms"] = slowest * 1000;
}
BENCHMARK(BM_KeystrokeToLivePicture)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_LiveSheetPrepareAndDraw(benchmark::State& state)
{
    TearvelloWindows windows = bench::startFilledStickerForm();
    TForm1& form = *windows.Form1;
    for (auto _ : state)
        form.UpdateLiveSheet();
}
BENCHMARK(BM_LiveSheetPrepareAndDraw)->Unit(benchmark::kMillisecond);

// The longest text a field takes (500 characters) pasted into each field:
// refused, and drawn at the smallest size.
void BM_LiveSheetOfAPastedPage(benchmark::State& state)
{
    TearvelloWindows windows = bench::startFilledStickerForm();
    TForm1& form = *windows.Form1;
    const std::string page(std::size_t(form.Edit1->maxLength()), '8');
    form.Edit1->setText(page);
    form.Edit2->setText(page);
    form.Edit3->setText(page);
    for (auto _ : state)
        form.UpdateLiveSheet();
}
BENCHMARK(BM_LiveSheetOfAPastedPage)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
