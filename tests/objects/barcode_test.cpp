// Barcode objects: every symbology drawn and read back by a real decoder at
// every rotation, the encoder's module grid hit exactly, data each symbology
// refuses (and how a refusal is drawn), labels, stretching and both stream forms.
#include "objects/barcode.h"

#include "graphics/image_canvas.h"
#include "platform/gbk.h"
#include "streams/stream.h"
#include "streams/units.h"
#include "support/barcode_reader.h"
#include "support/gui_app.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using graphics::ImageCanvas;

constexpr double kDpi = 300;
constexpr double kScale = kDpi / 96;
constexpr int kMargin = 5000;  // 5 mm of white around the object

std::string gbk(const char* utf8) { return platform::utf8ToGbk(utf8); }

struct Symbology {
    TKSSymbology symbology;
    const char* data;      // UTF-8
    const char* decoded;   // what the decoder reads
    const char* format;    // as the decoder names it
    bool zbar;             // zbar reads it, else ZXingReader
    int width, height;     // millimetres, upright
};

const Symbology kSymbologies[] = {
    {ksbcQRCode, "https://example.com/店铺?id=42", "https://example.com/店铺?id=42", "QR-Code", true, 30, 30},
    {ksbcCode128, "Tearvello-2024/b", "Tearvello-2024/b", "CODE-128", true, 60, 20},
    {ksbcEAN13, "590123412345", "5901234123457", "EAN-13", true, 50, 25},
    {ksbcEAN8, "96385074", "96385074", "EAN-8", true, 40, 25},
    {ksbcUPCA, "03600029145", "036000291452", "UPC-A", true, 50, 25},
    {ksbcCode39, "TEAR-39 $", "TEAR-39 $", "CODE-39", true, 70, 20},
    {ksbcDataMatrix, "Data Matrix 数据 7", "Data Matrix 数据 7", "DataMatrix", false, 25, 25},
    {ksbcPDF417, "PDF417 报表 2024", "PDF417 报表 2024", "PDF417", false, 70, 30},
};

const TKSRotationType kRotations[] = {ksrtNone, ksrt90, ksrt180, ksrt270};

class BarCodeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureGuiApp(); }

    QTemporaryDir dir;

    // An object of width x height mm (upright; turned when sideways) at the margin.
    static std::unique_ptr<TKSBarCodeView> make(TKSSymbology symbology, const std::string& text, int width,
                                                int height, TKSRotationType rotation = ksrtNone)
    {
        auto v = std::make_unique<TKSBarCodeView>();
        v->Symbology = symbology;
        v->RotationType = rotation;
        const bool sideways = rotation == ksrt90 || rotation == ksrt270;
        v->umLeft = v->umTop = kMargin;
        v->umWidth = (sideways ? height : width) * 1000;
        v->umHeight = (sideways ? width : height) * 1000;
        v->Memo = {text};
        return v;
    }
    // The object drawn at 300 dpi on a white canvas holding it and the margin.
    static std::unique_ptr<ImageCanvas> draw(TKSBarCodeView& v)
    {
        auto px = [](int mm) { return roundHalfEven(fromMMThousandths(mm, ksutScreenPixels) * kScale); };
        auto canvas = std::make_unique<ImageCanvas>(px(v.umWidth + 2 * kMargin), px(v.umHeight + 2 * kMargin),
                                                    int(kDpi), int(kDpi));
        v.ScaleX = v.ScaleY = kScale;
        v.Draw(*canvas);
        return canvas;
    }
    QString png(const ImageCanvas& canvas, const std::string& name)
    {
        const QString path = dir.filePath(QString::fromStdString(name + ".png"));
        EXPECT_TRUE(graphics::savePng(canvas, path.toStdString()));
        return path;
    }
};

bool dark(const ImageCanvas& c, int x, int y) { return (c.pixel(x, y) & 0xFF) < 128; }

std::string refusal(const TKSBarOptions& options, const std::string& text)
{
    try {
        (void)EncodeBarCode(options, text);
    } catch (const EKSBarCodeError& error) {
        return platform::gbkToUtf8(error.what());
    }
    return "(accepted)";
}

} // namespace

