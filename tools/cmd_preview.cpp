// tabellomatics preview: the preview window on a prepared-report file, or on
// a template prepared first, so a ".ksp" can be viewed without the program.
#include "command.h"
#include "report_input.h"
#include "tool_application.h"
#include "tool_program.h"

#include "core/report.h"
#include "platform/dialogs.h"
#include "platform/gbk.h"
#include "platform/outputfile.h"
#include "preview/previewform.h"
#include "preview/report_windows_impl.h"
#include "platform/diskpath.h"

#include <QApplication>
#include <QFileDevice>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

struct PreviewOptions {
    std::string input;
    std::string screenshot;  // PNG of the window once shown; the window then closes
    bool trusted = false;    // the user vouches for the template's script
};

bool parseArguments(int argc, char** argv, PreviewOptions& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--screenshot" && i + 1 < argc)
            options.screenshot = argv[++i];
        else if (arg == "--trusted")
            options.trusted = true;
        else if (options.input.empty() && !arg.empty() && arg[0] != '-')
            options.input = arg;
        else
            return false;
    }
    return !options.input.empty();
}

TKSPreviewForm* openPreviewForm()
{
    for (objectmodel::Component* component : objectmodel::screen::components())
        if (auto* form = dynamic_cast<TKSPreviewForm*>(component); form && form->widget() && form->widget()->isVisible())
            return form;
    return nullptr;
}

// Once the window is up, writes its picture and closes it.
void screenshotWhenShown(const std::string& path, int& status)
{
    QTimer::singleShot(0, [path, &status] {
        TKSPreviewForm* form = openPreviewForm();
        if (!form) {
            screenshotWhenShown(path, status);
            return;
        }
        QApplication::processEvents();
        platform::OutputFile out(platform::gbkPathOfDiskName(path));
        if (!out.open() || !form->widget()->grab().save(&out.device(), "PNG") || !out.commit()) {
            std::fprintf(stderr, "tabellomatics preview: cannot write '%s'\n", path.c_str());
            status = 1;
        }
        form->ExitClick();
    });
}

int preview(int argc, char** argv)
{
    PreviewOptions options;
    if (!parseArguments(argc, argv, options)) {
        std::fprintf(stderr, "usage: tabellomatics preview FILE.ksp|FILE.ksf [--screenshot OUT.png] [--trusted]\n");
        return 2;
    }
    if (!std::filesystem::exists(options.input)) {
        std::fprintf(stderr, "tabellomatics preview: cannot read '%s'\n", options.input.c_str());
        return 1;
    }
    auto app = MakeWindowApplication("preview");
    InstallReportWindows();
    TKSReport report;
    // Preparing shows the progress window: its Cancel ends a long run or a
    // script in a loop.
    if (!LoadReportInput(report, options.input, "preview", options.trusted, {}, true))
        return 1;
    if (report.EndPages.Count() == 0) {
        std::fprintf(stderr, "tabellomatics preview: '%s' has no pages\n", options.input.c_str());
        return 1;
    }
    if (!CheckPagesReadable(report, "preview"))
        return 1;
    // Errors while reading were printed; the window's own messages (a file
    // opened from it that is no report...) are real message boxes.
    platform::setDialogMode(platform::DialogMode::Qt);
    int status = 0;
    if (!options.screenshot.empty())
        screenshotWhenShown(options.screenshot, status);
    report.ModalPreview = true;
    report.ShowPreparedReport();
    return status;
}

const ToolCommandRegistration registration(
    {"preview", "FILE.ksp|FILE.ksf [--screenshot OUT.png] [--trusted]",
     "opens the preview window on prepared pages (a template is prepared first; --trusted: its script may "
     "change files); --screenshot writes the window as PNG and closes it",
     &preview, kAcceptsTimeout});

} // namespace
