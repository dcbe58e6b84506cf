// A small prepared-report file whose pictures declare huge JPEGs: it loads,
// and every page draws at preview and print sizes within bounded memory.
#include "pagebuilder_support.h"

#include "graphics/image_canvas.h"
#include "objects/picture.h"
#include "streams/stream.h"
#include "support/peak_memory.h"

using namespace pagebuilder_test;

namespace {

// A real JPEG of a few hundred bytes whose frame header claims 10 000 x 10 000 pixels.
std::string claimingHugeJpeg()
{
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(qRgb(40, 120, 200));
    std::string bytes = platform::encodeJpeg(image, 50);
    const std::size_t sof = bytes.find("\xFF\xC0");
    EXPECT_NE(sof, std::string::npos);
    bytes[sof + 5] = bytes[sof + 7] = char(10000 >> 8);
    bytes[sof + 6] = bytes[sof + 8] = char(10000 & 0xFF);
    return bytes;
}

class PicturePagesTest : public PageBuilderTest {};

} // namespace

TEST_F(PicturePagesTest, HugeDeclaredPicturesDrawWithinBoundedMemory)
{
    TKSReportPage& page = addPage("Page1");
    addBand(page, ksbtReportTitle, "Title", 0, 200000);
    const std::string jpeg = claimingHugeJpeg();
    for (int i = 0; i < 8; ++i) {
        TKSPictureView& picture = page.Adopt(std::make_unique<TKSPictureView>());
        picture.SetName("Picture" + std::to_string(i + 1));
        picture.umLeft = (i % 4) * 45000;
        picture.umTop = (i / 4) * 60000;
        picture.umWidth = 40000;
        picture.umHeight = 50000;
        picture.Picture = std::make_unique<platform::Graphic>(platform::GraphicKind::Jpeg);
        picture.Picture->loadFromBytes(jpeg);
    }
    ASSERT_TRUE(prepare()) << report->ErrorText;
    platform::MemoryStream file;
    report->SavePreparedToStream(file);
    EXPECT_LT(file.size(), 8 * 1024) << "a small file";

    TKSReport& loaded = *new TKSReport(&host);
    loaded.ShowProgress = false;
    file.seek(0);
    ASSERT_TRUE(loaded.LoadPreparedFromStream(file));
    ASSERT_EQ(loaded.EndPages.Count(), 1);

    test_memory::PeakGrowth peak;
    // 100 % on screen, and an A4 page at 300 dots per inch.
    for (const auto& [width, height] : {std::pair{794, 1123}, std::pair{2480, 3508}}) {
        platform::ImageCanvas canvas(width, height);
        loaded.EndPages.DrawPage(0, canvas, {0, 0, width, height});
        loaded.EndPages.FreePage(0);
        // The pictures were drawn: the first one's middle is not paper white
        // (the bytes end early, so the decoder fills the rest grey).
        const QColor drawn = canvas.image().pixelColor(width * 130 / 794, height * 130 / 1123);
        EXPECT_LT(drawn.red(), 200) << width;
    }
    EXPECT_LT(peak.growth(), 400 * test_memory::kMiB);
}
