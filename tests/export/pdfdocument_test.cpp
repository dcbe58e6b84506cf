// The PDF writer under the exports and print jobs: TrueType subsets that keep
// their glyphs (composites with their parts), faces read from damaged bytes
// refused, text clipped where the canvas clips it, faces without TrueType
// outlines drawn as Type 3 fonts, and the same pages giving the same file.
#include "documents/pdfdocument.h"
#include "documents/truetype_font.h"
#include "graphics/canvas.h"
#include "platform/gbk.h"
#include "print/pdf_tools.h"
#include "support/document_readers.h"
#include "support/gui_app.h"

#include <QFile>
#include <QPainterPath>
#include <QRawFont>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The tests need this file on the machine; fileBytes reports a failure when it is missing.
const char* const kLiberationSans = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";

// If the open fails, readAll yields nothing, so the later checks fail on empty bytes instead of
// stopping the test here.
std::string fileBytes(const char* path)
{
    QFile file(QString::fromLatin1(path));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
    return file.readAll().toStdString();
}

class PdfDocumentTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureGuiApp(); }

    QTemporaryDir dir;
    std::string path(const char* name) const { return dir.filePath(QString::fromLatin1(name)).toStdString(); }

    // One A4 page at 600 dpi with the drawing on it, as a named file.
    std::string draw(const char* name, const std::function<void(graphics::Canvas&)>& drawing)
    {
        // The page size 2100 x 2970 is A4 in tenths of a millimetre; drawing coordinates are
        // pixels at 600 dpi, which is why a 150 dpi render divides them by four.
        documents::PdfDocument document("Test", path(name), 600);
        EXPECT_TRUE(document.beginPage({2100, 2970}));
        drawing(*document.canvas());
        EXPECT_TRUE(document.finish()) << document.error();
        return path(name);
    }
};

graphics::Font font(const char* face, int points)
{
    graphics::Font f;
    f.setName(face);
    f.setSize(points);
    f.setColor(graphics::clBlack);
    return f;
}

} // namespace

TEST_F(PdfDocumentTest, SubsetsKeepEveryGlyphsOutlineAndAdvanceUnderItsNewNumber)
{
    const std::string bytes = fileBytes(kLiberationSans);
    const std::optional<documents::TrueTypeFont> face = documents::TrueTypeFont::parse(bytes, 0);
    ASSERT_TRUE(face);
    // Both faces are loaded at the same pixel size, so the subset's outlines and the full face's
    // compare directly.
    QRawFont original(QByteArray::fromStdString(bytes), 2048);
    ASSERT_TRUE(original.isValid());
    // Accented capitals are composites of a letter and an accent in this face.
    const QList<quint32> wanted = original.glyphIndexesForString(QString::fromUtf8("AÁxé"));
    // The subset numbers glyphs by this list: new glyph 0 is the face's glyph 0 and new glyph i is
    // order[i], which is the pairing the loop below checks.
    std::vector<std::uint32_t> order{0};
    order.insert(order.end(), wanted.begin(), wanted.end());
    const std::string subset = face->subset(order);
    EXPECT_LT(subset.size(), bytes.size() / 10);

    QRawFont small(QByteArray::fromStdString(subset), 2048);
    ASSERT_TRUE(small.isValid());
    const std::optional<documents::TrueTypeFont> reread = documents::TrueTypeFont::parse(subset, 0);
    ASSERT_TRUE(reread);
    // Four characters and glyph 0 give five entries; any glyph a composite refers to is appended
    // after them, so the count must exceed five.
    EXPECT_GT(reread->glyphCount(), int(order.size())) << "the composites' parts are added behind";
    for (std::size_t i = 1; i < order.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(small.pathForGlyph(quint32(i)).boundingRect(), original.pathForGlyph(order[i]).boundingRect());
        EXPECT_EQ(reread->advance(std::uint32_t(i)), face->advance(order[i]));
    }
}

TEST_F(PdfDocumentTest, DamagedFontBytesAreRefused)
{
    const std::string bytes = fileBytes(kLiberationSans);
    std::string farTable = bytes;
    // The table directory starts after the 12-byte header and each record holds tag, checksum,
    // offset and length of four bytes each, so byte 20 is the high byte of the first table's
    // offset; 0x7F makes that offset at least 0x7F000000.
    farTable[12 + 8] = '\x7F';  // the first table's offset far beyond the file
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"cut in the directory", bytes.substr(0, 40)},
        {"table beyond the end", farTable},
        {"collection of many faces in a few bytes", std::string("ttcf\0\1\0\0\x7F\xFF\xFF\xFF", 12)},
        {"CFF outlines", std::string("OTTO\0\0", 6)},
    };
    for (const auto& [what, data] : cases)
        EXPECT_FALSE(documents::TrueTypeFont::parse(data, 0)) << what;
    // The second argument picks a face within a collection; asking for face 1 of a file holding
    // one face is refused.
    EXPECT_FALSE(documents::TrueTypeFont::parse(bytes, 1)) << "a single font has one face";
}

