// The tool's two programs: writing the sheet to a file loads no window,
// printing or SQL library and asks no print server; the same command gives
// byte-identical files with or without a print server; runs that need more
// continue in tabellomatics-full, which must lie beside the tool.
#include "support/document_readers.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QThread>
#include <QTemporaryDir>

#include <csignal>
#include <cstdlib>
#include <string>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QString kTool = QStringLiteral(TK_BINARY_DIR "/bin/tabellomatics");

testrun::ProcessRun runWith(const QString& program, const QStringList& arguments,
                            std::vector<std::pair<QString, QString>> environment = {})
{
    testrun::ProcessOptions options;
    options.environment = std::move(environment);
    options.timeoutMs = 300000;
    return testrun::runProcess(program, arguments, options);
}

class LeanToolTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString file(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    static QStringList sticker(const QString& output)
    {
        return {"sticker", "--ad", "开业大酬宾", "--address", "人民路88号", "--phone", "13912345678", "-o", output};
    }
    static QByteArray bytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(LeanToolTest, WritingTheSheetLoadsNoWindowPrintingOrSqlLibrary)
{
    for (const char* output : {"sheet.pdf", "sheet.ksp", "sheet.png"}) {
        const testrun::ProcessRun run = runWith(kTool, sticker(file(output)), {{"LD_DEBUG", "files"}});
        ASSERT_EQ(run.status, 0) << output;
        ASSERT_NE(run.err.find("libQt6Gui"), std::string::npos) << "LD_DEBUG lists the libraries loaded";
        for (const char* library : {"libQt6Widgets", "libQt6Sql", "libQt6PrintSupport", "libcups"})
            EXPECT_EQ(run.err.find(library), std::string::npos) << library << " loaded writing " << output;
    }
}

// A print server that only notices who knocks.
struct ListeningPort {
    int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    int port = 0;
    ListeningPort()
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(socket, 8) == 0
            && getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port = ntohs(address.sin_port);
    }
    ~ListeningPort() { close(socket); }
    bool knocked() const
    {
        pollfd waiting{socket, POLLIN, 0};
        return poll(&waiting, 1, 200) > 0;
    }
};

// Files are prepared on the virtual printer: no run that writes a file asks
// the print server anything.
TEST_F(LeanToolTest, RunsThatWriteFilesAskNoPrintServer)
{
    ListeningPort server;
    ASSERT_GT(server.port, 0);
    const std::vector<std::pair<QString, QString>> environment{
        {"CUPS_SERVER", "127.0.0.1:" + QString::number(server.port)}};
    ASSERT_EQ(runWith(kTool, {"sticker", "-o", file("sheet.ksf")}, environment).status, 0);
    const QList<QStringList> runs{sticker(file("sheet.pdf")), sticker(file("sheet.ksp")),
                                  {"render", file("sheet.ksp"), "-o", file("prepared.png")}};
    for (const QStringList& arguments : runs) {
        const testrun::ProcessRun run = runWith(kTool, arguments, environment);
        EXPECT_EQ(run.status, 0) << arguments.join(' ').toStdString() << "\n" << run.err;
    }
    // A template is tried here and, failing, goes on to the full tool and is
    // prepared there; the sheet's own template ends in its script (no main
    // window to find), the report made and its printer chosen by then. The
    // error is printed once, by the full tool.
    const testrun::ProcessRun fromTemplate =
        runWith(kTool, {"render", file("sheet.ksf"), "-o", file("template.pdf")}, environment);
    EXPECT_EQ(fromTemplate.status, 1);
    const std::string printed = fromTemplate.out + fromTemplate.err;
    const std::size_t error = printed.find("Script Error");
    EXPECT_NE(error, std::string::npos) << printed;
    EXPECT_EQ(printed.find("Script Error", error + 1), std::string::npos) << "printed twice: " << printed;
    EXPECT_FALSE(server.knocked()) << "a run asked the print server";
}

