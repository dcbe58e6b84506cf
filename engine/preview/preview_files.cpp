// TKSPreview: opening prepared-report files into the preview, saving the
// prepared pages and exporting them through export filters. A file that
// cannot be read leaves the pages as they were.
#include "preview/preview.h"

#include "core/exportfilter.h"
#include "platform/dialogs.h"
#include "platform/gbk.h"
#include "platform/uitexts.h"
#include "preview/drawpanel.h"
#include "streams/stream.h"

#include <filesystem>

namespace {

bool fileExists(const std::string& gbkName)
{
    std::error_code error;
    return std::filesystem::is_regular_file(std::filesystem::u8path(platform::gbkToUtf8(gbkName)), error);
}

void showError(const std::string& text)
{
    platform::messageBox(text, platform::loadText(47206), platform::MB_ICONERROR);
}

// Reads the whole file into a report of its own first: a foreign file shows
// its message there, a damaged one raises, and the shown pages stay intact.
bool readable(const std::string& fileName, TKSCompressionLevel level)
{
    TKSReport trial;
    trial.CompressLevel = level;
    trial.ShowProgress = false;
    try {
        return trial.LoadPreparedReport(fileName);
    } catch (const std::exception& error) {
        showError(error.what());
        return false;
    }
}

} // namespace

std::string ReplaceExtension(const std::string& fileName, const std::string& extension)
{
    // '/' and '.' never occur inside a double-byte GBK character.
    const std::size_t slash = fileName.rfind('/');
    const std::size_t dot = fileName.rfind('.');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    return (hasExtension ? fileName.substr(0, dot) : fileName) + extension;
}

void TKSPreview::LoadFromFiles(const std::vector<std::string>& files)
{
    if (!report_ || files.empty())
        return;
    ready_ = false;
    drawPanel_->Reset();
    try {
        for (std::size_t i = 0; i < files.size(); ++i) {
            const std::string& file = files[i];
            if (!fileExists(file) || !readable(file, report_->CompressLevel))
                continue;
            if (i == 0) {
                report_->LoadPreparedReport(file);
                PagesFromFile = true;
                continue;
            }
            // Appended pages join the first file's report: its title stays.
            const TKSReportInfo info = report_->ReportInfo;
            streams::FileStream stream(file, streams::FileStream::Mode::Read);
            report_->LoadPreparedFromStream(stream, true);
            report_->ReportInfo = info;
        }
    } catch (const std::exception& error) {
        showError(error.what());
    }
    Connect(report_);
}

void TKSPreview::SaveToFile(const std::string& fileName, int filterIndex)
{
    if (!report_)
        return;
    ready_ = false;
    const std::vector<TKSExportFilter*> filters = ExportFilters();
    if (filterIndex <= 1) {
        try {
            report_->SavePreparedReport(ReplaceExtension(fileName, ".ksp"));
        } catch (const std::exception& error) {
            showError(error.what());
        }
    } else if (filterIndex - 2 < static_cast<int>(filters.size())) {
        exportPages(fileName, *filters[static_cast<std::size_t>(filterIndex - 2)]);
    }
    TakeReport(report_);
    RedrawAll(false);
}

void TKSPreview::ExportToFile(const std::string& fileName, TKSExportFilter& filter)
{
    if (!report_)
        return;
    ready_ = false;
    exportPages(fileName, filter);
    TakeReport(report_);
    RedrawAll(false);
}

void TKSPreview::exportPages(const std::string& fileName, TKSExportFilter& filter)
{
    try {
        report_->ExportTo(filter, ReplaceExtension(fileName, filter.ExtensionMask().substr(1)));
    } catch (const std::exception& error) {
        showError(error.what());
    }
}
