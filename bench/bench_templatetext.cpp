// Converting a template of 5 000 objects between its stream (.ksf) and its
// text (.kst), each way (goal: 100 ms or less).
#include "bench_support.h"

#include "templatetext/templatetext.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// A band of 40 memos a row, with texts, frames, fonts and bindings that vary,
// 5 000 objects in all.
std::string fiveThousandObjectsText()
{
    std::string text = "object Report: TKSReport\n  object Page1: TKSReportPage\n";
    // A row adds one band and up to 40 memos, 41 objects. 121 full rows make 4961, and row 121
    // holds a band and 38 memos to reach exactly 5000.
    for (int objects = 0, row = 0; objects < 5000; ++row) {
        const std::string top = std::to_string(row * 5000);
        text += "    object Band" + std::to_string(row) + ": TKSBandMasterData\n      Top = " + top
              + "\n      Width = 200000\n      Height = 5000\n      DataSetName = 'Orders'\n    end\n";
        ++objects;
        for (int i = 0; i < 40 && objects < 5000; ++i, ++objects) {
            // Memo names take the running object count, so they skip the numbers the bands used:
            // row 0's memos are Memo1 to Memo40, and row 1's start at Memo42.
            const std::string n = std::to_string(objects);
            text += "    object Memo" + n + ": TKSMemoView\n      Left = " + std::to_string(i * 5000 + 1);
            text += "\n      Top = " + top + "\n      Width = 5000\n      Height = 4000\n";
            text += "      LeftFrame.Visible = True\n      Memo = (\n        '行 " + n + "'\n        '[Orders.amount]')\n";
            // In each full row, memos with i = 0, 5, …, 35 get a handler (8 of 40), and those with
            // i = 0, 7, …, 35 get a font (6 of 40).
            if (i % 5 == 0)
                text += "      OnBeforePrint = Memo" + n + "BeforePrint\n";
            if (i % 7 == 0)
                text += "      Font.Name = '宋体'\n      Font.Style = [fsBold]\n";
            text += "    end\n";
        }
    }
    return text + "  end\nend\n";
}

const std::string& stream()
{
    // Built once, on the first call, after the GUI application exists; both benchmarks then share
    // these stream bytes.
    static const std::string bytes = [] {
        bench::ensureGuiApp();
        return templatetext::textToTemplate(fiveThousandObjectsText());
    }();
    return bytes;
}

void BM_StreamToText5000Objects(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(templatetext::templateToText(stream()));
    state.counters["stream_bytes"] = static_cast<double>(stream().size());
}
BENCHMARK(BM_StreamToText5000Objects)->Unit(benchmark::kMillisecond);

void BM_TextToStream5000Objects(benchmark::State& state)
{
    // The input text is produced from the stream, so the timed conversion reads text in the form
    // templateToText writes it.
    const std::string text = templatetext::templateToText(stream());
    for (auto _ : state)
        benchmark::DoNotOptimize(templatetext::textToTemplate(text));
    state.counters["text_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_TextToStream5000Objects)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
