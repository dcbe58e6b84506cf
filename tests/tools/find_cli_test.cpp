// tabellomatics find as a user runs it on a sticker sheet: one find or all of
// them with page and rectangle, the case and whole-word options, exit status
// 1 without output when nothing is found, and what it refuses.
#include "tool_support.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Splits on '\n'. A trailing newline adds no empty line, and empty text gives no lines.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

class FindToolTest : public ::testing::Test {
protected:
    // Builds one sheet for the whole suite. The folder lives on the heap so that it outlasts each
    // test and is deleted in TearDownTestSuite.
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        sheet = dir->filePath("sheet.ksp");
        const ToolRun made = tool({"sticker", "--ad", "Grand Opening", "--address", "Main st 88", "--phone",
                                   "13912345678", "-o", sheet});
        ASSERT_EQ(made.status, 0) << made.err;
    }
    static void TearDownTestSuite() { delete dir; }

    // The arguments are taken by copy and prepended in reverse order, so the tool sees: find
    // <sheet> <arguments…>.
    static ToolRun find(QStringList arguments)
    {
        arguments.prepend(sheet);
        arguments.prepend("find");
        return tool(arguments);
    }

    static QTemporaryDir* dir;
    static QString sheet;
};

QTemporaryDir* FindToolTest::dir = nullptr;
QString FindToolTest::sheet;

// Matches a whole output line. Group 1 is the page, groups 2 to 5 are left, top, right and bottom
// (possibly negative), and group 6 is the quoted text of the line holding the find.
const std::regex kFindLine(R"re(found page=(\d+) left=(-?\d+) top=(-?\d+) right=(-?\d+) bottom=(-?\d+) text="(.*)")re");

} // namespace

TEST_F(FindToolTest, PrintsTheFirstFindWithPageRectangleAndText)
{
    const ToolRun run = find({"人民路"});
    EXPECT_EQ(run.status, 1);  // the address on this sheet is a Latin one
    const ToolRun address = find({"Main st"});
    ASSERT_EQ(address.status, 0) << address.err;
    const std::vector<std::string> found = lines(address.out);
    ASSERT_EQ(found.size(), 1u);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(found[0], m, kFindLine)) << found[0];
    EXPECT_EQ(m[1], "1");
    // Left < right and top < bottom: the rectangle is neither empty nor inverted.
    EXPECT_LT(std::stoi(m[2]), std::stoi(m[4]));
    EXPECT_LT(std::stoi(m[3]), std::stoi(m[5]));
    // The reported text is the whole line, label included, not only the matched words.
    EXPECT_EQ(m[6], "地址：Main st 88");
}

// The phone number is on the contact line and on each of the 28 strips,
// which are turned on their side: taller than wide.
TEST_F(FindToolTest, AllFindsInDrawingOrder)
{
    const ToolRun run = find({"13912345678", "--all"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> found = lines(run.out);
    // 29 = the contact line plus 28 strips. The contact line's text carries its label, so the text
    // check skips it.
    ASSERT_EQ(found.size(), 29u);
    int strips = 0, lastLeft = -1;
    for (const std::string& line : found) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, kFindLine)) << line;
        const int left = std::stoi(m[2]), top = std::stoi(m[3]), right = std::stoi(m[4]), bottom = std::stoi(m[5]);
        if (m[6] != "13912345678")
            continue;
        ++strips;
        EXPECT_GT(bottom - top, right - left) << line;
        EXPECT_GT(left, lastLeft) << line;  // left to right along the sheet
        lastLeft = left;
    }
    EXPECT_EQ(strips, 28);
}

TEST_F(FindToolTest, CaseAndWholeWords)
{
    struct Case {
        QStringList arguments;
        int status;
    };
    // The search ignores case unless --case is given. --whole refuses "Mai" inside "Main" and
    // "1391" inside the phone number. An option may also come before the text, so "--case OPENING"
    // still runs and misses "Opening".
    const std::vector<Case> cases{
        {{"main ST"}, 0},
        {{"main", "--case"}, 1},
        {{"Main", "--case"}, 0},
        {{"Main", "--whole"}, 0},
        {{"Mai", "--whole"}, 1},
        {{"1391", "--whole"}, 1},
        {{"--case", "OPENING"}, 1},
    };
    for (const Case& c : cases) {
        const ToolRun run = find(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments.join(' ').toStdString() << run.err;
        // Status 1 goes with empty output, and status 0 with some output.
        EXPECT_EQ(run.out.empty(), c.status == 1) << c.arguments.join(' ').toStdString();
    }
}

TEST_F(FindToolTest, BadTextsFindNothing)
{
    // A null text, a 30000-character text and a one-character Latin-1 text: each ends with status
    // 1 and prints nothing.
    for (const QString& text : {QString(), QString(30000, 'x'), QString::fromLatin1("\x81")}) {
        const ToolRun run = find({text});
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_TRUE(run.out.empty());
    }
    // "--" ends the options, so "-1" is searched as text rather than read as an option.
    const ToolRun dash = find({"--", "-1"});
    EXPECT_EQ(dash.status, 1) << dash.err;
}

TEST_F(FindToolTest, RefusesWhatItCannotSearch)
{
    // Usage faults (no text, an unknown option) end with 2; an unreadable sheet ends with 1.
    EXPECT_EQ(tool({"find", sheet}).status, 2);
    EXPECT_EQ(tool({"find", sheet, "a", "--bogus"}).status, 2);
    const ToolRun missing = tool({"find", dir->filePath("missing.ksp"), "a"});
    EXPECT_EQ(missing.status, 1) << "an error, as every command's";
    EXPECT_NE(missing.err.find("cannot read"), std::string::npos);
    EXPECT_TRUE(missing.out.empty());
}
