// Memory and file streams: positions, short reads, read-only views, files,
// and files that only replace their target once complete.
#include "streams/savefilestream.h"
#include "streams/stream.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using streams::FileStream;
using streams::MemoryStream;
using streams::StreamError;

// 1000 writes of 3 bytes leave size and position at 3000; seeking to 2997 leaves exactly the last
// 3 bytes, and a read at the end returns 0 instead of throwing.
TEST(MemoryStream, WritesGrowAndReadBack)
{
    MemoryStream s;
    for (int i = 0; i < 1000; ++i)
        s.write("abc", 3);
    EXPECT_EQ(s.size(), 3000);
    EXPECT_EQ(s.position(), 3000);
    s.seek(2997);
    char buf[3];
    s.readExact(buf, 3);
    EXPECT_EQ(std::string(buf, 3), "abc");
    EXPECT_EQ(s.read(buf, 3), 0u);
}

TEST(MemoryStream, ShortReadThrowsAndConsumesNothing)
{
    MemoryStream s(std::string_view("12345"));
    // From position 3 only 2 of the 5 bytes remain: readExact of 4 throws and leaves the position
    // at 3, and a plain read then returns those 2.
    s.seek(3);
    char buf[4];
    try {
        s.readExact(buf, 4);
        FAIL() << "no StreamError";
    } catch (const StreamError& e) {
        EXPECT_NE(std::string(e.what()).find("Stream read error"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("4 bytes expected"), std::string::npos);
    }
    EXPECT_EQ(s.position(), 3);
    EXPECT_EQ(s.read(buf, 4), 2u);
    EXPECT_EQ(std::string(buf, 2), "45");
}

TEST(MemoryStream, SeekPastEndReadsNothingAndWriteFillsGapWithZeros)
{
    MemoryStream s(std::string_view("ab"));
    // Seeking past the end of 2 bytes is allowed; reads there find nothing, and writing at 5 fills
    // positions 2 to 4 with zeros, giving 6 bytes.
    s.seek(5);
    char c;
    EXPECT_EQ(s.read(&c, 1), 0u);
    EXPECT_THROW(s.readExact(&c, 1), StreamError);
    EXPECT_EQ(s.remaining(), 0);
    s.write("z", 1);
    EXPECT_EQ(s.bytes(), std::string_view("ab\0\0\0z", 6));
    EXPECT_THROW(s.seek(-1), StreamError);
}

TEST(MemoryStream, SetSizeTruncatesAndClampsPosition)
{
    MemoryStream s(std::string_view("abcdef"));
    s.seek(6);
    // Shrinking to 2 pulls the position back from 6 to 2; growing to 4 pads with zeros.
    s.setSize(2);
    EXPECT_EQ(s.position(), 2);
    EXPECT_EQ(s.bytes(), "ab");
    s.setSize(4);
    EXPECT_EQ(s.bytes(), std::string_view("ab\0\0", 4));
}

// The buffer grows ahead of the stream: what lies past the end after a
// shrink must still read as zeros once a write reaches beyond it.
TEST(MemoryStream, BytesPastAShrunkEndComeBackAsZeros)
{
    MemoryStream s;
    const std::string letters(100, 'x');
    s.write(letters.data(), letters.size());
    // After the shrink to 10, writing at 50 leaves positions 10 to 49 zero and makes the size 51.
    s.setSize(10);
    s.seek(50);
    s.write("z", 1);
    EXPECT_EQ(s.bytes(), letters.substr(0, 10) + std::string(40, '\0') + "z");
    s.seek(0);
    s.write("ab", 2);
    EXPECT_EQ(s.size(), 51) << "writing inside keeps the size";
}

TEST(MemoryStream, WrappedBytesAreReadOnlyAndSurviveMoves)
{
    const std::string owner = "wrapped";
    // The view is read-only, so write and setSize throw; its position 2 moves with it, so the
    // moved stream reads "apped", and the moved-from view reports size 0.
    MemoryStream view = MemoryStream::wrap(owner.data(), owner.size());
    EXPECT_TRUE(view.readOnly());
    EXPECT_THROW(view.write("x", 1), StreamError);
    EXPECT_THROW(view.setSize(1), StreamError);
    view.seek(2);
    MemoryStream moved = std::move(view);
    char buf[5];
    moved.readExact(buf, 5);
    EXPECT_EQ(std::string(buf, 5), "apped");
    EXPECT_EQ(view.size(), 0);

    MemoryStream owned(std::string_view("own"));
    MemoryStream target;
    target = std::move(owned);
    target.seekToEnd();
    target.write("ed", 2);
    EXPECT_EQ(target.bytes(), "owned");
}

TEST(MemoryStream, CopyFromTakesExactlyCountBytes)
{
    MemoryStream source(std::string_view("0123456789"));
    // copyFrom reads from the source's current position: from 2 it takes "23456" and leaves the
    // source at 7, where only 3 bytes remain, so a copy of 4 throws, as does a negative count.
    source.seek(2);
    MemoryStream target;
    target.copyFrom(source, 5);
    EXPECT_EQ(target.bytes(), "23456");
    EXPECT_EQ(source.position(), 7);
    EXPECT_THROW(target.copyFrom(source, 4), StreamError);
    EXPECT_THROW(target.copyFrom(source, -1), StreamError);
}

// Each test gets a new QTemporaryDir, which removes itself with its files when the fixture is
// destroyed; path names a file inside it.
class FileStreamTest : public ::testing::Test {
protected:
    std::string path(const char* name) const { return QDir(dir.path()).filePath(name).toStdString(); }
    QTemporaryDir dir;
};

TEST_F(FileStreamTest, MissingFileNamesTheFile)
{
    const std::string missing = path("missing.bin");
    try {
        FileStream f(missing, FileStream::Mode::Read);
        FAIL() << "no StreamError";
    } catch (const StreamError& e) {
        EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
    }
}

TEST_F(FileStreamTest, CreateWriteReopenRead)
{
    const std::string file = path("data.bin");
    {
        // Rewriting byte 0 keeps the size at 11; the block closes the file before it is opened
        // again for reading.
        FileStream f(file, FileStream::Mode::Create);
        f.write("hello world", 11);
        f.seek(0);
        f.write("J", 1);
        EXPECT_EQ(f.size(), 11);
    }
    FileStream f(file, FileStream::Mode::Read);
    EXPECT_EQ(f.size(), 11);
    char buf[11];
    f.readExact(buf, 5);
    EXPECT_EQ(std::string(buf, 5), "Jello");
    // After 5 of 11 bytes only 6 remain, so reading 7 throws; a Read-mode stream also refuses
    // writes.
    EXPECT_THROW(f.readExact(buf, 7), StreamError);
    EXPECT_EQ(f.position(), 5);  // a failed read leaves the position alone
    EXPECT_THROW(f.write("x", 1), StreamError);
}

TEST_F(FileStreamTest, SetSizeAndCopyToMemory)
{
    const std::string file = path("sized.bin");
    FileStream f(file, FileStream::Mode::Create);
    f.write("abcdefgh", 8);
    // Truncating pulls the position back from 8 to 3, so seek(0) is needed before copyFrom, which
    // reads from the current position.
    f.setSize(3);
    EXPECT_EQ(f.size(), 3);
    EXPECT_EQ(f.position(), 3);
    f.seek(0);
    MemoryStream m;
    m.copyFrom(f, 3);
    EXPECT_EQ(m.bytes(), "abc");
}

TEST_F(FileStreamTest, SaveFileReplacesTheTargetOnlyAtCommit)
{
    const std::string file = path("out.bin");
    // Opens a new Read stream on each call, so it sees what is on disk at that moment.
    const auto contents = [&] {
        FileStream f(file, FileStream::Mode::Read);
        std::string bytes(static_cast<std::size_t>(f.size()), '\0');
        f.readExact(bytes.data(), bytes.size());
        return bytes;
    };
    {
        FileStream older(file, FileStream::Mode::Create);
        older.write("older", 5);
    }
    {
        // Writes before commit leave the target alone, and destroying the stream without commit
        // keeps "older"; listing hidden files too shows nothing else was left in the folder.
        streams::SaveFileStream abandoned(file);
        abandoned.write("half", 4);
        EXPECT_EQ(contents(), "older");
    }
    EXPECT_EQ(contents(), "older");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.bin"});

    streams::SaveFileStream saved(file);
    saved.write("count=0;", 8);
    // Overwriting byte 6 turns "count=0;" into "count=3;", and seeking to the size then appends
    // "data".
    saved.seek(6);
    saved.write("3", 1);
    saved.seek(saved.size());
    saved.write("data", 4);
    saved.commit();
    EXPECT_EQ(contents(), "count=3;data");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.bin"});
}

TEST_F(FileStreamTest, SaveFileIntoAMissingFolderNamesTheFile)
{
    // The constructor itself fails when the folder does not exist, and the message quotes the path
    // before "cannot be written".
    const std::string file = path("no/such/folder/out.bin");
    try {
        streams::SaveFileStream s(file);
        FAIL() << "no StreamError";
    } catch (const StreamError& e) {
        EXPECT_NE(std::string(e.what()).find(file + "\" cannot be written"), std::string::npos) << e.what();
    }
}
