// Drawing from scripts: a bitmap drawn through TCanvas with pens, brushes and
// text equals the same drawing made on the platform's canvas directly; the
// point and rectangle records; drawing objects' errors.
#include "script/support.h"

#include "graphics/image_canvas.h"
#include "objectmodel/picture.h"
#include "objectmodel/reflection_graphics.h"
#include "scriptlib/bindings.h"
#include "support/gui_app.h"


namespace {

// Each test gets its own fixture object, so program_ and every object its scripts made last for
// that one test only; SetUpTestSuite runs once, before the suite's first test.
class ScriptGraphics : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The GUI application is made before any script runs, and the bindings are registered once
        // for every test in the suite.
        ensureGuiApp();
        RegisterScriptBindings();
    }

    // Runs with the fixture's interpreter, which keeps the objects the
    // script made (and frees them) until the test ends.
    Variant run(const std::string& source) { return runScript(source, &program_); }

    TKSInterpreterProgram program_;
};

// The script's result object; the interpreter still owns it.
template <class T> T* resultObject(const Variant& result)
{
    // dynamic_cast gives null when the result holds no object or one of another class; EXPECT_NE
    // only records that, so callers follow with ASSERT_TRUE before using the pointer.
    auto* object = dynamic_cast<T*>(objectOf(result));
    EXPECT_NE(object, nullptr) << "result is " << result.typeName();
    return object;
}

// Counts the pixels that differ and reports the first one.
int differingPixels(const QImage& a, const QImage& b)
{
    // Images of different sizes give -1, which never equals the 0 the tests expect, and no pixel
    // outside the smaller image is read.
    if (a.size() != b.size())
        return -1;
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF)) {
                // Only the first differing pixel is reported, so a wholly different image gives
                // one message and a large count; alpha is masked off above, so only colour counts.
                if (count++ == 0)
                    ADD_FAILURE() << "first difference at " << x << "," << y;
            }
    return count;
}

TEST_F(ScriptGraphics, BitmapDrawnThroughCanvasEqualsTheDirectDrawing)
{
    // Every state change here has a matching call in the direct drawing below; the pen colour 255
    // must come out as 0xFF0000, which the last check reads on the frame's left edge, x = 10.
    const Variant result = run(
        "var B: TBitmap; C: TCanvas;\n"
        "begin\n"
        "  B := TBitmap.Create; B.Width := 120; B.Height := 80;\n"
        "  C := B.Canvas;\n"
        "  C.Brush.Color := 65535; C.Pen.Color := 255; C.Pen.Width := 3;\n"
        "  C.Rectangle(10, 10, 60, 50);\n"
        "  C.Brush.Style := bsDiagCross; C.Brush.Color := 16711680; C.Pen.Width := 1;\n"
        "  C.Ellipse(50, 20, 110, 70);\n"
        "  C.Pen.Style := psDash; C.Pen.Color := 32768;\n"
        "  C.MoveTo(0, 79); C.LineTo(119, 0);\n"
        "  C.Brush.Style := bsSolid; C.Brush.Color := 8421504;\n"
        "  C.FillRect(Rect(100, 0, 120, 10));\n"
        "  C.Font.Name := 'Arial'; C.Font.Size := 12; C.Font.Style := [fsBold]; C.Font.Color := 128;\n"
        "  C.TextOut(12, 52, 'Tear');\n"
        "  C.Brush.Style := bsClear;\n"
        "  C.TextOut(70, 5, 'vello');\n"
        "  Result := B\n"
        "end");
    auto bitmap = resultObject<objectmodel::BitmapObject>(result);
    ASSERT_TRUE(bitmap);
    ASSERT_EQ(bitmap->width(), 120);

    using namespace platform;
    using namespace graphics;
    using namespace objectmodel;
    ImageCanvas direct(120, 80);
    Font font;
    direct.setPen({255, 3, PenStyle::Solid, PenMode::Copy, PenCap::Flat});
    direct.setBrush({65535, BrushStyle::Solid});
    direct.rectangle(10, 10, 60, 50);
    direct.setPen({255, 1, PenStyle::Solid, PenMode::Copy, PenCap::Flat});
    direct.setBrush({16711680, BrushStyle::DiagCross});
    // The script sets no background mode, yet for the images to match the hatched ellipse must
    // leave what lies under it showing between the hatch lines, so the direct drawing fills it
    // with a transparent background.
    direct.setBackgroundMode(BackgroundMode::Transparent);
    direct.ellipse(50, 20, 110, 70);
    direct.setPen({32768, 1, PenStyle::Dash, PenMode::Copy, PenCap::Flat});
    direct.moveTo(0, 79);
    direct.lineTo(119, 0);
    // This solid brush also decides what the first TextOut puts behind its letters.
    direct.setBrush({8421504, BrushStyle::Solid});
    direct.fillRect({100, 0, 120, 10});
    font.setName("Arial");
    font.setSize(12);
    font.setStyle(fsBold);
    font.setColor(128);
    direct.setFont(font);
    // TextOut with a solid brush paints the text's box in the brush colour: the script's brush is
    // still solid 8421504, so the direct drawing uses an opaque background of that colour.
    direct.setBackgroundMode(BackgroundMode::Opaque);
    direct.setBackgroundColor(8421504);
    direct.textOut(12, 52, "Tear");
    // The script's bsClear brush becomes a transparent text background, so 'vello' leaves the
    // pixels around its letters alone.
    direct.setBackgroundMode(BackgroundMode::Transparent);
    direct.textOut(70, 5, "vello");

    // Zero differing pixels means the script produced exactly the direct drawing; -1 would mean
    // the sizes differ.
    EXPECT_EQ(differingPixels(bitmap->image(), direct.image()), 0);
    // Something was drawn at all: the frame's red and the text's colour.
    EXPECT_EQ(bitmap->image().pixel(10, 30) & 0xFFFFFF, 0xFF0000u);
}

