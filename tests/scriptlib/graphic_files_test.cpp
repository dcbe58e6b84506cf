// Metafile headers as scripts see and change them, and pictures' Icon and
// Metafile graphics, on small metafile and icon files made here.
#include "script/support.h"

#include "scriptlib/bindings.h"
#include "support/gui_app.h"

#include <QImage>
#include <QTemporaryDir>

#include <cstdint>
#include <fstream>
#include <iterator>

namespace {

// Stores v little-endian, low byte first. For example, 7000 = 0x1B58 becomes 58 1B 00 00, the
// bytes checked after saving.
void put32(std::string& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + std::size_t(i)] = char(v >> (8 * i));
}

// Little-endian 16-bit store, low byte at at.
void put16(std::string& b, std::size_t at, std::uint16_t v)
{
    b[at] = char(v);
    b[at + 1] = char(v >> 8);
}

// Little-endian 16-bit load, the inverse of put16.
std::uint16_t get16(const std::string& b, std::size_t at)
{
    return std::uint16_t(std::uint8_t(b[at]) | std::uint8_t(b[at + 1]) << 8);
}

// An enhanced metafile header, framed 0,0 .. width,height (0.01 mm), with the
// description "Tearvello\0Sheet\0\0" behind it (or at a damaged offset).
std::string enhancedMetafile(int width, int height, std::uint32_t descriptionOffset = 88)
{
    // The explicit length 17 keeps the embedded NULs, which separate the two names and end the
    // text.
    const std::u16string description(u"Tearvello\0Sheet\0\0", 17);
    // An 88-byte header plus 34 bytes of UTF-16 text comes to 122 bytes in all.
    std::string b(88 + 2 * description.size(), '\0');
    put32(b, 0, 1);
    // The size field at offset 4 covers the whole buffer.
    put32(b, 4, std::uint32_t(b.size()));
    put32(b, 32, std::uint32_t(width));
    put32(b, 36, std::uint32_t(height));
    b.replace(40, 4, " EMF");
    // The description length is counted in characters (17), not bytes. The offset is stored as
    // given, while the text is always written at 88. An offset of 0xFFFFFFF0 therefore points far
    // past the 122-byte file.
    put32(b, 60, std::uint32_t(description.size()));
    put32(b, 64, descriptionOffset);
    for (std::size_t i = 0; i < description.size(); ++i)
        put16(b, 88 + 2 * i, description[i]);
    return b;
}

// A placeable metafile header: box 0,0 .. right,bottom in 1/inch units.
std::string placeableMetafile(int right, int bottom, int inch)
{
    // A 22-byte placeable header followed by 18 zero bytes. Left and top stay zero, so the box
    // starts at 0,0.
    std::string b(22 + 18, '\0');
    b.replace(0, 4, "\xD7\xCD\xC6\x9A");
    put16(b, 10, std::uint16_t(right));
    put16(b, 12, std::uint16_t(bottom));
    put16(b, 14, std::uint16_t(inch));
    // The checksum is the XOR of the ten 16-bit words at offsets 0 to 18, stored at offset 20.
    std::uint16_t sum = 0;
    for (std::size_t at = 0; at < 20; at += 2)
        sum ^= get16(b, at);
    put16(b, 20, sum);
    return b;
}

// Recomputes the same XOR and compares it with the stored word at offset 20.
bool checksumHolds(const std::string& b)
{
    std::uint16_t sum = 0;
    for (std::size_t at = 0; at < 20; at += 2)
        sum ^= get16(b, at);
    return b.size() >= 22 && sum == get16(b, 20);
}

class GraphicFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Both run once for the suite, before any fixture saves its images.
        ensureGuiApp();
        RegisterScriptBindings();
    }

    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // For a.emf, 5000 by 2500 hundredths of a millimetre is 50 mm by 25 mm. For a.wmf, 1440 by
        // 720 units at 1440 per inch is one inch by half an inch.
        write("a.emf", enhancedMetafile(5000, 2500));
        write("damaged.emf", enhancedMetafile(5000, 2500, 0xFFFFFFF0u));
        write("a.wmf", placeableMetafile(1440, 720, 1440));
        QImage red(16, 8, QImage::Format_ARGB32);
        red.fill(Qt::red);
        // A 16x8 icon, so the picture tests can tell its width from its height.
        ASSERT_TRUE(red.save(dir_.filePath("a.ico"), "ICO"));
        QImage blue(4, 4, QImage::Format_RGB32);
        blue.fill(Qt::blue);
        ASSERT_TRUE(blue.save(dir_.filePath("a.bmp"), "BMP"));
    }

    std::string path(const char* name) const { return dir_.filePath(name).toStdString(); }
    void write(const char* name, const std::string& bytes) const
    {
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    std::string read(const char* name) const
    {
        std::ifstream in(path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The script with %X standing for the quoted path of file X (one letter
    // names below) and %O for the output file.
    std::string named(std::string script) const
    {
        // Every key is two characters long, which the replace length of 2 relies on. %O is the
        // single output file, overwritten by each save.
        const std::pair<const char*, const char*> names[] = {{"%E", "a.emf"}, {"%W", "a.wmf"}, {"%I", "a.ico"},
                                                              {"%B", "a.bmp"}, {"%D", "damaged.emf"}, {"%O", "out"}};
        for (const auto& [key, file] : names)
            for (std::size_t at; (at = script.find(key)) != std::string::npos;)
                script.replace(at, 2, "'" + path(file) + "'");
        return script;
    }

    struct Case {
        const char* what;
        std::string script;
        std::string expected;
    };
    void expectResults(std::initializer_list<Case> cases) const
    {
        for (const Case& c : cases) {
            // A fresh program per case, so a failure can be reported with that program's last
            // error message.
            TKSInterpreterProgram program;
            try {
                EXPECT_EQ(runScript(named(c.script), &program).toString(), c.expected) << c.what;
            } catch (const std::exception& e) {
                ADD_FAILURE() << c.what << " raised " << program.lastError().message;
            }
        }
    }
    void expectFailures(std::initializer_list<Case> cases) const
    {
        for (const Case& c : cases) {
            TKSInterpreterProgram program;
            EXPECT_ANY_THROW(runScript(named(c.script), &program)) << c.what;
            // Here expected holds a piece of the error message, not a result.
            EXPECT_NE(program.lastError().message.find(c.expected), std::string::npos)
                << c.what << ": " << program.lastError().message;
        }
    }

    QTemporaryDir dir_;
};

// kMeta opens the script and creates M and P. Each case appends its statements and the closing
// end.
constexpr const char* kMeta = "var M: TMetafile; P: TPicture; I: TIcon;\nbegin\n  M := TMetafile.Create; P := TPicture.Create; ";

TEST_F(GraphicFiles, MetafileHeadersAreReadAndResized)
{
    const std::string v = kMeta;
    // Traces at 96 pixels per inch, truncated: 50 mm is 188.97, giving 188, and 25 mm is 94.48,
    // giving 94. One inch is 2540 hundredths and 96 pixels. 10000 hundredths is 377.95, giving
    // 377, and 254 hundredths is 9.6, giving 9. At 2880 per inch, 1440 units is half an inch,
    // giving 48 pixels and 1270. The damaged offset yields empty names instead of an error.
    expectResults({
        {"enhanced header", v + "M.LoadFromFile(%E); Result := Format('%d %d %d %d %d %s/%s', [M.MMWidth, M.MMHeight, "
                                "M.Width, M.Height, M.Inch, M.CreatedBy, M.Description]) end",
         "5000 2500 188 94 0 Tearvello/Sheet"},
        {"placeable header", v + "M.LoadFromFile(%W); Result := Format('%d %d %d %d %d [%s]', [M.MMWidth, M.MMHeight, "
                                 "M.Width, M.Height, M.Inch, M.Description]) end",
         "2540 1270 96 48 1440 []"},
        {"description out of the file", v + "M.LoadFromFile(%D); Result := '[' + M.CreatedBy + M.Description + ']' end",
         "[]"},
        {"enhanced resized", v + "M.LoadFromFile(%E); M.MMWidth := 10000; M.MMHeight := 254; "
                                 "Result := Format('%d %d %d', [M.Width, M.Height, M.MMWidth]) end",
         "377 9 10000"},
        // Twice the units per inch: half the size.
        {"placeable inch", v + "M.LoadFromFile(%W); M.Inch := 2880; Result := Format('%d %d', [M.Width, M.MMWidth]) end",
         "48 1270"},
        {"placeable resized", v + "M.LoadFromFile(%W); M.MMHeight := 2540; Result := Format('%d %d', [M.Height, M.MMHeight]) end",
         "96 2540"},
    });
    // What was written is in the saved file, the placeable checksum made anew.
    runScript(named(v + "M.LoadFromFile(%W); M.Inch := 720; M.SaveToFile(%O) end"));
    const std::string saved = read("out");
    // Offset 14 holds the new units per inch.
    EXPECT_EQ(get16(saved, 14), 720);
    // The checksum is recomputed after the write.
    EXPECT_TRUE(checksumHolds(saved));
    runScript(named(v + "M.LoadFromFile(%E); M.MMWidth := 7000; M.SaveToFile(%O) end"));
    // Offset 32 is the right edge of the frame.
    EXPECT_EQ(read("out").substr(32, 4), std::string("\x58\x1B\0\0", 4));  // 7000
}

TEST_F(GraphicFiles, MetafileHeaderWritesRefuseWhatTheyCannotHold)
{
    const std::string v = kMeta;
    // Each case must raise, and its message must contain the given text. MMHeight 100000 is 1000
    // mm, which at 1440 per inch comes to about 56693 units.
    expectFailures({
        {"no header", v + "M.MMWidth := 100 end", "TMetafile has no header to size"},
        {"negative size", v + "M.LoadFromFile(%E); M.MMWidth := -1 end", "TMetafile.MMWidth must not be negative"},
        {"beyond 16-bit units", v + "M.LoadFromFile(%W); M.MMHeight := 100000 end", "TMetafile.MMHeight is too large"},
        {"no inch", v + "M.LoadFromFile(%E); M.Inch := 1440 end", "TMetafile.Inch belongs to placeable"},
        {"zero inch", v + "M.LoadFromFile(%W); M.Inch := 0 end", "TMetafile.Inch must be between 1 and 65535"},
    });
}

TEST_F(GraphicFiles, PicturesIconAndMetafileAreThePicturesOwn)
{
    const std::string v = kMeta;
    expectResults({
        // Loading into the picture's icon changes the picture.
        {"load into Icon", v + "P.Icon.LoadFromFile(%I); Result := Format('%d %d %d', [P.Width, P.Height, P.Icon.Width]) end",
         "16 8 16"},
        {"assign an icon", v + "I := TIcon.Create; I.LoadFromFile(%I); P.Icon := I; I.Free; "
                               "Result := Format('%d %d', [P.Width, P.Icon.Height]) end",
         "16 8"},
        {"icon of a loaded picture", v + "P.LoadFromFile(%I); Result := IntToStr(P.Icon.Width) end", "16"},
        // Reading Icon of a picture holding a bitmap makes it an empty icon.
        {"icon of a bitmap picture", v + "P.LoadFromFile(%B); Result := Format('%d %d', [P.Icon.Width, P.Width]) end",
         "0 0"},
        {"cleared with nil", v + "P.Icon.LoadFromFile(%I); P.Icon := nil; Result := IntToStr(P.Width) end", "0"},
        {"load into Metafile", v + "P.Metafile.LoadFromFile(%E); Result := Format('%d %s', [P.Metafile.MMWidth, "
                                   "P.Metafile.CreatedBy]) end",
         "5000 Tearvello"},
        {"assign a metafile", v + "M.LoadFromFile(%W); P.Metafile := M; M.Free; Result := IntToStr(P.Metafile.Inch) end",
         "1440"},
    });
    // The picture keeps the metafile's bytes: saved, they are the file.
    runScript(named(v + "P.Metafile.LoadFromFile(%E); P.Metafile.MMHeight := 3000; P.SaveToFile(%O) end"));
    // The saved file equals a freshly built header with height 3000, byte for byte. Only the
    // frame's bottom changed, and the description came through intact.
    std::string expected = enhancedMetafile(5000, 3000);
    EXPECT_EQ(read("out"), expected);
}

} // namespace
