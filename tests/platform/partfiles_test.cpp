// Part files: what a run marks is removed when it is ended from outside (a
// signal, the time limit), and only what is still marked.
#include "platform/partfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using platform::PartFileMark;

namespace {

void touch(const QString& name)
{
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

std::string bytes(const QString& name) { return QFile::encodeName(name).toStdString(); }

} // namespace

TEST(PartFiles, MarkedFilesAndFoldersAreRemovedForgottenOnesStay)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir("work"));
    const QString part = dir.filePath("work/book.xlsx"), kept = dir.filePath("kept.png");
    touch(part);
    touch(kept);
    std::vector<std::unique_ptr<PartFileMark>> many;  // slots are reused once forgotten
    for (int i = 0; i < 100; ++i)
        many.push_back(std::make_unique<PartFileMark>(bytes(dir.filePath("none-" + QString::number(i)))));
    many.clear();
    PartFileMark folder(bytes(dir.filePath("work")), PartFileMark::Kind::Folder);
    PartFileMark file(bytes(part));
    { PartFileMark forgotten(bytes(kept)); }
    platform::removePartFiles();
    EXPECT_FALSE(QFile::exists(part));
    EXPECT_FALSE(QDir(dir.filePath("work")).exists()) << "the folder goes after its files";
    EXPECT_TRUE(QFile::exists(kept));
}

// A terminated process removes its part files before it ends by the signal.
TEST(PartFiles, ASignalRemovesThemAndStillEndsTheProcess)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        const QString part = dir.filePath("out.pdf.abc123");
        touch(part);
        const std::string name = bytes(part);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            platform::removePartFilesOnSignals();
            PartFileMark mark(name);
            ::raise(signal);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_FALSE(QFile::exists(part));
    }
}
