// Prepared pages: compression at every level and on the thread, the page list
// operations and events, loading and writing back objects, drawing a page.
#include "endpages_support.h"

#include "core/report_error.h"
#include "graphics/image_canvas.h"
#include "platform/error.h"

#include <gtest/gtest.h>

#include <QRegion>

using namespace endpages_test;

namespace {

// Exercises the prepared page list TKSEndPages and its zlib helpers CompressPageStream and
// DecompressPageStream. Pages are filled by writing memo records into each page's stream with
// addPage from endpages_support. A page is compressed when the next Add or FinishPage finishes it,
// and LoadPage rebuilds its objects from the stream. WriteBack stores edited objects again,
// FreePage drops the loaded copy, and DrawPage loads the page as needed and draws it into an
// ImageCanvas, which the tests inspect pixel by pixel. kTwoMemos is the usual page content.
const std::vector<MemoSpec> kTwoMemos = {
    {"Memo1", 10000, 5000, 60000, 8000, {"Hello", "second line"}},
    {"Memo2", 20000, 40000, 50000, 10000, {"\xC4\xE3\xBA\xC3"}},  // GBK
};

// Each test gets its own report and paper. SetUp initialises the GUI application and the engine
// before any test body runs.
class EndPagesTest : public ::testing::Test {
protected:
    void SetUp() override { setUpEngine(); }
    TKSReport report;
    TKSReportPage paper;
};

// One "name:line" entry per memo line, in object order, so the contents of a whole page compare as
// one vector.
std::vector<std::string> texts(const TKSReportPage& page)
{
    std::vector<std::string> out;
    for (TKSView* view : page.Objects())
        for (const std::string& line : view->Memo)
            out.push_back(view->Name() + ":" + line);
    return out;
}

bool sameImage(const graphics::ImageCanvas& a, const graphics::ImageCanvas& b) { return a.image() == b.image(); }

// Counts every pixel that is not pure white, used as a measure of how much was drawn.
int inkPixels(const graphics::ImageCanvas& c)
{
    int ink = 0;
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x)
            if (c.pixel(x, y) != 0xFFFFFF)
                ++ink;
    return ink;
}

} // namespace

// --- zlib streams -----------------------------------------------------------

TEST(PageCompression, EveryLevelRoundTripsAsAStandardZlibStream)
{
    std::string data;
    // 37 distinct strings repeated 5000 times give highly repetitive input, which every
    // compressing level shrinks below a quarter.
    for (int i = 0; i < 5000; ++i)
        data += "object " + std::to_string(i % 37) + '\x01';
    for (int level : {kszcNone, kszcFastest, kszcDefault, kszcMax}) {
        SCOPED_TRACE(level);
        const std::string packed = CompressPageStream(data, level);
        ASSERT_GE(packed.size(), 2u);
        // In a zlib header the low four bits of the first byte are the compression method, and 8
        // means deflate.
        EXPECT_EQ(static_cast<unsigned char>(packed[0]) & 0x0F, 8) << "deflate with a zlib header";
        // Read as a big-endian 16-bit number, the two header bytes must be a multiple of 31 in
        // every valid zlib stream.
        EXPECT_EQ(((static_cast<unsigned char>(packed[0]) << 8) | static_cast<unsigned char>(packed[1])) % 31, 0);
        EXPECT_EQ(DecompressPageStream(packed), data);
        // Stored blocks add a header and checksum to the raw data, so level none is larger than
        // its input.
        if (level == kszcNone)
            EXPECT_GT(packed.size(), data.size()) << "level 0 stores";
        else
            EXPECT_LT(packed.size(), data.size() / 4);
    }
    EXPECT_EQ(DecompressPageStream(CompressPageStream("", kszcDefault)), "");
}

