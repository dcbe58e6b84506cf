// GBK text: character boundaries, UTF-8 conversion, case mapping, name rule,
// and the QString edge.
#include "platform/gbk.h"
#include "platform/diskpath.h"
#include "platform/qtext.h"

#include <gtest/gtest.h>

#include <vector>

using namespace platform;

// Engine text is GB 18030: the one- and two-byte characters are GBK's, every
// other character is four bytes: lead, digit, lead, digit.
// 𠮷 U+20BB7 = 95 34 B2 35; 😀 U+1F600 = 94 39 FC 36; 한 U+D55C = 83 36 84 33.
TEST(GbkChars, BoundariesOfOneTwoAndFourByteCharacters)
{
    struct Case {
        std::string text;
        std::vector<std::size_t> lengths;  // charLength at each boundary, in order
    };
    const Case cases[] = {
        {"a\xC1\xAA" "b\xC1", {1, 2, 1, 1}},                     // a 联 b, lone lead byte at the end
        {"\x95\x34\xB2\x35" "x", {4, 1}},                        // 𠮷 then x
        {"\xC1\xAA\x95\x34\xB2\x35\x94\x39\xFC\x36", {2, 4, 4}},  // 联 𠮷 😀
        {"\x81\x30", {2}},                                       // lead, digit, end: a (bad) pair
        {"\x81\x30\x81", {2, 1}},                                // four-byte form cut short
        {"\x81\x30\x20\x30", {2, 1, 1}},                         // third byte no lead byte
        {"\x81\x30\x81\x41", {2, 2}},                            // fourth byte no digit
        {"\x81\x40\x30\x81\x30", {2, 1, 2}},                     // digits after a pair stay single
        {"1\x80" "2", {1, 1, 1}},                                 // 0x80 (the euro) is one byte
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::size_t> lengths;
        for (std::size_t pos = 0; pos < c.text.size(); pos += platform::charLength(c.text, pos))
            lengths.push_back(platform::charLength(c.text, pos));
        EXPECT_EQ(lengths, c.lengths);
        EXPECT_EQ(platform::charCount(c.text), c.lengths.size());
    }
    EXPECT_EQ(platform::charLength("ab", 5), 1u);  // past the end: never reads
    const std::string mixed = "a\x95\x34\xB2\x35\xC1\xAA";
    EXPECT_EQ(platform::previousCharStart(mixed, mixed.size()), 5u);
    EXPECT_EQ(platform::previousCharStart(mixed, 5), 1u);
    EXPECT_EQ(platform::previousCharStart(mixed, 1), 0u);
    EXPECT_EQ(platform::previousCharStart(mixed, 0), 0u);
}

TEST(GbkConversion, ToUtf8AndBack)
{
    struct Case {
        std::string gbk;
        std::string utf8;
        bool roundTrips;  // utf8ToGbk(utf8) gives gbk again
    };
    const Case cases[] = {
        {"", "", true},
        {"Tearvello 1.0", "Tearvello 1.0", true},
        {"\xC1\xAA\xCF\xB5\xB5\xE7\xBB\xB0\xA3\xBA" "138", "联系电话：138", true},
        {"\xB5\xD8\xD6\xB7", "地址", true},
        {"\x81\x61\x81\x5B", "乤乕", true},                     // trail bytes 'a' and '['
        {"\x95\x34\xB2\x35\xC9\xFA", "𠮷生", true},             // CJK extension B
        {"\x94\x39\xFC\x36!", "😀!", true},                     // emoji
        {"\x83\x36\x84\x33", "한", true},                        // Hangul: a BMP four-byte code
        {"Caf\xA8\xA6 \x81\x30\x87\x34", "Café Æ", true},       // é has a GBK form, Æ four bytes
        {"\x80" "5", "€5", true},                                // the euro as code page 936 wrote it
        {"\xA2\xE3", "€", false},                                // GB 18030's euro reads too
        {"\xA1\x40", "\xEE\x93\x86", true},                      // user-defined area: U+E4C6
        {"\xE3\x32\x9A\x35", "\xF4\x8F\xBF\xBF", true},          // U+10FFFF, the last code
        {"ab\xC1", "ab\xEF\xBF\xBD", false},                    // lone lead byte at the end
        {"\xC1\x20x", "\xEF\xBF\xBD x", false},                 // lead byte before a blank
        {"\xFF" "a", "\xEF\xBF\xBD" "a", false},                // never a lead byte
        {"\xE3\x32\x9A\x36" "a", "\xEF\xBF\xBD" "a", false},    // beyond U+10FFFF: one bad character
        {"\x85\x30\x81\x30" "a", "\xEF\xBF\xBD" "a", false},    // unassigned four-byte range
        {"\x84\x31\xA5\x30" "a", "\xEF\xBF\xBD" "a", false},    // past the BMP's four-byte codes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(gbkToUtf8(c.gbk), c.utf8);
        if (c.roundTrips) {
            EXPECT_EQ(utf8ToGbk(c.utf8), c.gbk);
        }
    }
}

