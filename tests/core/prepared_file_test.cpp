// The prepared-report file: round trips, every stored version, compression
// matched to the report's setting, the wrong-magic message, and a fuzzed loader.
#include "endpages_support.h"

#include "core/report_error.h"
#include "core/reportpage.h"
#include "graphics/image_canvas.h"
#include "graphics/picture_record.h"
#include "objects/barcode.h"
#include "platform/dialogs.h"
#include "platform/uitexts.h"
#include "script/fm.h"
#include "support/captured_boxes.h"
#include "support/fuzz_run.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <zlib.h>

#include <chrono>
#include <random>

using namespace endpages_test;

namespace {

// The trailing 0x1A byte belongs to the signature, so a cut-off prefix such as kMagic.substr(0,
// 10) is refused like any other wrong signature.
const std::string kMagic = std::string("Tabellomatics Prepared Report File") + '\x1A';

// Tests compare a loaded page's DecompressedBytes() with a fresh call for the same text, so the
// output must depend on nothing but the text: two memo records, the second 7000 lower and carrying
// the text plus " 2".
std::string plainPage(const std::string& text)
{
    streams::MemoryStream s;
    writeMemo(s, {"Memo1", 1000, 2000, 30000, 5000, {text}});
    writeMemo(s, {"Memo2", 1000, 9000, 30000, 5000, {text + " 2"}});
    return s.toString();
}

// Barcodes of three symbologies, as the page builder writes them.
std::string barcodePage()
{
    streams::MemoryStream s;
    const std::pair<TKSSymbology, const char*> codes[] = {
        {ksbcQRCode, "https://example.com/a"}, {ksbcEAN13, "590123412345"}, {ksbcPDF417, "stacked"}};
    // Each code starts 25000 below the previous one (1000, 26000, 51000), so the three 20000-high
    // codes never overlap.
    int top = 1000;
    for (const auto& [symbology, text] : codes) {
        TKSBarCodeView code;
        code.Symbology = symbology;
        code.RotationType = ksrt90;
        code.umLeft = 1000, code.umTop = top, code.umWidth = 40000, code.umHeight = 20000;
        code.Memo1 = {text};
        code.WriteObjectRecord(s);
        top += 25000;
    }
    return s.toString();
}

// A prepared-report file of any version, written field by field as that
// version stored it.
struct OldFile {
    // 62 is the newest version the loader accepts; the damaged-file test expects a file claiming
    // 63 to be refused.
    int version = 62;
    bool compressed = false;
    std::vector<std::string> plainPages;
    // The bomb test sets this to store an already deflated stream unchanged under a compressed
    // flag.
    bool pagesAsIs = false;  // plainPages hold the stored bytes already
    int pageWidth = 2000, pageHeight = 1500;  // tenths of a millimetre
    // Where bytes() put the counts and the first page's end position.
    mutable std::size_t backgroundCountAt = 0, pageCountAt = 0;