TEST(PageCompression, DamagedDataAndBombsAreRefusedWithAMessage)
{
    // 100000 identical bytes pack into a small stream, so the bomb case needs only a 4096-byte
    // limit to be exceeded.
    const std::string packed = CompressPageStream(std::string(100000, 'x'), kszcMax);
    // Truncated and empty input are both reported as ending early. A bad header, or a flipped bit
    // in the final byte of the Adler-32 trailer, is reported as damage.
    struct Case {
        const char* what;
        std::string bytes;
        std::int64_t limit;
        const char* message;
    } cases[] = {
        {"truncated", packed.substr(0, packed.size() / 2), kMaxPageStreamBytes, "ends early"},
        {"no zlib header", "not zlib at all", kMaxPageStreamBytes, "Damaged"},
        {"empty", "", kMaxPageStreamBytes, "ends early"},
        {"checksum", packed.substr(0, packed.size() - 1) + char(packed.back() ^ 1), kMaxPageStreamBytes, "Damaged"},
        {"bomb", packed, 4096, "inflates beyond"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            // The limit caps how many bytes the stream may inflate to.
            DecompressPageStream(c.bytes, c.limit);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// --- the page list ------------------------------------------------------------

TEST_F(EndPagesTest, AddCopiesThePaperAndFinishesThePreviousPage)
{
    // The ChangePaper arguments come back as page size 8, width 4200, height 2970 and bin 7.
    paper.ChangePaper(8, 4200, 2970, 7, kspoLandscape);  // A3 lying
    paper.MarginLeft = 1000;
    paper.MarginTop = 2000;
    paper.MarginRight = 3000;
    paper.MarginBottom = 4000;
    paper.Duplex = ksdpVertical;
    // Two backgrounds are added, so the new page is expected to take index 1, the last one.
    report.EndPages.AddBackground({});
    report.EndPages.AddBackground({});

    TKSEndPage& first = addPage(report.EndPages, paper, kTwoMemos, 3);
    EXPECT_EQ(first.PageSize, 8);
    EXPECT_EQ(first.PageWidth, 4200);
    EXPECT_EQ(first.PageHeight, 2970);
    EXPECT_EQ(first.PageOrientation, kspoLandscape);
    EXPECT_EQ(first.PageBin, 7);
    EXPECT_EQ(first.MarginLeft, 1000);
    EXPECT_EQ(first.MarginTop, 2000);
    EXPECT_EQ(first.MarginRight, 3000);
    EXPECT_EQ(first.MarginBottom, 4000);
    EXPECT_EQ(first.Duplex, ksdpVertical);
    EXPECT_EQ(first.TemplatePageNo, 3);
    EXPECT_EQ(first.PrintMetrics, paper.PrintMetrics);
    EXPECT_EQ(first.BackgroundIndex, 1) << "the last background";
    EXPECT_FALSE(first.IsCompressed()) << "the page being built stays open";

    // With ShowBackPicture off, the page's background index is 0.
    paper.ShowBackPicture = false;
    TKSEndPage& second = report.EndPages.Add(paper, 3);
    EXPECT_EQ(second.BackgroundIndex, 0);
    EXPECT_TRUE(first.IsCompressed());
    EXPECT_FALSE(second.IsCompressed());
    // LoadPage decompresses the finished first page and rebuilds its memos from the records.
    ASSERT_TRUE(report.EndPages.LoadPage(0, false));
    EXPECT_EQ(texts(*report.EndPages.Page(0)->LoadedPage()),
              (std::vector<std::string>{"Memo1:Hello", "Memo1:second line", "Memo2:\xC4\xE3\xBA\xC3"}));
}

TEST_F(EndPagesTest, AddFiresReportAndPageBeginPageWithThePreparedPageNumber)
{
    std::vector<std::string> fired;
    // The first event argument is the prepared page number. The report's handler fires before the
    // page's, and both see PreparedPageNo, 4.
    report.OnBeginPage.code = [&](objectmodel::Object*, objectmodel::EventArgs& args) {
        fired.push_back("report " + std::to_string(args.at(0).toInt64()));
    };
    paper.OnBeginPage.code = [&](objectmodel::Object*, objectmodel::EventArgs& args) {
        fired.push_back("page " + std::to_string(args.at(0).toInt64()));
    };
    report.PreparedPageNo = 4;
    report.EndPages.Add(paper, 1);
    EXPECT_EQ(fired, (std::vector<std::string>{"report 4", "page 4"}));
}

TEST_F(EndPagesTest, InsertDeleteExchangeAndIndexesOutsideTheList)
{
    TKSEndPages& pages = report.EndPages;
    // Without compression, Add keeps the pages as they are, so this test checks only order and
    // bounds.
    pages.Compressed = false;
    for (int n : {1, 2, 3})
        pages.Add(paper, n);
    // [1, 2, 3] becomes [1, 9, 2, 3], then the clamped insert gives [1, 9, 2, 3, 8]. Delete(0)
    // leaves [9, 2, 3, 8], the two out-of-range deletes change nothing, and Exchange(0, 3) gives
    // [8, 2, 3, 9].
    pages.Insert(1, paper, 9);
    pages.Insert(99, paper, 8);  // clamped to the end
    auto order = [&] {
        std::vector<int> out;
        for (int i = 0; i < pages.Count(); ++i)
            out.push_back(pages.Page(i)->TemplatePageNo);
        return out;
    };
    EXPECT_EQ(order(), (std::vector<int>{1, 9, 2, 3, 8}));
    pages.Delete(0);
    pages.Delete(-1);
    pages.Delete(42);
    pages.Exchange(0, 3);
    EXPECT_EQ(order(), (std::vector<int>{8, 2, 3, 9}));
    // Page returns null for a bad index, and Delete ignores one, but Exchange and Background throw
    // RangeError.
    EXPECT_EQ(pages.Page(-1), nullptr);
    EXPECT_EQ(pages.Page(4), nullptr);
    EXPECT_THROW(pages.Exchange(0, 4), platform::RangeError);
    EXPECT_THROW(pages.Background(0), platform::RangeError);
    EXPECT_EQ(pages.LoadPage(7, false), nullptr);
    pages.Outline.push_back("x");
    pages.AddBackground({});
    // Clear also empties the backgrounds and the outline, not only the pages.
    pages.Clear();
    EXPECT_EQ(pages.Count(), 0);
    EXPECT_EQ(pages.BackgroundCount(), 0);
    EXPECT_TRUE(pages.Outline.empty());
}

TEST_F(EndPagesTest, NothingIsCompressedWhenTheListIsNot)
{
    report.EndPages.Compressed = false;
    addPage(report.EndPages, paper, kTwoMemos);
    addPage(report.EndPages, paper, kTwoMemos);
    // Finishing a page does not compress it while the list's Compressed is off.
    report.EndPages.FinishPage(1);
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(report.EndPages.Page(i)->IsCompressed());
}

// Every level, with and without the thread, keeps the same objects.
TEST_F(EndPagesTest, LevelsAndThreadGiveTheSameDecompressedContent)
{
    TKSReport plainReport;
    plainReport.EndPages.Compressed = false;
    addPage(plainReport.EndPages, paper, kTwoMemos);
    // The bytes of an uncompressed page are the reference that every level and thread combination
    // must decompress to.
    const std::string expected = plainReport.EndPages.Page(0)->DecompressedBytes();
    ASSERT_FALSE(expected.empty());

    for (bool thread : {false, true})
        for (TKSCompressionLevel level : {kszcNone, kszcFastest, kszcDefault, kszcMax}) {
            SCOPED_TRACE(::testing::Message() << "thread " << thread << " level " << level);
            TKSReport r;
            r.CompressLevel = level;
            r.CompressThread = thread;
            for (int i = 0; i < 3; ++i)
                addPage(r.EndPages, paper, kTwoMemos);
            // Add finishes only the page before it, so the last page needs an explicit FinishPage
            // before it is checked.
            r.EndPages.FinishPage(2);
            for (int i = 0; i < 3; ++i) {
                TKSEndPage& page = *r.EndPages.Page(i);
                EXPECT_TRUE(page.IsCompressed());
                EXPECT_EQ(page.DecompressedBytes(), expected);
                EXPECT_TRUE(page.CompressionDone());
                // After compression the page's stream holds the zlib data itself, which decodes
                // alone to the same bytes.
                EXPECT_EQ(DecompressPageStream(page.Stream().bytes()), expected) << "stream swapped in";
            }
        }
}

TEST_F(EndPagesTest, PagesFreedWhileTheThreadCompressesDoNotCrash)
{
    report.CompressThread = true;
    for (int i = 0; i < 20; ++i)
        addPage(report.EndPages, paper, kTwoMemos);
    // Clear runs while background compression may still be working on the pages it removes.
    report.EndPages.Clear();
    EXPECT_EQ(report.EndPages.Count(), 0);
}

// --- loading, writing back, freeing ------------------------------------------

TEST_F(EndPagesTest, LoadedObjectsHaveThePagePaperAndTheirPreparedGeometry)
{
    paper.MarginLeft = 12000;
    addPage(report.EndPages, paper, kTwoMemos);
    // The page is finished first so that LoadPage rebuilds it from the compressed stream.
    report.EndPages.FinishPage(0);
    TKSReportPage* loaded = report.EndPages.LoadPage(0, false);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->MarginLeft, 12000);
    EXPECT_EQ(loaded->PageWidth, paper.PageWidth);
    ASSERT_EQ(loaded->Objects().size(), 2u);
    TKSView& memo = *loaded->Objects()[1];
    EXPECT_EQ(memo.Name(), "Memo2");
    EXPECT_EQ(memo.ObjectType, ksgtMemo);
    EXPECT_EQ(memo.umLeft, 20000);
    EXPECT_EQ(memo.umTop, 40000);
    EXPECT_EQ(memo.umWidth, 50000);
    EXPECT_EQ(memo.umHeight, 10000);
    // Loaded objects are marked as prepared and linked to the report and to the loaded page.
    EXPECT_TRUE(memo.PreparedForm);
    EXPECT_EQ(memo.ParentReport, &report);
    EXPECT_EQ(memo.ParentPage, loaded);
}

// A type byte above 100 ends a page's objects; a record that cannot be read
// makes the page damaged, however much of it was read: drawn, exported or
// printed as it is it would pass for a page with fewer objects, or none.
TEST_F(EndPagesTest, DamagedObjectStreamsAreAnErrorNotFewerObjects)
{
    struct Case {
        const char* what;
        std::vector<MemoSpec> objects;  // before the tail
        std::string tail;
        const char* error;  // none: the objects before the tail are the page
    } cases[] = {
        {"type above 100 ends the page", {kTwoMemos[0]}, std::string("\x65") + "garbage behind", nullptr},
        {"unknown add-in class", {kTwoMemos[0]}, std::string("\x64\x05\x00NoSuchClass"), "object 2 cannot be read"},
        {"truncated record", {kTwoMemos[0]}, std::string("\x00\x07\x00", 3), "object 2 cannot be read"},
        {"truncated first record", {}, std::string("\x00\x07\x00", 3), "object 1 cannot be read"},
        {"type without an object", {kTwoMemos[0]}, std::string("\x03junk"), "no object has the type 3"},
    };
    // The same tails are tried on plain and compressed pages, since the two are read back along
    // different paths.
    for (bool compressed : {false, true}) {
        report.EndPages.Compressed = compressed;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (compressed ? ", compressed" : ""));
            report.EndPages.Clear();
            TKSEndPage& page = addPage(report.EndPages, paper, c.objects);
            // The tail is written straight onto the page stream after the memo records, before the
            // page is finished.
            page.Stream().write(c.tail.data(), c.tail.size());
            report.EndPages.FinishPage(0);
            if (!c.error) {
                TKSReportPage* loaded = report.EndPages.LoadPage(0, false);
                ASSERT_NE(loaded, nullptr);
                ASSERT_EQ(loaded->Objects().size(), 1u);
                EXPECT_EQ(loaded->Objects()[0]->Name(), "Memo1");
                continue;
            }
            try {
                report.EndPages.LoadPage(0, false);
                ADD_FAILURE() << "loaded";
            } catch (const EKSReportError& error) {
                EXPECT_NE(std::string(error.what()).find("Damaged prepared page"), std::string::npos) << error.what();
                // Objects are counted from 1, so a failing record after one good memo is object 2,
                // and on an empty page it is object 1.
                EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos) << error.what();
            }
        }
    }
}