TEST_F(PdfDocumentTest, ClippedTextShowsNothingBeyondItsBox)
{
    // Left, top, right, bottom in drawing pixels; in the 150 dpi render the box spans x 150 to 300
    // and begins at y 150.
    const graphics::Rect box{600, 600, 1200, 900};
    const std::string file = draw("clip.pdf", [&](graphics::Canvas& canvas) {
        canvas.setFont(font("Arial", 40));
        canvas.setBackgroundMode(graphics::BackgroundMode::Transparent);
        canvas.extTextOut(box.left, box.top, graphics::etoClipped, &box, "WWWWWWWWWWWWWWWWWWWWWWWWWW");
    });
    EXPECT_NE(docs::pdfText(QString::fromStdString(file)).find("WWWW"), std::string::npos) << "text stays text";
    // At 150 dpi a page pixel is four drawing pixels.
    const printtest::InkBox ink = printtest::inkBox(printtest::pdfPageImage(file, 1, 150));
    ASSERT_GE(ink.left, 0) << "something is drawn";
    // One page pixel of slack on each side absorbs rounding when the page is rendered.
    EXPECT_GE(ink.left, box.left / 4 - 1);
    EXPECT_LE(ink.right, box.right / 4 + 1);
    EXPECT_GE(ink.top, box.top / 4 - 1);
}

TEST_F(PdfDocumentTest, FacesWithoutTrueTypeOutlinesAreType3FontsThatKeepTheirText)
{
    // C059 comes as CFF outlines (OpenType and Type 1 files).
    const std::string file = draw("type3.pdf", [](graphics::Canvas& canvas) {
        canvas.setFont(font("C059", 20));
        canvas.textOut(100, 100, "Quick brown fox");
    });
    const std::vector<docs::PdfFont> fonts = docs::pdfFonts(QString::fromStdString(file));
    ASSERT_EQ(fonts.size(), 1u);
    // The page's one font must be embedded and carry a ToUnicode map, which is what lets pdftotext
    // give the words back.
    EXPECT_EQ(fonts[0].type, "Type");  // pdffonts writes "Type 3"
    EXPECT_TRUE(fonts[0].embedded && fonts[0].unicode);
    EXPECT_NE(docs::pdfText(QString::fromStdString(file)).find("Quick brown fox"), std::string::npos);
    const printtest::InkBox ink = printtest::inkBox(printtest::pdfPageImage(file, 1, 150));
    // The text starts at x 100, which is 25 page pixels at 150 dpi; within 3 pixels shows the
    // glyph procedures draw at the text's place.
    EXPECT_NEAR(ink.left, 100 / 4, 3) << "the outlines are drawn where the text is";
}

TEST_F(PdfDocumentTest, TheSamePagesMakeTheSameFile)
{
    // A page with GBK text, a dashed line and a hatched rectangle, drawn once into each of two
    // files.
    const auto page = [](graphics::Canvas& canvas) {
        canvas.setFont(font(platform::utf8ToGbk("宋体").c_str(), 12));
        canvas.textOut(100, 100, platform::utf8ToGbk("同样的页 same page"));
        canvas.setPen({graphics::clBlack, 3, graphics::PenStyle::Dash});
        canvas.moveTo(100, 300);
        canvas.lineTo(2000, 900);
        canvas.setBrush({graphics::clBlack, graphics::BrushStyle::DiagCross});
        canvas.rectangle(100, 1000, 900, 1500);
    };
    const std::string first = fileBytes(draw("first.pdf", page).c_str());
    const std::string second = fileBytes(draw("second.pdf", page).c_str());
    EXPECT_EQ(first, second);
    // A creation date would change from one run to the next, so its absence is part of what lets
    // the two files match byte for byte; the title given to the document still reaches its
    // information.
    EXPECT_EQ(first.find("CreationDate"), std::string::npos);
    EXPECT_EQ(docs::pdfInfo(QString::fromStdString(path("first.pdf")), "Title"), "Test");
}
