// Figures scripts draw on bitmaps (pie, chord, arc, polygon, brush copies)
// checked by pixels, and bitmap rows seen through pixel formats and scan lines.
#include "script/support.h"

#include "objectmodel/reflection_graphics.h"
#include "scriptlib/bindings.h"
#include "support/gui_app.h"

namespace {

class ScriptFigures : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ensureGuiApp();
        RegisterScriptBindings();
    }

    // Runs `drawing` on a white 100 x 100 bitmap B with a black pen and a red
    // brush; the bitmap's picture.
    QImage draw(const std::string& drawing)
    {
        TKSInterpreterProgram program;
        const Variant result = runScript("var B: TBitmap; P: array of TPoint;\n"
                                         "begin\n"
                                         "  B := TBitmap.Create; B.Width := 100; B.Height := 100;\n"
                                         "  B.Canvas.Brush.Color := 255; B.Canvas.Pen.Color := 0;\n  " +
                                             drawing +
                                             ";\n"
                                             "  Result := B\n"
                                             "end",
                                         &program);
        auto* bitmap = dynamic_cast<objectmodel::BitmapObject*>(objectOf(result));
        return bitmap ? bitmap->image() : QImage();
    }
};

constexpr QRgb kWhite = 0xFFFFFF, kRed = 0xFF0000, kBlack = 0x000000, kBlue = 0x0000FF;

struct Probe {
    int x, y;
    QRgb rgb;
};

struct FigureCase {
    const char* what;
    const char* drawing;
    std::vector<Probe> probes;
};

void expectProbes(const QImage& image, const FigureCase& c)
{
    for (const Probe& p : c.probes)
        EXPECT_EQ(image.pixel(p.x, p.y) & 0xFFFFFF, p.rgb) << c.what << " at " << p.x << "," << p.y;
}

TEST_F(ScriptFigures, FiguresFillTheirPartOfTheEllipseOrPolygon)
{
    const FigureCase cases[] = {
        // From 3 o'clock counter-clockwise to 12 o'clock: the top-right quarter.
        {"pie", "B.Canvas.Pie(10, 10, 90, 90, 90, 50, 50, 10)",
         {{65, 35, kRed}, {35, 65, kWhite}, {35, 35, kWhite}, {65, 65, kWhite}, {50, 50, kBlack}}},
        // From 12 o'clock round to 3 o'clock the long way: all but that quarter.
        {"pie, the other way", "B.Canvas.Pie(10, 10, 90, 90, 50, 10, 90, 50)",
         {{65, 35, kWhite}, {35, 65, kRed}, {35, 35, kRed}, {65, 65, kRed}}},
        // From 3 o'clock to 9 o'clock: the top half, closed by its chord.
        {"chord", "B.Canvas.Chord(10, 10, 90, 90, 90, 50, 10, 50)",
         {{50, 30, kRed}, {50, 70, kWhite}, {20, 45, kRed}, {50, 50, kBlack}}},
        // The same radial twice: the whole ellipse.
        {"chord, whole", "B.Canvas.Chord(10, 10, 90, 90, 90, 50, 90, 50)", {{50, 30, kRed}, {50, 70, kRed}}},
        // Only the pen: the top point of the upper half is drawn, nothing is filled.
        {"arc", "B.Canvas.Arc(10, 10, 90, 90, 90, 50, 10, 50)",
         {{50, 10, kBlack}, {50, 30, kWhite}, {50, 89, kWhite}, {50, 50, kWhite}}},
        {"polygon",
         "SetLength(P, 3); P[0] := Point(10, 10); P[1] := Point(90, 10); P[2] := Point(50, 90); B.Canvas.Polygon(P)",
         {{50, 30, kRed}, {15, 80, kWhite}, {85, 80, kWhite}, {50, 10, kBlack}}},
        // A star drawn in one stroke: alternate filling leaves its middle empty.
        {"polygon, self-crossing",
         "SetLength(P, 5); P[0] := Point(50, 5); P[1] := Point(78, 95); P[2] := Point(5, 38); P[3] := Point(95, 38); "
         "P[4] := Point(22, 95); B.Canvas.Polygon(P)",
         {{50, 55, kWhite}, {50, 20, kRed}, {5, 90, kWhite}}},
        {"polygon, clear brush",
         "SetLength(P, 3); P[0] := Point(10, 10); P[1] := Point(90, 10); P[2] := Point(50, 90); "
         "B.Canvas.Brush.Style := bsClear; B.Canvas.Polygon(P)",
         {{50, 30, kWhite}, {50, 10, kBlack}}},
        // Red pixels of the source come out in the brush colour.
        {"brush copy",
         "B.Canvas.FillRect(Rect(0, 0, 10, 10)); B.Canvas.Brush.Color := $FF0000; "
         "B.Canvas.BrushCopy(Rect(50, 50, 60, 60), B, Rect(0, 0, 20, 10), 255)",
         {{52, 52, kBlue}, {57, 55, kWhite}, {5, 5, kRed}}},
    };
    for (const FigureCase& c : cases) {
        QImage image;
        try {
            image = draw(c.drawing);
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.what << " raised " << e.what();
            continue;
        }
        ASSERT_FALSE(image.isNull()) << c.what;
        expectProbes(image, c);
    }
}