TEST_F(EndPagesTest, WriteBackStoresEditedObjectsAndCompressesAgain)
{
    addPage(report.EndPages, paper, kTwoMemos);
    report.EndPages.FinishPage(0);
    TKSReportPage* loaded = report.EndPages.LoadPage(0, false);
    ASSERT_NE(loaded, nullptr);
    // 10000 + 1234 = 11234, checked after the page has been freed and loaded again.
    loaded->Objects()[0]->umLeft += 1234;
    loaded->Objects()[1]->Memo = {"changed"};
    // WriteBack serialises the loaded objects back into the page and compresses it again, so the
    // edits survive FreePage.
    report.EndPages.WriteBack(0);
    EXPECT_TRUE(report.EndPages.Page(0)->IsCompressed());
    report.EndPages.FreePage(0);
    EXPECT_EQ(report.EndPages.Page(0)->LoadedPage(), nullptr);

    loaded = report.EndPages.LoadPage(0, false);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Objects()[0]->umLeft, 11234);
    EXPECT_EQ(texts(*loaded),
              (std::vector<std::string>{"Memo1:Hello", "Memo1:second line", "Memo2:changed"}));
}

TEST_F(EndPagesTest, FreeingTheDrawnPageClearsTheReportsCurrentPage)
{
    addPage(report.EndPages, paper, kTwoMemos);
    graphics::ImageCanvas canvas(200, 280);
    report.EndPages.DrawPage(0, canvas, {0, 0, 200, 280});
    // Drawing loads the page and makes it the report's current page.
    EXPECT_EQ(report.CurPage, report.EndPages.Page(0)->LoadedPage());
    report.EndPages.FreePage(0);
    // Freeing that page resets CurPage, so it does not point at a page that no longer exists.
    // Clear does the same after the next draw.
    EXPECT_EQ(report.CurPage, nullptr);
    report.EndPages.DrawPage(0, canvas, {0, 0, 200, 280});
    report.EndPages.Clear();
    EXPECT_EQ(report.CurPage, nullptr);
}

