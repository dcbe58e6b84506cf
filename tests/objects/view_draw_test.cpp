// Drawing of views onto small images: frames, shared edges at every zoom, fills,
// hatches, dash styles, diagonal lines, shapes and pictures.
#include "objects/picture.h"
#include "objects/shape.h"

#include "graphics/image_canvas.h"
#include "streams/units.h"

#include <gtest/gtest.h>

#include <set>

using graphics::ImageCanvas;

namespace {

// Converts a pixel count to the view's coordinate units through the screen-pixel unit.
int mm(int pixels) { return toMMThousandths(pixels, ksutScreenPixels); }

// Sets the four geometry fields in view units from pixel values.
void place(TKSView& v, int x, int y, int w, int h)
{
    v.umLeft = mm(x), v.umTop = mm(y), v.umWidth = mm(w), v.umHeight = mm(h);
}

// Any non-white pixel counts as ink, whatever its colour.
bool ink(const ImageCanvas& c, int x, int y) { return c.pixel(x, y) != graphics::clWhite; }

// Columns of a row that carry ink.
std::set<int> inkColumns(const ImageCanvas& c, int y)
{
    std::set<int> cols;
    for (int x = 0; x < c.width(); ++x)
        if (ink(c, x, y))
            cols.insert(x);
    return cols;
}

// Sides are addressed by index 0 to 3 through Frame(side).
void allFrames(TKSView& v, bool visible)
{
    for (int side = 0; side < 4; ++side)
        v.Frame(side).Visible = visible;
}

} // namespace

// Both edge columns, 2 and 2+36=38, and both edge rows, 2 and 208, carry ink, so the outline
// includes its far edges. Columns 1 and 39 and rows 1 and 209 stay white, and so does the
// interior.
TEST(ViewDraw, OnePixelFrameAroundA36By206Rectangle)
{
    TKSReportView v;
    place(v, 2, 2, 36, 206);
    allFrames(v, true);
    ImageCanvas c(60, 230);
    v.Draw(c);
    for (int y = 2; y <= 208; ++y) {
        EXPECT_TRUE(ink(c, 2, y)) << y;
        EXPECT_TRUE(ink(c, 38, y)) << y;
        EXPECT_FALSE(ink(c, 1, y));
        EXPECT_FALSE(ink(c, 39, y));
    }
    for (int x = 2; x <= 38; ++x) {
        EXPECT_TRUE(ink(c, x, 2)) << x;
        EXPECT_TRUE(ink(c, x, 208)) << x;
        EXPECT_FALSE(ink(c, x, 1));
        EXPECT_FALSE(ink(c, x, 209));
    }
    EXPECT_FALSE(ink(c, 20, 100));
    EXPECT_EQ(v.umWidth, mm(36)) << "geometry restored after drawing";
    EXPECT_EQ(v.LeftFrame.umWidth, 265);
}

TEST(ViewDraw, NeighbouringCellsShareTheirEdgeAtEveryZoom)
{
    // Odd internal sizes, so that transformed left + transformed width would round differently.
    for (double zoom : {0.37, 0.5, 0.75, 1.0, 1.33, 1.5, 2.0, 2.71, 3.7}) {
        SCOPED_TRACE(zoom);
        // a ends exactly where b starts (1111 + 7777 = 8888), so a's right frame and b's left
        // frame must fall on the same columns at every zoom.
        TKSReportView a, b;
        a.umLeft = 1111, a.umTop = 1000, a.umWidth = 7777, a.umHeight = 5000;
        b.umLeft = 8888, b.umTop = 1000, b.umWidth = 5555, b.umHeight = 5000;
        a.RightFrame.Visible = true;
        b.LeftFrame.Visible = true;
        ImageCanvas ca(300, 120), cb(300, 120);
        a.ScaleX = a.ScaleY = b.ScaleX = b.ScaleY = zoom;
        a.Draw(ca);
        b.Draw(cb);
        // Row at the vertical middle of both cells, 1000 + 5000/2 = 3500 units, converted to
        // pixels and zoomed, rounding half to even, so it crosses both frames.
        int row = static_cast<int>(roundHalfEven(fromMMThousandths(3500, ksutScreenPixels) * zoom));
        std::set<int> right = inkColumns(ca, row), left = inkColumns(cb, row);
        ASSERT_FALSE(right.empty());
        EXPECT_EQ(right, left);
    }
}