// A brush with a bitmap fills with the bitmap's pixels tiled from the origin:
// here P is 2 x 1, blue then white, on B (100 x 100, red brush).
TEST_F(ScriptFigures, BrushBitmapsFillWithTheirPixels)
{
    const FigureCase cases[] = {
        {"fill", "B.Canvas.FillRect(Rect(0, 0, 10, 10))",
         {{0, 0, kBlue}, {1, 0, kWhite}, {2, 5, kBlue}, {9, 9, kWhite}, {20, 20, kWhite}}},
        // Whatever the style, the bitmap is the fill.
        {"figure, clear style", "B.Canvas.Brush.Style := bsClear; B.Canvas.Ellipse(10, 10, 90, 90)",
         {{50, 50, kBlue}, {51, 50, kWhite}, {5, 5, kWhite}}},
        {"flood fill", "B.Canvas.FloodFill(50, 50, $FFFFFF, fsSurface)", {{50, 50, kBlue}, {51, 50, kWhite}}},
        // Drawing on the bitmap later changes the pattern: it is held, not copied.
        {"held, not copied", "P.Canvas.Brush.Color := 0; P.Canvas.FillRect(Rect(0, 0, 2, 1)); "
                             "B.Canvas.FillRect(Rect(0, 0, 10, 10))",
         {{0, 0, kBlack}, {1, 0, kBlack}}},
        {"dropped", "B.Canvas.Brush.Bitmap := nil; B.Canvas.FillRect(Rect(0, 0, 10, 10))", {{0, 0, kRed}, {1, 0, kRed}}},
        {"its bitmap freed", "P.Free; B.Canvas.FillRect(Rect(0, 0, 10, 10))", {{0, 0, kRed}, {1, 0, kRed}}},
        {"assigned with its brush", "X := TBrush.Create; X.Bitmap := P; B.Canvas.Brush.Bitmap := nil; "
                                    "B.Canvas.Brush.Assign(X); X.Free; B.Canvas.FillRect(Rect(0, 0, 10, 10))",
         {{0, 0, kBlue}, {1, 0, kWhite}}},
        {"the canvas's brush assigned", "X := TBrush.Create; X.Bitmap := P; B.Canvas.Brush.Bitmap := nil; "
                                        "B.Canvas.Brush := X; X.Free; B.Canvas.FillRect(Rect(0, 0, 10, 10))",
         {{0, 0, kBlue}, {1, 0, kWhite}}},
    };
    for (const FigureCase& c : cases) {
        TKSInterpreterProgram program;
        QImage image;
        try {
            const Variant result = runScript(std::string("var B, P: TBitmap; X: TBrush;\nbegin\n"
                                                         "  B := TBitmap.Create; B.Width := 100; B.Height := 100;\n"
                                                         "  P := TBitmap.Create; P.Width := 2; P.Height := 1;\n"
                                                         "  P.Canvas.Brush.Color := $FF0000; P.Canvas.FillRect(Rect(0, 0, 1, 1));\n"
                                                         "  B.Canvas.Brush.Color := 255; B.Canvas.Brush.Bitmap := P;\n  ") +
                                                 c.drawing + ";\n  Result := B\nend",
                                             &program);
            if (auto* bitmap = dynamic_cast<objectmodel::BitmapObject*>(objectOf(result)))
                image = bitmap->image();
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.what << " raised " << e.what();
            continue;
        }
        ASSERT_FALSE(image.isNull()) << c.what;
        expectProbes(image, c);
    }
    // Read back, the brush's bitmap is the script's own object; nil once freed.
    EXPECT_EQ(runScript("var B, P: TBitmap; begin B := TBitmap.Create; P := TBitmap.Create; "
                        "B.Canvas.Brush.Bitmap := P; Result := IntToStr(Ord(B.Canvas.Brush.Bitmap = P)); P.Free; "
                        "Result := Result + IntToStr(Ord(B.Canvas.Brush.Bitmap = nil)); B.Free end")
                  .toString(),
              "11");
}

TEST_F(ScriptFigures, CanvasLocksAreCounted)
{
    EXPECT_EQ(runScript("var B: TBitmap; begin B := TBitmap.Create; try B.Canvas.Lock; B.Canvas.TryLock; "
                        "B.Canvas.Unlock; Result := B.Canvas.LockCount finally B.Free end end")
                  .toInteger(),
              1);
}

// On a 3 x 2 white bitmap B (R: a row); the script's result is compared.
struct RowRead {
    const char* what;
    const char* script;
    int expected;
};