// --- drawing --------------------------------------------------------------------

TEST_F(EndPagesTest, DrawingAPageTwiceGivesTheSameOutput)
{
    addPage(report.EndPages, paper, kTwoMemos);
    report.EndPages.FinishPage(0);
    const int w = paper.PaperWidthInPixels(), h = paper.PaperHeightInPixels();
    graphics::ImageCanvas first(w, h), second(w, h), third(w, h);
    // Three draws: from the compressed page, after a free and reload, and while it is still
    // loaded. All must match, and over 100 inked pixels shows the image is not blank.
    report.EndPages.DrawPage(0, first, {0, 0, w, h});
    report.EndPages.FreePage(0);
    report.EndPages.DrawPage(0, second, {0, 0, w, h});
    report.EndPages.DrawPage(0, third, {0, 0, w, h});  // still loaded
    EXPECT_GT(inkPixels(first), 100);
    EXPECT_TRUE(sameImage(first, second));
    EXPECT_TRUE(sameImage(first, third));
}

TEST_F(EndPagesTest, DrawingScalesIntoTheRectangleInsideTheMargins)
{
    // A 10 mm margin is 10 / 25.4 × 96 = 37.8 pixels, rounded to 38 at full size, 19 in the
    // half-size rectangle, and shifted by the rectangle's origin to 30 + 38 = 68 and 50 + 38 = 88.
    paper.MarginLeft = paper.MarginTop = 10000;
    // A frame at the printable area's top-left corner: its first ink is at
    // the margin (37.8 pixels at 100 %) scaled, plus the rectangle's origin.
    addPage(report.EndPages, paper, {{"Memo1", 0, 0, 20000, 20000, {}}});
    const int w = paper.PaperWidthInPixels(), h = paper.PaperHeightInPixels();
    struct Case {
        graphics::Rect r;
        int left, top;
    } cases[] = {
        {{0, 0, w, h}, 38, 38},
        {{0, 0, w / 2, h / 2}, 19, 19},
        {{30, 50, 30 + w, 50 + h}, 68, 88},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.r.left);
        graphics::ImageCanvas canvas(w + 40, h + 60);
        report.EndPages.DrawPage(0, canvas, c.r);
        // Columns are scanned for the first inked x and rows for the first inked y, each stopping
        // at the first hit.
        int firstX = -1, firstY = -1;
        for (int x = 0; x < canvas.width() && firstX < 0; ++x)
            for (int y = 0; y < canvas.height(); ++y)
                if (canvas.pixel(x, y) != 0xFFFFFF) {
                    firstX = x;
                    break;
                }
        for (int y = 0; y < canvas.height() && firstY < 0; ++y)
            for (int x = 0; x < canvas.width(); ++x)
                if (canvas.pixel(x, y) != 0xFFFFFF) {
                    firstY = y;
                    break;
                }
        EXPECT_NEAR(firstX, c.left, 1);
        EXPECT_NEAR(firstY, c.top, 1);
    }
}

