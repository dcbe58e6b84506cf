// Numbered texts: the embedded table against its source file, the table
// notation and the 1023-byte cut.
#include "platform/uitexts.h"

#include "platform/gbk.h"
#include "platform/uitext_ids.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

using platform::loadText;

namespace {

std::string gbk(const char* utf8) { return platform::utf8ToGbk(utf8); }

// The embedded table is the source file, every line of it, converted to GBK.
TEST(UiTexts, EmbeddedTableIsTheSourceFile)
{
    std::ifstream file(TK_SOURCE_DIR "/resources/strings/uitexts.txt", std::ios::binary);
    ASSERT_TRUE(file) << "resources/strings/uitexts.txt";
    const std::string utf8((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const auto table = platform::parseTextTable(utf8);
    ASSERT_GT(table.size(), 200u);
    for (const auto& [id, text] : table)
        EXPECT_EQ(loadText(id), text) << id;
}

// Texts the code names, and captions whose wording the program's windows
// depend on, hold what they must.
TEST(UiTexts, NamedTextsHoldTheirWording)
{
    struct Case { int id; const char* utf8; };
    const Case cases[] = {
        {uitext::Cancel, "取消"},
        {uitext::ErrorCaption, "错误"},
        {uitext::Untitled, "Untitled"},
        {uitext::PrinterError, "所选打印机错误"},
        {uitext::NotAReportFile, "不是Tabellomatics报表文件！"},
        {uitext::NotAPreparedReport, "不是Tabellomatics报表文件!"},
        {47007, "默认打印机"},
        {47495, "虚拟打印机"},
        {47176, "yyyy'年'mm'月'dd'日'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(loadText(c.id), gbk(c.utf8)) << c.id;
    for (int id : {uitext::PageOf, uitext::PreparingReport, uitext::FirstPass, uitext::ProcessingPage,
                   uitext::Preview, uitext::PrintingPage, uitext::NotADictionaryFile})
        EXPECT_FALSE(loadText(id).empty()) << id;
}

TEST(UiTexts, UnknownNumbersAreEmpty)
{
    for (int id : {0, -1, 44999, 47191, 47228, 47503, 99999})
        EXPECT_EQ(loadText(id), "") << id;
}

TEST(UiTexts, TableNotation)
{
    auto table = platform::parseTextTable("# comment\n\n1\tA\\nB\\tC\\\\D\\q\r\n2\t\n3\t#5 \xe5\x9b\xbe");
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[1], "A\nB\tC\\D\\q");
    EXPECT_EQ(table[2], "");
    EXPECT_EQ(table[3], "#5 " + gbk("图"));
}

TEST(UiTexts, MalformedTableLinesNameTheLine)
{
    struct Case { const char* text; const char* message; };
    const Case cases[] = {
        {"1\ta\n2 b\n", "line 2: no tab"},
        {"x1\ta\n", "line 1: the number is malformed"},
        {"12x\ta\n", "line 1: the number is malformed"},
        {"1\ta\n\n1\tb\n", "line 3: the number appears twice"},
    };
    for (const Case& c : cases) {
        try {
            platform::parseTextTable(c.text);
            ADD_FAILURE() << c.text;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(UiTexts, LongTextsAreCutWithoutSplittingACharacter)
{
    // 1022 single bytes then a double-byte character: it does not fit whole.
    std::string text(1022, 'a');
    auto table = platform::parseTextTable("7\t" + text + "中文");
    EXPECT_EQ(table[7], text);

    std::string chinese;
    for (int i = 0; i < 600; ++i)
        chinese += "中";
    table = platform::parseTextTable("8\t" + chinese);
    EXPECT_EQ(table[8].size(), 1022u);
    EXPECT_EQ(platform::cutGbk(std::string(1023, 'b') + "x", 1023), std::string(1023, 'b'));
    EXPECT_EQ(platform::cutGbk("ab", 1023), "ab");
    // Four-byte characters (𠮷) go whole or not at all, whatever the cut position.
    const std::string ji = "\x95\x34\xB2\x35";
    const std::pair<std::size_t, std::string> cuts[] = {
        {0, ""}, {1, "a"}, {2, "a"}, {4, "a"}, {5, "a" + ji}, {6, "a" + ji}, {8, "a" + ji}, {9, "a" + ji + ji}};
    for (const auto& [limit, kept] : cuts)
        EXPECT_EQ(platform::cutGbk("a" + ji + ji, limit), kept) << limit;
}

} // namespace