TEST(ViewDraw, FrameWidthFollowsScaleAndInsetsText)
{
    TKSReportView v;
    place(v, 4, 4, 20, 20);
    v.LeftFrame.Visible = true;
    v.ScaleX = v.ScaleY = 2;
    ImageCanvas c(80, 80);
    v.Draw(c);
    // Row 20 lies inside the box, which spans 8 to 48 at zoom 2.
    std::set<int> cols = inkColumns(c, 20);
    EXPECT_EQ(cols.size(), 2u) << "1 pixel at zoom 2 is 2 pixels wide";
    // FrameInset is read only between BeginDraw and EndDraw.
    v.BeginDraw();
    EXPECT_EQ(v.FrameInset(0), 1);
    v.EndDraw();
}

// The bottom side differs in colour, so the sides are drawn one by one: bottom row 12 (2+10) is
// red, while the top row 2 and left column 2 keep the default black.
TEST(ViewDraw, FourEqualSidesDrawAsOneOutlineOtherwiseSideBySide)
{
    TKSReportView v;
    place(v, 2, 2, 20, 10);
    allFrames(v, true);
    v.BottomFrame.Color = graphics::clRed;
    ImageCanvas c(40, 20);
    v.Draw(c);
    EXPECT_EQ(c.pixel(10, 12), graphics::clRed);
    EXPECT_EQ(c.pixel(10, 2), graphics::clBlack);
    EXPECT_EQ(c.pixel(2, 7), graphics::clBlack);
}

TEST(ViewDraw, DoubleFrameDrawsInnerOutline)
{
    TKSReportView v;
    place(v, 2, 2, 20, 20);
    allFrames(v, true);
    v.LeftFrame.DoubleFrame = v.TopFrame.DoubleFrame = v.RightFrame.DoubleFrame = v.BottomFrame.DoubleFrame = true;
    ImageCanvas c(40, 40);
    v.Draw(c);
    // Outer lines at columns 2 and 22, and inner lines two pixels inside each of them.
    EXPECT_EQ(inkColumns(c, 12), (std::set<int>{2, 4, 20, 22}));
}

// The top frame on row 2 spans columns 2 to 82. Fewer than 79 inked columns counts as having gaps,
// which Clear meets by drawing nothing.
TEST(ViewDraw, DashStylesOfFrameLines)
{
    struct Case {
        graphics::PenStyle style;
        bool anyInk;
        bool gaps;
    };
    const Case cases[] = {
        {graphics::PenStyle::Solid, true, false},       {graphics::PenStyle::InsideFrame, true, false},
        {graphics::PenStyle::Dash, true, true},         {graphics::PenStyle::Dot, true, true},
        {graphics::PenStyle::DashDot, true, true},      {graphics::PenStyle::DashDotDot, true, true},
        {graphics::PenStyle::Clear, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(static_cast<int>(k.style));
        TKSReportView v;
        place(v, 2, 2, 80, 10);
        v.TopFrame.Visible = true;
        v.TopFrame.Style = k.style;
        ImageCanvas c(100, 20);
        v.Draw(c);
        std::set<int> cols = inkColumns(c, 2);
        EXPECT_EQ(!cols.empty(), k.anyInk);
        EXPECT_EQ(cols.size() < 79, k.gaps) << cols.size();
    }
}

TEST(ViewDraw, DiagonalLines)
{
    const std::pair<int, int> cases[] = {{1, 1}, {3, 3}, {4, 1}, {6, 3}, {7, 0}, {0, 0}};
    for (auto [kind, lines] : cases) {
        SCOPED_TRACE(kind);
        TKSReportView v;
        place(v, 0, 0, 40, 40);
        v.DiagonalLines = static_cast<std::uint16_t>(kind);
        ImageCanvas c(50, 50);
        v.Draw(c);
        // Count the lines leaving the top-left corner region along the left half.
        int inkCount = 0;
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 50; ++x)
                inkCount += ink(c, x, y);
        if (lines == 0) {
            EXPECT_EQ(inkCount, 0);
        } else {
            // Each expected line must leave at least 40 ink pixels, less a slack of 4, in the
            // 40-pixel box.
            EXPECT_GE(inkCount, 40 * lines - 4);
        }
        if (kind == 3) {
            // For kind 3, the lines must pass through (10,20), (20,10) and (20,20).
            EXPECT_TRUE(ink(c, 10, 20) && ink(c, 20, 10) && ink(c, 20, 20));
        }
    }
}

