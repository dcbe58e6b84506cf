// Paper and bin lists as printers report them, and the uniform lists the
// engine makes of them: a table of reported lists and the lists expected.
#include "platform/gbk.h"
#include "print/papernormalize.h"
#include "print/printerinfo.h"
#include "print/printtypes.h"

#include <gtest/gtest.h>

namespace {

using platform::utf8ToGbk;

// The name every custom entry is given, in GBK.
const std::string kCustom = utf8ToGbk("自定义大小");
// The five engine papers' codes, which follow the printer's own papers in this order.
const std::vector<int> kEngineCodes = {800, 801, 802, 803, 804};

struct PaperCase {
    const char* what;
    // Names, codes, widths and heights as reported, in that order.
    TKSPaperLists reported;
    // The printer's own papers expected (before the engine papers), then the custom entry.
    std::vector<TPaperInfo> own;
    TPaperInfo custom;
};

// When there are fewer names than codes no name is used, so in the second case code 9 is named
// from the table, code 5000 is named from its size (1234 × 5678 tenths give 123 x 567 mm), and
// 6000, with no size, is dropped.
std::vector<PaperCase> paperCases()
{
    // A paper is the custom entry when its code is 256 or its upper-cased name contains USER or
    // CUSTOM; code 256 wins over such a name, which then stays an ordinary paper. A paper with
    // either side 0 is dropped unless it is the custom entry.
    return {
        {"surplus names are dropped from the end",
         {{"A4", "Letter", "Extra"}, {9, 1}, {2100, 2159}, {2970, 2794}},
         {{9, "A4", 2100, 2970}, {1, "Letter", 2159, 2794}},
         {256, kCustom, 0, 0}},
        {"codes without names are named from the table, by size, or as unknown",
         {{"ignored"}, {9, 5000, 6000}, {2100, 1234}, {2970, 5678}},
         {{9, utf8ToGbk("A4 210 x 297 mm"), 2100, 2970}, {5000, "123 x 567 mm", 1234, 5678}},
         {256, kCustom, 0, 0}},
        {"a code outside the table without sizes is unknown and, sizeless, dropped",
         {{}, {9, 7000}, {2100}, {2970}},
         {{9, utf8ToGbk("A4 210 x 297 mm"), 2100, 2970}},
         {256, kCustom, 0, 0}},
        {"the custom entry is found by code 256, renamed and moved last",
         {{"Custom", "A5"}, {256, 11}, {0, 1480}, {0, 2100}},
         {{11, "A5", 1480, 2100}},
         {256, kCustom, 0, 0}},
        {"a paper named like USER becomes the custom entry and keeps its code and size",
         {{"Letter", "User Size", "Envelope DL"}, {1, 1027, 27}, {2159, 1000, 1100}, {2794, 1500, 2200}},
         {{1, "Letter", 2159, 2794}, {27, "Envelope DL", 1100, 2200}},
         {1027, kCustom, 1000, 1500}},
        {"names are compared upper-cased: custom in any case",
         {{"my custom paper", "A4"}, {3000, 9}, {0, 2100}, {0, 2970}},
         {{9, "A4", 2100, 2970}},
         {3000, kCustom, 0, 0}},
        {"code 256 wins over an earlier name containing USER",
         {{"User", "Custom size"}, {2000, 256}, {1000, 0}, {1000, 0}},
         {{2000, "User", 1000, 1000}},
         {256, kCustom, 0, 0}},
        {"without a custom entry one is appended",
         {{"A4"}, {9}, {2100}, {2970}},
         {{9, "A4", 2100, 2970}},
         {256, kCustom, 0, 0}},
        {"papers of size 0 are dropped, the custom entry is not",
         {{"A4", "Zero", "Half zero", "Custom"}, {9, 1025, 1026, 256}, {2100, 0, 500, 0}, {2970, 0, 0, 0}},
         {{9, "A4", 2100, 2970}},
         {256, kCustom, 0, 0}},
        {"missing sizes come from the table; a code outside it without size goes",
         {{"A4", "Letter", "Mine"}, {9, 1, 4711}, {}, {}},
         {{9, "A4", 2100, 2970}, {1, "Letter", 2159, 2794}},
         {256, kCustom, 0, 0}},
        {"nothing reported: only the engine papers and the custom size",
         {},
         {},
         {256, kCustom, 0, 0}},
    };
}

TEST(PaperNormalization, ReportedListsBecomeUniformLists)
{
    for (const PaperCase& c : paperCases()) {
        SCOPED_TRACE(c.what);
        const TKSNormalizedPapers result = NormalizePapers(c.reported);
        // Each result holds the own papers, the five engine papers and the custom entry, hence six
        // more than the own papers, and FirstEnginePaper is the count of own papers.
        ASSERT_EQ(result.Papers.size(), c.own.size() + 6);
        EXPECT_EQ(result.FirstEnginePaper, int(c.own.size()));
        for (std::size_t i = 0; i < c.own.size(); ++i)
            EXPECT_EQ(result.Papers[i], c.own[i]) << i;
        for (std::size_t k = 0; k < kEngineCodes.size(); ++k)
            EXPECT_EQ(result.Papers[c.own.size() + k].Code, kEngineCodes[k]);
        EXPECT_EQ(result.Papers.back(), c.custom);
    }
}

TEST(PaperNormalization, EnginePapersCarryTheirNamesAndSizes)
{
    // With nothing reported the engine papers come first; their sizes are the centimetres in their
    // names given in tenths of a millimetre, e.g. 18.4 × 26 cm as 1840 × 2600.
    const TKSNormalizedPapers result = NormalizePapers({});
    const std::vector<TPaperInfo> expected = {
        {800, utf8ToGbk("16开(18.4 x 26 厘米)"), 1840, 2600},   {801, utf8ToGbk("32开(13 x 18.4 厘米)"), 1300, 1840},
        {802, utf8ToGbk("大32开(14 x 20.3 厘米)"), 1400, 2030}, {803, utf8ToGbk("宽行连续纸"), 3778, 2794},
        {804, utf8ToGbk("窄行连续纸"), 2159, 2794},
    };
    EXPECT_EQ(std::vector<TPaperInfo>(result.Papers.begin(), result.Papers.begin() + 5), expected);
}

// The virtual printer lists the paper table: 66 papers, the engine papers and
// the custom size.
TEST(PaperNormalization, VirtualPrinterOffersTheWholeTable)
{
    // A printer with empty lists gets the whole table, 66 entries with codes from 1 to 68, then
    // the five engine papers and the custom entry, 72 in all, and only the default bin, code
    // 65535.
    TKSPrinterInfo info(utf8ToGbk("虚拟打印机"), {});
    const std::vector<TPaperInfo> papers = info.Papers();
    ASSERT_EQ(papers.size(), 72u);
    EXPECT_EQ(info.FirstEnginePaper(), 66);
    EXPECT_EQ(papers.front(), (TPaperInfo{1, "Letter, 8 1/2 x 11\"", 2159, 2794}));
    EXPECT_EQ(papers[8], (TPaperInfo{9, utf8ToGbk("A4 210 x 297 mm"), 2100, 2970}));
    EXPECT_EQ(papers[65], (TPaperInfo{68, "A3 Extra Transverse 322 x 445 mm", 3220, 4450}));
    EXPECT_EQ(papers[66].Code, 800);
    EXPECT_EQ(papers.back(), (TPaperInfo{256, kCustom, 0, 0}));
    EXPECT_EQ(info.Bins(), (std::vector<TKSBinInfo>{{65535, utf8ToGbk("缺省")}}));
}

TEST(BinNormalization, ListsAreCutToTheShorterAndTheDefaultBinComesFirst)
{
    const std::string def = utf8ToGbk("缺省");
    struct Case {
        const char* what;
        TKSBinLists reported;
        std::vector<TKSBinInfo> expected;
    };
    // Names and codes are paired up to the shorter list; the default bin, code 65535, is put first
    // unless a bin with its name is reported, and that bin then keeps its place and its own code.
    const Case cases[] = {
        {"more names than codes", {{"Tray 1", "Tray 2", "Bypass"}, {1, 2}}, {{65535, def}, {1, "Tray 1"}, {2, "Tray 2"}}},
        {"more codes than names", {{"Tray 1"}, {1, 2, 3}}, {{65535, def}, {1, "Tray 1"}}},
        {"the default bin reported keeps its place and code", {{"Upper", def}, {1, 7}}, {{1, "Upper"}, {7, def}}},
        {"nothing reported", {}, {{65535, def}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(NormalizeBins(c.reported), c.expected);
    }
}

} // namespace
