// Exports from the command line: the sticker sheet as PDF (page, fonts, texts,
// and the same picture as the PNG drawing), prepared files as PDF and
// spreadsheet, and outputs that cannot be written.
#include "support/document_readers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <string>

namespace {

docs::ProcessRun tool(const QStringList& arguments)
{
    return docs::run(QStringLiteral(TK_BINARY_DIR "/bin/tabellomatics"), arguments, 300000);
}

bool inkAt(const QImage& image, int x, int y)
{
    return qGray(image.pixel(x, y)) < 128;
}

// Dark pixels of `a` without a dark pixel of `b` within `reach` pixels.
int unmatchedInk(const QImage& a, const QImage& b, int reach)
{
    int unmatched = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            if (!inkAt(a, x, y))
                continue;
            bool found = false;
            for (int dy = -reach; dy <= reach && !found; ++dy)
                for (int dx = -reach; dx <= reach && !found; ++dx) {
                    const int bx = x + dx, by = y + dy;
                    found = bx >= 0 && by >= 0 && bx < b.width() && by < b.height() && inkAt(b, bx, by);
                }
            unmatched += !found;
        }
    return unmatched;
}

int ink(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += inkAt(image, x, y);
    return n;
}

class ExportToolTest : public ::testing::Test {
protected:
    QString file(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    QStringList sticker(const char* output) const
    {
        return {"sticker", "--ad", "开业大酬宾", "--address", "人民路88号", "--phone", "13912345678", "-o", file(output)};
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(ExportToolTest, StickerSheetAsPdfIsTheSheetWithItsTextsAndFonts)
{
    const docs::ProcessRun made = tool(sticker("sheet.pdf"));
    ASSERT_EQ(made.status, 0) << made.err;
    const QString pdf = file("sheet.pdf");
    EXPECT_EQ(docs::pdfInfo(pdf, "Pages"), "1");
    EXPECT_EQ(docs::pdfInfo(pdf, "Page size"), "842 x 595 pts (A4)");
    EXPECT_EQ(docs::pdfInfo(pdf, "Title"), "Tearvello");

    const std::string text = docs::pdfText(pdf);
    for (const char* line : {"开业大酬宾", "地址：人民路88号", "联系电话：13912345678"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
    std::size_t strips = 0;
    for (std::size_t at = text.find("13912345678\n"); at != std::string::npos; at = text.find("13912345678\n", at + 1))
        ++strips;
    EXPECT_EQ(strips, 29u) << "28 strips and the phone line";

    const std::vector<docs::PdfFont> fonts = docs::pdfFonts(pdf);
    ASSERT_EQ(fonts.size(), 2u) << "黑体 and 宋体";
    for (const docs::PdfFont& font : fonts)
        EXPECT_TRUE(font.embedded && font.unicode) << font.name;

    // The page as pixels is the PNG drawing of the same sheet: ink lies within
    // 2 pixels of ink. Only the outlines of synthesised bold differ: Qt's
    // raster engine thickens glyphs to the right, its PDF writer overprints
    // them shifted left, so edges of the large bold lines lie 3 pixels apart.
    ASSERT_EQ(tool(sticker("sheet.png")).status, 0);
    ASSERT_EQ(docs::run("pdftoppm", {"-r", "96", "-png", "-singlefile", pdf, file("raster")}).status, 0);
    const QImage drawn(file("sheet.png")), rasterised(file("raster.png"));
    ASSERT_EQ(drawn.size(), rasterised.size());
    const int total = ink(drawn);
    EXPECT_GT(total, 20000);
    for (const auto& [a, b] : {std::pair(&rasterised, &drawn), std::pair(&drawn, &rasterised)}) {
        EXPECT_LT(unmatchedInk(*a, *b, 2), total / 50);
        EXPECT_LT(unmatchedInk(*a, *b, 3), total / 1000);
    }
}

TEST_F(ExportToolTest, PreparedFileRendersToPdfAndSpreadsheet)
{
    ASSERT_EQ(tool(sticker("sheet.ksp")).status, 0);
    const docs::ProcessRun pdf = tool({"render", file("sheet.ksp"), "-o", file("again.pdf")});
    ASSERT_EQ(pdf.status, 0) << pdf.err;
    EXPECT_NE(docs::pdfText(file("again.pdf")).find("开业大酬宾"), std::string::npos);

    const docs::ProcessRun xlsx = tool({"render", file("sheet.ksp"), "-o", file("sheet.xlsx")});
    ASSERT_EQ(xlsx.status, 0) << xlsx.err;
    const docs::Sheet sheet = docs::readSheet(file("sheet.xlsx"));
    // Three text lines above the row of 28 strips, each strip in a column of
    // its own; the lines start right of the first strip's left edge.
    EXPECT_EQ(sheet.cells.at("B1"), "开业大酬宾");
    EXPECT_EQ(sheet.cells.at("B2"), "地址：人民路88号");
    EXPECT_EQ(sheet.cells.at("B3"), "联系电话：13912345678");
    EXPECT_EQ(sheet.cells.at("A4"), "13912345678");
    EXPECT_TRUE(sheet.numeric.at("A4"));
    EXPECT_EQ(sheet.cells.at("C4"), "13912345678");
    EXPECT_EQ(sheet.cells.at("AC4"), "13912345678");
    EXPECT_EQ(sheet.cells.size(), 31u);
}

TEST_F(ExportToolTest, UnwritableOutputIsAClearErrorAndLeavesNothing)
{
    ASSERT_EQ(tool(sticker("sheet.ksp")).status, 0);
    for (const char* name : {"no/such/folder/out.pdf", "no/such/folder/out.xlsx"}) {
        const docs::ProcessRun run = tool({"render", file("sheet.ksp"), "-o", file(name)});
        EXPECT_EQ(run.status, 1) << name;
        EXPECT_NE(run.err.find("cannot be written"), std::string::npos) << run.err;
    }
    const docs::ProcessRun sticky = tool(sticker("no/such/folder/sheet.pdf"));
    EXPECT_EQ(sticky.status, 1);
    EXPECT_NE(sticky.err.find("cannot be written"), std::string::npos) << sticky.err;
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"sheet.ksp"});
}

// A typed character the sheet's GBK text cannot hold would print as '?':
// refused by name, and nothing is written.
TEST_F(ExportToolTest, TypedCharactersWithoutGbkFormAreRefusedByName)
{
    struct Case {
        const char *option, *text, *message;
    };
    const Case cases[] = {
        {"--ad", "Æble 开业", "--ad: the character U+00C6 has no GBK form"},
        {"--address", "서울 1", "--address: the character U+C11C has no GBK form"},
        {"--phone", "139😀", "--phone: the character U+1F600 has no GBK form"},
    };
    for (const Case& c : cases) {
        const docs::ProcessRun run = tool({"sticker", c.option, QString::fromUtf8(c.text), "-o", file("typed.pdf")});
        EXPECT_EQ(run.status, 2) << c.option;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_EQ(tool({"sticker", "--ad", "ü 价格 ￥", "-o", file("typed.pdf")}).status, 0);  // all of them in GBK
}
