// Refusals that say why: a sheet that would print by mistake (no phone
// number, so 28 blank strips, a field still holding the window's hint text,
// or one of blanks alone, however many) is refused with exit status 2, the
// option named and no file written, unless --allow-blank; an advertisement
// refused for the QR code's room says how much fits beside the code.
#include "tool_support.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <string>

namespace {

struct BlankCase {
    const char* name;
    QStringList texts;
    const char* option;  // named in the refusal
    const char* why;
};

} // namespace

TEST(StickerRefusalsCli, RefusesWhatWouldPrintByMistakeUnlessAllowed)
{
    const BlankCase cases[] = {
        {"no texts at all", {}, "--phone", "没有联系电话"},
        {"blank phone", {"--ad", "开业大酬宾", "--address", "人民路88号", "--phone", "   "}, "--phone", "没有联系电话"},
        {"hint advertisement", {"--ad", "请写广告内容", "--phone", "13912345678"}, "--ad", "广告内容还是提示文字"},
        {"hint address", {"--ad", "开业", "--address", "请写地址", "--phone", "13912345678"}, "--address",
         "地址还是提示文字"},
        {"hint phone", {"--ad", "开业", "--phone", "请写电话"}, "--phone", "联系电话还是提示文字"},
        // Blanks however many: empty, not too long.
        {"blank advertisement", {"--ad", QString(200, ' '), "--phone", "13912345678"}, "--ad", "广告内容是空的"},
        {"blank address", {"--ad", "开业", "--address", QString(200, ' '), "--phone", "13912345678"}, "--address",
         "地址是空的"},
    };
    QTemporaryDir dir;
    const QString out = dir.filePath("sheet.png");
    for (const BlankCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun refused = tool(QStringList{"sticker"} + c.texts + QStringList{"-o", out});
        EXPECT_EQ(refused.status, 2) << refused.err;
        EXPECT_NE(refused.err.find(std::string("sticker: ") + c.option + ": "), std::string::npos) << refused.err;
        EXPECT_NE(refused.err.find(c.why), std::string::npos) << refused.err;
        EXPECT_NE(refused.err.find("--allow-blank"), std::string::npos) << refused.err;
        EXPECT_FALSE(QFile::exists(out));

        const ToolRun allowed = tool(QStringList{"sticker"} + c.texts + QStringList{"--allow-blank", "-o", out});
        EXPECT_EQ(allowed.status, 0) << allowed.err;
        EXPECT_TRUE(QFile::remove(out));
    }
}

TEST(StickerRefusalsCli, BatchNamesTheRowWithoutAPhone)
{
    QTemporaryDir dir;
    const QString csv = dir.filePath("shops.csv");
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("ad,address,phone\n开业大酬宾,人民路88号,13912345678\n新店开张,解放路1号,\n");
    file.close();
    const QString out = dir.filePath("sheets.pdf");
    const ToolRun refused = tool({"sticker", "--csv", csv, "-o", out});
    EXPECT_EQ(refused.status, 2) << refused.err;
    EXPECT_NE(refused.err.find("line 3, column phone: "), std::string::npos) << refused.err;
    EXPECT_FALSE(QFile::exists(out));

    const ToolRun allowed = tool({"sticker", "--csv", csv, "--allow-blank", "-o", out});
    EXPECT_EQ(allowed.status, 0) << allowed.err;
    EXPECT_TRUE(QFile::exists(out));
}

TEST(StickerRefusalsCli, CodeRoomRefusalSaysHowMuchFitsBesideTheCode)
{
    std::string ad;
    for (int i = 0; i < 50; ++i)
        ad += "好";
    QTemporaryDir dir;
    const QString out = dir.filePath("sheet.png");
    const QStringList texts{"--ad", QString::fromStdString(ad), "--address", "人民路88号", "--phone", "13912345678"};
    const ToolRun alone = tool(QStringList{"sticker"} + texts + QStringList{"-o", out});
    EXPECT_EQ(alone.status, 0) << alone.err;

    const ToolRun beside = tool(QStringList{"sticker"} + texts + QStringList{"--qr", "https://example.com/shop", "-o", out});
    EXPECT_EQ(beside.status, 2);
    const std::string said = "sticker: --ad: 广告内容太长：有二维码时广告最多约 ";
    const std::size_t at = beside.err.find(said);
    ASSERT_NE(at, std::string::npos) << beside.err;
    const int fits = std::atoi(beside.err.c_str() + at + said.size());
    EXPECT_GT(fits, 10) << beside.err;
    EXPECT_LT(fits, 50) << beside.err;
}
