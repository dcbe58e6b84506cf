// The tool and the program where DISPLAY names an X server that is not there (a
// closed SSH forwarding, a stopped Xvfb): the commands that open no window work
// as without a display; the preview and the program say plainly that they
// need one and end with status 1, never with Qt's abort.
#include "tool_support.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {

// Makes a stream socket of the given family and tries to connect it to the address. The result is
// true only if both the socket and the connect succeed, so a socket that cannot be made counts as
// nobody answering. The socket is closed either way.
bool accepts(int family, const sockaddr* address, socklen_t length)
{
    const int s = socket(family, SOCK_STREAM, 0);
    const bool connected = s >= 0 && ::connect(s, address, length) == 0;
    if (s >= 0)
        ::close(s);
    return connected;
}

// An X display number nobody serves: no socket file, no abstract socket, no TCP port.
QString silentDisplay()
{
    // Scans display numbers 4000 to 4099. A number is skipped if an X server could answer it in
    // any of three ways: a socket file in /tmp/.X11-unix, an abstract socket of the same name, or
    // loopback TCP port 6000+n. For :4000 that port is 10000.
    for (int n = 4000; n < 4100; ++n) {
        const std::string path = "/tmp/.X11-unix/X" + std::to_string(n);
        if (QFile::exists(QString::fromStdString(path)))
            continue;
        // `local` is zero-initialised, so sun_path[0] stays NUL, and the copy starts one byte
        // later. On Linux this makes the name abstract, and no file with that name exists.
        sockaddr_un local{};
        local.sun_family = AF_UNIX;
        std::memcpy(local.sun_path + 1, path.data(), path.size());  // abstract: a leading NUL
        sockaddr_in tcp{};
        tcp.sin_family = AF_INET;
        tcp.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        tcp.sin_port = htons(std::uint16_t(6000 + n));
        // The length counts the family, the leading NUL and the path bytes, and nothing more. An
        // abstract name includes every byte within the length, so passing sizeof local would name
        // a different socket.
        if (accepts(AF_UNIX, reinterpret_cast<sockaddr*>(&local), socklen_t(sizeof(sa_family_t) + 1 + path.size()))
            || accepts(AF_INET, reinterpret_cast<sockaddr*>(&tcp), sizeof tcp))
            continue;
        return ":" + QString::number(n);
    }
    // Empty only when all 100 numbers answer; SetUp fails the test on that.
    return {};
}

class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        display = silentDisplay();
        ASSERT_FALSE(display.isEmpty()) << "every display number from :4000 to :4099 answers";
        // The test environment picks the offscreen platform; a user's does not.
        options.unset = {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY"};
        // DISPLAY names the silent server, so Qt finds a DISPLAY set but cannot connect.
        // XDG_CONFIG_HOME lies inside this test's temporary folder.
        options.environment = {{"DISPLAY", display}, {"XDG_CONFIG_HOME", dir.filePath("config")}};
    }

    QString file(const char* name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    QString display;
    testrun::ProcessOptions options;
};

TEST_F(DisplayTest, WindowFreeCommandsIgnoreADisplayThatIsNotThere)
{
    const QStringList sticker = {"sticker", "--ad", "开业大酬宾", "--address", "人民路88号", "--phone", "13912345678"};
    const ToolRun sheet = testrun::runTool(sticker + QStringList{"-o", file("sheet.png")}, options);
    ASSERT_EQ(sheet.status, 0) << sheet.err;
    const QImage picture(file("sheet.png"));
    ASSERT_FALSE(picture.isNull());
    EXPECT_GT(picture.width(), picture.height()) << "the landscape A4 sheet";

    // A script unit that creates and frees a form and then calls ShowMessage. The `run` case below
    // expects "done" on standard output with no display.
    std::ofstream(file("windows.pas").toStdString()) << "unit Windows1;\nprocedure Main;\nvar F: TForm;\nbegin\n"
                                                        "  F := TForm.Create(nil);\n  F.Free;\n  ShowMessage('done');\n"
                                                        "end;\nend.\n";
    struct Case {
        QStringList arguments;
        const char* output;  // expected in standard output
    };
    // The first case writes sheet.ksp, which the render, find and dump cases read, so it must stay
    // first.
    const Case cases[] = {
        {sticker + QStringList{"-o", file("sheet.ksp")}, ""},
        {{"render", file("sheet.ksp"), "-o", file("again.png")}, ""},
        {{"find", file("sheet.ksp"), "开业"}, "found page=1"},
        {{"dump", file("sheet.ksp")}, "prepared version="},
        {{"eval", "1+2"}, "3"},
        {{"run", file("windows.pas")}, "done"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const ToolRun run = testrun::runTool(c.arguments, options);
        EXPECT_EQ(run.status, 0) << run.err;
        // An empty expected string is found at position 0, so the first two cases check only the
        // exit status.
        EXPECT_NE(run.out.find(c.output), std::string::npos) << run.out;
    }
    // Shows that render of the prepared file draws exactly the sheet's PNG.
    EXPECT_TRUE(QImage(file("again.png")) == picture) << "the same picture as from the sticker command";
}

TEST_F(DisplayTest, WindowsSayTheyNeedADisplay)
{
    const ToolRun made = testrun::runTool(
        {"sticker", "--ad", "a", "--address", "b", "--phone", "1", "-o", file("sheet.ksp")}, options);
    ASSERT_EQ(made.status, 0) << made.err;

    const ToolRun preview = testrun::runTool({"preview", file("sheet.ksp")}, options);
    EXPECT_EQ(preview.status, 1) << preview.err;
    EXPECT_NE(preview.err.find("tabellomatics preview: no display to open the window on (DISPLAY=" + display.toStdString()
                               + ")"),
              std::string::npos)
        << preview.err;

    const ToolRun program = testrun::runProgram({}, options);
    EXPECT_EQ(program.status, 1) << program.err;
    EXPECT_NE(program.err.find("Tearvello 无法启动：找不到图形显示（DISPLAY=" + display.toStdString() + "）"),
              std::string::npos)
        << program.err;

    // Removes DISPLAY from the child's environment. The erase drops the first pair, which SetUp
    // put there as DISPLAY, so that pair must stay first.
    options.unset.push_back("DISPLAY");
    options.environment.erase(options.environment.begin());
    const ToolRun none = testrun::runTool({"preview", file("sheet.ksp")}, options);
    EXPECT_EQ(none.status, 1) << none.err;
    EXPECT_NE(none.err.find("no display to open the window on (no DISPLAY)"), std::string::npos) << none.err;
}

} // namespace
