// Text of every script through the PDF writer: readers (poppler and MuPDF)
// give each text back, characters no face has keep their own text and show
// a box, colour-only emoji become pictures, the file passes qpdf's check, and
// lines spread evenly are written with one character spacing.
#include "documents/pdfdocument.h"
#include "graphics/canvas.h"
#include "platform/gbk.h"
#include "print/pdf_tools.h"
#include "support/document_readers.h"
#include "support/gui_app.h"

#include "export/script_samples.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Resolution the document is created with; drawing coordinates such as kLeft and kLinePitch are
// pixels at it, and 600 / kPictureDpi gives the factor of four used when the rendered page is
// checked.
constexpr int kDpi = 600;
constexpr int kLinePitch = 200;  // drawing pixels between the samples' lines
constexpr int kLeft = 300;
constexpr int kPictureDpi = 150;  // a page pixel is four drawing pixels

class PdfScriptsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureGuiApp(); }

    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // Writes one page into a file in the temporary directory and returns its path; finish must
    // succeed before any reader can be run on the file.
    QString draw(const char* name, const std::function<void(graphics::Canvas&)>& drawing)
    {
        documents::PdfDocument document("Scripts", path(name).toStdString(), kDpi);
        EXPECT_TRUE(document.beginPage({2100, 2970}));
        drawing(*document.canvas());
        EXPECT_TRUE(document.finish()) << document.error();
        return path(name);
    }

    // Every drawing passes GBK text, so the font carries the GBK charset; the transparent
    // background leaves only the glyphs on the page.
    static void selectFont(graphics::Canvas& canvas)
    {
        graphics::Font font;
        font.setName("Arial");
        font.setSize(14);
        font.setCharset(graphics::kGbkCharset);
        font.setColor(graphics::clBlack);
        canvas.setFont(font);
        canvas.setBackgroundMode(graphics::BackgroundMode::Transparent);
    }

    // Every sample on a line of its own.
    QString drawSamples()
    {
        return draw("samples.pdf", [](graphics::Canvas& canvas) {
            selectFont(canvas);
            // The first line sits one pitch down, so sample k (counting from 0) is drawn at y =
            // 200 * (k + 1); EveryLineLeavesInk walks the same y values.
            int y = kLinePitch;
            for (const scripts::Sample& sample : scripts::samples()) {
                canvas.textOut(kLeft, y, platform::utf8ToGbk(sample.text));
                y += kLinePitch;
            }
        });
    }

    // The content streams without compression.
    std::string plainContent(const QString& file)
    {
        const QString plain = path("plain.pdf");
        // --qdf writes the streams uncompressed and --object-streams=disable keeps each object in
        // plain view, so operators such as Tc can be found by searching the bytes.
        docs::run("qpdf", {"--qdf", "--object-streams=disable", file, plain});
        QFile in(plain);
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        return in.readAll().toStdString();
    }
};

} // namespace

TEST_F(PdfScriptsTest, ReadersGiveEveryScriptBack)
{
    const QString file = drawSamples();
    // qpdf exits with 0 only when it finds neither errors nor warnings; its output is printed on
    // failure.
    const docs::ProcessRun check = docs::run("qpdf", {"--check", file});
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    const std::string poppler = docs::pdfText(file);
    // mutool writes the page's text to standard output; each sample must be found in both
    // extractions after comparable() normalises them.
    const std::string mupdf = docs::run("mutool", {"draw", "-q", "-F", "txt", "-o", "-", file}).out;
    for (const scripts::Sample& sample : scripts::samples()) {
        EXPECT_TRUE(scripts::extracted(poppler, sample.text)) << sample.name << " in pdftotext:\n" << poppler;
        EXPECT_TRUE(scripts::extracted(mupdf, sample.text)) << sample.name << " in mutool:\n" << mupdf;
    }
}

// A line with nothing but characters without any glyph, emoji without
// outlines among them, still shows something where it is.
TEST_F(PdfScriptsTest, EveryLineLeavesInk)
{
    const QImage page = printtest::pdfPageImage(drawSamples().toStdString(), 1, kPictureDpi);
    ASSERT_FALSE(page.isNull());
    int y = kLinePitch;
    for (const scripts::Sample& sample : scripts::samples()) {
        // The line's box in page pixels: for the sample at y = 200 it starts at (75, 50) and is
        // 375 wide and 48 high, and the 2 pixels short of the pitch keep one line's ink from
        // counting for the next.
        const QRect line(kLeft / 4, y / 4, 1500 / 4, kLinePitch / 4 - 2);
        EXPECT_GE(printtest::inkBox(page.copy(line)).left, 0) << sample.name;
        y += kLinePitch;
    }
}

TEST_F(PdfScriptsTest, CharactersWithoutGlyphsKeepTheirOwnText)
{
    const QString file = draw("missing.pdf", [](graphics::Canvas& canvas) {
        selectFont(canvas);
        canvas.textOut(kLeft, 300, platform::utf8ToGbk("ꀀꀁ ក"));
    });
    const QString text = scripts::comparable(QString::fromStdString(docs::pdfText(file)));
    // The text is compared whole, not searched for, so a character without a glyph may neither
    // vanish nor gain a replacement character in the extracted text.
    EXPECT_EQ(text, QString::fromUtf8("ꀀꀁ ក"));
}

TEST_F(PdfScriptsTest, ColourOnlyEmojiArePicturesWithTheirText)
{
    const QString file = draw("emoji.pdf", [](graphics::Canvas& canvas) {
        selectFont(canvas);
        canvas.textOut(kLeft, 300, platform::utf8ToGbk("甲🩰乙"));
    });
    // The emoji sits between two CJK characters; all three must come back as text, while pdfimages
    // must list at least one image for the emoji's picture.
    EXPECT_TRUE(scripts::extracted(docs::pdfText(file), "甲🩰乙"));
    const std::string images = docs::run("pdfimages", {"-list", file}).out;
    EXPECT_NE(images.find("image"), std::string::npos) << images;
}

TEST_F(PdfScriptsTest, EvenlySpreadLinesUseOneCharacterSpacing)
{
    const char* const line = "1234567890 2024-01-01 8888.88";
    const QString file = draw("spread.pdf", [&](graphics::Canvas& canvas) {
        selectFont(canvas);
        // A limit of 1 << 30 fits the whole line, so positions holds the end offset of every
        // character and the difference of neighbours is each character's own width.
        const graphics::TextFit fit = canvas.textExtentFit(line, 1 << 30);
        std::vector<int> advances;
        int previous = 0;
        for (int position : fit.positions) {
            // Each advance is the natural width plus 7, so every gap grows by the same amount;
            // with positions 10, 20, 30 the advances become 17, 17, 17, which the writer is
            // expected to state as one Tc rather than a TJ array.
            advances.push_back(position - previous + 7);
            previous = position;
        }
        canvas.extTextOut(kLeft, 300, 0, nullptr, line, &advances);
    });
    const std::string content = plainContent(file);
    EXPECT_NE(content.find(" Tc\n"), std::string::npos);
    EXPECT_EQ(content.find("TJ"), std::string::npos) << "no displacement per glyph";
    EXPECT_TRUE(scripts::extracted(docs::pdfText(file), line));
}