TEST_F(BarCodeTest, EverySymbologyIsReadBackFromThePictureAtEveryRotation)
{
    for (const Symbology& s : kSymbologies)
        for (TKSRotationType rotation : kRotations) {
            SCOPED_TRACE(std::string(s.format) + " turned " + std::to_string(int(rotation)));
            auto v = make(s.symbology, gbk(s.data), s.width, s.height, rotation);
            const QString path = png(*draw(*v), std::string(s.format) + std::to_string(int(rotation)));
            const std::vector<barcodes::Decoded> found = s.zbar ? barcodes::zbar(path) : barcodes::zxing(path);
            ASSERT_EQ(found.size(), 1u);
            EXPECT_EQ(found[0].format, s.format);
            EXPECT_EQ(found[0].text, s.decoded);
        }
}

// Each module's centre is dark exactly where the encoder's grid says, at every
// rotation; a quarter turn is counter-clockwise, as the rotation of text.
TEST_F(BarCodeTest, ModulesLandOnTheEncodersGridAtEveryRotation)
{
    struct Grid {
        TKSSymbology symbology;
        const char* data;
        int width, height;
    };
    for (const Grid g : {Grid{ksbcQRCode, "grid check 0123456789", 40, 40}, Grid{ksbcDataMatrix, "grid 42", 30, 30},
                         Grid{ksbcPDF417, "stacked rows", 80, 40}})
        for (TKSRotationType rotation : kRotations) {
            SCOPED_TRACE(std::to_string(g.symbology) + " turned " + std::to_string(int(rotation)));
            auto v = make(g.symbology, g.data, g.width, g.height, rotation);
            v->QuietZone = 3;
            v->ShowText = false;
            auto canvas = draw(*v);
            const TKSBarSymbol& symbol = v->Symbol(g.data);
            const int rows = int(symbol.modules.size()), columns = int(symbol.modules[0].size());
            ASSERT_DOUBLE_EQ(symbol.width, columns + 6);
            const double rowHeight = (symbol.height - 6) / rows;  // 3 modules a row in PDF417
            // The upright frame: the object's pixel box, its long side along the symbol.
            const double left = kMargin / 1000.0 / 25.4 * kDpi, top = left;
            const bool sideways = rotation == ksrt90 || rotation == ksrt270;
            const double boxW = (sideways ? g.height : g.width) / 25.4 * kDpi + 1;
            const double boxH = (sideways ? g.width : g.height) / 25.4 * kDpi + 1;
            const double uprightW = sideways ? boxH : boxW, uprightH = sideways ? boxW : boxH;
            const double module = std::min(uprightW / symbol.width, uprightH / symbol.height);
            const double u0 = (uprightW - symbol.width * module) / 2, v0 = (uprightH - symbol.height * module) / 2;
            int wrong = 0;
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < columns; ++c) {
                    const double u = u0 + (3 + c + 0.5) * module;
                    const double w = v0 + (3 + (r + 0.5) * rowHeight) * module;
                    double x = left + u, y = top + w;
                    if (rotation == ksrt90)
                        x = left + w, y = top + boxH - u;
                    else if (rotation == ksrt180)
                        x = left + boxW - u, y = top + boxH - w;
                    else if (rotation == ksrt270)
                        x = left + boxW - w, y = top + u;
                    wrong += dark(*canvas, int(x), int(y)) != (symbol.modules[r][c] == '1');
                }
            EXPECT_EQ(wrong, 0);
        }
}

TEST_F(BarCodeTest, AQuarterTurnMovesTheQRCodesOpenCornerToTheTopRight)
{
    // Upright, the corner without a finder pattern is the bottom-right one.
    struct Expected {
        TKSRotationType rotation;
        bool topRightOpen, bottomRightOpen;
    };
    for (const Expected e : {Expected{ksrtNone, false, true}, Expected{ksrt90, true, false}}) {
        auto v = make(ksbcQRCode, "corner", 30, 30, e.rotation);
        v->QuietZone = 0;
        v->ShowText = false;
        auto c = draw(*v);
        const int l = roundHalfEven(kMargin / 25400.0 * kDpi), side = roundHalfEven(30 / 25.4 * kDpi);
        const int in = side / 50;  // inside the outermost module
        EXPECT_EQ(!dark(*c, l + side - in, l + in), e.topRightOpen) << int(e.rotation);
        EXPECT_EQ(!dark(*c, l + side - in, l + side - in), e.bottomRightOpen) << int(e.rotation);
        EXPECT_TRUE(dark(*c, l + in, l + in));
    }
}

