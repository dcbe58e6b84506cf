// The text-recording canvas: it measures as the screen's canvas does, keeps
// text outputs in drawing order with the bounds that show, and drops outputs
// the clip hides.
#include "graphics/image_canvas.h"
#include "graphics/text_recording_canvas.h"
#include "platform/gbk.h"

#include "support/gui_app.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace graphics;

namespace {

// A negative height is a character height in pixels. Escapement and orientation are in tenths of a
// degree, so 900 is a quarter turn.
LogicalFont font(int height, int escapement = 0)
{
    LogicalFont f;
    f.faceName = utf8ToGbk("宋体");
    f.height = height;
    f.escapement = f.orientation = escapement;
    f.charset = 134;
    return f;
}

// Each test draws on a 400 by 300 recording page and checks it against a measuring canvas; select
// keeps both canvases on the same font, so their measurements can be compared.
class TextRecordingCanvasTest : public ::testing::Test {
protected:
    // Runs once, before any test of the suite builds its canvases.
    static void SetUpTestSuite() { ensureGuiApp(); }
    TextRecordingCanvas canvas{400, 300};
    std::unique_ptr<ImageCanvas> screen = ImageCanvas::createMeasuringCanvas();

    void select(const LogicalFont& f)
    {
        canvas.selectFont(f);
        screen->selectFont(f);
    }
};

} // namespace

TEST_F(TextRecordingCanvasTest, MeasuresAsTheScreenDoes)
{
    select(font(-16));
    canvas.setTextCharacterExtra(2);
    screen->setTextCharacterExtra(2);
    const std::string text = utf8ToGbk("开业大酬宾 Sale 50%");
    // Extent, fitted positions, fitted count and height must all agree, with the extra spacing of
    // 2 applied on both canvases.
    EXPECT_EQ(canvas.textExtent(text), screen->textExtent(text));
    EXPECT_EQ(canvas.textExtentFit(text, 60).positions, screen->textExtentFit(text, 60).positions);
    EXPECT_EQ(canvas.textExtentFit(text, 60).chars, screen->textExtentFit(text, 60).chars);
    EXPECT_EQ(canvas.textMetrics().height, screen->textMetrics().height);
    // The recording canvas reports 96 dots per inch vertically.
    EXPECT_EQ(canvas.deviceMetrics().dpiY, 96);
}

TEST_F(TextRecordingCanvasTest, KeepsOutputsInOrderWithTheirCells)
{
    select(font(-16));
    const int height = screen->textMetrics().height;
    canvas.textOut(10, 20, "first");
    canvas.rectangle(0, 0, 50, 50);  // figures are not kept
    canvas.extTextOut(30, 100, 0, nullptr, "second", nullptr);
    const std::vector<int> advances{10, 10, 10};
    canvas.extTextOut(5, 200, 0, nullptr, "abc", &advances);
    ASSERT_EQ(canvas.texts().size(), 3u);
    EXPECT_EQ(canvas.texts()[0].text, "first");
    // Width comes from the screen's extent of the text and height from its text metrics; the
    // top-left corner is the output point.
    EXPECT_EQ(canvas.texts()[0].bounds, (Rect{10, 20, 10 + screen->textExtent("first").cx, 20 + height}));
    EXPECT_EQ(canvas.texts()[1].text, "second");
    // Given advances replace measured ones: three of 10 from x 5 end at 35.
    EXPECT_EQ(canvas.texts()[2].bounds, (Rect{5, 200, 35, 200 + height}));
}

TEST_F(TextRecordingCanvasTest, BoundsAreWhatTheClipLetsShow)
{
    select(font(-16));
    const Rect box{20, 20, 40, 30};
    // Clipped output is kept only within its box, even though the text runs past it.
    canvas.extTextOut(10, 18, etoClipped, &box, "clipped text");
    canvas.saveClip();
    canvas.intersectClipRect({0, 0, 100, 100});
    // The intersect leaves 0 to 100 and the exclude removes rows above 60, so only y 60 to 100
    // stays visible.
    canvas.excludeClipRect({0, 0, 100, 60});
    canvas.textOut(10, 50, "half hidden");
    // Nothing of this text lies below 60, so it is dropped and the count stays at three.
    canvas.textOut(10, 10, "all hidden");  // nothing of it shows: not kept
    canvas.restoreClip();
    // Output running past the page is cut at the page edges, 400 and 300.
    canvas.textOut(390, 290, "beyond the page edge");
    ASSERT_EQ(canvas.texts().size(), 3u);
    EXPECT_EQ(canvas.texts()[0].bounds, box);
    EXPECT_EQ(canvas.texts()[1].text, "half hidden");
    EXPECT_EQ(canvas.texts()[1].bounds.top, 60);
    EXPECT_EQ(canvas.texts()[2].bounds.right, 400);
    EXPECT_EQ(canvas.texts()[2].bounds.bottom, 300);
    EXPECT_FALSE(canvas.rectVisible({500, 500, 510, 510}));
    EXPECT_TRUE(canvas.rectVisible({0, 0, 10, 10}));
}

TEST_F(TextRecordingCanvasTest, TurnedTextHasTurnedBounds)
{
    select(font(-16, 900));  // turned a quarter counter-clockwise: runs upwards
    const int width = screen->textExtent("13912345678").cx;
    const int height = screen->textMetrics().height;
    canvas.textOut(100, 250, "13912345678");
    ASSERT_EQ(canvas.texts().size(), 1u);
    // A quarter turn counter-clockwise runs upward from the output point: the text's width goes up
    // from y 250 and its height goes right from x 100.
    EXPECT_EQ(canvas.texts()[0].bounds, (Rect{100, 250 - width, 100 + height, 250}));
}

TEST_F(TextRecordingCanvasTest, HugeCoordinatesAndAdvancesStayBounded)
{
    select(font(-16));
    // Five advances of 2^30 add up to more than an int can hold; the bounds are still cut to the
    // page, 0 to 400.
    const std::vector<int> advances(5, 1 << 30);
    canvas.extTextOut(-100, 0, 0, nullptr, "abcde", &advances);
    // Output starting at 2^30 lies wholly off the page and is not kept, which is why only one text
    // is recorded.
    canvas.textOut(1 << 30, 1 << 30, "far away");
    ASSERT_EQ(canvas.texts().size(), 1u);
    EXPECT_EQ(canvas.texts()[0].bounds.left, 0);
    EXPECT_EQ(canvas.texts()[0].bounds.right, 400);
}