// GB 18030-2022 against what the host's converter may say: the 2022 edition's
// standard code points for the former private-use pairs, the private-use code
// points on the four-byte codes they vacated, and six codes that stay private
// use while their plane-2 characters keep their own four-byte codes.
TEST(GbkConversion, TheEditionOf2022)
{
    struct Case {
        std::string gbk;
        char32_t cp;
    };
    const Case cases[] = {
        {"\xA6\xD9", 0xFE10}, {"\xA6\xDA", 0xFE12}, {"\xA6\xDB", 0xFE11}, {"\xA6\xF3", 0xFE19},
        {"\xFE\x59", 0x9FB4}, {"\xFE\xA0", 0x9FBB},
        {"\x84\x31\x82\x36", 0xE78D}, {"\x84\x31\x82\x37", 0xE78F}, {"\x84\x31\x82\x38", 0xE78E},
        {"\x84\x31\x83\x35", 0xE796}, {"\x82\x35\x90\x37", 0xE81E}, {"\x82\x35\x91\x34", 0xE864},
        {"\xFE\x51", 0xE816}, {"\xFE\x91", 0xE855},
        {"\x95\x32\x90\x31", 0x20087}, {"\x95\x32\x90\x33", 0x20089},
        {"\x84\x31\x82\x35", 0xFE0F}, {"\x84\x31\x83\x36", 0xFE1A},  // neighbours stay
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gbk);
        const QString unicode = QString::fromUcs4(&c.cp, 1);
        EXPECT_EQ(toQString(c.gbk), unicode);
        EXPECT_EQ(fromQString(unicode), c.gbk);
    }
}

// Every Unicode scalar value has exactly one engine form and comes back.
TEST(GbkConversion, EveryCharacterRoundTrips)
{
    std::u32string block;
    for (char32_t cp = 1; cp <= 0x10FFFF; ++cp) {
        if (cp < 0xD800 || cp > 0xDFFF)
            block += cp;
        if (cp % 0x4000 == 0 || cp == 0x10FFFF) {
            const std::string utf8 = QString::fromUcs4(block.data(), qsizetype(block.size())).toUtf8().toStdString();
            SCOPED_TRACE(static_cast<unsigned>(cp));
            const std::string gbk = utf8ToGbk(utf8);
            ASSERT_EQ(gbkToUtf8(gbk), utf8);
            ASSERT_EQ(invalidGbkAt(gbk), std::string_view::npos);
            block.clear();
        }
    }
}

// Every GBK pair keeps its bytes through Unicode: texts of earlier versions
// that go through a window or an export come back unchanged.
TEST(GbkConversion, EveryTwoByteCodeKeepsItsBytes)
{
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F || (lead == 0xA2 && trail == 0xE3))  // A2E3: the euro, written as 80
                continue;
            const std::string pair{char(lead), char(trail)};
            ASSERT_EQ(utf8ToGbk(gbkToUtf8(pair)), pair) << std::hex << lead << trail;
        }
    }
}

TEST(GbkConversion, MalformedUtf8BecomesQuestionMarks)
{
    struct Case {
        std::string utf8;
        std::string gbk;
    };
    const Case cases[] = {
        {"a\xED\xA0\x80" "b", "a?b"},             // an encoded surrogate
        {"x\xC3", "x?"},                          // truncated sequence at the end
        {"\xE4\xB8" "z", "?z"},                   // truncated three-byte sequence
        {"\x80\x80", "??"},                       // stray continuation bytes
        {"\xC0\xAF", "??"},                       // overlong '/'
        {"\xF4\x90\x80\x80", "?"},                // beyond U+10FFFF
        {std::string("a\0b", 3), std::string("a\0b", 3)},  // embedded zero byte kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gbk);
        EXPECT_EQ(utf8ToGbk(c.utf8), c.gbk);
    }
}