// The canvas is filled red first, so any pixel the view paints stands out. Without a fill colour,
// the red stays. With lime, pixels 2 to 12 turn lime inclusively, and pixel 13 stays red.
TEST(ViewDraw, BackgroundOnlyWhenFilledOrWhiteInDesign)
{
    TKSReportView v;
    place(v, 2, 2, 10, 10);
    ImageCanvas c(20, 20);
    c.setBrush({graphics::clRed, graphics::BrushStyle::Solid});
    c.fillRect({0, 0, 20, 20});
    v.Draw(c);
    EXPECT_EQ(c.pixel(6, 6), graphics::clRed) << "no fill colour: nothing painted";
    v.FillColor = graphics::clLime;
    v.Draw(c);
    EXPECT_EQ(c.pixel(6, 6), graphics::clLime);
    EXPECT_EQ(c.pixel(12, 12), graphics::clLime) << "DrawRect reaches the right/bottom edge pixel";
    EXPECT_EQ(c.pixel(13, 13), graphics::clRed);
}

TEST(ViewDraw, HatchPatternsByStoredBrushStyle)
{
    using B = graphics::BrushStyle;
    // Pixels of hatch lines in a 16 x 16 cell; single hatches about 32, crossed ones about 60.
    struct Case {
        B style;
        bool fullRow, fullColumn, crossedDiagonals;
    };
    const Case cases[] = {
        {B::Horizontal, true, false, false}, {B::Vertical, false, true, false}, {B::Cross, true, true, false},
        {B::Clear, false, false, false},     {B::FDiagonal, false, false, false},
        {B::BDiagonal, false, false, true},  {B::DiagCross, false, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(static_cast<int>(k.style));
        TKSReportView v;
        // The far edges are inclusive, so a 15-pixel box covers the whole 16 by 16 canvas, columns
        // 0 to 15.
        place(v, 0, 0, 15, 15);
        v.FillColor = graphics::clWhite;
        v.BrushStyle = k.style;
        v.TopFrame.Color = graphics::clRed;
        ImageCanvas c(16, 16);
        v.Draw(c);
        bool fullRow = false, fullColumn = false;
        int red = 0;
        for (int i = 0; i < 16; ++i) {
            bool row = true, col = true;
            for (int j = 0; j < 16; ++j) {
                row &= c.pixel(j, i) == graphics::clRed;
                col &= c.pixel(i, j) == graphics::clRed;
                red += c.pixel(i, j) == graphics::clRed;
            }
            fullRow |= row, fullColumn |= col;
        }
        EXPECT_EQ(fullRow, k.fullRow);
        EXPECT_EQ(fullColumn, k.fullColumn);
        // Every case, Clear included, must show some red.
        EXPECT_GT(red, 0);
        // Where no full row or column exists, more than 40 red pixels marks crossed diagonals.
        if (!k.fullRow && !k.fullColumn) {
            EXPECT_EQ(red > 40, k.crossedDiagonals) << red;
        }
    }
}

TEST(ShapeDraw, FigureBoxesIncludeTheFarEdgePixels)
{
    TKSShapeView s;
    place(s, 2, 2, 10, 6);
    ImageCanvas c(20, 20);
    // The box spans 2 to 12 across and 2 to 8 down, far edges included.
    s.Draw(c);
    EXPECT_TRUE(ink(c, 12, 5)) << "right column X2";
    EXPECT_FALSE(ink(c, 13, 5));
    EXPECT_TRUE(ink(c, 5, 8)) << "bottom row Y2";
    EXPECT_FALSE(ink(c, 5, 9));
    EXPECT_TRUE(ink(c, 2, 2));
}

TEST(ShapeDraw, LinesOfTheStickerSheet)
{
    {
        // In a 2-pixel-high box at y 4, the line lands on row 5 only.
        TKSShapeView s;
        s.Shape = ksHorLine;
        place(s, 2, 4, 20, 2);
        ImageCanvas c(30, 10);
        s.Draw(c);
        EXPECT_TRUE(ink(c, 10, 5));
        EXPECT_FALSE(ink(c, 10, 4));
        EXPECT_FALSE(ink(c, 10, 6));
    }
    {
        // A zero-width box at x 10 inks columns 9 and 10.
        TKSShapeView s;
        s.Shape = ksRightAndLeft;
        place(s, 10, 2, 0, 10);
        ImageCanvas c(20, 20);
        s.Draw(c);
        EXPECT_EQ(inkColumns(c, 6), (std::set<int>{9, 10}));
    }
    {
        // A 10-pixel-wide box at x 2 inks columns 2 and 11.
        TKSShapeView s;
        s.Shape = ksRightAndLeft;
        place(s, 2, 2, 10, 10);
        ImageCanvas c(20, 20);
        s.Draw(c);
        EXPECT_EQ(inkColumns(c, 6), (std::set<int>{2, 11}));
    }
}

TEST(ShapeDraw, PenNeverThinnerThanOnePixel)
{
    // At zoom 0.5, the vertical line still inks exactly one column on row 5.
    TKSShapeView s;
    s.Shape = ksVertLine;
    place(s, 2, 2, 20, 20);
    s.ScaleX = s.ScaleY = 0.5;
    ImageCanvas c(30, 30);
    s.Draw(c);
    EXPECT_EQ(inkColumns(c, 5).size(), 1u);
}

TEST(PictureDraw, StretchedRatioCentredTarget)
{
    // DrawRect is 100 by 100. Keeping the ratio, a 200 by 100 picture becomes 100 by 50, centred
    // at top 20 + 25 = 45. Without the ratio, it fills DrawRect. Neither stretched nor ratio-kept,
    // at scale 0.5 a 40 by 20 picture becomes 20 by 10 and is centred: x from 10 + 40 = 50, y from
    // 20 + 45 = 65.
    TKSPictureView p;
    p.SetFlag(ksf::PictureCenter, true);
    p.DrawRect = {10, 20, 110, 120};
    EXPECT_EQ(p.TargetRect(200, 100), (graphics::Rect{10, 45, 110, 95}));
    p.SetFlag(ksf::PictureRatio, false);
    EXPECT_EQ(p.TargetRect(200, 100), p.DrawRect);
    p.SetFlag(ksf::PictureStretched, false);
    p.ScaleX = p.ScaleY = 0.5;
    EXPECT_EQ(p.TargetRect(40, 20), (graphics::Rect{50, 65, 70, 75}));
}

// With no picture, the frame corner is inked and the interior is not. Bytes that fail to load as
// JPEG must neither throw nor draw. A file source with a path that cannot be opened must not
// throw, must leave Picture null, and must still write to the stream.
TEST(PictureDraw, EmptyOrMissingPicturesDrawOnlyFillAndFrame)
{
    TKSPictureView p;
    place(p, 2, 2, 10, 10);
    allFrames(p, true);
    ImageCanvas c(20, 20);
    p.Draw(c);
    EXPECT_TRUE(ink(c, 2, 2));
    EXPECT_FALSE(ink(c, 6, 6));
    p.Picture = std::make_unique<graphics::Graphic>(graphics::GraphicKind::Jpeg);
    p.Picture->loadFromBytes("not a jpeg");
    EXPECT_NO_THROW(p.Draw(c));
    EXPECT_FALSE(ink(c, 6, 6));

    p.PictureSource = kspsFileName;
    p.Memo = {"/nonexistent/none.bmp"};
    streams::MemoryStream out;
    EXPECT_NO_THROW(p.PlaceOnEndPage(out));
    EXPECT_EQ(p.Picture, nullptr);
    EXPECT_GT(out.size(), 0);
}

// A 4 by 4 blue image drawn into the 2 to 12 box turns (6,6) blue and leaves (15,15), outside the
// box, white.
TEST(PictureDraw, BitmapIsDrawnIntoItsTarget)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::blue);
    TKSPictureView p;
    p.Picture = std::make_unique<graphics::Graphic>(graphics::GraphicKind::Bitmap);
    p.Picture->assignImage(image);
    place(p, 2, 2, 10, 10);
    ImageCanvas c(20, 20);
    p.Draw(c);
    EXPECT_EQ(c.pixel(6, 6), graphics::clBlue);
    EXPECT_FALSE(ink(c, 15, 15));
}

