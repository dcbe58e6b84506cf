// Run where the session names no runtime folder (a root shell, a service),
// the tool makes a private one (0700) instead of Qt warning about it on every
// command; a folder of that name open to others is not taken.
#include "tool_support.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {

ToolRun stickerWithoutRuntimeFolder(const QString& temporary, const QString& out)
{
    testrun::ProcessOptions options;
    options.unset.push_back(QStringLiteral("XDG_RUNTIME_DIR"));
    options.environment.push_back({QStringLiteral("TMPDIR"), temporary});
    return testrun::runTool({"sticker", "--ad", "开业大酬宾", "--phone", "13912345678", "-o", out}, options);
}

mode_t modeOf(const QString& path)
{
    struct stat info {};
    return lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 0777 : 0;
}

} // namespace

TEST(RuntimeFolderCli, PrivateFolderInsteadOfAWarning)
{
    QTemporaryDir temporary;
    const ToolRun run = stickerWithoutRuntimeFolder(temporary.path(), temporary.filePath("sheet.png"));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("XDG_RUNTIME_DIR"), std::string::npos) << run.err;
    const QString folder = temporary.filePath(QStringLiteral("tabellomatics-runtime-%1").arg(geteuid()));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(modeOf(folder), mode_t(0700));
}

TEST(RuntimeFolderCli, FolderOpenToOthersIsNotTaken)
{
    QTemporaryDir temporary;
    const QString planted = temporary.filePath(QStringLiteral("tabellomatics-runtime-%1").arg(geteuid()));
    ASSERT_TRUE(QDir().mkdir(planted));
    ASSERT_EQ(chmod(QFile::encodeName(planted).constData(), 0777), 0);
    const ToolRun run = stickerWithoutRuntimeFolder(temporary.path(), temporary.filePath("sheet.png"));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("XDG_RUNTIME_DIR"), std::string::npos) << run.err;
    EXPECT_EQ(modeOf(planted), mode_t(0777));  // left alone
    const QStringList made = QDir(temporary.path()).entryList({"tabellomatics-runtime-*-*"}, QDir::Dirs);
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(modeOf(temporary.filePath(made[0])), mode_t(0700));
}
