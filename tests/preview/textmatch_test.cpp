// One text output against the search text: case folding of single-byte
// letters only, the whole-word rule, and occurrences on character boundaries.
#include "platform/gbk.h"
#include "preview/textmatch.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct MatchCase {
    const char* name;
    std::string search;  // as typed (GBK)
    std::string recorded;
    bool caseSensitive, wholeWords;
    bool found;
};

std::string gbk(const char* utf8)
{
    return platform::utf8ToGbk(utf8);
}

std::string rep(const std::string& unit, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += unit;
    return text;
}

} // namespace

class TextMatchTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(TextMatchTest, Finds)
{
    const MatchCase& c = GetParam();
    EXPECT_EQ(TextOutputMatches(c.recorded, SearchKey(c.search, c.caseSensitive), c.caseSensitive, c.wholeWords),
              c.found);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextMatchTest,
    ::testing::Values(
        MatchCase{"FoldedFindsUpper", "abc", "ABC", false, false, true},
        MatchCase{"FoldedFindsMixed", "abc", "xAbcx", false, false, true},
        MatchCase{"CaseSensitiveFindsExact", "abc", "abc", true, false, true},
        MatchCase{"CaseSensitiveMissesUpper", "abc", "ABC", true, false, false},
        MatchCase{"CaseSensitiveMissesMixed", "abc", "Abc", true, false, false},
        MatchCase{"WholeBeforeBlank", "ab", "ab cd", false, true, true},
        MatchCase{"WholeAfterHyphen", "ab", "x-ab ", false, true, true},
        MatchCase{"WholeAtTheEnd", "ab", "cd ab", false, true, true},
        MatchCase{"WholeBeforeCarriageReturn", "ab", "ab\rcd", false, true, true},
        MatchCase{"NotWholeInsideAWord", "ab", "abc", false, true, false},
        MatchCase{"OnlyTheCharacterAfterCounts", "ab", "xab", false, true, true},
        // A rejected occurrence is cut away with what precedes it.
        MatchCase{"LaterOccurrenceIsWhole", "ab", "abc ab", false, true, true},
        MatchCase{"OverlapIsCutAway", "aa", "aaa", false, true, false},
        MatchCase{"LeadByteEndsAWord", "ab", gbk("ab中"), false, true, true},
        MatchCase{"ChineseWordBeforeBlank", gbk("电话"), gbk("联系电话 123"), false, true, true},
        MatchCase{"ChineseText", gbk("人民路"), gbk("地址：人民路88号"), false, false, true},
        // 啊啊 is B0 A1 B0 A1: the bytes A1 B0 (another character) lie across
        // the two and are no find.
        MatchCase{"NoFindAcrossCharacters", "\xA1\xB0", "\xB0\xA1\xB0\xA1", false, false, false},
        MatchCase{"NoHalfCharacterFind", "\xD2", "\xD2\xD2", false, false, false},
        MatchCase{"TrailByteIsNoLetter", "A", "\x81\x41", false, false, false},
        MatchCase{"LowerTrailByteIsNoLetter", "a", "\x81\x61", false, false, false},
        // Folding leaves double-byte characters alone: 乣 (81 61) is not 丄 (81 41).
        MatchCase{"FoldingKeepsDoubleByte", "\x81\x61", "\x81\x61", false, false, true},
        MatchCase{"FoldingDoesNotMergeDoubleByte", "\x81\x61", "\x81\x41", false, false, false},
        MatchCase{"LoneLeadByte", "\x81", "\x81\x40 text", false, false, false},
        // Four-byte characters: 𠮷 (95 34 B2 35) is found whole, never its digit bytes
        // or a pair that lies across two of them.
        MatchCase{"FourByteFound", gbk("𠮷野家"), gbk("店名：𠮷野家 8"), false, true, true},
        MatchCase{"FourByteEndsAWord", "ab", gbk("ab😀"), false, true, true},
        MatchCase{"DigitByteIsNoDigit", "4", gbk("𠮷"), false, false, false},
        MatchCase{"NoFindAcrossFourByte", "\xB2\x35\x95\x34", gbk("𠮷𠮷"), false, false, false},
        MatchCase{"NoPartOfFourByte", "\x95\x34", gbk("𠮷"), false, false, false},
        MatchCase{"LoneLeadByteWhole", "\xB0", gbk("啊 text"), false, true, false},
        MatchCase{"EmptySearch", "", "anything", false, false, false},
        MatchCase{"EmptySearchWhole", "", "", false, true, false},
        MatchCase{"LongerThanTheText", std::string(100000, 'a'), "aaaa", false, false, false},
        MatchCase{"VeryLongFound", std::string(5000, 'a'), std::string(5001, 'A'), false, false, true},
        // A long double-byte text whose every odd byte starts a byte match
        // that crosses characters: none counts, the real one at the end does.
        MatchCase{"LongTextOfCrossingMatches", "\x40\x81\x40", rep("\x81\x40", 50000), false, false, false},
        MatchCase{"LongTextFoundAtTheEnd", "ab", rep("\x81\x40", 50000) + "ab", false, true, true}),
    [](const ::testing::TestParamInfo<MatchCase>& test) { return test.param.name; });

TEST(SearchKey, UpperCasesSingleByteLettersUnlessCaseSensitive)
{
    EXPECT_EQ(SearchKey("abc", false), "ABC");
    EXPECT_EQ(SearchKey("abc", true), "abc");
    EXPECT_EQ(SearchKey("\x81\x61z", false), "\x81\x61Z");
}
