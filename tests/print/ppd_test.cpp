// Driver descriptions read into papers and bins: the fixture of the test
// print server's second queue, and descriptions with absurd counts and sizes,
// which are clamped before the engine holds anything of them.
#include "print/printsystem_cups.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>

namespace {

using print::readDriverDescription;

// TK_SOURCE_DIR is a string literal joined at compile time, and the trailing slash lets fixture
// file names be appended directly.
const std::string kFixtures = TK_SOURCE_DIR "/tests/print/fixtures/";

// Main keywords of a valid description with no paper or bin groups, so each test appends only the
// groups it exercises.
std::string header()
{
    return "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
           "*LanguageEncoding: ISOLatin1\n*PCFileName: \"ABSURD.PPD\"\n*Manufacturer: \"Test\"\n"
           "*Product: \"(Test)\"\n*ModelName: \"Absurd\"\n*ShortNickName: \"Absurd\"\n*NickName: \"Absurd\"\n"
           "*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n*ColorDevice: True\n";
}

class DriverDescriptionTest : public ::testing::Test {
protected:
    // Every call writes the same test.ppd and so replaces the previous one; binary mode keeps the
    // newlines byte for byte, and the stream's state is not checked.
    std::string write(const std::string& text)
    {
        const std::string path = dir.filePath("test.ppd").toStdString();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Removed with the fixture, so each test starts with an empty folder.
    QTemporaryDir dir;
};

TEST_F(DriverDescriptionTest, FixtureQueueDescribesItsPapersAndBins)
{
    std::string error;
    // On failure the result is empty and the reason is in error, which the assertion prints.
    auto caps = readDriverDescription(kFixtures + "tk-odd.ppd", error);
    ASSERT_TRUE(caps) << error;
    struct Paper {
        const char* keyword;
        const char* name;
        int width, height, left, top, right, bottom;
    };
    // Sizes and margins are in tenths of a millimetre, in the fixture's order; the zero-sized
    // paper is kept rather than dropped.
    const Paper expected[] = {
        {"Letter", "Letter", 2159, 2794, 64, 127, 64, 127},
        {"A4", "A4", 2099, 2971, 64, 127, 64, 127},
        {"Zero", "Zero Size", 0, 0, 0, 0, 0, 0},
        {"USER", "User Size", 1000, 1500, 0, 0, 0, 0},
        {"Photo4x6", "Photo 4 x 6", 1016, 1524, 0, 0, 0, 0},
        {"EnvDL", "Envelope DL", 1100, 2200, 42, 42, 42, 42},
    };
    // Asserting the count first keeps expected[i] in bounds in the loop.
    ASSERT_EQ(caps->media.size(), std::size(expected));
    for (std::size_t i = 0; i < caps->media.size(); ++i) {
        const print::PrintMedia& m = caps->media[i];
        const Paper& e = expected[i];
        SCOPED_TRACE(e.keyword);
        EXPECT_EQ(m.keyword, e.keyword);
        EXPECT_EQ(m.name, e.name);
        EXPECT_EQ(m.width, e.width);
        EXPECT_EQ(m.height, e.height);
        EXPECT_EQ(m.marginLeft, e.left);
        EXPECT_EQ(m.marginTop, e.top);
        EXPECT_EQ(m.marginRight, e.right);
        EXPECT_EQ(m.marginBottom, e.bottom);
        EXPECT_FALSE(m.custom);
    }
    // Vector comparison checks order too; a bin whose position yields no number has an empty code.
    const std::vector<print::InputSlot> slots = {
        {"Tray1", "Tray 1", 1}, {"Tray2", "Tray 2", 2}, {"Bypass", "Bypass Tray", std::nullopt}, {"Manual", "Manual Feed", 4}};
    EXPECT_EQ(caps->slots, slots);
    EXPECT_EQ(caps->dpiX, 300);
    EXPECT_FALSE(caps->color);
    EXPECT_EQ(caps->defaultMedia, "Letter");
    EXPECT_EQ(caps->defaultSlot, "Tray1");
}

TEST_F(DriverDescriptionTest, PdfFixtureHasACustomSize)
{
    std::string error;
    // The same fixture serves the temporary PDF queues; its custom size comes first, so media[1]
    // is the first fixed paper (A4, 2100 x 2970).
    auto caps = readDriverDescription(kFixtures + "tk-pdf.ppd", error);
    ASSERT_TRUE(caps) << error;
    ASSERT_FALSE(caps->media.empty());
    EXPECT_TRUE(caps->media.front().custom);
    EXPECT_EQ(caps->media[1].width, 2100);
    EXPECT_EQ(caps->media[1].height, 2970);
    EXPECT_EQ(caps->dpiX, 600);
    EXPECT_TRUE(caps->duplex);
    EXPECT_EQ(caps->defaultMedia, "A4");
}

TEST_F(DriverDescriptionTest, AbsurdCountsAndSizesAreClamped)
{
    // The resolution is far above kMaxDpi and must come back as exactly kMaxDpi.
    std::string ppd = header() + "*DefaultResolution: 999999dpi\n*OpenUI *PageSize: PickOne\n*DefaultPageSize: P0\n";
    std::string dims;
    // 3000 sizes, more than kMaxMediaPerQueue, cycling through three kinds: P0 is huge, P1 is
    // negative with nan, P2 is a huge width with a plausible height.
    for (int i = 0; i < 3000; ++i) {
        const std::string name = "P" + std::to_string(i);
        ppd += "*PageSize " + name + ": \"\"\n";
        const char* size = i % 3 == 0 ? "1e30 1e30" : i % 3 == 1 ? "-500 nan" : "100000000 72";
        // Dimensions are gathered apart and appended after the closing group; the imageable area
        // overflows on every side to force the margin clamp.
        dims += "*PaperDimension " + name + ": \"" + size + "\"\n*ImageableArea " + name + ": \"-1e30 5 1e30 1e31\"\n";
    }
    ppd += "*CloseUI: *PageSize\n" + dims + "*OpenUI *InputSlot: PickOne\n*DefaultInputSlot: S0\n";
    // Bin codes run 0, 1000, 2000 and so on; 65000 is still accepted, 66000 is not.
    for (int i = 0; i < 1000; ++i)
        ppd += "*InputSlot S" + std::to_string(i) + ": \"<</MediaPosition " + std::to_string(i * 1000) + ">>setpagedevice\"\n";
    ppd += "*CloseUI: *InputSlot\n";

    std::string error;
    auto caps = readDriverDescription(write(ppd), error);
    ASSERT_TRUE(caps) << error;
    // Sizes beyond the cap are dropped without failing the read.
    EXPECT_EQ(caps->media.size(), std::size_t(print::kMaxMediaPerQueue));
    for (const print::PrintMedia& m : caps->media) {
        ASSERT_GE(m.width, 0);
        ASSERT_LE(m.width, print::kMaxPaperTenths);
        ASSERT_GE(m.height, 0);
        ASSERT_LE(m.height, print::kMaxPaperTenths);
        // Margins leave at least one tenth printable; at width 0, max(0, -1) is 0, so the margins
        // must be 0 too.
        ASSERT_LE(m.marginLeft + m.marginRight, std::max(0, m.width - 1));
        ASSERT_LE(m.marginTop + m.marginBottom, std::max(0, m.height - 1));
    }
    // P0's 1e30 clamps up to the maximum, not wraps.
    EXPECT_EQ(caps->media[0].width, print::kMaxPaperTenths);
    // P1's negative width and nan height both end as 0.
    EXPECT_EQ(caps->media[1].width, 0);
    EXPECT_EQ(caps->media[1].height, 0);
    EXPECT_EQ(caps->slots.size(), std::size_t(print::kMaxSlotsPerQueue));
    EXPECT_EQ(caps->slots[65].code, 65000);
    EXPECT_EQ(caps->slots[66].code, std::nullopt) << "66000 is no bin number";
    EXPECT_EQ(caps->dpiX, print::kMaxDpi);
}

TEST_F(DriverDescriptionTest, UnreadableDescriptionsGiveAReason)
{
    std::string error;
    // Text without the header keywords is rejected with a reason naming the parse.
    EXPECT_FALSE(readDriverDescription(write("this is no driver description"), error));
    EXPECT_NE(error.find("does not parse"), std::string::npos) << error;
    error.clear();
    // Only a non-empty reason is required for a missing file, not its wording.
    EXPECT_FALSE(readDriverDescription(dir.filePath("missing.ppd").toStdString(), error));
    EXPECT_NE(error, "");
    error.clear();
    // The header makes the file exceed kMaxDescriptionBytes, so the size check rejects it before
    // parsing.
    EXPECT_FALSE(readDriverDescription(write(header() + std::string(print::kMaxDescriptionBytes, '%')), error));
    EXPECT_NE(error.find("larger than"), std::string::npos) << error;
}

// A plain test with its own folder, writing in text mode.
TEST(DriverSlots, StandardKeywordsAndOwnNumbers)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("slots.ppd").toStdString();
    std::ofstream(path) << header()
                        << "*OpenUI *InputSlot: PickOne\n*DefaultInputSlot: Lower\n"
                           "*InputSlot Lower: \"\"\n*InputSlot Tray9: \"\"\n*InputSlot ManualFeed: \"\"\n"
                           "*InputSlot Drawer: \"\"\n*InputSlot Odd: \"<</MediaPosition 256>>setpagedevice\"\n"
                           "*CloseUI: *InputSlot\n";
    std::string error;
    auto caps = readDriverDescription(path, error);
    ASSERT_TRUE(caps) << error;
    std::vector<std::optional<int>> codes;
    for (const print::InputSlot& s : caps->slots)
        codes.push_back(s.code);
    // Lower and ManualFeed get the engine's standard numbers 2 and 4; Tray9 and Drawer, which are
    // not standard keywords, get 257 and 258 in order of appearance; Odd keeps its explicit
    // position 256.
    EXPECT_EQ(codes, (std::vector<std::optional<int>>{2, 257, 4, 258, 256}));
}

} // namespace
