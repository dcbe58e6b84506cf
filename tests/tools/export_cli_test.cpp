// Exports from the command line: the sticker sheet as PDF (page, fonts, texts,
// and the same picture as the PNG drawing), prepared files as PDF and
// spreadsheet, and outputs that cannot be written.
#include "support/document_readers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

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

// Ink of each row of the image, and the rows where the text lines lie: runs
// of rows with more ink than the frame's sides alone give them.
std::vector<int> inkPerRow(const QImage& image)
{
    std::vector<int> rows(std::size_t(image.height()), 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            rows[std::size_t(y)] += inkAt(image, x, y);
    return rows;
}

std::vector<std::pair<int, int>> textLines(const std::vector<int>& rows, int frameInk)
{
    std::vector<std::pair<int, int>> lines;
    int start = -1;
    for (int y = 0; y <= int(rows.size()); ++y) {
        const bool inked = y < int(rows.size()) && rows[std::size_t(y)] > frameInk;
        if (inked && start < 0)
            start = y;
        if (!inked && start >= 0) {
            if (y - start > 20)  // a line of text, not a frame's edge
                lines.emplace_back(start, y);
            start = -1;
        }
    }
    return lines;
}

// The same sheet looks the same on every canvas: at 300 dpi, where Qt would
// draw the large bold lines light unless told otherwise, each text line of
// the advertisement's box carries the same ink in the PNG drawing as in the
// PDF rasterised, within a few per cent.
TEST_F(ExportToolTest, EachLineHasTheSameInkInPngAndPdf)
{
    ASSERT_EQ(tool(sticker("ink.ksp")).status, 0);
    ASSERT_EQ(tool({"render", file("ink.ksp"), "--dpi", "300", "-o", file("ink.png")}).status, 0);
    ASSERT_EQ(tool(sticker("ink.pdf")).status, 0);
    ASSERT_EQ(docs::run("pdftoppm", {"-r", "300", "-png", "-singlefile", file("ink.pdf"), file("inkpdf")}).status, 0);
    const QImage drawn(file("ink.png")), rasterised(file("inkpdf.png"));
    ASSERT_FALSE(drawn.isNull());
    ASSERT_FALSE(rasterised.isNull());
    // The box of the advertisement: the upper half of the page.
    const QImage drawnBox = drawn.copy(0, 0, drawn.width(), drawn.height() / 2);
    const QImage rasterBox = rasterised.copy(0, 0, drawn.width(), drawn.height() / 2);
    const std::vector<int> drawnRows = inkPerRow(drawnBox), rasterRows = inkPerRow(rasterBox);
    const auto lines = textLines(rasterRows, 40);
    ASSERT_EQ(lines.size(), 3u) << "advertisement, address and phone";
    for (const auto& [top, bottom] : lines) {
        long long a = 0, b = 0;
        for (int y = top; y < bottom; ++y) {
            a += drawnRows[std::size_t(y)];
            b += rasterRows[std::size_t(y)];
        }
        EXPECT_NEAR(double(a) / double(b), 1.0, 0.05) << "rows " << top << "-" << bottom << ": PNG " << a << ", PDF " << b;
    }
}

// Pixels of a colour (not black, white or grey) in the image.
int colouredPixels(const QImage& image)
{
    int coloured = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 60)
                ++coloured;
        }
    return coloured;
}

