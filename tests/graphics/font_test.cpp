// Font object (size/height through the resolution, assignment across devices, logical
// description) and face-name resolution to the installed fonts.
#include "graphics/font.h"
#include "graphics/font_resolver.h"
#include "graphics/image_canvas.h"
#include "platform/gbk.h"

#include "support/gui_app.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>

using namespace platform;
using namespace graphics;

namespace {


const char kSongti[] = "\xCB\xCE\xCC\xE5";               // 宋体
const char kNewSongti[] = "\xD0\xC2\xCB\xCE\xCC\xE5";    // 新宋体
const char kHeiti[] = "\xBA\xDA\xCC\xE5";                // 黑体

} // namespace

// mulDiv rounds a*b/c half away from zero. For example, -11*72/96 is -8.25, which gives -8.
// -13*72/96 is -9.75, which gives -10. 5*1/2 is 2.5, which gives 3, and -5*1/2 gives -3. A zero
// divisor yields -1. The product 2000000000*3 does not fit in an int, yet 1500000000 comes back,
// so the intermediate product is kept wider than int.
TEST(MulDiv, RoundsHalfAwayFromZero)
{
    struct Case {
        int a, b, c, result;
    };
    const Case cases[] = {
        {-11, 72, 96, -8}, {-13, 72, 96, -10}, {10, 96, 72, 13}, {5, 1, 2, 3}, {-5, 1, 2, -3},
        {5, 1, -2, -3},    {7, 3, 0, -1},      {2000000000, 3, 4, 1500000000},
    };
    for (const Case& tc : cases)
        EXPECT_EQ(mulDiv(tc.a, tc.b, tc.c), tc.result) << tc.a << "*" << tc.b << "/" << tc.c;
}

// The default -11 pixel height at 96 pixels per inch is 8 points: 11*72/96 is 8.25, which rounds
// to 8.
TEST(Font, Defaults)
{
    Font f;
    EXPECT_EQ(f.name(), "MS Sans Serif");
    EXPECT_EQ(f.height(), -11);
    EXPECT_EQ(f.size(), 8);
    EXPECT_EQ(f.color(), clWindowText);
    EXPECT_EQ(f.charset(), kDefaultCharset);
    EXPECT_EQ(f.style(), 0);
    EXPECT_EQ(f.pixelsPerInch(), 96);
}

// Height and size are two views of one stored value. A negative height is pixels, and size is
// -height*72/ppi rounded half away from zero. For example, -83 at 600 is 9.96, so 10 points. A
// positive height converts with the sign flipped: 20 at 96 gives -15. Zero stays zero in both
// directions.
TEST(Font, SizeAndHeightAreOneValue)
{
    struct Case {
        int height, ppi, size;
    };
    const Case fromHeight[] = {{-11, 96, 8}, {-12, 96, 9}, {-13, 96, 10}, {-16, 96, 12},
                               {-83, 600, 10}, {20, 96, -15}, {0, 96, 0}};
    for (const Case& tc : fromHeight) {
        Font f;
        f.setPixelsPerInch(tc.ppi);
        f.setHeight(tc.height);
        EXPECT_EQ(f.size(), tc.size) << tc.height << " at " << tc.ppi;
    }
    // The reverse direction is height = -size*ppi/72, rounded: 10 points at 600 is 83.33, so -83,
    // and 72 points at 96 is exactly -96.
    const Case fromSize[] = {{-11, 96, 8}, {-12, 96, 9}, {-13, 96, 10}, {-96, 96, 72}, {-83, 600, 10}};
    for (const Case& tc : fromSize) {
        Font f;
        f.setPixelsPerInch(tc.ppi);
        f.setSize(tc.size);
        EXPECT_EQ(f.height(), tc.height) << tc.size << " points at " << tc.ppi;
    }
}

