// Papers as drivers name and measure them, mapped to the paper table: driver
// descriptions read as a queue's would be, through the printer list, each paper
// expected with its code, the name shown and its size.
#include "print_support.h"

#include "platform/gbk.h"
#include "print/papermatch.h"
#include "print/printsystem_cups.h"

#include <QTemporaryDir>

#include <fstream>

namespace {

using namespace printtest;

// Keywords map to table codes regardless of case, through PWG and older IPP names, and a variant
// after a dot maps to its base paper; unknown keywords, custom sizes, the empty string and a
// leading dot give 0.
TEST(StandardPaperCode, NamesOfTablePapers)
{
    const std::pair<const char*, int> cases[] = {
        {"A4", 9},
        {"a4", 9},
        {"Letter", 1},
        {"Ledger", 4},                      // 17 x 11, a keyword libcups does not know
        {"B5", 13},                         // JIS B5 in driver descriptions
        {"ISOB4", 42},
        {"Env10", 20},
        {"EnvDL", 27},
        {"iso_a5_148x210mm", 11},           // PWG self-describing name
        {"na_number-10_4.125x9.5in", 20},
        {"jis_b5_182x257mm", 13},
        {"iso-a5", 11},                     // older IPP name
        {"A4.Borderless", 9},               // a variant names its base paper
        {"ISOB5", 0},                       // the table has no ISO B5 paper (only an envelope of its size)
        {"w288h432", 0},
        {"Photo4x6", 0},
        {"", 0},
        {".A4", 0},
    };
    for (const auto& [keyword, code] : cases)
        EXPECT_EQ(StandardPaperCode(keyword), code) << keyword;
    // A 10000-character keyword gives 0 as well.
    EXPECT_EQ(StandardPaperCode(std::string(10000, 'A')), 0);
}

TEST(SamePaperIndex, TheSamePaperThenTheSameSize)
{
    const std::vector<TPaperInfo> papers = {
        {11, "A5", 1482, 2099}, {1025, "Photo", 1016, 1524}, {1, "Letter", 2159, 2794}, {2, "Letter small", 2159, 2794}};
    struct Case {
        const char* what;
        int code, width, height, index;
    };
    // A paper of the same code matches within 1 mm, that is 10 tenths: 1492 is 10 off A5's 1482
    // and matches, 1493 is 11 off and does not; it wins over an earlier paper of the same size, so
    // code 2 finds index 3. Any other code matches only within a tenth, taking the first paper of
    // that size, and the printer's own code 1025 is held to a tenth too.
    const Case cases[] = {
        {"the table's A5 on a driver's rounded A5", 11, 1480, 2100, 0},
        {"a table paper within 1 mm", 11, 1492, 2099, 0},
        {"a table paper more than 1 mm off", 11, 1493, 2099, -1},
        {"another code of that size to a tenth", 9, 1483, 2099, 0},
        {"the same code before the first of its size", 2, 2159, 2794, 3},
        {"another code of the same size", 5, 2159, 2794, 2},
        {"the printer's own paper to a tenth", 1025, 1017, 1524, 1},
        {"the printer's own paper two tenths off", 1025, 1018, 1524, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SamePaperIndex(papers, c.code, c.width, c.height), c.index) << c.what;
}

// A paper the queue should list: its table code or own code, its name before conversion to GBK,
// and its size in tenths of a millimetre.
struct DescribedPaper {
    int code;
    const char* name;  // UTF-8
    int width, height;
};

struct DescribedSize {
    const char* keyword;
    const char* text;    // the driver's name; none: the keyword only
    const char* points;  // "width height"
};

struct DescriptionCase {
    const char* what;
    std::vector<DescribedSize> sizes;
    std::vector<DescribedPaper> expected;  // the queue's own papers, in order
};

// Builds a minimal PPD with one PageSize choice and one PaperDimension per size and the first size
// as the default, so sizes must not be empty.
std::string description(const std::vector<DescribedSize>& sizes)
{
    std::string text = "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
                       "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n*PCFileName: \"PAPERS.PPD\"\n"
                       "*Manufacturer: \"Test\"\n*Product: \"(Test)\"\n*ModelName: \"Papers\"\n"
                       "*ShortNickName: \"Papers\"\n*NickName: \"Papers\"\n*PSVersion: \"(3010.000) 0\"\n"
                       "*LanguageLevel: \"3\"\n*ColorDevice: True\n"
                       "*OpenUI *PageSize/Media Size: PickOne\n*DefaultPageSize: " + std::string(sizes[0].keyword) + "\n";
    auto option = [](const DescribedSize& size) {
        // A choice reads keyword/text, or the keyword alone when no text is given.
        return std::string(size.keyword) + (size.text ? std::string("/") + size.text : std::string());
    };
    for (const DescribedSize& size : sizes)
        text += "*PageSize " + option(size) + ": \"<</PageSize[" + size.points + "]>>setpagedevice\"\n";
    text += "*CloseUI: *PageSize\n";
    for (const DescribedSize& size : sizes)
        text += "*PaperDimension " + option(size) + ": \"" + size.points + "\"\n";
    return text;
}

// Sizes are points turned into tenths of a millimetre, and the measured size is kept, not the
// table's: 420 × 595 pt is 148.2 × 209.9 mm, stored as 1482 × 2099. Own codes in these cases come
// out as 1024 plus the paper's place in the list, as for JIS B4 at 257.2 × 364.1 mm.
std::vector<DescriptionCase> descriptionCases()
{
    // In the last case 599 pt is 211.3 mm, more than 1 mm off A4's 210, so that paper gets an own
    // code, while 595 × 844 pt, 209.9 × 297.7 mm, lies within 1 mm of A4 and takes code 9.
    return {
        {"A5 in whole points, 148.2 x 209.9 mm, as real descriptions give it",
         {{"A5", "A5", "420 595"}},
         {{11, "A5 148 x 210 mm", 1482, 2099}}},
        {"A5 a hair smaller and larger",
         {{"A5", "A5", "419.5 595.3"}},
         {{11, "A5 148 x 210 mm", 1480, 2100}}},
        {"B5 is JIS B5; ISO B5 is the table's B5-sized envelope by size",
         {{"B5", "B5 (JIS)", "516 729"}, {"ISOB5", "B5 (ISO)", "499 709"}},
         {{13, "B5 182 x 257 mm", 1820, 2572}, {34, "B5 Envelope,  176 x 250 mm", 1760, 2501}}},
        {"a driver that calls ISO B5 \"B5\": the size decides, not the name",
         {{"B5", "B5", "499 709"}},
         {{34, "B5 Envelope,  176 x 250 mm", 1760, 2501}}},
        {"JIS B4 is not the table's B4 of 250 x 354 mm",
         {{"B4", "B4", "729 1032"}},
         {{1024, "B4", 2572, 3641}}},
        {"Env10",
         {{"Env10", "Envelope #10", "297 684"}},
         {{20, "#10 Envelope, 4 1/8  x 9 1/2\"", 1048, 2413}}},
        {"a custom label size keeps the driver's name and a code of its own",
         {{"Letter", "US Letter", "612 792"}, {"w288h432", "Label 4 x 6", "288 432"}},
         {{1, "Letter, 8 1/2 x 11\"", 2159, 2794}, {1025, "Label 4 x 6", 1016, 1524}}},
        {"a paper named only by its PWG name",
         {{"iso_a5_148x210mm", nullptr, "419.53 595.28"}},
         {{11, "A5 148 x 210 mm", 1480, 2100}}},
        {"a name claims its code before an earlier paper of the same size; a variant keeps its own",
         {{"Photo", "Photo Paper", "595 842"}, {"A4", "A4", "595 842"}, {"A4.Borderless", "A4 Borderless", "595 842"}},
         {{10, "A4 small sheet, 210 x 297 mm", 2099, 2970},
          {9, "A4 210 x 297 mm", 2099, 2970},
          {1026, "A4 Borderless", 2099, 2970}}},
        {"a size more than a millimetre off is another paper, whatever its name",
         {{"A4", "A4", "599 842"}, {"Near", "Near A4", "595 844"}},
         {{1024, "A4", 2113, 2970}, {9, "A4 210 x 297 mm", 2099, 2977}}},
    };
}

TEST(PaperMatch, DriverDescriptionsMapToTheTable)
{
    QTemporaryDir dir;
    for (const DescriptionCase& c : descriptionCases()) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.filePath("papers.ppd").toStdString();
        // Each case overwrites the same file; the stream is a temporary, so it is flushed and
        // closed before the file is read.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << description(c.sizes);
        std::string error;
        std::optional<print::QueueCapabilities> caps = print::readDriverDescription(path, error);
        ASSERT_TRUE(caps) << error;
        print::FixedPrintSystem::Queue q = queue("q", {});
        q.capabilities = *caps;
        // The capabilities read become the only queue of a fixed system, so index 2 of the printer
        // list describes that queue.
        FixedSystem system({q}, "q");
        std::shared_ptr<TKSPrinterInfo> info = PrinterList().Info(2);
        const std::vector<TPaperInfo> papers = info->Papers();
        // Only the papers before the engine papers are the queue's own.
        std::vector<TPaperInfo> own(papers.begin(), papers.begin() + info->FirstEnginePaper());
        std::vector<TPaperInfo> expected;
        for (const DescribedPaper& p : c.expected)
            expected.push_back({p.code, platform::utf8ToGbk(p.name), p.width, p.height});
        EXPECT_EQ(own, expected);
        // A job on a table paper still names the driver's own paper.
        for (std::size_t i = 0; i < own.size(); ++i)
            EXPECT_EQ(info->MediaOf(own[i].Code)->keyword, caps->media[i].keyword);
    }
}

} // namespace