    // Fields appear or vanish by version exactly where the loader expects them, so every case in
    // the versions test must keep to this order.
    std::string bytes() const
    {
        streams::MemoryStream s;
        writeString(s, kMagic);
        writeByte(s, static_cast<std::uint8_t>(version));
        // Files below 54 have neither the compression flag nor the byte after it; for them the
        // versions test expects the report's own Flag2 to stay false.
        if (version >= 54) {
            writeBoolean(s, compressed);
            writeByte(s, 1);
        }
        // Offsets are recorded as bytes() writes them, so the damaged-file test can overwrite the
        // counts in place. The members are mutable because bytes() is const.
        backgroundCountAt = static_cast<std::size_t>(s.position());
        // One background: four integers, an empty picture, then the printer name. The versions
        // test reads Width back as 7, the third integer.
        writeInteger(s, 1);
        for (int value : {5, 6, 7, 8})
            writeInteger(s, value);
        writePicture(s, nullptr);
        writeString(s, "Virtual Printer");
        // Versions above 55 store five description strings. The first becomes
        // ReportInfo.ReportTitle.
        if (version > 55)
            for (const char* text : {"Title", "I2", "I3", "I4", "I5"})
                writeString(s, text);
        // Versions above 56 store an integer, the script, and a one-entry outline. That is why
        // hasScript also decides Outline.size() in the versions test.
        if (version > 56) {
            writeInteger(s, 0);
            writeTextBlock(s, {"begin", "end."});
            writeTextBlock(s, {"Entry\x01" "0\x01" "12\x01" "0"});
        }
        // The end-position slot directly follows this 4-byte count, so the damaged-file test finds
        // it at pageCountAt + 4.
        pageCountAt = static_cast<std::size_t>(s.position());
        writeInteger(s, static_cast<std::int32_t>(plainPages.size()));
        for (const std::string& plain : plainPages) {
            // The reserved slot is filled by patchEndPosition once the page's data is written,
            // giving the offset where the next page begins.
            const std::int64_t at = writeEndPositionPlaceholder(s);
            // The header values (size 256, orientation 1, bin 15, margins, duplex 2) are the ones
            // the versions test expects to read back for every version.
            writeWord(s, 256);
            writeInteger(s, pageWidth);
            writeInteger(s, pageHeight);
            writeByte(s, 1);
            writeInteger(s, 15);
            for (int margin : {1000, 2000, 3000, 4000})
                writeInteger(s, margin);
            writeByte(s, 2);
            // NewPrintJob is stored from 55 on, and the background index (3) only above 61; older
            // pages read false and 0.
            if (version >= 55)
                writeBoolean(s, true);
            if (version > 61)
                writeInteger(s, 3);
            // Below 54 the data is always plain, since such files cannot flag compression.
            const std::string data =
                version >= 54 && compressed && !pagesAsIs ? CompressPageStream(plain, kszcMax) : plain;
            s.write(data.data(), data.size());
            patchEndPosition(s, at);
        }
        return s.toString();
    }
};

class PreparedFileTest : public ::testing::Test {
protected:
    // setUpEngine runs before every test.
    void SetUp() override { setUpEngine(); }

    // Two pages of two text objects and a background picture whose bytes no
    // decoder understands (kept unchanged).
    void buildPages(TKSReport& report)
    {
        // The file names the virtual printer: build on a page made for it too,
        // so that the pages read back have the metrics they were built with.
        report.SelectPrinter("Virtual Printer");
        TKSReportPage a4;
        // The background's bytes are not a decodable picture. The round-trip test checks that they
        // come back unchanged.
        TKSBkPicture background{3, 4, 50, 60, std::make_shared<graphics::Graphic>(graphics::GraphicKind::Jpeg)};
        background.Picture->loadFromBytes("not really a jpeg");
        report.EndPages.AddBackground(background);
        a4.ChangePaper(9, 2100, 2970, 65535, kspoPortrait);
        a4.NewPrintJob = true;
        for (const char* text : {"first", "second"}) {
            TKSEndPage& page = report.EndPages.Add(a4, 1);
            const std::string plain = plainPage(text);
            page.Stream().write(plain.data(), plain.size());
        }
        // Only the second page is marked; the round-trip test expects NewPrintJob false on page 0
        // and true on page 1.
        report.EndPages.Page(1)->NewPrintJob = true;
        report.EndPages.FinishPage(1);
        // Outline entries are fields joined by \x01 bytes.
        report.EndPages.Outline = {"Top\x01" "0\x01" "0\x01" "0", "Two\x01" "1\x01" "5\x01" "1"};
        report.ReportInfo = {"Title", "Two", "Three", "Four", "Five"};
        report.Script = {"begin", "end."};
        report.PrinterName = "Virtual Printer";
    }

    // Saving to a string lets tests compare whole files byte for byte.
    static std::string saved(TKSReport& report)
    {
        streams::MemoryStream s;
        report.SavePreparedToStream(s);
        return s.toString();
    }

    // A failing ASSERT_TRUE here ends only this helper, not the calling test, so callers go on to
    // check what was loaded.
    static void load(TKSReport& report, const std::string& bytes)
    {
        streams::MemoryStream s{std::string_view(bytes)};
        ASSERT_TRUE(report.LoadPreparedFromStream(s));
    }

    // A default page that tests pass to EndPages.Add when they need a page.
    TKSReportPage paper;
};

} // namespace

