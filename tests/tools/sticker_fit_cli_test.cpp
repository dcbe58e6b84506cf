// The command-line sheets fit typed texts as the print button does: a sheet
// whose texts fit is byte for byte the sheet the template always gave, a
// long text is printed whole, and one too long even at the smallest size is
// refused by field with exit status 2 (a batch names the row and column and
// leaves no file).
#include "tool_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>

namespace {

QByteArray contents(const QString& path)
{
    QFile in(path);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

class StickerFitToolTest : public ::testing::Test {
protected:
    QString file(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    QTemporaryDir dir;
};

} // namespace

// The fixtures were written by the tool before texts were fitted.
TEST_F(StickerFitToolTest, SheetsWhoseTextsFitAreTheSheetsOfBefore)
{
    struct Sheet {
        const char *fixture, *ad, *address, *phone;
    };
    const Sheet sheets[] = {
        {"sheet_shop.ksp", "开业大酬宾", "人民路88号", "13912345678"},
        {"sheet_placeholders.ksp", "请写广告内容", "请写地址", "请写电话"},
        {"sheet_full.ksp", "开业大酬宾全场八折起", "很长的地址很长的地址", "0571-8888888"},
        {"sheet_empty.ksp", "", "", ""},
    };
    for (const Sheet& sheet : sheets) {
        SCOPED_TRACE(sheet.fixture);
        // --allow-blank: the hint texts and the empty sheet print as they always did.
        const ToolRun made = tool({"sticker", "--allow-blank", "--ad", QString::fromUtf8(sheet.ad), "--address",
                                   QString::fromUtf8(sheet.address), "--phone", QString::fromUtf8(sheet.phone), "-o",
                                   file("sheet.ksp")});
        ASSERT_EQ(made.status, 0) << made.err;
        const QByteArray before = contents(QStringLiteral(TK_SOURCE_DIR "/tests/tools/fixtures/") + sheet.fixture);
        ASSERT_FALSE(before.isEmpty());
        EXPECT_TRUE(contents(file("sheet.ksp")) == before);
    }
}

// The number on a strip (206 pixels long, 2-pixel gaps at both ends) shows
// whole: the found text's cells end inside the strip, where a cut text's
// show to the strip's edges.
TEST_F(StickerFitToolTest, ALandlineWithExtensionStandsWholeOnEveryStrip)
{
    const ToolRun made = tool({"sticker", "--ad", QString(60, QChar(0x5E97)), "--phone", "0571-88886666转123", "-o",
                               file("sheet.ksp")});
    ASSERT_EQ(made.status, 0) << made.err;
    const ToolRun found = tool({"find", file("sheet.ksp"), "0571-88886666转123", "--all"});
    int strips = 0;
    for (const QString& line : QString::fromStdString(found.out).split('\n')) {
        if (!line.endsWith(QStringLiteral("text=\"0571-88886666转123\"")))
            continue;  // the phone line, with its caption
        const int top = line.section("top=", 1).section(' ', 0, 0).toInt();
        const int bottom = line.section("bottom=", 1).section(' ', 0, 0).toInt();
        EXPECT_LE(bottom - top, 206 - 4) << line.toStdString();
        ++strips;
    }
    EXPECT_EQ(strips, 28) << found.out;
}

TEST_F(StickerFitToolTest, TooLongEvenAtTheSmallestSizeIsRefusedByField)
{
    struct Case {
        const char* option;
        QString text;
        const char* message;
    };
    const Case cases[] = {
        {"--ad", QString(300, QChar(0x5E97)), "sticker: --ad: 广告内容太长"},
        {"--address", QString(120, QChar(0x8DEF)), "sticker: --address: 地址太长"},
        {"--phone", QString(60, '8'), "sticker: --phone: 联系电话太长"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        const ToolRun made = tool({"sticker", "--allow-blank", c.option, c.text, "-o", file("refused.pdf")});
        EXPECT_EQ(made.status, 2);
        EXPECT_NE(made.err.find(c.message), std::string::npos) << made.err;
        EXPECT_FALSE(QFile::exists(file("refused.pdf")));
    }
}

TEST_F(StickerFitToolTest, BatchStopsAtARowTooLongToPrint)
{
    QFile csv(file("shops.csv"));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.write("ad,address,phone\n开业大酬宾,人民路88号,13912345678\n周年庆,中山路1号,"
              + QByteArray(70, '6') + "\n");
    csv.close();
    for (const char* output : {"sheets.pdf", "sheets.ksp"}) {
        const ToolRun made = tool({"sticker", "--csv", csv.fileName(), "-o", file(output)});
        EXPECT_EQ(made.status, 2);
        EXPECT_NE(made.err.find("line 3, column phone: 联系电话太长"), std::string::npos) << made.err;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"shops.csv"});
    }
}