// assign carries the point size across devices rather than the pixel height, while the target
// keeps its own pixelsPerInch: 9 points at 600 is 9*600/72 = 75, so height -75.
TEST(Font, AssignKeepsThePointSizeAcrossResolutions)
{
    Font screen;
    screen.setName(kSongti);
    screen.setSize(9);
    screen.setStyle(fsBold | fsUnderline);
    screen.setColor(clRed);
    screen.setCharset(kGbkCharset);

    Font sameDevice;
    // Both fonts are at the default 96, so assign yields a font equal in every compared field.
    sameDevice.assign(screen);
    EXPECT_EQ(sameDevice, screen);

    Font printer;
    printer.setPixelsPerInch(600);
    printer.assign(screen);
    EXPECT_EQ(printer.pixelsPerInch(), 600);
    EXPECT_EQ(printer.size(), 9);
    EXPECT_EQ(printer.height(), -75);
    EXPECT_EQ(printer.name(), kSongti);
    EXPECT_EQ(printer.style(), fsBold | fsUnderline);
    EXPECT_EQ(printer.color(), clRed);
    EXPECT_EQ(printer.charset(), kGbkCharset);
}

// logical() turns the font into a LogicalFont record: style flags map to weight, italic, underline
// and strikeOut fields, and escapement and width stay 0.
TEST(Font, LogicalDescription)
{
    Font f;
    f.setName("Arial");
    f.setHeight(-13);
    f.setStyle(fsBold | fsItalic | fsStrikeOut | 0xF0);  // bits beyond the set are dropped
    f.setCharset(kGbkCharset);
    EXPECT_EQ(f.style(), fsBold | fsItalic | fsStrikeOut);

    LogicalFont lf = f.logical();
    EXPECT_EQ(lf.faceName, "Arial");
    EXPECT_EQ(lf.height, -13);
    EXPECT_EQ(lf.weight, kFontWeightBold);
    EXPECT_TRUE(lf.italic);
    EXPECT_FALSE(lf.underline);
    EXPECT_TRUE(lf.strikeOut);
    EXPECT_EQ(lf.charset, kGbkCharset);
    EXPECT_EQ(lf.escapement, 0);
    EXPECT_EQ(lf.width, 0);

    // Rescaling goes through the rounded point size. -13 at 96 is 10 points, and 10 points at 600
    // is -83. Scaling the pixels directly would give 13*600/96 = 81.25, so -81 instead.
    EXPECT_EQ(f.logical(96).height, -13);
    EXPECT_EQ(f.logical(600).height, -83);  // 10 points on the printer
    f.setHeight(20);                        // a cell height scales and stays a cell height
    // 20*600/96 is exactly 125, and the sign stays positive, so a cell height stays a cell height.
    EXPECT_EQ(f.logical(600).height, 125);
    f.setStyle(0);
    EXPECT_EQ(f.logical().weight, kFontWeightNormal);
}

// Qt's font database needs a QGuiApplication, so every resolver test makes sure one exists before
// touching fonts.
class FontResolver : public ::testing::Test {
protected:
    void SetUp() override { ensureGuiApp(); }
};

