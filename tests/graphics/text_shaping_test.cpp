// Complex scripts on the canvas: the glyphs drawn are HarfBuzz's for the same
// face and size (hb-shape as the oracle), clusters keep their characters
// together under per-character advances, and hostile texts (thousands of
// marks on one letter, bidirectional controls) stay bounded.
#include "graphics/image_canvas.h"
#include "graphics/text_clusters.h"
#include "platform/gbk.h"

#include "support/document_readers.h"
#include "support/gui_app.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>

using namespace platform;
using namespace graphics;

namespace {

// An image canvas that notes every glyph it draws, in drawing order.
class GlyphRecordingCanvas : public ImageCanvas {
public:
    GlyphRecordingCanvas() : ImageCanvas(2000, 200) {}
    std::vector<quint32> glyphs;
    std::vector<double> lefts;
    std::vector<QString> texts;

    // The glyphs left to right (lines are drawn in logical order).
    std::vector<quint32> visualGlyphs() const
    {
        std::vector<std::size_t> order(glyphs.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return lefts[a] < lefts[b]; });
        std::vector<quint32> visual;
        for (std::size_t i : order)
            visual.push_back(glyphs[i]);
        return visual;
    }

protected:
    void paintGlyphs(const GlyphRunView& run) override
    {
        for (int i = 0; i < run.count; ++i) {
            glyphs.push_back(run.glyphs[i]);
            lefts.push_back(run.positions[i].x());
            if (run.texts && run.texts[i])
                texts.push_back(*run.texts[i]);
        }
        ImageCanvas::paintGlyphs(run);
    }
};

LogicalFont fontOf(const char* family, int pixels)
{
    LogicalFont font = Font().logical();
    font.faceName = family;
    font.height = -pixels;
    font.charset = kDefaultCharset;
    return font;
}

// hb-shape's glyph numbers, in visual order: "[368|326|3]".
std::vector<quint32> harfBuzzGlyphs(const char* fontFile, int pixels, const char* text)
{
    const docs::ProcessRun shaped =
        docs::run("hb-shape", {"--no-glyph-names", "--no-positions", "--no-clusters", "--font-size=" + QString::number(pixels),
                               QString::fromLatin1(fontFile), QString::fromUtf8(text)});
    std::vector<quint32> glyphs;
    QString out = QString::fromStdString(shaped.out).trimmed();
    out.remove('[').remove(']');
    for (const QString& number : out.split('|', Qt::SkipEmptyParts))
        glyphs.push_back(number.toUInt());
    return glyphs;
}

} // namespace

class TextShapingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureGuiApp(); }
};

