// Pictures whose headers ask for far more than their bytes hold: checked
// before decoding, decoded at the size they are drawn, bounded in memory.
#include "graphics/draw_graphic.h"
#include "graphics/image_canvas.h"
#include "support/peak_memory.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <cstdio>
#include <jpeglib.h>

using graphics::Graphic;
using graphics::GraphicKind;

namespace {

// A flat grey picture encodes to very few JPEG bytes, which keeps the claimed-size files tiny.
QImage grey(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(90, 90, 90));
    return image;
}

// A JPEG of a small picture, baseline or progressive, written with libjpeg.
std::string smallJpeg(bool progressive)
{
    // Four input components in JCS_EXT_BGRX order read the Format_RGB32 scanlines as they lie in
    // memory on a little-endian machine.
    const QImage image = grey(64, 48);
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // jpeg_mem_dest allocates the output buffer itself. It is copied into the string and then
    // released with std::free.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = 64;
    info.image_height = 48;
    info.input_components = 4;
    info.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&info);
    if (progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(image.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string bytes(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return bytes;
}

// The same bytes with the frame header claiming width x height.
std::string claiming(std::string bytes, int width, int height)
{
    // Baseline frames start at FF C0 and progressive ones at FF C2. After the marker come a 2-byte
    // length and a 1-byte precision, so height is big-endian at +5 and +6 and width at +7 and +8.
    // For example, 10000 is 0x2710, written as 0x27 then 0x10.
    std::size_t sof = bytes.find("\xFF\xC0");
    if (sof == std::string::npos)
        sof = bytes.find("\xFF\xC2");
    EXPECT_NE(sof, std::string::npos);
    bytes[sof + 5] = char(height >> 8);
    bytes[sof + 6] = char(height & 0xFF);
    bytes[sof + 7] = char(width >> 8);
    bytes[sof + 8] = char(width & 0xFF);
    return bytes;
}

// Qt writes a real 4x4 BMP, and only the header's width and height are overwritten. The file stays
// a few dozen bytes while claiming a huge picture.
std::string bitmapClaiming(int width, int height)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    grey(4, 4).save(&buffer, "BMP");
    std::string bytes = data.toStdString();
    // BITMAPINFOHEADER: width at 18, height at 22 (little-endian).
    for (int i = 0; i < 4; ++i) {
        bytes[18 + i] = char((width >> (8 * i)) & 0xFF);
        bytes[22 + i] = char((height >> (8 * i)) & 0xFF);
    }
    return bytes;
}

} // namespace

TEST(PictureBudget, AHugeDeclaredJpegIsDecodedAtTheSizeItIsDrawn)
{
    Graphic graphic(GraphicKind::Jpeg);
    // A 10000x10000 claim in under 6000 bytes. A full RGB32 decode would need 400 million bytes.
    graphic.loadFromBytes(claiming(smallJpeg(false), 10000, 10000));
    ASSERT_LT(graphic.bytes().size(), 6000u);
    // The size comes from the header; nothing is decoded for it.
    EXPECT_EQ(graphic.width(), 10000);
    EXPECT_EQ(graphic.height(), 10000);
    EXPECT_TRUE(graphic.drawable());

    test_memory::PeakGrowth peak;
    // Decoding scales in eighths. 1/8 of 10000 is 1250, which covers both 300 and 200, so no
    // larger scale is used.
    const QImage small = graphic.imageFor(300, 200);
    ASSERT_FALSE(small.isNull());
    EXPECT_EQ(small.width(), 1250) << "1/8 is the smallest scale that covers 300 pixels";
    graphics::ImageCanvas canvas(400, 300);
    // Ten draws at slightly different widths, switching device-exact mode each time, must together
    // stay far below one full decode.
    for (int i = 0; i < 10; ++i)
        drawGraphic(canvas, {0, 0, 300 + i, 200}, graphic, i % 2 == 0, false, false);
    EXPECT_LT(peak.growth(), 120 * test_memory::kMiB);

    // Asked for whole, it comes at the largest scale within the decode budget.
    const QImage whole = graphic.image();
    ASSERT_FALSE(whole.isNull());
    EXPECT_LE(std::int64_t(whole.width()) * whole.height(), graphics::kMaxDecodedPixels);
}

// The decode scale is the smallest eighth whose result covers both target sides, and it never
// exceeds the picture.
TEST(PictureBudget, ScalesCoverTheTargetAndNeverExceedThePicture)
{
    Graphic graphic(GraphicKind::Jpeg);
    graphic.loadFromBytes(claiming(smallJpeg(false), 1600, 800));
    struct Case {
        // For 1600x800: 100x50 is covered by 1/8 (200x100). A width of 201 needs 2/8 (400). A
        // height of 700 needs 7/8 of 800, so width 1400. 5000x5000 stops at the full 1600 rather
        // than enlarging.
        int width, height, decodedWidth;
    } cases[] = {
        {100, 50, 200},    // 1/8
        {201, 50, 400},    // 2/8: 1/8 would be too small
        {100, 700, 1400},  // the height decides: 7/8
        {5000, 5000, 1600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_EQ(graphic.imageFor(c.width, c.height).width(), c.decodedWidth);
    }
}

// Each header breaks a side, total-pixel or memory limit. Drawing must neither decode the claimed
// size nor grow memory past 200 MiB.
TEST(PictureBudget, HeadersBeyondTheBoundsAreRefusedBeforeDecoding)
{
    struct Case {
        const char* name;
        GraphicKind kind;
        std::string bytes;
    };
    const Case cases[] = {
        {"JPEG over the side bound", GraphicKind::Jpeg, claiming(smallJpeg(false), 30000, 100)},
        {"JPEG over the pixel bound", GraphicKind::Jpeg, claiming(smallJpeg(false), 15000, 15000)},
        {"progressive JPEG whose coefficients would not fit", GraphicKind::Jpeg,
         claiming(smallJpeg(true), 12000, 8000)},
        {"bitmap over the decode budget", GraphicKind::Bitmap, bitmapClaiming(9000, 9000)},
        {"bitmap over the side bound", GraphicKind::Bitmap, bitmapClaiming(40000, 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Graphic graphic(c.kind);
        graphic.loadFromBytes(c.bytes);
        test_memory::PeakGrowth peak;
        graphics::ImageCanvas canvas(200, 200);
        canvas.fillRect({0, 0, 200, 200});
        drawGraphic(canvas, {0, 0, 200, 200}, graphic, true, false, false);
        // A refused picture has no image, or at most one decoded at 1/8 scale.
        EXPECT_TRUE(graphic.image().isNull() || graphic.image().width() * 8 <= graphic.width());
        EXPECT_LT(peak.growth(), 200 * test_memory::kMiB);
    }
}
