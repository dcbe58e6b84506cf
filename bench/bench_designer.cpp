// The designer: opening a template of 500 objects; one frame while 50 of
// 500 selected objects are dragged (the mouse move and the repaint); undoing
// the paste of 500 objects; starting the designer's window on a new template.
#include "bench_support.h"

#include "core/engine_init.h"
#include "core/report.h"
#include "designer/clipboard.h"
#include "designer/designerwindow.h"
#include "designer/document.h"
#include "objects/viewfactory.h"
#include "preview/report_windows_impl.h"

#include <QMouseEvent>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

void startEngine()
{
    // The widget application must exist before the engine is initialised and the report windows
    // are installed. Every benchmark calls this first.
    bench::ensureWidgetApp();
    InitTabellomatics();
    InstallReportWindows();
}

// Memos in a grid of ten columns on the first page of the document.
std::vector<TKSView*> addMemos(designer::DesignDocument& document, int count)
{
    // Ten columns, 18000 apart and 17000 wide, leave a 1000 gap; rows are 5000 apart. For example,
    // i = 23 gives left 54000 and top 10000.
    TKSCustomPage& page = *document.page();
    std::vector<TKSView*> memos;
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<TKSView> memo = CreateView(ksgtMemo);
        // Automatic naming is off, so nameNewViews names all the memos in one pass before the
        // commit.
        memo->AutoName = false;
        memo->Memo = {"Cell " + std::to_string(i), "[Orders.\"amount\"]"};
        memo->umLeft = (i % 10) * 18000;
        memo->umTop = (i / 10) * 5000;
        memo->umWidth = 17000;
        memo->umHeight = 4500;
        memos.push_back(&page.Adopt(std::move(memo)));
    }
    designer::nameNewViews(page, memos);
    document.commit();
    return memos;
}

// A template file of 500 objects, written once.
const std::string& templateOf500()
{
    static QTemporaryDir dir;
    static std::string path;
    // The path is static, so the file is written once per process and later calls return the same
    // path. A save error is not checked.
    if (path.empty()) {
        designer::DesignDocument document;
        addMemos(document, 500);
        std::string error;
        path = dir.filePath("objects500.ksf").toStdString();
        document.save(path, error);
    }
    return path;
}

void BM_Open500Objects(benchmark::State& state)
{
    startEngine();
    const std::string& path = templateOf500();
    for (auto _ : state) {
        // Each iteration opens a fresh document, so the timing covers a full load of the 500
        // objects.
        designer::DesignDocument document;
        std::string error;
        if (!document.open(path, error))
            state.SkipWithError(error.c_str());
    }
}
BENCHMARK(BM_Open500Objects)->Unit(benchmark::kMillisecond);

void sendMouse(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
{
    // The changing button is always the left one; buttons gives the state held after the event.
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void BM_DragFrame50Of500(benchmark::State& state)
{
    startEngine();
    auto document = std::make_unique<designer::DesignDocument>();
    std::vector<TKSView*> memos = addMemos(*document, 500);
    // Only the first 50 memos are selected; the other 450 stay on the page and are repainted each
    // frame.
    document->select(std::vector<TKSView*>(memos.begin(), memos.begin() + 50));
    auto* window = new designer::DesignerWindow(std::move(document));
    window->show();
    QApplication::processEvents();
    designer::PageCanvas* canvas = window->canvas();
    // The press lands at the centre of the first memo, which is one of the selected ones.
    const QPointF grab = canvas->widgetRect(*memos.front()).center();
    sendMouse(canvas, QEvent::MouseButtonPress, grab, Qt::LeftButton);
    int step = 0;
    for (auto _ : state) {
        // One frame: the mouse moves a pixel, the surface paints at once.
        ++step;
        // The offset changes from step to step and comes back to the grab point every 120 steps:
        // step 40 gives (0, 10).
        sendMouse(canvas, QEvent::MouseMove, grab + QPointF(step % 40, step % 30), Qt::LeftButton);
        canvas->repaint();
    }
    // Releasing and committing ends the drag before the window and its document are deleted.
    sendMouse(canvas, QEvent::MouseButtonRelease, grab, Qt::NoButton);
    window->document().commit();
    window->hide();
    delete window;
}
BENCHMARK(BM_DragFrame50Of500)->Unit(benchmark::kMillisecond);

void BM_UndoPasteOf500(benchmark::State& state)
{
    startEngine();
    auto source = std::make_unique<designer::DesignDocument>();
    const std::vector<TKSView*> memos = addMemos(*source, 500);
    // The records are made once, so the loop times only the paste and the undo.
    const std::string records = designer::objectRecords(memos);
    auto* window = new designer::DesignerWindow(std::make_unique<designer::DesignDocument>());
    window->show();
    QApplication::processEvents();
    for (auto _ : state) {
        // The paste and its events are untimed; only the undo and the event processing after it
        // are measured.
        state.PauseTiming();
        window->pasteObjects(records);
        QApplication::processEvents();
        state.ResumeTiming();
        window->undo();
        QApplication::processEvents();
    }
    window->hide();
    delete window;
}
BENCHMARK(BM_UndoPasteOf500)->Unit(benchmark::kMillisecond);

void BM_DesignerStart(benchmark::State& state)
{
    startEngine();
    for (auto _ : state) {
        auto* window = new designer::DesignerWindow(std::make_unique<designer::DesignDocument>());
        window->show();
        window->canvas()->repaint();
        QApplication::processEvents();
        // Hiding and deleting the window falls outside the timing, so each figure covers
        // construction, showing and the first paint only.
        state.PauseTiming();
        window->hide();
        delete window;
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DesignerStart)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
