// Output files: the name gets the whole output at commit or nothing, an older
// file stays until then, and devices and pipes are written into, not replaced.
#include "platform/outputfile.h"
#include "support/fifo_reader.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using platform::OutputFile;

namespace {

class OutputFileTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

    static std::string contents(const QString& name)
    {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("<missing>");
    }

    static void put(const QString& name, const char* text)
    {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QStringList entries() const { return QDir(dir_.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot); }

    static bool write(const QString& name, const char* text, bool commit)
    {
        OutputFile out(name.toStdString());
        if (!out.open())
            return false;
        out.device().write(text);
        return !commit || out.commit();
    }

    QTemporaryDir dir_;
};

mode_t kindOf(const QString& name, bool followLinks)
{
    struct stat st {};
    const QByteArray path = QFile::encodeName(name);
    if ((followLinks ? ::stat(path.constData(), &st) : ::lstat(path.constData(), &st)) != 0)
        return 0;
    return st.st_mode & S_IFMT;
}

} // namespace

TEST_F(OutputFileTest, TheNameChangesOnlyAtCommit)
{
    put(path("old.txt"), "old");
    ASSERT_EQ(::chmod(QFile::encodeName(path("old.txt")).constData(), 0640), 0);
    {
        OutputFile out(path("old.txt").toStdString());
        ASSERT_TRUE(out.open());
        out.device().write("new");
        EXPECT_EQ(contents(path("old.txt")), "old") << "not before commit";
    }
    EXPECT_EQ(contents(path("old.txt")), "old") << "dropped without commit";
    EXPECT_EQ(entries(), QStringList{"old.txt"}) << "no temporary file left";

    ASSERT_TRUE(write(path("old.txt"), "new", true));
    EXPECT_EQ(contents(path("old.txt")), "new");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path("old.txt")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u) << "an older file's permissions are kept";

    ASSERT_TRUE(write(path("fresh.txt"), "fresh", true));
    EXPECT_EQ(contents(path("fresh.txt")), "fresh");
    EXPECT_EQ(entries(), (QStringList{"fresh.txt", "old.txt"}));
}

// A link to a regular file writes the file it links to, leaving the link.
TEST_F(OutputFileTest, LinkToARegularFileKeepsTheLink)
{
    put(path("target.txt"), "old");
    ASSERT_TRUE(QFile::link(path("target.txt"), path("link.txt")));
    ASSERT_TRUE(write(path("link.txt"), "new", true));
    EXPECT_EQ(kindOf(path("link.txt"), false), mode_t(S_IFLNK));
    EXPECT_EQ(contents(path("target.txt")), "new");
}

// A pipe and a link to one are written into and stay pipes; /dev/null
// through a link takes the bytes and stays a device.
TEST_F(OutputFileTest, PipesAndDevicesAreWrittenIntoNotReplaced)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(path("pipe"), path("pipe-link")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), path("null-link")));
    for (const char* name : {"pipe", "pipe-link"}) {
        SCOPED_TRACE(name);
        FifoReader reader(path("pipe"));
        std::string big(200000, 'x');  // more than a pipe holds at once
        big += "end";
        ASSERT_TRUE(write(path(name), big.c_str(), true));
        EXPECT_EQ(reader.stop(), big);
        EXPECT_EQ(kindOf(path("pipe"), false), mode_t(S_IFIFO));
    }
    EXPECT_EQ(kindOf(path("pipe-link"), false), mode_t(S_IFLNK));

    {
        FifoReader reader(path("pipe"));
        EXPECT_TRUE(write(path("pipe-link"), "dropped", false));
        EXPECT_EQ(reader.stop(), "") << "nothing reaches a pipe without commit";
    }
    ASSERT_TRUE(write(path("null-link"), "gone", true));
    EXPECT_EQ(kindOf(path("null-link"), false), mode_t(S_IFLNK));
    EXPECT_EQ(kindOf(path("null-link"), true), mode_t(S_IFCHR));
    EXPECT_EQ(entries(), (QStringList{"null-link", "pipe", "pipe-link"}));
}

