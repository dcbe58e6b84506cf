// A small prepared-report file whose pictures declare huge JPEGs: it loads,
// and every page draws at preview and print sizes within bounded memory.
#include "endpages_support.h"
#include "pagebuilder_support.h"

#include "graphics/image_canvas.h"
#include "objects/picture.h"
#include "streams/stream.h"
#include "support/captured_boxes.h"
#include "support/fuzz_run.h"
#include "support/peak_memory.h"

#include <QBuffer>

using namespace pagebuilder_test;

namespace {

// A real JPEG of a few hundred bytes whose frame header claims 10 000 x 10 000 pixels.
std::string claimingHugeJpeg()
{
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(qRgb(40, 120, 200));
    std::string bytes = graphics::encodeJpeg(image, 50);
    const std::size_t sof = bytes.find("\xFF\xC0");
    EXPECT_NE(sof, std::string::npos);
    bytes[sof + 5] = bytes[sof + 7] = char(10000 >> 8);
    bytes[sof + 6] = bytes[sof + 8] = char(10000 & 0xFF);
    return bytes;
}

class PicturePagesTest : public PageBuilderTest {};

std::string bitmapBytes(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(200, 40, 40));
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return data.toStdString();
}

// Sizes a damaged header may claim: zero, negative, huge, at the bounds.
constexpr std::int32_t kNastySides[] = {0, 1, -1, 65535, 20000, 20001, 10000, 0x7FFFFFFF, std::int32_t(0x80000000)};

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
        picture.Picture = std::make_unique<graphics::Graphic>(graphics::GraphicKind::Jpeg);
        picture.Picture->loadFromBytes(jpeg);
    }
    ASSERT_TRUE(prepare()) << report->ErrorText;
    streams::MemoryStream file;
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
        graphics::ImageCanvas canvas(width, height);
        loaded.EndPages.DrawPage(0, canvas, {0, 0, width, height});
        loaded.EndPages.FreePage(0);
        // The pictures were drawn: the first one's middle is not paper white
        // (the bytes end early, so the decoder fills the rest grey).
        const QColor drawn = canvas.image().pixelColor(width * 130 / 794, height * 130 / 1123);
        EXPECT_LT(drawn.red(), 200) << width;
    }
    EXPECT_LT(peak.growth(), 400 * test_memory::kMiB);
}

// Pictures inside prepared pages, damaged: frame headers claiming other sizes,
// bytes flipped or cut. Every page loads or is refused with an engine error,
// and draws at preview sizes without a crash (bench/fuzz.sh runs this longer,
// under a memory cap).
TEST_F(PicturePagesTest, DamagedPicturesInPagesNeverCrash)
{
    const std::string seeds[] = {claimingHugeJpeg(), graphics::encodeJpeg(QImage(40, 30, QImage::Format_RGB32), 80),
                                 bitmapBytes(16, 12)};
    const graphics::GraphicKind kinds[] = {graphics::GraphicKind::Jpeg, graphics::GraphicKind::Jpeg,
                                           graphics::GraphicKind::Bitmap};
    FuzzRun run("pictures", 40, 20261213);
    CapturedBoxes capture;
    TKSReportPage paper(kA4PaperSize, 2100, 2970, kDefaultPaperBin, kspoPortrait);
    while (run.next()) {
        TKSReport source;
        streams::MemoryStream& page = source.EndPages.Add(paper, 1).Stream();
        std::string kept;
        for (int p = 0; p < 3; ++p) {
            const std::size_t seed = run.pick(std::size(seeds));
            std::string bytes = seeds[seed];
            for (int e = 0, edits = 1 + int(run.pick(3)); e < edits && !bytes.empty(); ++e) {
                const std::size_t sof = bytes.find("\xFF\xC0");
                switch (run.pick(4)) {
                case 0: bytes.resize(run.pick(bytes.size())); break;
                case 1: bytes[run.pick(bytes.size())] ^= static_cast<char>(1 << run.pick(8)); break;
                case 2: {
                    // The claimed size: JPEG frame header (big-endian), bitmap header (little-endian).
                    const std::int32_t side = kNastySides[run.pick(std::size(kNastySides))];
                    const std::size_t at = kinds[seed] == graphics::GraphicKind::Jpeg
                                               ? (sof != std::string::npos ? sof + 5 + 2 * run.pick(2) : 0)
                                               : 18 + 4 * run.pick(2);
                    for (int b = 0; b < (kinds[seed] == graphics::GraphicKind::Jpeg ? 2 : 4); ++b)
                        if (at + std::size_t(b) < bytes.size())
                            bytes[at + std::size_t(b)] = kinds[seed] == graphics::GraphicKind::Jpeg
                                                             ? char(side >> (8 * (1 - b)))
                                                             : char(side >> (8 * b));
                    break;
                }
                default: bytes.insert(run.pick(bytes.size()), 1, static_cast<char>(run.pick(256))); break;
                }
            }
            kept += bytes;
            TKSPictureView picture;
            picture.umLeft = p * 60000;
            picture.umTop = 10000;
            picture.umWidth = 50000 + int(run.pick(3)) * 100000;
            picture.umHeight = 40000;
            picture.Picture = std::make_unique<graphics::Graphic>(kinds[seed]);
            picture.Picture->loadFromBytes(bytes);
            picture.WriteObjectRecord(page);
        }
        source.EndPages.FinishPage(0);
        run.keep(kept);
        streams::MemoryStream file;
        source.SavePreparedToStream(file);
        TKSReport loaded;
        file.seek(0);
        try {
            if (loaded.LoadPreparedFromStream(file))
                for (int i = 0; i < loaded.EndPages.Count(); ++i)
                    endpages_test::drawAtPreviewSizes(loaded.EndPages, i);
        } catch (const platform::Error& e) {
            EXPECT_STRNE(e.what(), "");
        } catch (const std::exception& e) {
            run.finding(std::string("not an engine error: ") + e.what());
        }
    }
    EXPECT_EQ(run.findings(), 0);
}