TEST_F(ScriptGraphics, ResizingKeepsThePictureAndPenPositionFollowsDrawing)
{
    // If the pen position is not 7 after LineTo, or TextWidth is not positive, the script sets
    // width 1, which the width check below catches; a width of 20 means both held.
    const Variant result = run(
        "var B: TBitmap;\n"
        "begin\n"
        "  B := TBitmap.Create; B.Width := 10; B.Height := 10;\n"
        "  B.Canvas.Brush.Color := 255; B.Canvas.FillRect(Rect(0, 0, 5, 5));\n"
        "  B.Width := 20;\n"
        "  B.Canvas.MoveTo(1, 2); B.Canvas.LineTo(7, 2);\n"
        "  if (B.Canvas.PenPos.X <> 7) or (B.Canvas.TextWidth('ab') <= 0) then B.Width := 1;\n"
        "  Result := B\n"
        "end");
    auto bitmap = resultObject<objectmodel::BitmapObject>(result);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->width(), 20);
    EXPECT_EQ(bitmap->image().pixel(4, 4) & 0xFFFFFF, 0xFF0000u);  // kept
    EXPECT_EQ(bitmap->image().pixel(15, 8) & 0xFFFFFF, 0xFFFFFFu);  // new part white
    EXPECT_EQ(bitmap->image().pixel(6, 2) & 0xFFFFFF, 0u);         // the line
}

