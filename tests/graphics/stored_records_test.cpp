// Stored records of fonts and pictures: exact encodings, the swapped style
// bits, and damaged input (truncation at every byte of a record).
#include "graphics/font_record.h"
#include "graphics/graphic.h"
#include "graphics/picture_record.h"
#include "streams/streamio.h"

#include <gtest/gtest.h>

#include <functional>

using streams::MemoryStream;
using streams::StreamError;

namespace {

// Runs the given writer against a fresh memory stream and returns the bytes it produced, so tests
// can compare exact encodings or read them back.
std::string written(const std::function<void(streams::Stream&)>& write)
{
    MemoryStream s;
    write(s);
    return s.toString();
}

} // namespace

// Every record must refuse every truncated form of itself with StreamError:
// never read past the end, never return garbage silently.
TEST(StreamPrimitives, TruncationAtEveryByteRaisesStreamError)
{
    graphics::Graphic jpegBytes(graphics::GraphicKind::Jpeg);
    // These bytes need not form a decodable image: the full read below still expects a picture
    // back from them.
    jpegBytes.loadFromBytes("\xFF\xD8 not really a picture");
    // One value of each stored kind, in the same order readAll reads them; any mismatch in order
    // would throw off every later read.
    const std::string full = written([&](auto& s) {
        writeByte(s, 3);
        writeBoolean(s, true);
        writeWord(s, 300);
        writeInteger(s, -7);
        writeLongWord(s, 9);
        writeColour(s, 0xFF);
        writeString(s, "name\xB5\xD8");
        writeTextBlock(s, {"line 1", "line 2"});
        writePicture(s, &jpegBytes);
    });
    // Returns the picture so the untruncated read can be checked for a result; with the picture
    // last, a cut at any byte lands inside some reader.
    auto readAll = [](streams::Stream& s) {
        readByte(s);
        readBoolean(s);
        readWord(s);
        readInteger(s);
        readLongWord(s);
        readColour(s);
        readString(s);
        readTextBlock(s);
        return readPicture(s);
    };
    MemoryStream whole(full);
    ASSERT_NE(readAll(whole), nullptr);
    // Nothing left over shows the readers consume exactly what the writers produced, so the cuts
    // below cover every byte of every record.
    EXPECT_EQ(whole.remaining(), 0);
    // cut runs from 0, an empty stream, to size minus one, only the last byte missing; the full
    // length is left out because it reads cleanly.
    for (std::size_t cut = 0; cut < full.size(); ++cut) {
        MemoryStream prefix = MemoryStream::wrap(full.data(), cut);
        EXPECT_THROW(readAll(prefix), StreamError) << "cut at " << cut;
    }
}

namespace {

// Name, colour and charset are fixed, so each case differs only in the stored size and style word.
std::string fontRecord(std::int32_t size, std::uint16_t style)
{
    return written([&](auto& s) {
        writeString(s, "\xCB\xCE\xCC\xE5");  // 宋体
        writeInteger(s, size);
        writeWord(s, style);
        writeColour(s, 0x0000FF);
        writeWord(s, 134);
    });
}

} // namespace

TEST(StreamPrimitives, FontRecordSizesAndSwappedStyleBits)
{
    using namespace platform;
    using namespace streams;
    using namespace graphics;
    // A positive size is points and a negative one is pixels at 96 per inch: 9 points × 96 / 72
    // gives 12 pixels, and 13 pixels × 72 / 96 gives 9.75, rounded to 10 points. Stored bit 1
    // reads as italic and bit 2 as bold.
    struct Case {
        std::int32_t size;
        std::uint16_t style;
        int points, height;
        FontStyles styles;
    } cases[] = {
        {9, 0, 9, -12, 0},
        {-12, 0, 9, -12, 0},
        {-13, 1, 10, -13, fsItalic},
        {0, 2, 0, 0, fsBold},
        {10, 0xFFF0 | 4 | 8, 10, -13, fsUnderline | fsStrikeOut},  // higher bits ignored
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        MemoryStream in(fontRecord(c.size, c.style));
        Font font;
        readFont(in, font);
        EXPECT_EQ(font.name(), "\xCB\xCE\xCC\xE5");
        EXPECT_EQ(font.size(), c.points);
        EXPECT_EQ(font.height(), c.height);
        EXPECT_EQ(font.style(), c.styles);
        EXPECT_EQ(font.color(), 0x0000FF);
        EXPECT_EQ(font.charset(), 134);
        // Nothing left in the stream shows the reader took the whole record and no more.
        EXPECT_EQ(in.remaining(), 0);
    }
}

TEST(StreamPrimitives, FontIsWrittenAsNegativePixelHeight)
{
    graphics::Font font;
    font.setName("Arial");
    font.setSize(9);
    font.setStyle(graphics::fsBold | graphics::fsStrikeOut);
    font.setColor(0x123456);
    font.setCharset(134);
    const std::string bytes = written([&](auto& s) { writeFont(s, font); });
    // The stored size is the pixel height, not the 9 points set above.
    EXPECT_EQ(bytes, std::string("\x05\0Arial\xF4\xFF\xFF\xFF\x0A\0\x56\x34\x12\0\x86\0", 19));
    MemoryStream in(bytes);
    graphics::Font back;
    readFont(in, back);
    // Reading back gives a font equal in every field to the one written.
    EXPECT_EQ(back, font);

    // A font at printer resolution is stored at the 96 pixels per inch readers assume.
    graphics::Font printerFont;
    // At 600 per inch, 9 points would be 75 pixels, but the record holds the 96-per-inch height,
    // so reading it gives -12.
    printerFont.setPixelsPerInch(600);
    printerFont.setSize(9);
    MemoryStream out;
    writeFont(out, printerFont);
    out.seek(0);
    readFont(out, back);
    EXPECT_EQ(back.height(), -12);
}

TEST(StreamPrimitives, TruncatedFontLeavesTheFontUnchanged)
{
    const std::string full = fontRecord(9, 2);
    for (std::size_t cut = 0; cut < full.size(); ++cut) {
        MemoryStream in = MemoryStream::wrap(full.data(), cut);
        graphics::Font font;
        // The copy taken before the read shows that a read that throws leaves every field of the
        // target unchanged.
        const graphics::Font before = font;
        EXPECT_THROW(readFont(in, font), StreamError) << cut;
        EXPECT_EQ(font, before);
    }
}