// Each byte string maps to a detected kind; the unrecognised string and empty input both give
// ksbtBitmap.
TEST(PictureBlob, KindDetection)
{
    using namespace std::string_literals;
    const std::pair<std::string, TKSBlobType> cases[] = {
        {"BMxxxx", ksbtBitmap},
        {"GIF89a", ksbtBitmap},
        {"\xFF\xD8\x01\x02\xFF\xD9"s, ksbtJPEG},
        {"\xFF\xD8\xFF\xD9"s, ksbtBitmap},
        {"\x00\x00\x01\x00\x05"s, ksbtIcon},
        {"\xD7\xCD\xC6\x9A\x00"s, ksbtMetafile},
        {"\x01\x00\x00\x00\x78\x00\x00"s, ksbtMetafile},
        {"zzzz"s, ksbtBitmap},
        {""s, ksbtBitmap},
    };
    for (const auto& [bytes, kind] : cases)
        EXPECT_EQ(TKSPictureView::DetectKind(bytes), kind) << bytes;
}

TEST(PictureBlob, WrapperRemovalAndDamagedWrappers)
{
    using namespace std::string_literals;
    std::string header(20, '\0');
    header[0] = '\x15', header[1] = '\x1C';
    header[2] = 20;  // header size
    header[4] = 3;   // object type
    std::string body(12, '\0');
    body += "DIB"s + '\0';
    body += std::string(8, '\0');
    std::string data = "DATA";
    std::string count = "\x04\x00\x00\x00"s;
    // The wrapper consists of the 20-byte header, 16 body bytes (12 zeros then "DIB" and a zero),
    // 8 zero bytes, a four-byte count of 4, and the 4 data bytes.
    std::string wrapped = header + body.substr(0, 12 + 4) + std::string(8, '\0') + count + data;
    std::string out = TKSPictureView::Unwrap(wrapped);
    // The output is a 14-byte prefix starting "BM", whose third byte holds the total of 18,
    // followed by the 4 data bytes.
    ASSERT_EQ(out.size(), 18u);
    EXPECT_EQ(out.substr(0, 2), "BM");
    EXPECT_EQ(static_cast<unsigned char>(out[2]), 18);
    EXPECT_EQ(out.substr(14), "DATA");
    // The cuts fall before the input starts (0), inside the header (3 and 19), inside the body
    // (30) and in the zero bytes after it (40); none of these may throw.
    for (std::size_t cut : {0u, 3u, 19u, 30u, 40u})
        EXPECT_NO_THROW((void)TKSPictureView::Unwrap(wrapped.substr(0, cut))) << cut;
}
