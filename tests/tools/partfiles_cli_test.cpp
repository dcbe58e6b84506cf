// A run ended from outside (SIGTERM, SIGINT, its --timeout) leaves no part
// file: neither beside the output nor in the temporary folder.
#include "tool_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kWaitMs = 120000;

class PartFilesToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkdir("out"));
        ASSERT_TRUE(QDir(dir.path()).mkdir("tmp"));
        ASSERT_TRUE(QDir(dir.path()).mkdir("runtime"));
        QFile::setPermissions(file("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString file(const QString& name) const { return dir.filePath(name); }
    QStringList entries(const char* folder) const
    {
        return QDir(file(folder)).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                                            QDir::Name);
    }

    void start(QProcess& process, const QStringList& arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TMPDIR", file("tmp"));
        // Else Qt makes its runtime folder in TMPDIR, which is no part file.
        environment.insert("XDG_RUNTIME_DIR", file("runtime"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(TK_BINARY_DIR "/bin/tabellomatics"), arguments);
        ASSERT_TRUE(process.waitForStarted());
    }

    // Waits until a part file shows beside the output or in the temporary
    // folder; false when the run ended first.
    bool waitForPartFile(QProcess& process)
    {
        for (int waited = 0; waited < kWaitMs; waited += 2) {
            if (!entries("out").isEmpty() || !entries("tmp").isEmpty())
                return true;
            if (process.waitForFinished(2))
                return false;
        }
        return false;
    }

    // Many pages, so that writing them takes a while.
    QString manyPages()
    {
        QFile csv(file("many.csv"));
        EXPECT_TRUE(csv.open(QIODevice::WriteOnly));
        csv.write("ad,address,phone\n");
        for (int row = 0; row < 40; ++row)
            csv.write(QStringLiteral("开业大酬宾 %1,人民路88号,13912345678\n").arg(row).toUtf8());
        csv.close();
        const ToolRun made = tool({"sticker", "--csv", file("many.csv"), "-o", file("many.ksp")});
        EXPECT_EQ(made.status, 0) << made.err;
        return file("many.ksp");
    }

    QTemporaryDir dir;
};

// A CSV file that is a pipe: the test gives the header, one row and then
// blank lines but never an end, so the batch waits for more while its output
// is half-written.
class EndlessCsv {
public:
    explicit EndlessCsv(const QString& name) : name_(QFile::encodeName(name))
    {
        EXPECT_EQ(::mkfifo(name_.constData(), 0600), 0);
    }
    // Once the tool opened it for reading.
    void feed()
    {
        for (int tries = 0; fd_ < 0 && tries < kWaitMs; ++tries) {
            fd_ = ::open(name_.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd_ < 0)
                QThread::msleep(1);
        }
        ASSERT_GE(fd_, 0);
        ::fcntl(fd_, F_SETFL, 0);
        std::string text = "ad,address,phone\n开业大酬宾,人民路88号,13912345678\n";
        text.append(70000, '\n');  // past the reader's first buffer
        ASSERT_EQ(::write(fd_, text.data(), text.size()), ssize_t(text.size()));
    }
    ~EndlessCsv()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }

private:
    QByteArray name_;
    int fd_ = -1;
};

} // namespace

TEST_F(PartFilesToolTest, ASignalMidWriteLeavesNoPartFile)
{
    const QString pages = manyPages();
    const struct {
        const char* output;
        int signal;
    } cases[] = {
        {"out.png", SIGTERM}, {"out.pdf", SIGTERM}, {"out.xlsx", SIGINT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        QProcess process;
        QStringList arguments{"render", pages, "-o", file(QStringLiteral("out/") + c.output)};
        if (QString(c.output).endsWith(".png"))
            arguments << "--dpi" << "300";
        start(process, arguments);
        if (!waitForPartFile(process))
            GTEST_SKIP() << "the run ended before it wrote anything";
        ::kill(pid_t(process.processId()), c.signal);
        ASSERT_TRUE(process.waitForFinished(kWaitMs));
        EXPECT_EQ(process.exitStatus(), QProcess::CrashExit) << "ended by the signal";
        EXPECT_EQ(entries("out"), QStringList{});
        EXPECT_EQ(entries("tmp"), QStringList{});
    }
}

// A batch's output half-written when the time limit or a signal ends the run.
TEST_F(PartFilesToolTest, TheTimeLimitOrASignalMidBatchLeavesNoPartFile)
{
    const struct {
        const char* output;
        bool timeLimit;
    } cases[] = {{"out.pdf", true}, {"out.ksp", true}, {"out.ksp", false}};
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.output) + (c.timeLimit ? " --timeout" : " SIGTERM"));
        const QString csv = file(QStringLiteral("shops%1.csv").arg(++round));
        EndlessCsv shops(csv);
        QProcess process;
        QStringList arguments{"sticker", "--csv", csv, "-o", file(QStringLiteral("out/") + c.output)};
        if (c.timeLimit)
            arguments << "--timeout" << "8";
        start(process, arguments);
        shops.feed();
        ASSERT_TRUE(waitForPartFile(process));
        if (!c.timeLimit)
            ::kill(pid_t(process.processId()), SIGTERM);
        ASSERT_TRUE(process.waitForFinished(kWaitMs));
        if (c.timeLimit) {
            EXPECT_EQ(process.exitCode(), 1);
            EXPECT_NE(process.readAllStandardError().toStdString().find("time limit"), std::string::npos);
        }
        EXPECT_EQ(entries("out"), QStringList{});
        EXPECT_EQ(entries("tmp"), QStringList{});
    }
}