TEST_F(PreparedFileTest, RoundTripKeepsPagesBackgroundsOutlineAndDescription)
{
    TKSReport source;
    buildPages(source);
    const std::string bytes = saved(source);

    TKSReport target;
    load(target, bytes);
    TKSEndPages& pages = target.EndPages;
    ASSERT_EQ(pages.Count(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const TKSEndPage& a = *source.EndPages.Page(i);
        TKSEndPage& b = *pages.Page(i);
        EXPECT_EQ(b.PageSize, a.PageSize);
        EXPECT_EQ(b.PageWidth, a.PageWidth);
        EXPECT_EQ(b.PageHeight, a.PageHeight);
        EXPECT_EQ(b.PageOrientation, a.PageOrientation);
        EXPECT_EQ(b.PageBin, a.PageBin);
        EXPECT_EQ(b.MarginLeft, a.MarginLeft);
        EXPECT_EQ(b.MarginBottom, a.MarginBottom);
        EXPECT_EQ(b.NewPrintJob, i == 1);
        EXPECT_EQ(b.PrintMetrics, a.PrintMetrics);
        EXPECT_TRUE(b.IsCompressed());
        EXPECT_EQ(b.DecompressedBytes(), plainPage(i == 0 ? "first" : "second"));
    }
    ASSERT_EQ(pages.BackgroundCount(), 1);
    EXPECT_EQ(pages.Background(0).Left, 3);
    EXPECT_EQ(pages.Background(0).Height, 60);
    ASSERT_TRUE(pages.Background(0).Picture);
    EXPECT_EQ(pages.Background(0).Picture->bytes(), "not really a jpeg");
    EXPECT_EQ(pages.Outline, source.EndPages.Outline);
    EXPECT_EQ(target.ReportInfo.ReportInfo5, "Five");
    EXPECT_EQ(target.Script, source.Script);
    EXPECT_EQ(target.PrinterName, "Virtual Printer");
    // The second save reproduces the first file byte for byte, which needs every field, including
    // the undecodable picture bytes, to survive the round trip.
    EXPECT_EQ(saved(target), bytes) << "saving what was loaded gives the same file";
}

TEST_F(PreparedFileTest, FileAndMemoryCompressionFollowTheReportsSetting)
{
    // The file's flag follows the saving report's level, while whether pages are held compressed
    // in memory follows the loading report's level. For example, saving at kszcMax and loading at
    // kszcNone gives flag 1 but pages held plain.
    struct Case {
        TKSCompressionLevel saveLevel, loadLevel;
        bool fileFlag, heldCompressed;
    } cases[] = {
        {kszcNone, kszcNone, false, false},
        {kszcNone, kszcDefault, false, true},
        {kszcMax, kszcNone, true, false},
        {kszcFastest, kszcMax, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.saveLevel << " -> " << c.loadLevel);
        TKSReport source;
        source.CompressLevel = c.saveLevel;
        source.EndPages.Compressed = c.saveLevel != kszcNone;
        buildPages(source);
        const std::string bytes = saved(source);
        // The version byte sits 2 bytes past the signature's length (the newer-version case
        // overwrites it at 2 + kMagic.size()), and the compression flag follows that byte.
        const std::size_t flagAt = 2 + kMagic.size() + 1;
        EXPECT_EQ(bytes.at(flagAt), c.fileFlag ? 1 : 0);

        TKSReport target;
        target.CompressLevel = c.loadLevel;
        load(target, bytes);
        EXPECT_EQ(target.EndPages.Compressed, c.heldCompressed);
        for (int i = 0; i < target.EndPages.Count(); ++i) {
            TKSEndPage& page = *target.EndPages.Page(i);
            EXPECT_EQ(page.IsCompressed(), c.heldCompressed);
            EXPECT_EQ(page.DecompressedBytes(), plainPage(i == 0 ? "first" : "second"));
        }
    }
}

TEST_F(PreparedFileTest, EveryStoredVersionReadsItsOwnFields)
{
    struct Case {
        int version;
        bool compressed;      // as written (versions below 54 cannot say so)
        bool hasDescription;  // > 55
        bool hasScript;       // > 56
        bool newPrintJob;     // >= 55
        int backgroundIndex;  // > 61
    } cases[] = {
        {53, false, false, false, false, 0}, {54, true, false, false, false, 0},
        {55, true, false, false, true, 0},   {56, false, true, false, true, 0},
        {57, true, true, true, true, 0},     {61, true, true, true, true, 0},
        {62, true, true, true, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        // Two pages are written plain or compressed as the case says; below 54 they are plain
        // whatever the case says.
        OldFile file{c.version, c.compressed, {plainPage("a"), plainPage("b")}};
        TKSReport report;
        // Each sentinel must survive exactly when the version does not store that field.
        report.EndPages.Flag2 = false;
        // No compression at load, so every page is held plain whatever the file says, which is why
        // IsCompressed() must be false.
        report.CompressLevel = kszcNone;
        report.ReportInfo.ReportTitle = "kept";
        report.Script = {"kept"};
        load(report, file.bytes());
        ASSERT_EQ(report.EndPages.Count(), 2);
        EXPECT_EQ(report.EndPages.Flag2, c.version >= 54) << "below 54 the report's value stays";
        EXPECT_EQ(report.ReportInfo.ReportTitle, c.hasDescription ? "Title" : "kept");
        const std::vector<std::string> script = c.hasScript ? std::vector<std::string>{"begin", "end."}
                                                            : std::vector<std::string>{"kept"};
        EXPECT_EQ(report.Script, script);
        EXPECT_EQ(report.EndPages.Outline.size(), c.hasScript ? 1u : 0u);
        ASSERT_EQ(report.EndPages.BackgroundCount(), 1);
        EXPECT_EQ(report.EndPages.Background(0).Width, 7);
        EXPECT_EQ(report.PrinterName, "Virtual Printer");
        for (int i = 0; i < 2; ++i) {
            TKSEndPage& page = *report.EndPages.Page(i);
            EXPECT_EQ(page.PageSize, 256);
            EXPECT_EQ(page.PageWidth, 2000);
            EXPECT_EQ(page.PageHeight, 1500);
            EXPECT_EQ(page.PageOrientation, 1);
            EXPECT_EQ(page.PageBin, 15);
            EXPECT_EQ(page.MarginTop, 2000);
            EXPECT_EQ(page.MarginRight, 3000);
            EXPECT_EQ(page.Duplex, 2);
            EXPECT_EQ(page.NewPrintJob, c.newPrintJob);
            EXPECT_EQ(page.BackgroundIndex, c.backgroundIndex);
            EXPECT_FALSE(page.IsCompressed());
            EXPECT_EQ(page.DecompressedBytes(), plainPage(i == 0 ? "a" : "b"));
            // The pixel width comes from the page's own 2000-wide paper, not from the printer the
            // report had selected.
            EXPECT_EQ(page.PrintMetrics.PageWidthPixels, 756) << "metrics of the page's own paper";
        }
    }
}

TEST_F(PreparedFileTest, WrongMagicShowsTheMessageAndLoadsNothing)
{
    // The inputs are a different file's signature, an empty stream, two bytes, and a signature cut
    // short. Each must show exactly one error box.
    for (std::string bytes : {std::string("Tabellomatics Report File 3.0 is a template"), std::string(""),
                              std::string("\x30\x00", 2), kMagic.substr(0, 10)}) {
        CapturedBoxes capture;
        TKSReport report;
        report.EndPages.Add(paper, 1);  // cleared by the load
        streams::MemoryStream s{std::string_view(bytes)};
        EXPECT_FALSE(report.LoadPreparedFromStream(s));
        EXPECT_EQ(report.EndPages.Count(), 0);
        ASSERT_EQ(capture.shown.size(), 1u);
        EXPECT_EQ(capture.shown[0].text, platform::loadText(47501));
        EXPECT_EQ(capture.shown[0].caption, platform::loadText(47206));
        EXPECT_EQ(capture.shown[0].flags & platform::MB_ICONMASK, platform::MB_ICONERROR);
    }
}

TEST_F(PreparedFileTest, FilesOnDiskAndAMissingFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("report.ksp").toStdString();
    TKSReport source;
    buildPages(source);
    source.SavePreparedReport(path);

    CapturedBoxes capture;
    TKSReport target;
    std::vector<std::pair<int, int>> progress;
    target.OnLoadProgress = [&](int page, int count) { progress.emplace_back(page, count); };
    EXPECT_TRUE(target.LoadPreparedReport(path));
    EXPECT_EQ(target.EndPages.Count(), 2);
    // Progress is reported once per page as (page number counted from 1, page count).
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 2}, {2, 2}}));
    // A missing file returns false without a message box and keeps the two pages already loaded.
    EXPECT_FALSE(target.LoadPreparedReport(dir.filePath("missing.ksp").toStdString()));
    EXPECT_EQ(target.EndPages.Count(), 2) << "a missing file changes nothing";
    EXPECT_TRUE(capture.shown.empty());
}