TEST_F(EndPagesTest, ObjectsOutsideTheClipAndNonPrintableOnesAreLeftOut)
{
    // Memo1 at the top, Memo2 (not printable) far below it.
    addPage(report.EndPages, paper,
            {{"Memo1", 0, 0, 40000, 10000, {"top"}}, {"Memo2", 0, 200000, 40000, 10000, {"low"}, false}});
    const int w = paper.PaperWidthInPixels(), h = paper.PaperHeightInPixels();
    // Memo1 lies above the split. The full draw must leave ink below the split, which only Memo2
    // can give.
    const int split = h / 2;
    auto inkBelow = [&](const graphics::ImageCanvas& c) {
        int ink = 0;
        for (int y = split; y < c.height(); ++y)
            for (int x = 0; x < c.width(); ++x)
                ink += c.pixel(x, y) != 0xFFFFFF;
        return ink;
    };
    graphics::ImageCanvas all(w, h);
    report.EndPages.DrawPage(0, all, {0, 0, w, h});
    ASSERT_GT(inkBelow(all), 0);

    graphics::ImageCanvas clipped(w, h);
    // The clip region covers only the top half, so nothing may be drawn below the split while
    // Memo1 still is.
    clipped.selectClipRegion(QRegion(0, 0, w, split));
    report.EndPages.DrawPage(0, clipped, {0, 0, w, h});
    clipped.selectClipRegion(std::nullopt);
    EXPECT_EQ(inkBelow(clipped), 0);
    EXPECT_GT(inkPixels(clipped), 0) << "the visible object is drawn";

    struct Case {
        bool printBackground;
        bool lowDrawn;
    } cases[] = {{true, true}, {false, false}};
    for (const Case& c : cases) {
        graphics::ImageCanvas printed(w, h);
        report.SetPrintBackground(c.printBackground);
        // The last argument draws for printing, where the non-printable Memo2 appears only when
        // PrintBackground is on.
        report.EndPages.DrawPage(0, printed, {0, 0, w, h}, true);
        EXPECT_EQ(inkBelow(printed) > 0, c.lowDrawn) << "print background " << c.printBackground;
        EXPECT_EQ(report.DocMode(), ksdmPrinting);
    }
    // At a print scale of 50, the same call draws in previewing mode instead of printing mode.
    report.PrintScale = 50;
    graphics::ImageCanvas scaled(w, h);
    report.EndPages.DrawPage(0, scaled, {0, 0, w, h}, true);
    EXPECT_EQ(report.DocMode(), ksdmPreviewing) << "scaled printing";
}

TEST_F(EndPagesTest, UndecodablePageDataDrawsNothing)
{
    report.EndPages.Compressed = false;
    TKSEndPage& page = report.EndPages.Add(paper, 1);
    // The stream is flagged as compressed but cannot be decoded, so DrawPage must draw nothing
    // without throwing, while LoadPage throws.
    page.SetStream(streams::MemoryStream(std::string_view("\x78\x9C garbage")), true);
    graphics::ImageCanvas canvas(100, 100);
    EXPECT_NO_THROW(report.EndPages.DrawPage(0, canvas, {0, 0, 100, 100}));
    EXPECT_EQ(inkPixels(canvas), 0);
    EXPECT_THROW(report.EndPages.LoadPage(0, false), std::runtime_error);
}
