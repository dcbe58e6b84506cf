// Tool input: telling prepared-report files from templates, and preparing a
// template with its errors printed.
#include "report_input.h"
#include "template_input.h"

#include "core/endpages.h"
#include "core/report.h"
#include "platform/dialogs.h"
#include "platform/gbk.h"
#include "platform/uitext_ids.h"
#include "platform/uitexts.h"
#include "streams/stream.h"
#include "platform/diskpath.h"

#include <cstdio>

namespace {

// Prepares the report. On the console the report's error box would be a line
// of its own before the tool's message saying the same: it is held back, and
// only other boxes with the error caption (a script's own) are shown after.
bool prepareQuietly(TKSReport& report)
{
    // Outside console mode the report prepares with its boxes shown as usual.
    if (platform::dialogMode() != platform::DialogMode::Console)
        return report.PrepareReport();
    const std::string errorCaption = platform::loadText(uitext::ErrorCaption);
    std::vector<std::string> held;
    bool prepared = false;
    {
        // The hook lives only for this block, so the held boxes replayed below reach the console
        // boxes rather than this hook.
        platform::ScopedDialogHook hook([&](const platform::DialogRequest& request) {
            // Only the report's error box is held, matched by its caption and error icon, and it
            // is answered with OK as if dismissed.
            if (request.kind == platform::DialogRequest::Kind::Message && request.caption == errorCaption
                && (request.flags & platform::MB_ICONMASK) == platform::MB_ICONERROR) {
                held.push_back(request.text);
                return platform::DialogAnswer{platform::IDOK, {}};
            }
            // Any other box as the console shows it.
            platform::setDialogMode(platform::DialogMode::Console);
            platform::DialogAnswer answer;
            if (request.kind == platform::DialogRequest::Kind::Input) {
                // The input box starts with the default text, and a false inputQuery answers
                // IDCANCEL.
                answer.text = request.defaultText;
                answer.button = platform::inputQuery(request.caption, request.text, answer.text) ? platform::IDOK
                                                                                                 : platform::IDCANCEL;
            } else {
                answer.button = platform::messageBox(request.text, request.caption, request.flags);
            }
            platform::setDialogMode(platform::DialogMode::Hook);
            return answer;
        });
        prepared = report.PrepareReport();
    }
    // When preparing failed, a held text equal to ErrorText is dropped, because
    // PrepareTemplateFile prints ErrorText itself. Other held boxes, such as a script's own, still
    // show in the order they were raised.
    for (const std::string& text : held)
        if (prepared || text != report.ErrorText)
            platform::messageBox(text, errorCaption, platform::MB_ICONERROR);
    return prepared;
}

} // namespace

bool IsPreparedFile(const std::string& path)
{
    // The stream's magic decides; any other content reads as not prepared.
    streams::FileStream file(platform::gbkPathOfDiskName(path), streams::FileStream::Mode::Read);
    return TKSReport::IsPreparedStream(file);
}

bool PrepareTemplateFile(TKSReport& report, const std::string& path, const char* command, bool trusted,
                         const std::vector<DataOption>& data, bool progressWindow)
{
    const std::unique_ptr<streams::Stream> file = OpenTemplateInput(path);
    report.LoadFromStream(*file);
    report.TemplateTrusted = trusted;  // loading cleared it
    report.ShowProgress = progressWindow;
    // Binding and the missing-dataset check need an owner to hold the datasets, so without one the
    // data is not bound. A bad option makes BindDataSources throw, and that is not caught here.
    if (!report.ErrorFlag && report.owner()) {
        BindDataSources(*report.owner(), data);
        const std::vector<std::string> missing = MissingDataSources(report, *report.owner());
        // Every missing dataset is printed before giving up, so one run names them all.
        for (const std::string& name : missing)
            std::fprintf(stderr, "tabellomatics %s: the template reads the dataset %s; give it with --data NAME=FILE\n",
                         command, name.c_str());
        if (!missing.empty())
            return false;
    }
    // A load error skips preparing; in both cases ErrorText is printed.
    if (report.ErrorFlag || !prepareQuietly(report)) {
        std::fprintf(stderr, "tabellomatics %s: %s\n", command, platform::gbkToUtf8(report.ErrorText).c_str());
        return false;
    }
    return true;
}

bool LoadReportInput(TKSReport& report, const std::string& path, const char* command, bool trusted,
                     const std::vector<DataOption>& data, bool progressWindow)
{
    // This stream only tells the two kinds apart. A template is opened again from path by
    // PrepareTemplateFile.
    const std::unique_ptr<streams::Stream> input = OpenTemplateInput(path);
    streams::Stream& file = *input;
    if (TKSReport::IsPreparedStream(file)) {
        // Data given for a prepared report is refused rather than ignored.
        if (!data.empty()) {
            std::fprintf(stderr, "tabellomatics %s: --data is for templates; a prepared report has its data\n", command);
            return false;
        }
        return report.LoadPreparedFromStream(file);
    }
    if (!TKSReport::IsTemplateStream(file)) {
        std::fprintf(stderr, "tabellomatics %s: '%s' is neither a report template nor a prepared report\n", command,
                     path.c_str());
        return false;
    }
    return PrepareTemplateFile(report, path, command, trusted, data, progressWindow);
}

bool CheckPagesReadable(TKSReport& report, const char* command)
{
    TKSEndPages& pages = report.EndPages;
    for (int i = 0; i < pages.Count(); ++i) {
        // A page that is already loaded stays loaded. Other pages are loaded only for the check
        // and then freed again.
        const bool held = pages.Page(i)->LoadedPage() != nullptr;
        try {
            if (!held)
                pages.LoadPage(i, false);
        } catch (const std::exception& error) {
            // Pages are numbered from 1 in the message.
            std::fprintf(stderr, "tabellomatics %s: page %d cannot be read: %s\n", command, i + 1,
                         platform::gbkToUtf8(error.what()).c_str());
            return false;
        }
        if (!held)
            pages.FreePage(i);
    }
    return true;
}
