// tabellomatics design: the template designer on a template file (or a new
// template), as a window of its own.
#include "command.h"
#include "tool_application.h"

#include "designer/designerwindow.h"
#include "designer/install.h"
#include "platform/dialogs.h"
#include "platform/gbk.h"
#include "platform/outputfile.h"
#include "preview/report_windows_impl.h"
#include "platform/diskpath.h"

#include <QApplication>
#include <QFileDevice>
#include <QPointer>
#include <QTimer>

#include <cstdio>
#include <string>

namespace {

struct DesignOptions {
    std::string input;       // UTF-8; empty: a new template
    std::string screenshot;  // PNG of the window once shown; the window then closes
};

// Accepts one positional input, which may not be empty or start with '-', and --screenshot with
// the value after it; a second input or any other option fails.
bool parseArguments(int argc, char** argv, DesignOptions& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--screenshot" && i + 1 < argc)
            options.screenshot = argv[++i];
        else if (options.input.empty() && !arg.empty() && arg[0] != '-')
            options.input = arg;
        else
            return false;
    }
    return true;
}

// Once the window is up, writes its picture and closes it without asking.
void screenshotWhenShown(QPointer<designer::DesignerWindow> window, const std::string& path, int& status)
{
    // The shot is taken 200 ms after this call; the QPointer check skips everything if the window
    // is already gone, and status is the caller's local, which lives until exec returns.
    QTimer::singleShot(200, [window, path, &status] {
        if (!window)
            return;
        platform::OutputFile out(platform::gbkPathOfDiskName(path));
        // Opening, saving the PNG and committing are tried in order, and any failure sets status
        // 1; the window is still hidden and the application still quits.
        if (!out.open() || !window->grab().save(&out.device(), "PNG") || !out.commit()) {
            std::fprintf(stderr, "tabellomatics design: cannot write '%s'\n", path.c_str());
            status = 1;
        }
        window->hide();
        window->deleteLater();
        QApplication::quit();
    });
}

int design(int argc, char** argv)
{
    DesignOptions options;
    if (!parseArguments(argc, argv, options)) {
        std::fprintf(stderr, "usage: tabellomatics design [FILE.ksf] [--screenshot OUT.png]\n");
        return 2;
    }
    // The application exists before the report windows and designer are installed and Qt dialogs
    // are chosen, all ahead of opening the designer.
    auto app = MakeWindowApplication("design");
    InstallReportWindows();
    designer::InstallReportDesigner();
    platform::setDialogMode(platform::DialogMode::Qt);
    QPointer<designer::DesignerWindow> window = designer::OpenDesigner(platform::gbkPathOfDiskName(options.input));
    int status = 0;
    if (!options.screenshot.empty())
        screenshotWhenShown(window, options.screenshot, status);
    // When the window closes, the quit is queued for the next event loop turn rather than called
    // inside the closed signal.
    QObject::connect(window, &designer::DesignerWindow::closed, [] { QTimer::singleShot(0, [] { QApplication::quit(); }); });
    QApplication::exec();
    // 0 unless a screenshot could not be written.
    return status;
}

const ToolCommandRegistration registration(
    {"design", "[FILE.ksf] [--screenshot OUT.png]",
     "opens the template designer on a template file (or a new template); F5 previews it with the data bound "
     "in the designer; --screenshot writes the window as PNG and closes it",
     &design});

} // namespace