TEST(BarCodeData, EachSymbologyRefusesWhatItCannotCarry)
{
    const std::string longText(1300, 'a');  // fits a QR code at level L, not at H
    struct Refused {
        TKSBarOptions options;
        std::string text;
        const char* reason;  // a part of the message (UTF-8)
    };
    const Refused cases[] = {
        {{ksbcEAN13}, "59012341234A", "EAN-13 不能编码“59012341234A”：要 12 位数字，或连校验位 13 位"},
        {{ksbcEAN13}, "1234567", "要 12 位数字"},  // libzint alone would print an EAN-8
        {{ksbcEAN13}, "5901234123450", "EAN-13 不能编码“5901234123450”：校验位不对"},
        {{ksbcEAN8}, "12345", "EAN-8 不能编码“12345”：要 7 位数字，或连校验位 8 位"},
        {{ksbcEAN8}, "96385075", "校验位不对"},
        {{ksbcUPCA}, "0360002914", "要 11 位数字，或连校验位 12 位"},
        {{ksbcUPCA}, "036000291450", "校验位不对"},
        {{ksbcCode39}, "lower case", "只能编码数字、大写字母、空格和 - . $ / + %"},  // not silently upper-cased
        {{ksbcCode128}, gbk("条码"), "Code 128 不能编码“条码”：只能编码 ASCII 字符"},
        {{ksbcQRCode, ksqlH}, longText, "数据太长（1300 字节），纠错等级 H 的 QR 码放不下"},
        {{ksbcDataMatrix}, std::string(3000, 'x'), "Data Matrix 不能编码“xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx…”：数据太长"},
        {{ksbcPDF417}, std::string(2000, '\x7f'), "PDF417 不能编码"},
        {{ksbcQRCode}, "", "QR 码 不能编码“”：没有数据"},
        {{42}, "x", "条码类型 42 不能编码“x”：没有这种条码类型"},
        {{ksbcQRCode, 9}, "x", "没有纠错等级 9"},
        // Bytes that are no character: refused by every symbology, and the
        // message quotes only the text before them.
        {{ksbcQRCode}, gbk("条码") + "\xB5", "QR 码 不能编码“条码…”：第 5 个字节起不是字符"},
        {{ksbcDataMatrix}, "ab\xFF" + gbk("码"), "Data Matrix 不能编码“ab…”：第 3 个字节起不是字符"},
        {{ksbcPDF417}, "\x81", "PDF417 不能编码“…”：第 1 个字节起不是字符"},
        {{ksbcCode128}, "ab\xFF\x30", "Code 128 不能编码“ab…”：第 3 个字节起不是字符"},
    };
    for (const Refused& r : cases)
        EXPECT_NE(refusal(r.options, r.text).find(r.reason), std::string::npos)
            << r.reason << " <- " << refusal(r.options, r.text);
    EXPECT_EQ(refusal({ksbcQRCode, ksqlL}, longText), "(accepted)");
    EXPECT_EQ(refusal({ksbcEAN13}, "5901234123457"), "(accepted)") << "the right check digit";
}

TEST_F(BarCodeTest, RefusedDataIsDrawnAsARedCrossNeverAsABlank)
{
    auto v = make(ksbcEAN13, "ABC", 40, 20);
    auto c = draw(*v);
    int red = 0, black = 0;
    for (int y = 0; y < c->height(); ++y)
        for (int x = 0; x < c->width(); ++x) {
            const graphics::Color p = c->pixel(x, y);
            red += p == graphics::clRed;
            black += p == graphics::clBlack;
        }
    EXPECT_GT(red, 100);
    EXPECT_EQ(black, 0);
}

// Without a label a linear symbol's bars run from the object's top to its
// bottom; with one they stop above it. A QR code gets its line under the symbol.
TEST_F(BarCodeTest, LabelsTakeAStripUnderTheSymbol)
{
    const int l = roundHalfEven(kMargin / 25400.0 * kDpi), side = roundHalfEven(40 / 25.4 * kDpi);
    for (bool showText : {false, true}) {
        SCOPED_TRACE(showText ? "with text" : "without text");
        auto bars = make(ksbcCode128, "LABEL-1", 40, 40);
        bars->ShowText = showText;
        bars->QuietZone = 0;
        auto c = draw(*bars);
        int first = -1, last = -1;
        for (int y = l; y <= l + side; ++y)
            if (dark(*c, l + 1, y))  // the start character's first bar
                first = first < 0 ? y : first, last = y;
        EXPECT_EQ(first, l);
        if (showText)
            EXPECT_LT(last, l + side * 15 / 16);
        else
            EXPECT_GE(last, l + side - 1);

        auto qr = make(ksbcQRCode, "LABEL-1", 40, 40);
        qr->ShowText = showText;
        qr->QuietZone = 0;
        c = draw(*qr);
        // The symbol shrinks for the line: its finder patterns leave the object's
        // left edge, and the line's ink lies in the lowest sixteenth.
        int edge = 0, under = 0;
        for (int x = l; x < l + side / 40; ++x)
            edge += dark(*c, x, l + side / 50);
        for (int y = l + side * 15 / 16; y <= l + side; ++y)
            for (int x = l + side / 4; x < l + side * 3 / 4; ++x)
                under += dark(*c, x, y);
        EXPECT_EQ(edge > 0, !showText);
        EXPECT_GT(under, 0);
    }
}

