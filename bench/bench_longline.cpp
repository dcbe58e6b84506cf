// One text object whose single line is very long: a run of letters without a
// blank, a run of tabs, and words, with and without word wrap; measured,
// placed and drawn. The time per character must stay flat as the line grows
// (near-linear work), which the three lengths of each case show as items
// (characters) per second.
#include "bench_support.h"

#include "graphics/image_canvas.h"
#include "objects/memo.h"
#include "platform/gbk.h"
#include "streams/stream.h"

#include <benchmark/benchmark.h>

namespace {

std::string lineOf(int kind, std::size_t length)
{
    switch (kind) {
    case 0: return std::string(length, 'A');
    case 1: return std::string(length, '\t');
    default: {
        std::string text;
        while (text.size() < length)
            text += "word" + std::to_string(text.size() % 97) + ' ';
        text.resize(length);
        return text;
    }
    }
}

// range(0): the kind (0 letters, 1 tabs, 2 words); range(1): characters;
// range(2): word wrap.
void BM_LongLineMeasurePlaceDraw(benchmark::State& state)
{
    bench::ensureGuiApp();
    const std::string line = lineOf(int(state.range(0)), std::size_t(state.range(1)));
    TKSMemoView memo;
    memo.Font.setName(platform::utf8ToGbk("宋体"));
    memo.Font.setHeight(-13);
    memo.SetspWidth(300);
    memo.SetspHeight(400);
    memo.SetFlag(ksf::WordWrap, state.range(2) != 0);
    graphics::ImageCanvas canvas(800, 600);
    for (auto _ : state) {
        memo.Memo.assign(1, line);
        memo.DrawMode = ksdmAll;
        benchmark::DoNotOptimize(memo.CalcHeight());
        streams::MemoryStream stream;
        memo.PlaceOnEndPage(stream);
        memo.Memo1 = memo.Memo;
        memo.DrawMode = ksdmAll;
        memo.Draw(canvas);
        benchmark::DoNotOptimize(stream.size());
    }
    // Characters per second: flat across the three lengths means linear work.
    state.SetItemsProcessed(state.range(1) * state.iterations());
}
BENCHMARK(BM_LongLineMeasurePlaceDraw)
    ->ArgsProduct({{0, 1, 2}, {250000, 500000, 1000000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

BENCHMARK_MAIN();
