// Image lists and icons: icons added, inserted and replaced at the list's
// size with their transparency, handed out again as icon files, and refused
// when empty or out of range.
#include "script/support.h"

#include "objectmodel/reflection_graphics.h"
#include "scriptforms/scriptforms.h"
#include "scriptlib/bindings.h"
#include "support/gui_app.h"

#include <QImage>
#include <QTemporaryDir>

namespace {

class ImageListIcons : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ensureGuiApp();
        InstallScriptWindows();
        RegisterScriptBindings();
    }

    // An 8 x 8 icon file: the left half red, the right half transparent.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        QImage icon(8, 8, QImage::Format_ARGB32);
        icon.fill(Qt::transparent);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 4; ++x)
                icon.setPixel(x, y, qRgb(255, 0, 0));
        ASSERT_TRUE(icon.save(dir_.filePath("a.ico"), "ICO"));
    }

    // Runs `body` with L a 4 x 4 list, I the icon and B a 4 x 4 blue bitmap.
    Variant run(const std::string& body, TKSInterpreterProgram& program) const
    {
        return runScript("var L: TImageList; I, J: TIcon; B: TBitmap;\nbegin\n"
                         "  L := TImageList.CreateSize(4, 4); I := TIcon.Create; I.LoadFromFile('" +
                             dir_.filePath("a.ico").toStdString() +
                             "'); J := TIcon.Create;\n"
                             "  B := TBitmap.Create; B.Width := 4; B.Height := 4; B.Canvas.Brush.Color := $FF0000; "
                             "B.Canvas.FillRect(Rect(0, 0, 4, 4));\n  " +
                             body + "\nend",
                         &program);
    }

    QTemporaryDir dir_;
};

TEST_F(ImageListIcons, IconsComeInAtTheListsSizeAndGoOutAsIconFiles)
{
    const struct {
        const char* what;
        const char* body;
        std::string expected;
    } cases[] = {
        {"added", "Result := IntToStr(L.AddIcon(I)) + IntToStr(L.AddIcon(I)) + IntToStr(L.Count)", "012"},
        {"inserted and replaced", "L.AddIcon(I); L.InsertIcon(0, I); L.ReplaceIcon(1, I); Result := IntToStr(L.Count)",
         "2"},
        // Handed out as an icon of the list's size, which an icon reads back.
        {"got", "L.AddIcon(I); L.GetIcon(0, J); Result := IntToStr(J.Width) + 'x' + IntToStr(J.Height)", "4x4"},
        {"got into a list again", "L.AddIcon(I); L.GetIcon(0, J); L.Clear; Result := IntToStr(L.AddIcon(J))", "0"},
    };
    for (const auto& c : cases) {
        TKSInterpreterProgram program;
        try {
            EXPECT_EQ(run(c.body, program).toString(), c.expected) << c.what;
        } catch (const std::exception&) {
            ADD_FAILURE() << c.what << " raised " << program.lastError().message;
        }
    }
}

// Drawn on blue: the icon's red half covers it, its transparent half does not.
TEST_F(ImageListIcons, AnAddedIconDrawsWithItsTransparency)
{
    for (const char* body : {"L.AddIcon(I); L.Draw(B.Canvas, 0, 0, 0); Result := B",
                             "L.AddIcon(I); L.GetIcon(0, J); L.ReplaceIcon(0, J); L.Draw(B.Canvas, 0, 0, 0); Result := B"}) {
        TKSInterpreterProgram program;
        auto* bitmap = dynamic_cast<objectmodel::BitmapObject*>(objectOf(run(body, program)));
        ASSERT_TRUE(bitmap) << body;
        const QImage image = bitmap->image();
        EXPECT_EQ(image.pixel(0, 1) & 0xFFFFFF, 0xFF0000u) << body;
        EXPECT_EQ(image.pixel(3, 1) & 0xFFFFFF, 0x0000FFu) << body;
    }
}

TEST_F(ImageListIcons, EmptyIconsAndBadIndexesAreRefused)
{
    const struct {
        const char* body;
        const char* message;
    } cases[] = {
        {"L.AddIcon(J)", "The icon is empty or not readable"},
        {"L.InsertIcon(1, I)", "Image index out of range (1)"},
        {"L.AddIcon(I); L.ReplaceIcon(-1, I)", "Image index out of range (-1)"},
        {"L.GetIcon(0, J)", "Image index out of range (0)"},
        {"L.AddIcon(B)", "Invalid class typecast"},
    };
    for (const auto& c : cases) {
        TKSInterpreterProgram program;
        EXPECT_ANY_THROW(run(c.body, program)) << c.body;
        EXPECT_NE(program.lastError().message.find(c.message), std::string::npos)
            << c.body << ": " << program.lastError().message;
    }
}

} // namespace
