// The sheet's QR code from the command line: --qr and a batch's qr column
// give a code a decoder reads back from the picture and the PDF, an empty
// one gives the sheet of before byte for byte, and a text too long is
// refused naming the option or the row and column.
#include "support/barcode_reader.h"
#include "tool_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>

namespace {

const QString kLink = QStringLiteral("https://example.com/shop/88?from=[sheet]");
const QString kTooLong = QStringLiteral("https://example.com/") + QString(65, 'a');  // one byte past the frame

QByteArray contents(const QString& path)
{
    QFile in(path);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

class StickerCodeToolTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString file(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    QString write(const std::string& bytes) const
    {
        QFile out(file("shops.csv"));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes.data(), qint64(bytes.size()));
        return out.fileName();
    }
    QStringList entries() const { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); }

    // The symbols found on each page of a PDF drawn at 150 dpi.
    std::vector<std::vector<barcodes::Decoded>> pdfSymbols(const QString& pdf) const
    {
        const QString prefix = dir.filePath("page");
        EXPECT_TRUE(barcodes::pdfToPngs(pdf, prefix, 150));
        std::vector<std::vector<barcodes::Decoded>> pages;
        for (const QString& png : QDir(dir.path()).entryList({"page-*.png"}, QDir::Files, QDir::Name))
            pages.push_back(barcodes::zbar(dir.filePath(png)));
        return pages;
    }

    QTemporaryDir dir;
};

std::string qrText(const std::vector<barcodes::Decoded>& found)
{
    if (found.size() != 1 || found[0].format != "QR-Code")
        return "(" + std::to_string(found.size()) + " symbols)";
    return found[0].text;
}

} // namespace

TEST_F(StickerCodeToolTest, CodeReadsBackFromThePictureAndThePdf)
{
    const QStringList texts = {"sticker", "--ad", "开业大酬宾", "--address", "人民路88号", "--phone", "13912345678",
                               "--qr", kLink};
    const ToolRun png = tool(texts + QStringList{"-o", file("sheet.png"), "--dpi", "150"});
    ASSERT_EQ(png.status, 0) << png.err;
    EXPECT_EQ(qrText(barcodes::zbar(file("sheet.png"))), kLink.toStdString());

    const ToolRun pdf = tool(texts + QStringList{"-o", file("sheet.pdf")});
    ASSERT_EQ(pdf.status, 0) << pdf.err;
    const auto pages = pdfSymbols(file("sheet.pdf"));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(qrText(pages[0]), kLink.toStdString());
}

// The fixtures were written before the code existed.
TEST_F(StickerCodeToolTest, EmptyOrBlankQrIsTheSheetOfBefore)
{
    const QByteArray before = contents(QStringLiteral(TK_SOURCE_DIR "/tests/tools/fixtures/sheet_shop.ksp"));
    ASSERT_FALSE(before.isEmpty());
    for (const char* qr : {"", "   "}) {
        SCOPED_TRACE(std::string("\"") + qr + "\"");
        const ToolRun made = tool({"sticker", "--ad", "开业大酬宾", "--address", "人民路88号", "--phone",
                                   "13912345678", "--qr", qr, "-o", file("sheet.ksp")});
        ASSERT_EQ(made.status, 0) << made.err;
        EXPECT_TRUE(contents(file("sheet.ksp")) == before);
    }
}

TEST_F(StickerCodeToolTest, TooLongIsRefusedByOption)
{
    const ToolRun made =
        tool({"sticker", "--ad", "开业大酬宾", "--phone", "13912345678", "--qr", kTooLong, "-o", file("refused.png")});
    EXPECT_EQ(made.status, 2);
    EXPECT_NE(made.err.find("sticker: --qr: 二维码内容太长"), std::string::npos) << made.err;
    EXPECT_FALSE(QFile::exists(file("refused.png")));
    const ToolRun bare = tool({"sticker", "-o", file("bare.png"), "--qr"});
    EXPECT_EQ(bare.status, 2);
    EXPECT_NE(bare.err.find("unexpected argument '--qr'"), std::string::npos) << bare.err;
    EXPECT_FALSE(QFile::exists(file("bare.png")));
}

// The qr column is optional, found by name in any place and case; an empty
// cell gives a sheet without a code.
TEST_F(StickerCodeToolTest, BatchQrColumn)
{
    const QString csv = write("QR,ad,address,phone\n" + kLink.toStdString()
                              + ",开业大酬宾,人民路88号,13912345678\n,周年庆,中山路1号,02087654321\n"
                                "欢迎光临,新品上市,解放路1号,13900000001\n");
    const ToolRun made = tool({"sticker", "--csv", csv, "-o", file("sheets.pdf")});
    ASSERT_EQ(made.status, 0) << made.err;
    const auto pages = pdfSymbols(file("sheets.pdf"));
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(qrText(pages[0]), kLink.toStdString());
    EXPECT_TRUE(pages[1].empty()) << qrText(pages[1]);
    EXPECT_EQ(qrText(pages[2]), "欢迎光临");
}

TEST_F(StickerCodeToolTest, BatchStopsAtAQrTooLong)
{
    const QString csv = write("ad,address,phone,qr\n开业大酬宾,人民路88号,13912345678,https://example.com\n"
                              "周年庆,中山路1号,02087654321," + kTooLong.toStdString() + "\n");
    const ToolRun made = tool({"sticker", "--csv", csv, "-o", file("sheets.pdf")});
    EXPECT_EQ(made.status, 2);
    EXPECT_NE(made.err.find("line 3, column qr: 二维码内容太长"), std::string::npos) << made.err;
    EXPECT_EQ(entries(), QStringList{"shops.csv"});
}
