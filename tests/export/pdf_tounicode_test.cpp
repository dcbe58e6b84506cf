// The ToUnicode completion of Qt's PDF files on a small file tail of the shape
// Qt writes: what is added, and what is left alone (nothing missing, a log
// that disagrees with what Qt mapped, a compressed map).
#include "documents/pdf_tounicode.h"

#include "support/gui_app.h"

#include <QFont>
#include <QRawFont>

#include <gtest/gtest.h>

using platform::GlyphLog;
using platform::toUnicodeUpdate;

namespace {

// Wraps bfchar or bfrange entries in the CMap's opening and closing; the codespace <0000> to
// <FFFF> makes every code two bytes, as Identity-H fonts use.
QByteArray cmapWith(const QByteArray& entries)
{
    return "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
           "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n"
           + entries + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

// Objects 7 (the font) and 9 (its map) behind some earlier bytes, then the trailer.
QByteArray tailWith(const QByteArray& fontName, const QByteArray& cmap, const QByteArray& streamDict = {})
{
    // Object 7 names the face by /BaseFont and points at object 9 for its map; /Length is the
    // map's exact size, and streamDict lets a case add keys such as /Filter. The startxref of 4321
    // is the earlier cross-reference an update must link back to.
    QByteArray tail = "%filler\n7 0 obj\n<< /Type /Font\n/Subtype /Type0\n/BaseFont /" + fontName
                      + "\n/Encoding /Identity-H\n/DescendantFonts [8 0 R]\n/ToUnicode 9 0 R>>\nendobj\n"
                      + "9 0 obj\n<< /Length " + QByteArray::number(cmap.size()) + streamDict + " >>\nstream\n" + cmap
                      + "\nendstream\nendobj\n";
    tail += "xref\n0 10\n0000000000 65535 f \ntrailer\n<<\n/Size 10 \n/Info 1 0 R\n/Root 2 0 R\n>>\nstartxref\n4321 \n%%EOF\n";
    return tail;
}

class PdfToUnicodeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureGuiApp();
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(20);
        raw = QRawFont::fromFont(font);
        ASSERT_TRUE(raw.isValid());
        // The log records glyphs under the face's PostScript name, the same name the tail carries
        // in /BaseFont; a tail naming another face does not match.
        name = QByteArray::fromStdString(platform::postscriptNameOf(raw));
        ASSERT_FALSE(name.isEmpty());
        glyphA = raw.glyphIndexesForString(QStringLiteral("A")).front();
        glyphB = raw.glyphIndexesForString(QStringLiteral("B")).front();
    }

    QRawFont raw;
    QByteArray name;
    quint32 glyphA = 0, glyphB = 0;
};

} // namespace

TEST_F(PdfToUnicodeTest, AddsTheCharactersQtLeftOutAsAnUpdate)
{
    GlyphLog log;
    log.add(raw, {glyphA}, QStringLiteral("A"));
    log.add(raw, {glyphB}, QString::fromUtf8("𠮷"));  // a glyph standing for a character beyond U+FFFF
    const QByteArray tail = tailWith(name, cmapWith("1 beginbfrange\n<0001> <0001> [<0041> ]\nendbfrange\n"));
    // The tail stands for the end of a file of this size; the update is appended after it, so
    // every offset the update writes counts from 10000.
    const qint64 fileSize = 10000;
    const QByteArray update = toUnicodeUpdate(tail, fileSize, log);
    ASSERT_FALSE(update.isEmpty());
    EXPECT_TRUE(update.contains("9 0 obj\n<< /Length ")) << update.constData();
    // Qt's map covers code 1 only; the second logged glyph gets code 2, and its text is written as
    // the UTF-16 pair D842 DFB7 because the character needs two units.
    EXPECT_TRUE(update.contains("1 beginbfchar\n<0002> <D842DFB7>\nendbfchar\nendcmap")) << update.constData();
    EXPECT_TRUE(update.contains("<0001> <0001> [<0041> ]")) << "Qt's own entries stay";
    // The new object's offset in the cross-reference section is where it lands in the file.
    const qsizetype object = update.indexOf("9 0 obj");
    // One subsection for object 9 alone, its offset in ten digits with leading zeros and
    // generation 00000; if the object started at index 123 of the update the entry would read
    // 0000010123.
    EXPECT_TRUE(update.contains("xref\n9 1\n" + QByteArray::number(fileSize + object).rightJustified(10, '0')
                                + " 00000 n \n"))
        << update.constData();
    // The new trailer carries /Size, /Root and /Info over and adds /Prev with the old startxref,
    // so readers still reach every earlier object.
    EXPECT_TRUE(update.contains("/Size 10\n/Root 2 0 R\n/Info 1 0 R\n/Prev 4321\n")) << update.constData();
    EXPECT_TRUE(update.endsWith("startxref\n" + QByteArray::number(fileSize + update.indexOf("xref\n")) + "\n%%EOF\n"));
}

TEST_F(PdfToUnicodeTest, LeavesTheFileAloneWhenNothingIsMissingOrTheLogDisagrees)
{
    GlyphLog log;
    log.add(raw, {glyphA}, QStringLiteral("A"));
    // The first case maps code 2 to B although the log says 😀: text Qt already wrote is kept, not
    // replaced, so nothing is added.
    log.add(raw, {glyphB}, QString::fromUtf8("😀"));
    struct Case {
        const char* name;
        QByteArray tail;
    };
    // Each tail must give an empty update, leaving the file as Qt wrote it: a map without gaps,
    // code 1 mapped to C where the log has A, a /BaseFont the log never saw, a map stream with a
    // /Filter, and a tail without the word trailer.
    const Case cases[] = {
        {"every glyph mapped", tailWith(name, cmapWith("1 beginbfrange\n<0001> <0002> [<0041> <0042> ]\nendbfrange\n"))},
        {"Qt's first glyph is not the log's", tailWith(name, cmapWith("1 beginbfchar\n<0001> <0043>\nendbfchar\n"))},
        {"another face", tailWith("SomeOtherFace", cmapWith("1 beginbfchar\n<0001> <0041>\nendbfchar\n"))},
        {"compressed map", tailWith(name, cmapWith(""), " /Filter /FlateDecode")},
        {"no trailer", tailWith(name, cmapWith("")).replace("trailer", "trailor")},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(toUnicodeUpdate(c.tail, 10000, log).isEmpty()) << c.name;
}
