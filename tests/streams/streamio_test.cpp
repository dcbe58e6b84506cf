// Stream primitives: exact encodings, round trips, strings, text blocks and
// end positions (font and picture records: stored_records_test.cpp).
#include "streams/streamio.h"

#include <gtest/gtest.h>

#include <functional>

using streams::MemoryStream;
using streams::StreamError;

namespace {

std::string written(const std::function<void(streams::Stream&)>& write)
{
    MemoryStream s;
    write(s);
    return s.toString();
}

} // namespace

struct NumberCase {
    const char* name;
    std::function<void(streams::Stream&)> write;
    std::string bytes;
    std::function<std::int64_t(streams::Stream&)> read;
    std::int64_t value;
};

TEST(StreamPrimitives, NumbersAreLittleEndianAndRoundTrip)
{
    const NumberCase cases[] = {
        {"byte", [](auto& s) { writeByte(s, 0xAB); }, "\xAB", [](auto& s) { return readByte(s); }, 0xAB},
        {"true", [](auto& s) { writeBoolean(s, true); }, "\x01", [](auto& s) { return readBoolean(s); }, 1},
        {"false", [](auto& s) { writeBoolean(s, false); }, std::string(1, '\0'),
         [](auto& s) { return readBoolean(s); }, 0},
        {"word", [](auto& s) { writeWord(s, 0xBEEF); }, "\xEF\xBE", [](auto& s) { return readWord(s); }, 0xBEEF},
        {"integer", [](auto& s) { writeInteger(s, -2); }, "\xFE\xFF\xFF\xFF",
         [](auto& s) { return readInteger(s); }, -2},
        {"integer min", [](auto& s) { writeInteger(s, INT32_MIN); }, std::string("\0\0\0\x80", 4),
         [](auto& s) { return readInteger(s); }, INT32_MIN},
        {"longword", [](auto& s) { writeLongWord(s, 0x80000001u); }, std::string("\x01\0\0\x80", 4),
         [](auto& s) { return readLongWord(s); }, 0x80000001LL},
        {"colour", [](auto& s) { writeColour(s, 0x00123456); }, std::string("\x56\x34\x12\0", 4),
         [](auto& s) { return readColour(s); }, 0x123456},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = written(c.write);
        EXPECT_EQ(bytes, c.bytes);
        MemoryStream in(bytes);
        EXPECT_EQ(c.read(in), c.value);
        EXPECT_EQ(in.remaining(), 0);
    }
}

TEST(StreamPrimitives, AnyNonZeroByteReadsAsTrue)
{
    MemoryStream in(std::string_view("\x7F\xFF", 2));
    EXPECT_TRUE(readBoolean(in));
    EXPECT_TRUE(readBoolean(in));
}

TEST(StreamPrimitives, StringsAreWordCounted)
{
    EXPECT_EQ(written([](auto& s) { writeString(s, ""); }), std::string(2, '\0'));
    const std::string gbk = "\xB5\xD8\xD6\xB7\xA3\xBA" "A1";  // 地址：A1
    const std::string bytes = written([&](auto& s) { writeString(s, gbk); });
    EXPECT_EQ(bytes, std::string("\x08\0", 2) + gbk);
    MemoryStream in(bytes);
    EXPECT_EQ(readString(in), gbk);
}

TEST(StreamPrimitives, OverlongStringIsCutOnACharacterBoundary)
{
    struct Case {
        std::string text;
        std::size_t stored;
    } cases[] = {
        {std::string(65535, 'a'), 65535},
        {std::string(70000, 'a'), 65535},
        // A double-byte character straddling the limit goes entirely.
        {std::string(65534, 'a') + "\xB5\xD8" + "tail", 65534},
        {std::string(65533, 'a') + "\xB5\xD8" + "tail", 65535},
        // So does a four-byte character (𠮷) at any of its bytes.
        {std::string(65532, 'a') + "\x95\x34\xB2\x35" + "tail", 65532},
        {std::string(65533, 'a') + "\x95\x34\xB2\x35" + "tail", 65533},
        {std::string(65534, 'a') + "\x95\x34\xB2\x35" + "tail", 65534},
        {std::string(65531, 'a') + "\x95\x34\xB2\x35" + "tail", 65535},
    };
    for (const auto& c : cases) {
        MemoryStream s;
        writeString(s, c.text);
        writeByte(s, 0x5A);  // what follows must stay framed
        s.seek(0);
        const std::string back = readString(s);
        EXPECT_EQ(back.size(), c.stored);
        EXPECT_EQ(back, c.text.substr(0, c.stored));
        EXPECT_EQ(readByte(s), 0x5A);
    }
}

TEST(StreamPrimitives, TextBlockSplitsAtEveryKindOfLineBreak)
{
    struct Case {
        std::string block;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"one", {"one"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb\nc", {"a", "b", "c"}},
        {"\r\n", {""}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {"a\n\nb\n", {"a", "", "b"}},
        {"\xB5\xD8\r\n\xD6\xB7", {"\xB5\xD8", "\xD6\xB7"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.block);
        MemoryStream s;
        writeInteger(s, static_cast<std::int32_t>(c.block.size()));
        s.write(c.block.data(), c.block.size());
        s.seek(0);
        EXPECT_EQ(readTextBlock(s), c.lines);
        EXPECT_EQ(s.remaining(), 0);
    }
}

TEST(StreamPrimitives, TextBlockWritesEachLineWithCrLf)
{
    const std::vector<std::string> lines = {"begin", "", "end."};
    const std::string bytes = written([&](auto& s) { writeTextBlock(s, lines); });
    EXPECT_EQ(bytes, std::string("\x0F\0\0\0", 4) + "begin\r\n\r\nend.\r\n");
    MemoryStream in(bytes);
    EXPECT_EQ(readTextBlock(in), lines);
    EXPECT_EQ(written([](auto& s) { writeTextBlock(s, {}); }), std::string(4, '\0'));
}

TEST(StreamPrimitives, TextBlockCountAtOrBelowZeroIsEmpty)
{
    for (std::int32_t count : {0, -1, INT32_MIN}) {
        MemoryStream s;
        writeInteger(s, count);
        writeByte(s, 7);
        s.seek(0);
        EXPECT_TRUE(readTextBlock(s).empty());
        EXPECT_EQ(readByte(s), 7);  // only the count was consumed
    }
}

TEST(StreamPrimitives, TextBlockCountPastTheEndIsAnError)
{
    for (std::int32_t count : {5, INT32_MAX}) {
        MemoryStream s;
        writeInteger(s, count);
        s.write("abcd", 4);
        s.seek(0);
        EXPECT_THROW(readTextBlock(s), StreamError) << count;
    }
}

TEST(StreamPrimitives, PatchedEndPositionPointsBehindTheData)
{
    MemoryStream s;
    writeByte(s, 1);
    const std::int64_t at = writeEndPositionPlaceholder(s);
    s.write("data", 4);
    patchEndPosition(s, at);
    EXPECT_EQ(s.position(), s.size());
    s.seek(at);
    EXPECT_EQ(readInteger(s), 9);
}