TEST_F(TextShapingTest, GlyphsAreThoseOfHarfBuzz)
{
    struct Case {
        const char* script;
        const char* family;
        const char* file;
        const char* text;
        bool rightToLeft;
    };
    const Case cases[] = {
        {"arabic", "DejaVu Sans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "مرحبا بالعالم لا", true},
        {"devanagari", "Lohit Devanagari", "/usr/share/fonts/truetype/lohit-devanagari/Lohit-Devanagari.ttf",
         "क्षत्रिय नमस्ते कि", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        if (!QFile::exists(QString::fromLatin1(c.file)))
            GTEST_SKIP() << c.file << " is not installed (scripts/deps.sh installs it)";
        GlyphRecordingCanvas canvas;
        canvas.selectFont(fontOf(c.family, 40));
        canvas.setBackgroundMode(BackgroundMode::Transparent);
        const std::string gbk = utf8ToGbk(c.text);
        canvas.textOut(0, 0, gbk);
        const std::vector<quint32> expected = harfBuzzGlyphs(c.file, 40, c.text);
        ASSERT_FALSE(expected.empty()) << "hb-shape (libharfbuzz-bin) gave nothing";
        EXPECT_EQ(c.rightToLeft ? canvas.visualGlyphs() : canvas.glyphs, expected);
        // The text layer gets each character once, cluster by cluster (in
        // visual order: right-to-left clusters come last first).
        QString texts;
        for (const QString& text : canvas.texts)
            texts += text;
        QString logical = QString::fromUtf8(c.text);
        std::sort(texts.begin(), texts.end());
        std::sort(logical.begin(), logical.end());
        EXPECT_EQ(texts, logical);
    }
}

TEST_F(TextShapingTest, ClustersAreNeverSplitByAdvances)
{
    ImageCanvas canvas(10, 10);
    canvas.selectFont(fontOf("Lohit Devanagari", 40));
    // क्ष is one conjunct: its three characters share one cluster's width.
    const std::string gbk = utf8ToGbk("क्षa");
    const TextFit fit = canvas.textExtentFit(gbk, 1 << 30);
    ASSERT_EQ(fit.positions.size(), 4u);
    EXPECT_GT(fit.positions[0], 0);
    EXPECT_EQ(fit.positions[1], fit.positions[0]);
    EXPECT_EQ(fit.positions[2], fit.positions[0]);
    EXPECT_GT(fit.positions[3], fit.positions[2]);
    EXPECT_EQ(canvas.textExtent(gbk).cx, fit.positions[3]);
    // Fitting below the conjunct's width takes none of it.
    EXPECT_EQ(canvas.textExtentFit(gbk, fit.positions[0] - 1).chars, 0);
}

// Shaping whole lines is kept to the scripts that need it: a Chinese line
// is drawn pixel for pixel as its characters one by one at their advances.
TEST_F(TextShapingTest, ChineseAndLatinAreDrawnCharacterByCharacter)
{
    for (const char* text : {"开业大酬宾 人民路88号", "联系电话：13912345678", "中文𠮷 Crème"}) {
        SCOPED_TRACE(text);
        LogicalFont font = fontOf("AR PL UMing CN", 24);
        font.charset = kGbkCharset;
        ImageCanvas whole(600, 40), each(600, 40);
        for (ImageCanvas* canvas : {&whole, &each}) {
            canvas->selectFont(font);
            canvas->setBackgroundMode(BackgroundMode::Transparent);
        }
        const std::string gbk = utf8ToGbk(text);
        whole.textOut(0, 0, gbk);
        int x = 0;
        for (std::size_t pos = 0; pos < gbk.size(); pos += charLength(gbk, pos)) {
            const std::string_view character = std::string_view(gbk).substr(pos, charLength(gbk, pos));
            each.textOut(x, 0, character);
            x += each.textExtent(character).cx;
        }
        EXPECT_EQ(x, whole.textExtent(gbk).cx);
        EXPECT_TRUE(whole.image() == each.image());
    }
    for (const char* text : {"开业大酬宾 人民路88号", "Crème brûlée", "中文𠮷"})
        for (const uint c : QString::fromUtf8(text).toUcs4())
            EXPECT_FALSE(needsContext(QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1))) << text;
    for (const char* text : {"ك", "क", "\u0301", "\u202E", "\u200D", "ก"})
        EXPECT_TRUE(needsContext(QString::fromUtf8(text))) << text;
}

// Letters that no bold face has come out as Qt's boxes, and the blank shaped
// with them would be one more box: it stays a blank, as wide as a blank.
TEST_F(TextShapingTest, ABlankAmongBoxesIsABlank)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(40);
    font.setWeight(QFont::Bold);
    const std::vector<QString> characters{QString(QChar(0x072B)), QString(QChar(0x0720)), QStringLiteral(" "),
                                          QString(QChar(0x0725))};
    const std::vector<TextCluster> clusters = shapeClusters(font, characters, false);
    const auto blank = std::find_if(clusters.begin(), clusters.end(),
                                    [](const TextCluster& cluster) { return cluster.text == QLatin1String(" "); });
    ASSERT_NE(blank, clusters.end());
    ASSERT_FALSE(blank->parts.empty());
    for (const GlyphPart& part : blank->parts)
        EXPECT_FALSE(part.font.fontTable("cmap").isEmpty()) << "a face's own blank";
    EXPECT_LT(blank->width, font.pixelSize() * 0.6);
    EXPECT_EQ(blank->parts.front().texts, std::vector<QString>{QStringLiteral(" ")});
}

TEST_F(TextShapingTest, HostileTextsAreShapedInBoundedPieces)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(20);
    struct Case {
        const char* what;
        std::vector<QString> characters;
    };
    std::vector<QString> marks{QStringLiteral("a")};
    marks.insert(marks.end(), 10000, QString(QChar(0x0301)));
    std::vector<QString> long_(3000, QString(QChar(0x0645)));
    const Case cases[] = {
        {"10000 marks on one letter", marks},
        {"a long Arabic line", long_},
        {"lone marks and bidi controls",
         {QString(QChar(0x0301)), QString(QChar(0x202E)), QStringLiteral("a"), QString(QChar(0x202C)),
          QString(QChar(0x2067)), QString(QChar(0xE000)), QString(QChar(0xFFFD))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<TextCluster> clusters = shapeClusters(font, c.characters, false);
        int characters = 0;
        for (const TextCluster& cluster : clusters) {
            EXPECT_LE(cluster.characters, kMaxMarksInCluster + 1);
            characters += cluster.characters;
        }
        EXPECT_EQ(characters, int(c.characters.size())) << "every character is in one cluster";
    }
    // Drawn through the canvas as well, RTL reading included.
    ImageCanvas canvas(400, 40);
    canvas.selectFont(fontOf("DejaVu Sans", 20));
    QString text;
    for (const QString& c : marks)
        text += c;
    const std::string gbk = utf8ToGbk(text.toStdString());
    canvas.extTextOut(0, 0, etoRtlReading, nullptr, gbk);
    canvas.textOut(0, 0, gbk);
    EXPECT_GT(canvas.textExtent(gbk).cx, 0);
}
