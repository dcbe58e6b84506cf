// Display formats (record, presets, deriving from a format text, formatting a
// value) and the number pattern language beneath them.
#include "expr/displayformat.h"
#include "expr/numberformat.h"
#include "platform/gbk.h"

#include <gtest/gtest.h>

using values::Variant;

namespace {

// Exercises the number pattern formatter and the display format layer built on it.
// NumberPatternTest calls numberformat directly with a pattern, a value and the decimal and
// grouping characters. DisplayFormatTest goes through a TKSDisplayFormat record. That record is
// filled by hand or derived from a format text, whose first letter picks the kind and whose rest
// becomes the pattern. FormatDisplayValue returns GBK text, so the fixture converts it to UTF-8
// before comparing it with the literals here.
TEST(NumberPatternTest, FormatsAndRoundsHalfAwayFromZero)
{
    struct Case {
        const char* pattern;
        double value;
        const char* expected;
    };
    // "#" positions print nothing for zero digits, so "#.##" of 0 is an empty string while "0"
    // positions pad, as "000" of 7 gives "007". A second ";" section serves negatives and a third
    // serves zero. Quoted text passes through unchanged. An empty pattern prints the general form
    // with up to fifteen decimals.
    const Case cases[] = {
        {"0.00", 1.005, "1.01"},  // the printed digits decide, not the binary fraction
        {"0.00", 2.675, "2.68"},
        {"0", 0.5, "1"},
        {"0", -0.5, "-1"},
        {"0", 2.5, "3"},
        {"0.0", -0.04, "0.0"},  // no minus sign on a zero
        {"#.##", 0, ""},
        {"#.", 2.0, "2"},
        {"#.0", 0.25, ".3"},
        {"0.###", 1.5, "1.5"},
        {"0.0#", 1.5, "1.5"},
        {"0.0#", 1.555, "1.56"},
        {"#,##0", 1234567, "1,234,567"},
        {"#,##0.00", -1234.5, "-1,234.50"},
        {"#,##0", 999, "999"},
        {"000", 7, "007"},
        {"00-00", 1234, "12-34"},
        {"0", 123456, "123456"},
        {"0", 1e20, "100000000000000000000"},
        {"0.00;(0.00)", -5, "(5.00)"},
        {"0.00;(0.00)", 5, "5.00"},
        {"0;-0;'zero'", 0, "zero"},
        {"'$'#,##0.00", 1234.5, "$1,234.50"},
        {"\"n=\"0", 3, "n=3"},
        {"0.00E+00", 12345, "1.23E+04"},
        {"0.0E-0", 0.00123, "1.2E-3"},
        {"0.0E+00", 9.99, "1.0E+01"},
        {"", 2.5, "2.5"},
        {"", 1.0 / 3.0, "0.333333333333333"},
        {"##0.", 1234.4, "1234"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(numberformat::formatNumber(c.pattern, c.value, '.', ','), c.expected)
            << c.pattern << " with " << c.value;
    // Swapping the two characters moves them in the output: 1234.5 with ',' as decimal and ' ' as
    // grouping gives "1 234,50". The pattern's "." and "," are therefore placeholders for the two
    // parameters.
    EXPECT_EQ(numberformat::formatNumber("#,##0.00", 1234.5, ',', ' '), "1 234,50");
}

TEST(NumberPatternTest, RoundingToDecimalPlaces)
{
    EXPECT_DOUBLE_EQ(numberformat::roundHalfAway(2.25, 1), 2.3);
    EXPECT_DOUBLE_EQ(numberformat::roundHalfAway(-2.25, 1), -2.3);
    EXPECT_DOUBLE_EQ(numberformat::roundHalfAway(0.045, 2), 0.05);
    EXPECT_DOUBLE_EQ(numberformat::roundHalfAway(9.995, 2), 10.0);
    // A negative count rounds left of the point: 1250 to -2 places is 12.5 hundreds, rounded away
    // from zero to 13 hundreds, so 1300.
    EXPECT_DOUBLE_EQ(numberformat::roundHalfAway(1250, -2), 1300);
    EXPECT_DOUBLE_EQ(numberformat::roundHalfAway(0.004, 2), 0);
}

class DisplayFormatTest : public ::testing::Test {
protected:
    // The optional pattern is used by records whose index names a custom pattern, as the index 4
    // case with "0.000" shows.
    static std::string format(const Variant& value, TKSDisplayFormat record, std::string_view pattern = {})
    {
        return platform::gbkToUtf8(FormatDisplayValue(value, record, pattern));
    }
    static std::string formatWith(const Variant& value, std::string_view formatText)
    {
        TKSDisplayFormat record;
        std::string pattern;
        // The return value is ignored here. An unknown kind letter leaves the default record and
        // the empty pattern as they were.
        DeriveDisplayFormat(formatText, record, pattern);
        return format(value, record, pattern);
    }
    static Variant date(int y, int m, int d) { return Variant::fromDate(values::encodeDate(y, m, d)); }
};

TEST_F(DisplayFormatTest, DerivesTheRecordFromAFormatText)
{
    struct Case {
        const char* text;
        std::uint8_t kind;
        std::uint8_t index;
        const char* pattern;
    };
    // The first character is the kind letter in either case. The index is set to the custom slot
    // for that kind, 4 here and 7 for dates, and the rest of the text becomes the pattern.
    const Case cases[] = {
        {"N0.00", ksfkNumber, 4, "0.00"},
        {"n#,##0", ksfkNumber, 4, "#,##0"},
        {"0.00", ksfkNumber, 4, ".00"},  // the leading digit is taken as the kind letter
        {"Dyyyy-mm-dd", ksfkDate, 7, "yyyy-mm-dd"},
        {"th:nn", ksfkTime, 4, "h:nn"},
        {"BNo;Yes", ksfkBoolean, 4, "No;Yes"},
    };
    for (const Case& c : cases) {
        TKSDisplayFormat record;
        // Starting from ',' proves that deriving a number format resets the separator to '.'
        // rather than keeping the old one.
        record.FormatSeparator = ',';
        std::string pattern;
        EXPECT_TRUE(DeriveDisplayFormat(c.text, record, pattern));
        EXPECT_EQ(record.FormatKind, c.kind) << c.text;
        EXPECT_EQ(record.FormatIndex, c.index) << c.text;
        EXPECT_EQ(pattern, c.pattern) << c.text;
        if (c.kind == ksfkNumber) {
            EXPECT_EQ(record.FormatSeparator, '.') << c.text;
        }
    }

    // Aggregate order is kind, index, decimals, separator. A failed derivation must leave both the
    // record and the pattern untouched.
    TKSDisplayFormat record{ksfkNumber, 2, 3, ','};
    std::string pattern = "keep";
    EXPECT_FALSE(DeriveDisplayFormat("Xabc", record, pattern));
    EXPECT_EQ(record.FormatKind, ksfkNumber);
    EXPECT_EQ(pattern, "keep");
    // An empty text succeeds and selects the text kind. It takes the separator from the global
    // format settings.
    EXPECT_TRUE(DeriveDisplayFormat("", record, pattern));
    EXPECT_EQ(record.FormatKind, ksfkText);
    EXPECT_EQ(record.FormatIndex, 0);
    EXPECT_EQ(record.FormatDecimals, 3);  // unchanged
    EXPECT_EQ(record.FormatSeparator, values::formatSettings().DecimalSeparator);

    // The text is 301 characters, the kind letter plus 300 digits, and the pattern keeps only 255
    // of them.
    std::string longText = "N" + std::string(300, '0');
    DeriveDisplayFormat(longText, record, pattern);
    EXPECT_EQ(pattern.size(), 255u);
}

TEST_F(DisplayFormatTest, NumberPresetsUseTheRecordsDecimalsAndSeparator)
{
    const Variant value(1234.5);
    // For indexes 0 to 3 the record's decimals and separator drive the output. Indexes 0 and 2
    // drop trailing zeros, 1 and 3 pad to the decimals, and 2 and 3 add grouping.
    EXPECT_EQ(format(value, {ksfkNumber, 0, 2, '.'}), "1234.5");
    EXPECT_EQ(format(value, {ksfkNumber, 1, 2, '.'}), "1234.50");
    EXPECT_EQ(format(value, {ksfkNumber, 2, 2, '.'}), "1,234.5");
    EXPECT_EQ(format(value, {ksfkNumber, 3, 2, '.'}), "1,234.50");
    EXPECT_EQ(format(value, {ksfkNumber, 1, 2, ','}), "1234,50");
    // Zero decimals round 1234.5 half away from zero to 1235.
    EXPECT_EQ(format(value, {ksfkNumber, 1, 0, '.'}), "1235");
    EXPECT_EQ(format(value, {ksfkNumber, 4, 2, '.'}, "0.000"), "1234.500");
    EXPECT_EQ(formatWith(Variant(1234.5), "N0.00"), "1234.50");
}

TEST_F(DisplayFormatTest, DatesTimesAndBooleans)
{
    const Variant day = date(2024, 10, 20);
    EXPECT_EQ(format(day, {ksfkDate, 1, 2, '.'}), "2024.10.20");
    EXPECT_EQ(format(day, {ksfkDate, 2, 2, '.'}), "2024年10月20日");
    EXPECT_EQ(format(day, {ksfkDate, 4, 2, '.'}), "2024/10/20");  // slashes whatever the locale says
    EXPECT_EQ(formatWith(day, "Dyyyy/mm/dd"), "2024/10/20");
    EXPECT_EQ(formatWith(day, "Dyyyy-mm-dd"), "2024-10-20");

    const Variant afternoon = Variant::fromDate(values::encodeTime(14, 5, 9));
    EXPECT_EQ(format(afternoon, {ksfkTime, 0, 2, '.'}), "14:05:09");
    EXPECT_EQ(format(afternoon, {ksfkTime, 3, 2, '.'}), "14:05");
    EXPECT_EQ(formatWith(afternoon, "Th:nn"), "14:05");

    EXPECT_EQ(format(Variant(true), {ksfkBoolean, 1, 2, '.'}), "Yes");
    EXPECT_EQ(format(Variant(false), {ksfkBoolean, 1, 2, '.'}), "No");
    // Boolean index 0 prints the value unchanged, so an Integer 1 stays "1", while other indexes
    // map to a pair of words.
    EXPECT_EQ(format(Variant(1), {ksfkBoolean, 0, 2, '.'}), "1");
    EXPECT_EQ(format(Variant(0), {ksfkBoolean, 3, 2, '.'}), "False");
    EXPECT_EQ(formatWith(Variant(1), "BNo;Yes"), "Yes");
    EXPECT_EQ(formatWith(Variant(1), "Bon"), "on");  // no ";": the whole text for true
}

TEST_F(DisplayFormatTest, TextKindEmptyValuesAndFailures)
{
    const TKSDisplayFormat text{};
    EXPECT_EQ(format(Variant(2.5), text), "2.5");
    // The text kind prints a Double with at most eight decimals, against fifteen for the empty
    // number pattern.
    EXPECT_EQ(format(Variant(1.0 / 3.0), text), "0.33333333");
    EXPECT_EQ(format(Variant(7), text), "7");
    EXPECT_EQ(format(Variant("abc"), text), "abc");
    // Null and unassigned values give an empty string under any kind, and a string of spaces is
    // kept as it is.
    EXPECT_EQ(format(Variant::null(), {ksfkNumber, 1, 2, '.'}), "");
    EXPECT_EQ(format(Variant(), {ksfkNumber, 1, 2, '.'}), "");
    EXPECT_EQ(format(Variant("   "), {ksfkNumber, 1, 2, '.'}), "   ");
    // A value the format cannot take prints as plain text.
    EXPECT_EQ(format(Variant("abc"), {ksfkNumber, 1, 2, '.'}), "abc");
    EXPECT_EQ(format(Variant("abc"), {ksfkDate, 1, 2, '.'}), "abc");
}

TEST_F(DisplayFormatTest, PresetsComeFromTheNumberedTexts)
{
    // Presets are looked up by kind and index. An index with no text, such as time 4 or number 0,
    // yields an empty string.
    EXPECT_EQ(DisplayFormatPreset(ksfkBoolean, 2), "_;x");
    EXPECT_EQ(platform::gbkToUtf8(DisplayFormatPreset(ksfkDate, 6)), "dddd yyyy'年'M'月'd'日'");
    EXPECT_EQ(DisplayFormatPreset(ksfkTime, 1), "h:nn:ss");
    EXPECT_EQ(DisplayFormatPreset(ksfkTime, 4), "");
    EXPECT_EQ(DisplayFormatPreset(ksfkNumber, 0), "");
}

} // namespace