TEST(GbkConversion, WhereATextStopsConverting)
{
    constexpr std::size_t all = std::string_view::npos;
    const std::pair<std::string, std::size_t> utf8Cases[] = {
        {"plain ascii", all},
        {"\xE5\x9C\xB0\xE5\x9D\x80", all},          // 地址
        {"ab\xED\x95\x9C", all},                      // Hangul
        {"x\xE5\x9C\xB0\xF0\x9F\x98\x80", all},       // an emoji after 地
        {"\xB5\xD8", 0},                               // not UTF-8
        {"ok\xE5\x9C", 2},                             // cut short
        {"ok\xED\xB0\x80", 2},                         // a lone low surrogate
    };
    for (const auto& [text, at] : utf8Cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(platform::invalidUtf8At(text), at);
    }
    const std::pair<std::string, std::size_t> gbkCases[] = {
        {"plain ascii", all},
        {"\xB5\xD8\xD6\xB7", all},                    // 地址
        {"\xB5\xD8\x95\x34\xB2\x35", all},            // 地𠮷
        {"ok\xB5\xD8\x81\x20", 4},                    // a lead byte before a space
        {"\xB5\xD8\xFF\xFF", 2},                      // no character starts with FF
        {"ok\xB5", 2},                                  // cut short
        {"\xB5\xD8\xFE\x39\xFE\x39", 2},              // user-defined four-byte area: no Unicode form
        {"a\x95\x34\xB2", 1},                          // four-byte form cut short
    };
    for (const auto& [text, at] : gbkCases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(platform::invalidGbkAt(text), at);
    }
}

TEST(GbkConversion, WhyATextDoesNotConvert)
{
    const std::pair<std::string, std::string> cases[] = {
        {"plain ascii", ""},
        {"\xE5\x9C\xB0 \xC3\xBC \xEF\xBF\xA5", ""},               // 地 ü ￥
        {"\xC3\x86 \xF0\xA0\xAE\xB7 \xF0\x9F\x98\x80 \xED\x95\x9C", ""},  // Æ 𠮷 😀 한: all have forms
        {"\xB5\xD8", "bytes that are not UTF-8 text: B5"},
        {"ok\xE5\x9C", "bytes that are not UTF-8 text: E5 9C"},        // cut short
        {"ok\xE5\x41\x41", "bytes that are not UTF-8 text: E5"},       // a lead byte without its continuation
        {"x\xED\xA0\xBD" "y", "the unpaired surrogate U+D83D is no character"},
        {"\xED\xBF\xBF", "the unpaired surrogate U+DFFF is no character"},
    };
    for (const auto& [text, problem] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(platform::utf8ToGbkProblem(text), problem);
    }
}

TEST(GbkConversion, LongMixedTextSurvivesBufferBoundaries)
{
    std::string gbk, utf8;
    for (int i = 0; i < 700; ++i) {
        gbk += "\xC1\xAA" "a\x95\x34\xB2\x35";
        utf8 += "联a𠮷";
    }
    gbk += "\xC1";  // broken tail after more than one conversion buffer
    utf8 += "\xEF\xBF\xBD";
    EXPECT_EQ(gbkToUtf8(gbk), utf8);
}

TEST(GbkCase, OnlySingleByteLettersChange)
{
    struct Case {
        const char* text;
        const char* upper;
        const char* lower;
    };
    const Case cases[] = {
        {"Memo1", "MEMO1", "memo1"},
        {"\x81\x61x", "\x81\x61X", "\x81\x61x"},            // trail 'a' kept
        {"\x81\x41x", "\x81\x41X", "\x81\x41x"},            // trail 'A' kept by lowerCase
        {"\x81\x5B\x81\x5D", "\x81\x5B\x81\x5D", "\x81\x5B\x81\x5D"},  // trails '[' ']'
        {"z\xC1", "Z\xC1", "z\xC1"},                        // lone lead byte at the end
        {"a\x95\x34\xB2\x35" "b", "A\x95\x34\xB2\x35" "B", "a\x95\x34\xB2\x35" "b"},  // 𠮷 between letters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(upperCase(c.text), c.upper);
        EXPECT_EQ(lowerCase(c.text), c.lower);
    }
}