// An emoji on the bold advertisement is the same colour picture on every
// canvas: neither left out of the emboldened run in the picture nor drawn
// in another face's black design in the PDF.
TEST_F(ExportToolTest, EmojiOnABoldLineIsTheSameColourPictureInPngAndPdf)
{
    const QStringList sheet = {"sticker", "--ad", "开业😀大吉", "--address", "人民路88号", "--phone", "13912345678"};
    ASSERT_EQ(tool(sheet + QStringList{"-o", file("emoji.ksp")}).status, 0);
    ASSERT_EQ(tool({"render", file("emoji.ksp"), "--dpi", "100", "-o", file("emoji.png")}).status, 0);
    ASSERT_EQ(tool(sheet + QStringList{"-o", file("emoji.pdf")}).status, 0);
    ASSERT_EQ(docs::run("pdftoppm", {"-r", "100", "-png", "-singlefile", file("emoji.pdf"), file("emojipdf")}).status, 0);
    const QImage drawn(file("emoji.png")), rasterised(file("emojipdf.png"));
    ASSERT_FALSE(drawn.isNull());
    ASSERT_FALSE(rasterised.isNull());
    const int inPng = colouredPixels(drawn), inPdf = colouredPixels(rasterised);
    EXPECT_GT(inPng, 500);
    EXPECT_NEAR(double(inPdf) / std::max(1, inPng), 1.0, 0.2) << "PNG " << inPng << ", PDF " << inPdf;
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

// Every typed character reaches the sheet: through the template's script into
// the prepared page, the prepared-report file, loaded again, into the PDF's
// extractable text and the spreadsheet (CJK extension B, emoji, accented
// Latin, the euro sign, Hangul).
TEST_F(ExportToolTest, EveryTypedCharacterReachesThePdfText)
{
    const char* ad = "𠮷野家😀";
    const char* address = "Café Æble €5 서울";
    const char* phone = "139𠀀";
    const QStringList typed = {"sticker", "--ad", QString::fromUtf8(ad), "--address", QString::fromUtf8(address),
                               "--phone", QString::fromUtf8(phone), "-o"};
    ASSERT_EQ(tool(typed + QStringList{file("typed.ksp")}).status, 0);
    ASSERT_EQ(tool(typed + QStringList{file("direct.pdf")}).status, 0);
    ASSERT_EQ(tool({"render", file("typed.ksp"), "-o", file("again.ksp")}).status, 0);
    for (const char* prepared : {"typed.ksp", "again.ksp", "direct.pdf"}) {
        SCOPED_TRACE(prepared);
        QString pdf = file(prepared);
        if (!pdf.endsWith(".pdf")) {
            pdf = file("typed.pdf");
            ASSERT_EQ(tool({"render", file(prepared), "-o", pdf}).status, 0);
        }
        const std::string text = docs::pdfText(pdf);
        for (const char* expected : {ad, "Café", "Æble", "€5", "서울", phone})
            EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
        for (const docs::PdfFont& font : docs::pdfFonts(pdf))
            EXPECT_TRUE(font.embedded && font.unicode) << font.name;
    }
    ASSERT_EQ(tool({"render", file("typed.ksp"), "-o", file("typed.xlsx")}).status, 0);
    std::string cells;
    for (const std::string& text : docs::sharedStrings(file("typed.xlsx")))
        cells += text + "\n";
    for (const char* expected : {ad, "Café Æble €5 서울", phone})
        EXPECT_NE(cells.find(expected), std::string::npos) << expected << " in\n" << cells;
}

// Bytes that are no character (an encoded unpaired surrogate, a cut UTF-8
// sequence) would print as '?': refused by name, and nothing is written.
TEST_F(ExportToolTest, TypedBytesThatAreNoCharacterAreRefusedByName)
{
    struct Case {
        const char *option, *bytes, *message;
    };
    const Case cases[] = {
        {"--ad", "\\xed\\xa0\\xbd\\xed\\xb8\\x80", "--ad: the unpaired surrogate U+D83D is no character"},
        {"--address", "ok\\xe5\\x9c", "--address: bytes that are not UTF-8 text: E5 9C"},
        {"--phone", "139\\xff", "--phone: bytes that are not UTF-8 text: FF"},
        {"--qr", "https://example.com/\\xc3", "--qr: bytes that are not UTF-8 text: C3"},
    };
    for (const Case& c : cases) {
        // The bytes go through a shell: a QString argument could not carry them.
        const QString script = QStringLiteral("exec \"$0\" sticker %1 \"$(printf '%2')\" -o \"$1\"")
                                   .arg(QString::fromLatin1(c.option), QString::fromLatin1(c.bytes));
        const docs::ProcessRun run = docs::run(
            "bash", {"-c", script, QStringLiteral(TK_BINARY_DIR "/bin/tabellomatics"), file("typed.pdf")}, 300000);
        EXPECT_EQ(run.status, 2) << c.option;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}
