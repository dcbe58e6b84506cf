// A text of 15 MiB from a data file in a text object: prepared, drawn as
// PNG and exported as PDF with memory bounded by what shows, and the lines
// that show are the text's first ones.
#include "core/data_support.h"
#include "core/exportfilter.h"
#include "core/pagebuilder_support.h"
#include "export/standard_exports.h"
#include "graphics/image_canvas.h"
#include "graphics/text_recording_canvas.h"
#include "support/document_readers.h"
#include "support/peak_memory.h"

using namespace pagebuilder_test;

namespace {

class LongTextPagesTest : public PageBuilderTest {
protected:
    LongTextPagesTest() { RegisterStandardExportFilters(); }
    data_test::DataFiles files;

    // "row 0000001\r\n" ... up to `bytes`: every line names its number.
    static std::string numberedLines(std::size_t bytes)
    {
        std::string text;
        text.reserve(bytes + 16);
        char line[32];
        for (int i = 1; text.size() < bytes; ++i) {
            std::snprintf(line, sizeof line, "row %07d\r\n", i);
            text += line;
        }
        return text;
    }
    static constexpr std::size_t kTextBytes = std::size_t(15) << 20;
    std::string pdfText;

    // A memo of 180 x 100 mm on a title band, showing the field "note".
    TKSMemoView& addNoteMemo()
    {
        TKSReportPage& page = addPage();
        addBand(page, ksbtReportTitle, "Title", 0, 120000);
        TKSMemoView& memo = addMemo(page, "[Notes.note]", 10000, 10000, 100000);
        memo.umWidth = 170000;
        return memo;
    }
    // Prepares, draws the page as a PNG canvas would and on a recording
    // canvas, and exports PDF, within a bound of peak memory; the texts drawn.
    std::vector<std::string> drawAndExport()
    {
        test_memory::PeakGrowth whole;
        EXPECT_TRUE(prepare()) << report->ErrorText;
        EXPECT_EQ(pages(), 1);
        const long long prepared = whole.growth();
        test_memory::PeakGrowth drawing;  // from here (the peak is measured anew)
        graphics::ImageCanvas image(794, 1123);
        report->EndPages.DrawPage(0, image, {0, 0, 794, 1123});
        report->EndPages.FreePage(0);
        graphics::TextRecordingCanvas recorded(794, 1123);
        report->EndPages.DrawPage(0, recorded, {0, 0, 794, 1123});
        report->EndPages.FreePage(0);
        const std::string pdf = files.path("notes.pdf");
        EXPECT_TRUE(report->ExportTo(*ExportFilterForFile(pdf), pdf)) << report->ErrorText;
        // Drawing the prepared page reads the object's record (the text and
        // its lines) and lays out what shows; the sanitizer's quarantine
        // keeps freed blocks, so the bounds are loose but far below a layout
        // of the whole text.
        const long long drawn = drawing.growth(), all = std::max(prepared, whole.growth());
        EXPECT_LT(drawn, 8 * (long long)kTextBytes) << "drawing grew " << drawn / test_memory::kMiB << " MiB";
        EXPECT_LT(all, 24 * (long long)kTextBytes) << "preparing and drawing grew " << all / test_memory::kMiB << " MiB";
        pdfText = docs::pdfText(QString::fromStdString(pdf));
        std::vector<std::string> texts;
        for (const graphics::RecordedText& t : recorded.texts())
            texts.push_back(t.text);
        return texts;
    }
    static std::string rowName(int i)
    {
        char line[32];
        std::snprintf(line, sizeof line, "row %07d", i);
        return line;
    }
};

} // namespace

TEST_F(LongTextPagesTest, FifteenMebibytesOfLinesDrawOnlyTheLinesThatShowWithinBoundedMemory)
{
    {
        const std::string text = numberedLines(kTextBytes);
        data_test::addCsv(host, "Notes", files.csv("notes.csv", "note\n\"" + text + "\"\n"));
    }
    TKSMemoView& memo = addNoteMemo();
    memo.SetFlag(ksf::WordWrap, true);
    const std::vector<std::string> drawn = drawAndExport();

    // 100 mm of lines at the default size: the first ones, in order, and
    // nothing from further down the text.
    std::vector<std::string> rows;
    for (const std::string& text : drawn)
        if (text.rfind("row ", 0) == 0)
            rows.push_back(text);
    ASSERT_GE(rows.size(), 20u);
    ASSERT_LE(rows.size(), 40u);
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i], rowName(int(i) + 1));
    EXPECT_NE(pdfText.find(rowName(1)), std::string::npos);
    EXPECT_NE(pdfText.find(rowName(int(rows.size()))), std::string::npos);
    EXPECT_EQ(pdfText.find(rowName(int(rows.size()) + 40)), std::string::npos) << "no line beyond the object's height";
}

TEST_F(LongTextPagesTest, FifteenMebibytesOnOneLineDrawOnlyItsStartWithinBoundedMemory)
{
    {
        std::string text;
        text.reserve(kTextBytes);
        for (int i = 0; text.size() < kTextBytes; ++i)
            text += char('a' + i % 26);
        data_test::addCsv(host, "Notes", files.csv("notes.csv", "note\n" + text + "\n"));
    }
    addNoteMemo();
    const std::vector<std::string> drawn = drawAndExport();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_TRUE(drawn[0].starts_with("abcdefghijklmnopqrstuvwxyzabcdefghij")) << drawn[0].substr(0, 80);
    EXPECT_LT(drawn[0].size(), 4096u) << "only what reaches the object";
    EXPECT_NE(pdfText.find("abcdefghijklmnopqrstuvwxyzabcdef"), std::string::npos);
}