TEST(BarCodeStream, BothFormsKeepTheOptionsAndTheTemplateKeepsExpressions)
{
    for (bool prepared : {false, true}) {
        TKSBarCodeView a;
        a.SetName("BarCode7");
        a.Symbology = ksbcPDF417;
        a.QRLevel = ksqlQ;
        a.QuietZone = 6;
        a.ShowText = false;
        a.RotationType = ksrt270;
        a.umLeft = 1000, a.umTop = 2000, a.umWidth = 30000, a.umHeight = 15000;
        a.Memo = {"[Customers.\"code\"]"};
        a.Memo1 = {"C-001"};
        a.PreparedForm = prepared;
        streams::MemoryStream s;
        a.SaveToStream(s);
        const auto end = s.position();
        s.seek(0);
        TKSBarCodeView b;
        b.PreparedForm = prepared;
        b.LoadFromStream(s);
        EXPECT_EQ(s.position(), end);
        EXPECT_EQ(b.Name(), "BarCode7");
        EXPECT_EQ(b.Symbology, ksbcPDF417);
        EXPECT_EQ(b.QRLevel, ksqlQ);
        EXPECT_EQ(b.QuietZone, 6);
        EXPECT_FALSE(b.ShowText);
        EXPECT_EQ(b.RotationType, ksrt270);
        EXPECT_EQ(b.umWidth, 30000);
        // The prepared form carries the expanded text, read into Memo for drawing.
        EXPECT_EQ(b.Memo, prepared ? std::vector<std::string>{"C-001"} : a.Memo);
        EXPECT_EQ(b.className(), "TKSBarCodeView");
        EXPECT_EQ(b.ObjectType, ksgtAddIn);
    }
}

TEST_F(BarCodeTest, DamagedRecordsLoadWithoutHarmAndDrawTheirRefusal)
{
    TKSBarCodeView a;
    a.Memo = {"data"};
    streams::MemoryStream s;
    a.SaveToStream(s);
    std::string bytes = s.toString();
    // The last fields: symbology, level, rotation, text switch, quiet zone.
    const std::size_t part = bytes.size() - 8;
    bytes[part] = char(200);
    bytes[part + 2] = char(77);
    bytes[part + 4] = char(0x7F), bytes[part + 5] = bytes[part + 6] = bytes[part + 7] = char(0x7F);
    streams::MemoryStream damaged(bytes);
    TKSBarCodeView b;
    b.LoadFromStream(damaged);
    EXPECT_EQ(b.QuietZone, TKSBarCodeView::kMaxQuietZone);
    b.umLeft = b.umTop = kMargin, b.umWidth = b.umHeight = 20000;
    auto c = draw(b);  // unknown symbology, unknown rotation: a refusal, no crash
    EXPECT_EQ(c->pixel(c->width() / 2, c->height() / 2), graphics::clRed);

    streams::MemoryStream truncated(bytes.substr(0, bytes.size() - 3));
    TKSBarCodeView t;
    EXPECT_ANY_THROW(t.LoadFromStream(truncated));
}

// Whatever bytes a damaged file or a data field holds, every symbology either
// encodes them or refuses them with its error: libzint never sees a case it
// would abort on.
TEST(BarCodeData, ArbitraryBytesEncodeOrAreRefused)
{
    std::uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int symbology = 0; symbology < kSymbologyCount; ++symbology)
        for (int round = 0; round < 60; ++round) {
            std::string text(next() % (round < 50 ? 40 : 3000), '\0');
            for (char& c : text)
                c = static_cast<char>(round % 3 == 0 ? '0' + next() % 10 : next() >> 24);
            for (int quiet : {-1, 0, 7})
                try {
                    const TKSBarSymbol symbol = EncodeBarCode({symbology, int(next() % 4), quiet, round % 2 == 0}, text);
                    EXPECT_FALSE(symbol.bars.empty());
                    EXPECT_GT(symbol.width, 0);
                } catch (const EKSBarCodeError&) {
                }
        }
}