TEST_F(ScriptFigures, ScanLinesReadRowsInThePixelFormat)
{
    const RowRead cases[] = {
        {"24-bit row size", "B.PixelFormat := pf24bit; Result := B.ScanLine[0].Size", 9},
        {"32-bit row size", "B.PixelFormat := pf32bit; Result := B.ScanLine[0].Size", 12},
        {"1-bit row size", "B.PixelFormat := pf1bit; Result := B.ScanLine[0].Size", 1},
        {"4-bit row size", "B.PixelFormat := pf4bit; Result := B.ScanLine[0].Size", 2},
        {"16-bit row size", "B.PixelFormat := pf16bit; Result := B.ScanLine[0].Size", 6},
        // B, G, R per pixel.
        {"24-bit bytes",
         "B.PixelFormat := pf24bit; B.Canvas.Brush.Color := $123456; B.Canvas.FillRect(Rect(2, 0, 3, 1)); "
         "R := B.ScanLine[0]; Result := R[6] * 65536 + R[7] * 256 + R[8]",
         0x123456},
        // One bit per pixel, the leftmost in the high bit: white, white, black.
        {"1-bit byte",
         "B.PixelFormat := pf1bit; B.Canvas.Brush.Color := 0; B.Canvas.FillRect(Rect(2, 0, 3, 1)); "
         "R := B.ScanLine[0]; Result := R[0]",
         0xC0},
        // Index rrrgggbb: pure red is 7 shl 5.
        {"8-bit index",
         "B.Canvas.Brush.Color := 255; B.Canvas.FillRect(Rect(0, 0, 1, 1)); B.PixelFormat := pf8bit; "
         "R := B.ScanLine[0]; Result := R[0]",
         0xE0},
        {"format read back", "B.PixelFormat := pf15bit; Result := B.PixelFormat", 4},
        {"default format", "Result := B.PixelFormat", 7},
    };
    for (const RowRead& c : cases) {
        TKSInterpreterProgram program;
        try {
            const Variant v = runScript(std::string("var B: TBitmap; R: TObject;\nbegin\n"
                                                    "  B := TBitmap.Create; B.Width := 3; B.Height := 2;\n  try ") +
                                            c.script + "\n  finally B.Free end\nend",
                                        &program);
            EXPECT_EQ(v.toInteger(), c.expected) << c.what;
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.what << " raised " << e.what();
        }
    }
}

// On the same bitmap; the pixels afterwards.
struct RowWrite {
    const char* what;
    const char* script;
    std::vector<Probe> probes;
};

TEST_F(ScriptFigures, ScanLinesWriteThePictureInPlace)
{
    const RowWrite cases[] = {
        {"24-bit red byte", "B.PixelFormat := pf24bit; R := B.ScanLine[1]; R[3] := 0; R[4] := 0; R[5] := 200",
         {{1, 1, 0xC80000}, {0, 1, kWhite}, {1, 0, kWhite}}},
        {"32-bit blue byte", "B.PixelFormat := pf32bit; R := B.ScanLine[0]; R[8] := 0; R[10] := 0; R[11] := 0",
         {{2, 0, 0x00FF00}}},
        {"1-bit byte", "B.PixelFormat := pf1bit; R := B.ScanLine[1]; R[0] := $40",
         {{0, 1, kBlack}, {1, 1, kWhite}, {2, 1, kBlack}}},
        // The 16 VGA colours: 4 is navy, 12 blue.
        {"4-bit byte", "B.PixelFormat := pf4bit; R := B.ScanLine[0]; R[0] := $4C", {{0, 0, 0x000080}, {1, 0, kBlue}}},
        // Setting a format of fewer colours reduces the picture: 200 has 3 bits kept, 219.
        {"8-bit reduction",
         "B.Canvas.Brush.Color := 200; B.Canvas.FillRect(Rect(0, 0, 1, 1)); B.PixelFormat := pf8bit",
         {{0, 0, 0xDB0000}}},
    };
    for (const RowWrite& c : cases) {
        TKSInterpreterProgram program;
        try {
            const Variant v = runScript(std::string("var B: TBitmap; R: TObject;\nbegin\n"
                                                    "  B := TBitmap.Create; B.Width := 3; B.Height := 2;\n  ") +
                                            c.script + ";\n  Result := B\nend",
                                        &program);
            auto* bitmap = dynamic_cast<objectmodel::BitmapObject*>(objectOf(v));
            ASSERT_TRUE(bitmap) << c.what;
            for (const Probe& p : c.probes)
                EXPECT_EQ(bitmap->image().pixel(p.x, p.y) & 0xFFFFFF, p.rgb) << c.what << " at " << p.x << "," << p.y;
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.what << " raised " << e.what();
        }
    }
}

// A polygon of ten million points: the points alone are beyond what a
// script may hold, and the script gets the budget's error.
TEST_F(ScriptFigures, HugePolygonStopsAtTheMemoryBudget)
{
    TKSInterpreterProgram program;
    std::string message;
    try {
        runScript("var B: TBitmap; P: array of TPoint; I: Integer;\n"
                                   "begin\n"
                                   "  B := TBitmap.Create; B.Width := 10; B.Height := 10;\n"
                                   "  try SetLength(P, 10000000); B.Canvas.Polygon(P) finally B.Free end\n"
                                   "end",
                                   &program);
    } catch (const std::exception& e) {
        message = e.what();
    }
    EXPECT_NE(message.find("Out of memory"), std::string::npos) << message;
}

} // namespace