TEST_F(PreparedFileTest, ScriptsFromAFileMayNotCallExternalRoutines)
{
    TKSReport report;
    // Allowing external routines before the load shows that the load itself turns them off.
    report.Interpreter().AllowExternalRoutines = true;
    load(report, OldFile{62, false, {plainPage("x")}}.bytes());
    EXPECT_FALSE(report.Interpreter().AllowExternalRoutines);
}

TEST_F(PreparedFileTest, SavingWhileBuildingFinishesTheOpenPage)
{
    TKSReport report;
    buildPages(report);
    // The page is added after buildPages and left open and uncompressed. Saving must finish it so
    // that it reads back as the third page.
    TKSEndPage& open = report.EndPages.Add(paper, 1);
    const std::string plain = plainPage("open");
    open.Stream().write(plain.data(), plain.size());
    ASSERT_FALSE(open.IsCompressed());
    TKSReport target;
    load(target, saved(report));
    ASSERT_EQ(target.EndPages.Count(), 3);
    EXPECT_EQ(target.EndPages.Page(2)->DecompressedBytes(), plain);
}

// --- damaged files -----------------------------------------------------------

namespace {

// Deflates inflatedBytes of zeros in 1 MiB chunks, giving a small stream that inflates to a great
// size. For 300 << 20 the loop runs 300 times and only the last chunk uses Z_FINISH; any size that
// is not a multiple of 1 MiB rounds up.
std::string zlibBomb(std::size_t inflatedBytes)
{
    z_stream z{};
    deflateInit(&z, Z_BEST_COMPRESSION);
    std::vector<unsigned char> zeros(1 << 20, 0);
    std::string out;
    unsigned char buffer[1 << 16];
    for (std::size_t done = 0; done < inflatedBytes; done += zeros.size()) {
        z.next_in = zeros.data();
        z.avail_in = static_cast<uInt>(zeros.size());
        const int flush = done + zeros.size() >= inflatedBytes ? Z_FINISH : Z_NO_FLUSH;
        // deflate may hold more output than one buffer takes, so the inner loop repeats while the
        // buffer came back completely full.
        do {
            z.next_out = buffer;
            z.avail_out = sizeof buffer;
            deflate(&z, flush);
            out.append(reinterpret_cast<char*>(buffer), sizeof buffer - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return out;
}

// Writes value as 4 little-endian bytes. at() throws std::out_of_range when at + 3 is past the
// end.
void patchInteger(std::string& bytes, std::size_t at, std::int32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.at(at + i) = static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFF);
}

} // namespace

TEST_F(PreparedFileTest, DamagedFilesRaiseClearErrors)
{
    const OldFile file{62, true, {plainPage("a")}};
    const std::string good = file.bytes();
    const std::size_t backgroundCountAt = file.backgroundCountAt;
    const std::size_t pageCountAt = file.pageCountAt;
    const std::size_t endPositionAt = pageCountAt + 4;
    // The bomb inflates to 300 MiB, above the 256 MiB named in the expected message.
    OldFile bombFile{62, true, {zlibBomb(std::size_t(300) << 20)}};
    // Stored as is, so the already deflated bomb is not compressed a second time.
    bombFile.pagesAsIs = true;
    const std::string bomb = bombFile.bytes();

    struct Case {
        const char* what;
        std::string bytes;
        TKSCompressionLevel level;
        const char* message;
    } cases[] = {
        {"huge background count", [&] { auto b = good; patchInteger(b, backgroundCountAt, 0x7FFFFFFF); return b; }(),
         kszcFastest, "background picture count"},
        {"negative page count", [&] { auto b = good; patchInteger(b, pageCountAt, -1); return b; }(), kszcFastest,
         "page count"},
        {"end position backwards", [&] { auto b = good; patchInteger(b, endPositionAt, 3); return b; }(),
         kszcFastest, "end position"},
        {"end position past the end", [&] { auto b = good; patchInteger(b, endPositionAt, 1 << 30); return b; }(),
         kszcFastest, "end position"},
        {"truncated", good.substr(0, good.size() - 7), kszcNone, "Damaged"},
        {"newer version", [&] { auto b = good; b[2 + kMagic.size()] = 63; return b; }(), kszcFastest, "version 63"},
        {"decompression bomb", bomb, kszcNone, "inflates beyond 256 MiB"},
    };
    // Every case must throw. The return value is ignored, and afterwards the report must hold no
    // pages.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TKSReport report;
        report.CompressLevel = c.level;
        streams::MemoryStream s{std::string_view(c.bytes)};
        try {
            report.LoadPreparedFromStream(s);
            ADD_FAILURE() << "no error";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        EXPECT_EQ(report.EndPages.Count(), 0) << "nothing half-loaded";
    }
}

// Random damage to valid files: every load ends with pages or a clear error,
// and the pages that load are drawn at the sizes the preview draws them.
TEST_F(PreparedFileTest, FuzzedFilesNeverCrashOrHang)
{
    TKSReport source;
    buildPages(source);
    std::vector<std::string> seeds = {saved(source), OldFile{53, false, {plainPage("a")}}.bytes(),
                                      OldFile{62, false, {plainPage("b"), plainPage("c")}}.bytes(),
                                      OldFile{62, true, {plainPage("d")}}.bytes(),
                                      OldFile{62, false, {barcodePage()}}.bytes()};
    FuzzRun run("prepared", 700, 20240611);
    // Values around zero, both signs' extremes, 1 << 28, and pairs one apart such as 50000 and
    // 50001.
    const std::int32_t nasty[] = {-1, -100, 0, 1, 0x7FFFFFFF, std::int32_t(0x80000000), 1 << 28, 65535, 50000, 50001};

    CapturedBoxes capture;
    int loads = 0, failures = 0;
    while (run.next()) {
        std::string bytes = seeds[run.pick(seeds.size())];
        const int edits = 1 + static_cast<int>(run.pick(4));
        for (int e = 0; e < edits && !bytes.empty(); ++e) {
            // Edits are: truncate at a random length, flip one bit, overwrite 4 bytes with a nasty
            // integer, or insert one random byte.
            switch (run.pick(4)) {
            case 0: bytes.resize(run.pick(bytes.size())); break;
            case 1: bytes[run.pick(bytes.size())] ^= static_cast<char>(1 << run.pick(8)); break;
            case 2:
                // pick(size - 3) yields at most size - 4, so all four patched bytes stay inside
                // the string.
                if (bytes.size() > 4)
                    patchInteger(bytes, run.pick(bytes.size() - 3), nasty[run.pick(std::size(nasty))]);
                break;
            default: bytes.insert(run.pick(bytes.size()), 1, static_cast<char>(run.pick(256))); break;
            }
        }
        run.keep(bytes);
        TKSReport report;
        // Rounds alternate between holding pages plain and compressed, so both load paths meet the
        // damage.
        report.CompressLevel = run.round() % 2 ? kszcNone : kszcFastest;
        streams::MemoryStream s{std::string_view(bytes)};
        try {
            if (report.LoadPreparedFromStream(s)) {
                ++loads;
                for (int i = 0; i < report.EndPages.Count(); ++i)
                    drawAtPreviewSizes(report.EndPages, i);
            }
        } catch (const platform::Error& e) {
            ++failures;
            EXPECT_STRNE(e.what(), "");
        } catch (const std::exception& e) {
            run.finding(std::string("not an engine error: ") + e.what());
        }
    }
    EXPECT_EQ(run.findings(), 0);
    // Both counts must be nonzero, so the damage neither always loads nor always fails.
    EXPECT_GT(loads, 0);
    EXPECT_GT(failures, 0);
}

// A page a kilometre wide would ask the drawing for gigabytes: papers far
// beyond the largest of the paper table are refused at load, naming the page.
TEST_F(PreparedFileTest, AbsurdPapersAreRefusedNamingThePage)
{
    const struct {
        int width, height;
    } papers[] = {{10000000, 1500}, {2000, 100000}, {0, 0}, {-5, 1500}, {0x7FFFFFFF, 0x7FFFFFFF}};
    CapturedBoxes capture;
    for (const auto& size : papers) {
        SCOPED_TRACE(::testing::Message() << size.width << " x " << size.height);
        OldFile file{62, false, {plainPage("a"), plainPage("b")}};
        file.pageWidth = size.width;
        file.pageHeight = size.height;
        TKSReport report;
        streams::MemoryStream s{std::string_view(file.bytes())};
        try {
            report.LoadPreparedFromStream(s);
            ADD_FAILURE() << "loaded";
        } catch (const EKSReportError& e) {
            EXPECT_NE(std::string(e.what()).find("Prepared page 1 has a paper of"), std::string::npos) << e.what();
        }
        EXPECT_EQ(report.EndPages.Count(), 0);
    }
    OldFile largest{62, false, {plainPage("a")}};
    // A paper of exactly kMaxPaperLength on both sides still loads, so the limit is inclusive.
    largest.pageWidth = largest.pageHeight = kMaxPaperLength;
    TKSReport report;
    load(report, largest.bytes());
    EXPECT_EQ(report.EndPages.Count(), 1);
}

// A small compressed file may claim gigabytes page after page: the page
// data a file puts in memory is bounded as a whole, and pages are held
// compressed (as the preview holds them) when the report compresses.
TEST_F(PreparedFileTest, PageDataInMemoryIsBoundedForTheWholeFile)
{
    // 3 MiB of spaces per page makes 9 MiB inflated, above the 8 MiB LoadLimit. Pages 1 and 2 (6
    // MiB) fit, so the plain load must fail naming page 3.
    const std::string big(3 << 20, ' ');  // inflates from a few KB
    OldFile file{62, true, {big, big, big}};
    const std::string bytes = file.bytes();
    ASSERT_LT(bytes.size(), 100000u);

    TKSReport plain;
    plain.CompressLevel = kszcNone;
    plain.EndPages.LoadLimit = 8 << 20;
    streams::MemoryStream s{std::string_view(bytes)};
    try {
        plain.LoadPreparedFromStream(s);
        ADD_FAILURE() << "loaded";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("Prepared page 3"), std::string::npos) << e.what();
    }
    EXPECT_EQ(plain.EndPages.Count(), 0);

    TKSReport packed;
    // At the report's default level the pages are held compressed, and the same file loads all
    // three pages under the same limit.
    packed.EndPages.LoadLimit = 8 << 20;
    load(packed, bytes);
    ASSERT_EQ(packed.EndPages.Count(), 3);
    EXPECT_TRUE(packed.EndPages.Page(2)->IsCompressed());
}

// A page stream of millions of empty records would build millions of views:
// reading a page back stops with an error beyond kMaxObjectsPerPage objects.
TEST_F(PreparedFileTest, ObjectsPerPageAreBounded)
{
    streams::MemoryStream one;
    writeMemo(one, {"M", 0, 0, 10, 10, {}});
    std::string many;
    // The loop runs kMaxObjectsPerPage + 1 times, one record more than a page may hold.
    for (int i = 0; i <= kMaxObjectsPerPage; ++i)
        many += one.toString();
    TKSReport report;
    // Loading the file succeeds; the object limit is hit only when LoadPage reads the page's
    // records.
    load(report, OldFile{62, true, {many}}.bytes());
    try {
        report.EndPages.LoadPage(0, false);
        ADD_FAILURE() << "loaded";
    } catch (const EKSReportError& e) {
        EXPECT_NE(std::string(e.what()).find("more than " + std::to_string(kMaxObjectsPerPage) + " objects"),
                  std::string::npos)
            << e.what();
    }
    // After the refusal no partly built page remains attached.
    EXPECT_EQ(report.EndPages.Page(0)->LoadedPage(), nullptr);
    graphics::ImageCanvas canvas(80, 60);
    report.EndPages.DrawPage(0, canvas, {0, 0, 80, 60});  // draws nothing, raises nothing
}