TEST_F(ScriptGraphics, PictureBitmapDrawingChangesThePicture)
{
    // B is freed before P's bitmap is drawn on, so the fill can only reach the picture through the
    // bitmap P holds itself.
    const Variant result = run(
        "var P: TPicture; B: TBitmap;\n"
        "begin\n"
        "  B := TBitmap.Create; B.Width := 8; B.Height := 6;\n"
        "  P := TPicture.Create; P.Assign(B); B.Free;\n"
        "  P.Bitmap.Canvas.Brush.Color := 255;\n"
        "  P.Bitmap.Canvas.FillRect(Rect(0, 0, 4, 4));\n"
        "  Result := P\n"
        "end");
    auto picture = resultObject<objectmodel::Picture>(result);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->image().width(), 8);
    EXPECT_EQ(picture->image().pixel(1, 1) & 0xFFFFFF, 0xFF0000u);
    // (6, 5) lies outside Rect(0, 0, 4, 4), so it stays white, showing the fill kept to its
    // rectangle.
    EXPECT_EQ(picture->image().pixel(6, 5) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(ScriptGraphics, PointAndRectRecords)
{
    struct Case {
        const char* script;
        Variant expected;
    };
    // Bounds takes a width and a height: 10 + 5 gives Right 15. Setting TopLeft moves Left and Top
    // to 5 and 6, so the last script gives 5 * 10 + 6 = 56.
    const Case cases[] = {
        {"Point(3, 4).Y", Variant(4)},
        {"Rect(1, 2, 3, 4).Bottom", Variant(4)},
        {"Bounds(10, 20, 5, 6).Right", Variant(15)},
        {"Rect(1, 2, 3, 4).BottomRight.X", Variant(3)},
        {"var R: TRect; begin R := Rect(0, 0, 9, 9); R.TopLeft := Point(5, 6); Result := R.Left * 10 + R.Top end",
         Variant(56)},
    };
    for (const Case& c : cases) {
        try {
            EXPECT_TRUE(values::compare(values::VarCompare::Equal, runScript(c.script), c.expected)) << c.script;
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.script << " raised " << e.what();
        }
    }
}

TEST_F(ScriptGraphics, DrawingObjectsRefuseWhatTheyCannotDo)
{
    struct Case {
        const char* script;
        const char* message;
    };
    // Scan line offsets end at the row size minus one: 4 pixels of 1 bit fit in a single byte, so
    // only offset 0 exists; a row taken earlier is checked again on use, so index 2 fails once the
    // height is 2.
    const Case cases[] = {
        // A canvas of its own has no surface.
        {"var C: TCanvas; begin C := TCanvas.Create; try C.Rectangle(0, 0, 5, 5) finally C.Free end end",
         "Canvas does not allow drawing"},
        // An empty bitmap has none either.
        {"var B: TBitmap; begin B := TBitmap.Create; try B.Canvas.LineTo(3, 3) finally B.Free end end",
         "Canvas does not allow drawing"},
        {"var B: TBitmap; begin B := TBitmap.Create; try B.Width := 100000; B.Height := 100000 finally B.Free end end",
         "Bitmap too large"},
        {"var P: TPen; begin P := TPen.Create; try P.Style := 42 finally P.Free end end", "Invalid property value"},
        {"var B: TBitmap; begin B := TBitmap.Create; try B.Width := -4 finally B.Free end end",
         "Bitmap size must not be negative"},
        {"var B: TBitmap; begin B := TBitmap.Create; try B.Width := 4; B.Height := 3; B.ScanLine[3] finally B.Free end end",
         "Scan line index out of range (3)"},
        {"var B: TBitmap; begin B := TBitmap.Create; try B.Width := 4; B.Height := 3; B.ScanLine[-1] finally B.Free end end",
         "Scan line index out of range (-1)"},
        {"var B: TBitmap; begin B := TBitmap.Create; try B.ScanLine[0] finally B.Free end end",
         "Scan line index out of range (0)"},
        // 4 pixels of 24 bits: bytes 0..11.
        {"var B: TBitmap; R: TObject; begin B := TBitmap.Create; try B.Width := 4; B.Height := 3; B.PixelFormat := pf24bit; "
         "R := B.ScanLine[1]; R[12] := 0 finally B.Free end end",
         "Scan line offset 12 out of range (0..11)"},
        {"var B: TBitmap; R: TObject; begin B := TBitmap.Create; try B.Width := 4; B.Height := 3; B.PixelFormat := pf1bit; "
         "R := B.ScanLine[1]; Result := R[1] finally B.Free end end",
         "Scan line offset 1 out of range (0..0)"},
        // A row kept past a shrinking of its bitmap.
        {"var B: TBitmap; R: TObject; begin B := TBitmap.Create; try B.Width := 4; B.Height := 3; "
         "R := B.ScanLine[2]; B.Height := 2; Result := R[0] finally B.Free end end",
         "Scan line index out of range (2)"},
        {"var B: TBitmap; begin B := TBitmap.Create; try B.PixelFormat := pfCustom finally B.Free end end",
         "pfCustom and unknown formats are not supported"},
        {"var B: TBitmap; begin B := TBitmap.Create; try Result := B.Canvas.Handle finally B.Free end end",
         "TCanvas.Handle is not available on this platform: Windows GDI and window handles exist only on Windows"},
        {"var B: TBitmap; begin B := TBitmap.Create; try B.Width := 4; B.Height := 4; B.Canvas.FillRect(Point(1, 2)) finally B.Free end end",
         "TRect expected"},
    };
    for (const Case& c : cases) {
        // A fresh program per case, so lastError holds this script's error and no earlier one.
        TKSInterpreterProgram p;
        try {
            runScript(c.script, &p);
            ADD_FAILURE() << c.script << "\n  ran without error";
            // continue skips the message check, as a script that ran cleanly left no error of its
            // own to read.
            continue;
        } catch (const std::exception&) {
        }
        // The message is read from the program's lastError, not from the caught exception, and
        // matched as a substring, so text around it does not matter.
        EXPECT_NE(p.lastError().message.find(c.message), std::string::npos)
            << c.script << "\n  failed with " << p.lastError().message;
    }
}

} // namespace