TEST(GbkCase, CompareIgnoringCaseAndTheNameRule)
{
    struct Case {
        const char* a;
        const char* b;
        int order;      // sign of compareTextIgnoreCase
        bool sameName;
    };
    const Case cases[] = {
        {"Memo1", "MEMO1", 0, true},
        {"memo1", "memo2", -1, false},
        {"Memo1", "Memo1 ", -1, false},                     // trailing blank: not the same name
        {"\xC1\xAA" "a", "\xC1\xAA" "A", 0, true},
        {"\x81\x61", "\x81\x41", 1, false},                 // trail bytes are not letters
        {"b", "\xC1\xAA", -1, false},                       // GBK bytes sort after ASCII
        {"x\x95\x34\xB2\x35", "X\x95\x34\xB2\x35", 0, true},  // 𠮷
        {"\x95\x34\xB2\x35", "\x95\x34\xB2\x36", -1, false},
        {"\x81\x30\x81\x61", "\x81\x30\x81\x41", 1, false},  // bytes of a four-byte form never fold
        {"", "", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        int order = compareTextIgnoreCase(c.a, c.b);
        EXPECT_EQ((order > 0) - (order < 0), c.order);
        EXPECT_EQ(-compareTextIgnoreCase(c.b, c.a) > 0, c.order > 0);
        EXPECT_EQ(sameName(c.a, c.b), c.sameName);
    }
}

TEST(QtText, GbkToQStringAndBack)
{
    const std::string gbk = "\xC1\xAA\xCF\xB5\xB5\xE7\xBB\xB0: 138";
    QString text = toQString(gbk);
    EXPECT_EQ(text, QString::fromUtf8("联系电话: 138"));
    EXPECT_EQ(fromQString(text), gbk);
    EXPECT_EQ(fromQString(QString::fromUtf8("한")), "\x83\x36\x84\x33");
    EXPECT_EQ(toQString("\xC1"), QString(QChar(0xFFFD)));
    EXPECT_EQ(fromQString(QString::fromUtf8("𠮷😀€")), "\x95\x34\xB2\x35\x94\x39\xFC\x36\x80");
}

TEST(QtText, OnlyUnpairedSurrogatesHaveNoForm)
{
    const QString paired = QString::fromUtf8("a𠮷😀");
    EXPECT_EQ(qStringProblem(paired), "");
    QString lone = QStringLiteral("ab");
    lone.insert(1, QChar(0xD83D));
    EXPECT_EQ(qStringProblem(lone), "the unpaired surrogate U+D83D is no character");
    EXPECT_EQ(fromQString(lone), "a?b");
    QString low = QStringLiteral("x");
    low.append(QChar(0xDE00));
    EXPECT_EQ(qStringProblem(low), "the unpaired surrogate U+DE00 is no character");
    QString reversed;
    reversed.append(QChar(0xDE00)).append(QChar(0xD83D));
    EXPECT_EQ(qStringProblem(reversed), "the unpaired surrogate U+DE00 is no character");
}

// Engine paths reach the disk converted first and then with "\" turned into
// "/": a character whose GBK trail byte is the "\" byte stays whole.
TEST(DiskPaths, SeparatorsAreReplacedAfterTheConversion)
{
    const struct {
        const char* gbk;
        const char* utf8;
    } cases[] = {
        {"units\\report.pas", "units/report.pas"},
        {"\x9C\x5C.pas", "淺.pas"},             // 淺: trail byte 5C
        {"d\\\xB6\x5C\\\x9C\x5C.pas", "d/禱/淺.pas"},  // 禱 and 淺 in a folder path
        {"/tmp/a/b", "/tmp/a/b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::diskPathText(c.gbk), c.utf8) << c.utf8;
        EXPECT_EQ(platform::diskPath(c.gbk), std::filesystem::u8path(c.utf8)) << c.utf8;
    }
}