TEST_F(OutputFileTest, RefusedNamesSayWhy)
{
    ASSERT_TRUE(QDir(dir_.path()).mkdir("folder"));
    const struct {
        QString name;
        const char* reason;
    } cases[] = {
        {path("folder"), "it is a folder"},
        {path("missing/out.txt"), "cannot be written"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        OutputFile out(c.name.toStdString());
        EXPECT_FALSE(out.open());
        EXPECT_NE(out.error().find(c.reason), std::string::npos) << out.error();
    }
    EXPECT_EQ(entries(), QStringList{"folder"});
}

// Pages written together: when the second cannot be put under its name (a
// folder took its place meanwhile), the first one's older file comes back
// and nothing else is left.
TEST_F(OutputFileTest, FilesCommittedTogetherAllOrNone)
{
    put(path("out-1.png"), "old 1");
    {
        OutputFile first(path("out-1.png").toStdString()), second(path("out-2.png").toStdString()),
            third(path("out-3.png").toStdString());
        for (OutputFile* out : {&first, &second, &third}) {
            ASSERT_TRUE(out->open());
            out->device().write("new");
        }
        ASSERT_TRUE(QDir(dir_.path()).mkpath("out-2.png/taken"));
        EXPECT_EQ(OutputFile::commitAll({&first, &second, &third}), &second);
        EXPECT_NE(second.error().find("out-2.png"), std::string::npos) << second.error();
        EXPECT_EQ(contents(path("out-1.png")), "old 1");
    }
    EXPECT_EQ(contents(path("out-1.png")), "old 1");
    EXPECT_EQ(entries(), (QStringList{"out-1.png", "out-2.png"}));

    OutputFile again(path("out-1.png").toStdString()), fresh(path("out-4.png").toStdString());
    for (OutputFile* out : {&again, &fresh}) {
        ASSERT_TRUE(out->open());
        out->device().write("new");
    }
    EXPECT_EQ(OutputFile::commitAll({&again, &fresh}), nullptr);
    EXPECT_EQ(contents(path("out-1.png")), "new");
    EXPECT_EQ(contents(path("out-4.png")), "new");
    EXPECT_EQ(entries(), (QStringList{"out-1.png", "out-2.png", "out-4.png"}));
}

// Links are followed as the system follows them for open(): a loop is an
// error (the link stays), and a link another user left in a sticky shared
// folder is not followed at all (its target stays as it was).
TEST_F(OutputFileTest, LinksTheSystemWouldNotFollowAreRefused)
{
    ASSERT_TRUE(QFile::link(path("loop-b"), path("loop-a")));
    ASSERT_TRUE(QFile::link(path("loop-a"), path("loop-b")));
    {
        OutputFile out(path("loop-a").toStdString());
        EXPECT_FALSE(out.open());
        EXPECT_NE(out.error().find("symbolic links"), std::string::npos) << out.error();
    }
    EXPECT_EQ(kindOf(path("loop-a"), false), mode_t(S_IFLNK));

    if (::geteuid() != 0)
        GTEST_SKIP() << "a link owned by another user needs root to be made";
    put(path("victim"), "root's");
    ASSERT_TRUE(QDir(dir_.path()).mkdir("shared"));
    ASSERT_EQ(::chmod(QFile::encodeName(path("shared")).constData(), 01777), 0);
    ASSERT_TRUE(QFile::link(path("victim"), path("shared/out.pdf")));
    ASSERT_EQ(::lchown(QFile::encodeName(path("shared/out.pdf")).constData(), 65534, 65534), 0);
    EXPECT_FALSE(write(path("shared/out.pdf"), "new", true));
    EXPECT_EQ(contents(path("victim")), "root's");
    EXPECT_EQ(kindOf(path("shared/out.pdf"), false), mode_t(S_IFLNK));
    EXPECT_EQ(QDir(path("shared")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
              QStringList{"out.pdf"});

    // The owner of the folder may link, as the system allows.
    ASSERT_EQ(::lchown(QFile::encodeName(path("shared/out.pdf")).constData(), 0, 0), 0);
    EXPECT_TRUE(write(path("shared/out.pdf"), "new", true));
    EXPECT_EQ(contents(path("victim")), "new");
}

// A pipe nobody reads would take the output only when a reader comes, which
// may be never: that is an error at once.
TEST_F(OutputFileTest, APipeNobodyReadsIsAnError)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe")).constData(), 0600), 0);
    OutputFile out(path("pipe").toStdString());
    ASSERT_TRUE(out.open());
    out.device().write("bytes");
    EXPECT_FALSE(out.commit());
    EXPECT_NE(out.error().find("no program reads from the pipe"), std::string::npos) << out.error();
}