TEST_F(LeanToolTest, TheSameStickerCommandGivesTheSameFilesWithOrWithoutAPrintServer)
{
    const char* server = std::getenv("CUPS_SERVER");
    if (!server || !*server)
        GTEST_SKIP() << "no test print server (scripts/cups.sh)";
    for (const char* extension : {"ksp", "pdf"}) {
        const QString with = file((std::string("with.") + extension).c_str());
        const QString without = file((std::string("without.") + extension).c_str());
        ASSERT_EQ(runWith(kTool, sticker(with), {{"CUPS_SERVER", QString::fromLocal8Bit(server)}}).status, 0);
        // Nothing listens on port 1: no print server at all.
        ASSERT_EQ(runWith(kTool, sticker(without), {{"CUPS_SERVER", "127.0.0.1:1"}}).status, 0);
        const QByteArray a = bytes(with), b = bytes(without);
        EXPECT_FALSE(a.isEmpty()) << extension;
        EXPECT_TRUE(a == b) << extension << " files differ";
        // And once more: the same bytes on the next run.
        ASSERT_EQ(runWith(kTool, sticker(without), {{"CUPS_SERVER", "127.0.0.1:1"}}).status, 0);
        EXPECT_TRUE(bytes(without) == a) << extension << " differs from run to run";
    }
}

TEST_F(LeanToolTest, RunsBeyondTheLeanToolNeedTheFullToolBesideIt)
{
    // Help lists every command, also those only the full tool runs.
    const testrun::ProcessRun help = runWith(kTool, {"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* command : {"preview", "printers", "sticker", "render"})
        EXPECT_NE(help.out.find(std::string("  ") + command + " "), std::string::npos) << command;

    const QString alone = file("tabellomatics");
    ASSERT_TRUE(QFile::copy(kTool, alone));
    const testrun::ProcessRun printers = runWith(alone, {"printers"});
    EXPECT_EQ(printers.status, 1);
    EXPECT_NE(printers.err.find("needs tabellomatics-full"), std::string::npos) << printers.err;
    EXPECT_EQ(runWith(alone, sticker(file("alone.ksp"))).status, 0) << "the sheet needs no more";
    EXPECT_EQ(runWith(alone, {"--version"}).status, 0);
}

// The lean program holds back what a template's script prints while the run
// may still go on in the full program; a signal that ends the run writes it
// out first, as the full program would have printed it already.
TEST_F(LeanToolTest, WhatAScriptPrintedOutlivesASignal)
{
    QFile kst(file("endless.kst"));
    ASSERT_TRUE(kst.open(QIODevice::WriteOnly));
    kst.write("object Report: TKSReport\n"
              "  Script = ('unit Report;' 'procedure Main;' 'begin' '  ShowMessage(''said before the end'');'\n"
              "    '  while true do ;' 'end;' 'end.')\n"
              "  object Page1: TKSReportPage\n"
              "  end\n"
              "end\n");
    kst.close();
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        QProcess process;
        // A file, so that the moment the program starts holding (its standard
        // output turns into a pipe of its own) shows from here.
        process.setStandardOutputFile(file("out.txt"));
        process.start(kTool, {"render", file("endless.kst"), "-o", file("endless.pdf")});
        ASSERT_TRUE(process.waitForStarted());
        const std::string output = "/proc/" + std::to_string(process.processId()) + "/fd/1";
        bool holding = false;
        for (int waited = 0; !holding && waited < 120000; waited += 10) {
            char target[64] = {};
            holding = ::readlink(output.c_str(), target, sizeof target - 1) > 0
                      && std::string(target).rfind("pipe:", 0) == 0;
            if (!holding)
                QThread::msleep(10);
        }
        ASSERT_TRUE(holding) << "the program never held its output";
        QThread::msleep(3000);  // the script prints at once, then loops
        ASSERT_EQ(process.state(), QProcess::Running);
        ::kill(pid_t(process.processId()), signal);
        ASSERT_TRUE(process.waitForFinished(120000));
        EXPECT_EQ(process.exitStatus(), QProcess::CrashExit) << "ended by the signal";
        QFile printed(file("out.txt"));
        ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
        EXPECT_EQ(printed.readAll().count("said before the end"), 1) << "printed once";
        EXPECT_FALSE(QFile::exists(file("endless.pdf")));
    }
}