// The expected families are the fonts installed in the test environment. Matching ignores case, as
// the lowercase SimSun row shows.
TEST_F(FontResolver, TemplateFacesMapToInstalledFonts)
{
    struct Case {
        const char* face;
        const char* family;
    };
    const Case cases[] = {
        {kSongti, "AR PL UMing CN"},
        {kNewSongti, "AR PL UMing CN"},
        {"SimSun", "AR PL UMing CN"},
        {"simsun", "AR PL UMing CN"},
        {kHeiti, "WenQuanYi Zen Hei"},
        {"SimHei", "WenQuanYi Zen Hei"},
        {"MS Sans Serif", "Liberation Sans"},
        {"Arial", "Liberation Sans"},
        {"Tahoma", "Liberation Sans"},
        {"Verdana", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
        {"DejaVu Sans", "DejaVu Sans"},
    };
    for (const Case& tc : cases)
        EXPECT_EQ(resolveFontFamily(tc.face), QString::fromLatin1(tc.family)) << tc.face;

    // Unknown, empty and undecodable names all fall back to the system general font. The non-empty
    // check keeps an empty fallback from making the three comparisons pass trivially.
    QString fallback = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    EXPECT_FALSE(fallback.isEmpty());
    EXPECT_EQ(resolveFontFamily("No Such Face 123"), fallback);
    EXPECT_EQ(resolveFontFamily(""), fallback);
    EXPECT_EQ(resolveFontFamily("\xFE\xFE\x81"), fallback);  // undecodable bytes
}

// makeQFont turns a negative height into a positive pixel size and the bold weight into
// QFont::Bold. QFontInfo checks that the family Qt actually matched is the mapped one, not a
// substitute.
TEST_F(FontResolver, QFontTakesHeightWeightAndStyle)
{
    LogicalFont lf;
    lf.faceName = "Arial";
    lf.height = -21;
    lf.weight = kFontWeightBold;
    lf.italic = true;
    lf.underline = true;
    QFont f = makeQFont(lf);
    EXPECT_EQ(f.pixelSize(), 21);
    EXPECT_EQ(f.weight(), QFont::Bold);
    EXPECT_TRUE(f.italic());
    EXPECT_TRUE(f.underline());
    EXPECT_FALSE(f.strikeOut());
    EXPECT_EQ(QFontInfo(f).family(), "Liberation Sans");

    // A zero height falls back to a 12 pixel size, and a zero weight means normal.
    lf.height = 0;
    EXPECT_EQ(makeQFont(lf).pixelSize(), 12);
    lf.weight = 0;
    EXPECT_EQ(makeQFont(lf).weight(), QFont::Normal);
}

// A positive height is the whole cell (rounded ascent plus descent). So makeQFont must pick a
// pixel size whose cell fits, while two more pixels must overflow it, which shows the chosen size
// is close to the largest that fits.
TEST_F(FontResolver, PositiveHeightIsTheCellHeight)
{
    for (int cell : {10, 17, 29, 60}) {
        LogicalFont lf;
        lf.faceName = "Arial";
        lf.height = cell;
        QFont f = makeQFont(lf);
        QFontMetricsF fm(f);
        EXPECT_LE(std::lround(fm.ascent()) + std::lround(fm.descent()), cell) << cell;
        f.setPixelSize(f.pixelSize() + 2);
        QFontMetricsF larger(f);
        EXPECT_GT(std::lround(larger.ascent()) + std::lround(larger.descent()), cell) << cell;
    }
}

// A nonzero width is the wanted average character width, so twice the natural average should
// double the advance of a run of letters, within 15%.
TEST_F(FontResolver, WidthStretchesTheCharacters)
{
    LogicalFont lf;
    lf.faceName = "Arial";
    lf.height = -20;
    double natural = QFontMetricsF(makeQFont(lf)).horizontalAdvance("abcdefgh");
    double average = QFontMetricsF(makeQFont(lf)).averageCharWidth();
    lf.width = int(std::lround(2 * average));
    double wide = QFontMetricsF(makeQFont(lf)).horizontalAdvance("abcdefgh");
    EXPECT_NEAR(wide / natural, 2.0, 0.15);

    // Far wider characters made the font engine's rasteriser fail (and the
    // process crash): at most four times the natural width, at least a tenth.
    for (int width : {1000, 33554432, 0x7FFFFFFF}) {
        // The stretch is clamped to 400, four times the natural width, even for INT_MAX, where the
        // ratio must not overflow.
        lf.width = width;
        EXPECT_EQ(makeQFont(lf).stretch(), 400) << width;
    }
    // At the other end the stretch is clamped to 10, a tenth.
    lf.width = 1;
    EXPECT_EQ(makeQFont(lf).stretch(), 10);
}

// A line's Chinese characters, and the others its face lacks, come from a
// face of the line's kind: the sans Chinese face and a sans face of many
// scripts for sans lines, the serif Chinese face for serif ones.
TEST_F(FontResolver, GbkCharsetFallsBackToAChineseFace)
{
    // With the GBK charset, makeQFont lists the mapped face first and the Chinese face of the same
    // kind second. A serif line gets no sans multi-script face.
    LogicalFont lf;
    lf.faceName = "Times New Roman";
    lf.height = -24;
    lf.charset = kGbkCharset;
    EXPECT_EQ(makeQFont(lf).families().mid(0, 2), QStringList({"Liberation Serif", "AR PL UMing CN"}));
    EXPECT_FALSE(makeQFont(lf).families().contains("DejaVu Sans"));
    lf.faceName = "Arial";
    const QStringList sans = makeQFont(lf).families();
    EXPECT_EQ(sans.mid(0, 2), QStringList({"Liberation Sans", "WenQuanYi Zen Hei"}));
    // Sans faces before the serif faces that cover everything else.
    ASSERT_TRUE(sans.contains("DejaVu Sans"));
    EXPECT_LT(sans.indexOf("DejaVu Sans"), sans.indexOf("HanaMinA"));
    // A face that is itself Chinese comes first, and the serif Chinese face is not added to its
    // sans line.
    lf.faceName = kHeiti;
    EXPECT_EQ(makeQFont(lf).families().front(), "WenQuanYi Zen Hei");
    EXPECT_FALSE(makeQFont(lf).families().contains("AR PL UMing CN"));

    // Drawing on white and counting non-white pixels separates a real glyph, of more than 40
    // pixels, from an empty result.
    lf.faceName = "Arial";
    ImageCanvas canvas(40, 40);
    canvas.selectFont(lf);
    canvas.setBackgroundMode(BackgroundMode::Transparent);
    canvas.textOut(4, 4, "\xC1\xAA");  // 联
    int ink = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ink += canvas.pixel(x, y) != clWhite;
    EXPECT_GT(ink, 40);
    EXPECT_GE(canvas.textExtent("\xC1\xAA").cx, 20);  // a full-width character, not a missing-glyph box
}

// Characters beyond GBK come from the named fallback faces (the project installs
// them): ink where the template's face has no glyph, never an empty box; vector
// output leaves out the colour emoji face, whose glyphs a PDF cannot hold.
TEST_F(FontResolver, CharactersBeyondGbkFallBackToFacesThatHaveThem)
{
    // The second makeQFont argument asks for the vector-output list of faces. The fallback faces
    // must appear in both lists.
    LogicalFont lf;
    lf.faceName = "Arial";
    lf.height = -24;
    lf.charset = kGbkCharset;
    const QStringList screen = makeQFont(lf).families();
    const QStringList vector = makeQFont(lf, true).families();
    for (const char* face : {"HanaMinA", "HanaMinB", "Symbola"}) {
        EXPECT_TRUE(screen.contains(face)) << face;
        EXPECT_TRUE(vector.contains(face)) << face;
    }
    EXPECT_TRUE(screen.contains("Noto Color Emoji"));
    EXPECT_FALSE(vector.contains("Noto Color Emoji"));

    // Each string goes to the canvas through utf8ToGbk, as the program's text would. Ink over 30
    // pixels and an extent of at least 10 shows a glyph was found, since the euro sign is narrower
    // than the full-width characters.
    for (const char* utf8 : {"𠮷", "😀", "𪚥", "€"}) {
        SCOPED_TRACE(utf8);
        const std::string text = utf8ToGbk(utf8);
        ImageCanvas canvas(40, 40);
        canvas.selectFont(lf);
        canvas.setBackgroundMode(BackgroundMode::Transparent);
        canvas.textOut(4, 4, text);
        int ink = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                ink += canvas.pixel(x, y) != clWhite;
        EXPECT_GT(ink, 30);
        EXPECT_GE(canvas.textExtent(text).cx, 10);
    }
}
