// Name rule, #1-separated fields, quoted and numeric text.
#include "values/textutil.h"

#include <gtest/gtest.h>

TEST(TextUtil, NameRule)
{
    // namesEqual folds only letter case: a trailing space still makes names differ, and in the
    // last pair the ASCII letter folds while the final byte of the four-byte sequence must match
    // exactly.
    EXPECT_TRUE(namesEqual("Memo1", "MEMO1"));
    EXPECT_TRUE(namesEqual("\xB5\xD8Memo", "\xB5\xD8memo"));
    EXPECT_FALSE(namesEqual("Memo1", "Memo1 "));
    EXPECT_FALSE(namesEqual("Memo1", "Memo2"));
    EXPECT_TRUE(namesEqual("x\x95\x34\xB2\x35", "X\x95\x34\xB2\x35"));  // 𠮷 in a name
    EXPECT_FALSE(namesEqual("x\x95\x34\xB2\x35", "x\x95\x34\xB2\x36"));
}

TEST(TextUtil, ListField)
{
    // The literal is split after each \x01 because a hex escape takes every hex digit that
    // follows, so "\x013" would be one character; fields are counted from 1.
    const std::string list = "Title\x01" "3\x01" "\x01" "last";
    struct Case {
        int n;
        const char* field;
    } cases[] = {
        {1, "Title"}, {2, "3"}, {3, ""},
        {4, ""},  // "last" has no closing separator
        {0, ""}, {-1, ""}, {99, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(listField(list, c.n), c.field) << c.n;
    EXPECT_EQ(listField("", 1), "");
}

TEST(TextUtil, QuotedText)
{
    // Only a pair of quotes around at least one character is removed: two quotes alone and
    // unbalanced quotes stay, and three quotes leave the middle one.
    struct Case {
        const char* text;
        const char* result;
    } cases[] = {
        {"\"abc\"", "abc"}, {"\"a\"", "a"}, {"\"\"", "\"\""}, {"\"", "\""},
        {"\"abc", "\"abc"}, {"abc\"", "abc\""}, {"plain", "plain"}, {"\"\"\"", "\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(unquotedText(c.text), c.result) << c.text;
}

TEST(TextUtil, NumericText)
{
    // numericText keeps the span from the first digit, with a minus just before it, to the last
    // digit, and drops the given thousands separator, so "total: 42." loses its trailing point.
    struct Case {
        const char* text;
        char separator;
        const char* result;
    } cases[] = {
        {"  1,234.50  ", ',', "1234.50"},
        {"\xA3\xA4" "1,234,567.00\xD4\xAA", ',', "1234567.00"},  // currency sign and unit around it
        {"abc-12.5xyz", ',', "-12.5"},
        {"1.234,5", '.', "1234,5"},
        {"total: 42.", ',', "42"},
        {"no digits", ',', ""},
        {"-", ',', ""},
        {"", ',', ""},
        // 𠮷 (95 34 B2 35) and 😀 (94 39 FC 36) hold digit bytes that are no digits
        {"\x95\x34\xB2\x35" "12\x94\x39\xFC\x36", ',', "12"},
        {"\x95\x34\xB2\x35", ',', ""},
        {"-\x95\x34\xB2\x35" "7", ',', "-\x95\x34\xB2\x35" "7"},  // bytes between the ends are kept
    };
    for (const auto& c : cases)
        EXPECT_EQ(numericText(c.text, c.separator), c.result) << c.text;
}

TEST(TextUtil, JoinAndSplitLines)
{
    const std::vector<std::string> lines = {"a", "", "b"};
    // Every line, the last included, ends in CRLF, and splitting drops that final terminator
    // rather than adding an empty element.
    EXPECT_EQ(joinLines(lines), "a\r\n\r\nb\r\n");
    EXPECT_EQ(splitLines(joinLines(lines)), lines);
}
