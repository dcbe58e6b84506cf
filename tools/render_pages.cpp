// Prepared pages drawn into PNG files as the preview shows them.
#include "render_pages.h"

#include "core/endpages.h"
#include "core/report.h"
#include "graphics/image_canvas_png.h"
#include "platform/fileerror.h"
#include "platform/gbk.h"
#include "platform/outputfile.h"
#include "streams/units.h"
#include "platform/diskpath.h"

#include <QFileDevice>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

// OUT.png for one page; OUT-1.png, OUT-2.png ... for several.
std::string pageFileName(const std::string& output, int page, int pageCount)
{
    if (pageCount == 1)
        return output;
    std::filesystem::path path(output);
    const std::string extension = path.has_extension() ? path.extension().string() : ".png";
    path.replace_extension();
    return path.string() + "-" + std::to_string(page) + extension;
}

} // namespace

int RenderPreparedPages(TKSReport& report, const std::string& output, int dpi)
{
    TKSEndPages& pages = report.EndPages;
    if (pages.Count() == 0) {
        std::fprintf(stderr, "tabellomatics: no pages to draw\n");
        return 1;
    }
    const double factor = dpi / 96.0;
    // Every page's file waits finished but uncommitted until the last page is
    // drawn: a failure on any page leaves no page file (and every older file) as it was.
    std::vector<std::unique_ptr<platform::OutputFile>> files;
    for (int i = 0; i < pages.Count(); ++i) {
        TKSEndPage& page = *pages.Page(i);
        const double width = std::max(1.0, std::nearbyint(page.PageWidth / 254.0 * dpi));
        const double height = std::max(1.0, std::nearbyint(page.PageHeight / 254.0 * dpi));
        if (width * height > kMaxRasterPixels) {
            std::fprintf(stderr,
                         "tabellomatics: page %d would be a %.0f x %.0f pixel image at %d dpi (at most %lld "
                         "megapixels): use a lower --dpi\n",
                         i + 1, width, height, dpi, static_cast<long long>(kMaxRasterPixels / 1000000));
            return 1;
        }
        // A page whose objects cannot be read is an error, not a blank picture.
        try {
            pages.LoadPage(i, true);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "tabellomatics: page %d cannot be read: %s\n", i + 1,
                         platform::gbkToUtf8(error.what()).c_str());
            return 1;
        }
        graphics::ImageCanvas canvas(static_cast<int>(width), static_cast<int>(height));
        pages.DrawBackground(i, canvas, {0, 0}, factor);
        pages.DrawPage(i, canvas, {0, 0, static_cast<int>(width), static_cast<int>(height)});
        pages.FreePage(i);
        const std::string file = pageFileName(output, i + 1, pages.Count());
        auto out = std::make_unique<platform::OutputFile>(platform::gbkPathOfDiskName(file));
        errno = 0;
        if (!out->open() || !graphics::writePng(canvas, *out)) {
            const int systemError = errno;  // of the write that stopped part-way, if one did
            std::string reason = out->reason();
            if (reason.empty())
                reason = out->device().error() != QFileDevice::NoError || systemError != 0
                             ? platform::fileErrorText(out->device(), systemError)
                             : std::string("the picture could not be made");
            std::fprintf(stderr, "tabellomatics: cannot write '%s': %s\n", file.c_str(),
                         platform::gbkToUtf8(reason).c_str());
            return 1;
        }
        files.push_back(std::move(out));
    }
    std::vector<platform::OutputFile*> all;
    for (auto& file : files)
        all.push_back(file.get());
    if (platform::OutputFile* failed = platform::OutputFile::commitAll(all)) {
        std::fprintf(stderr, "tabellomatics: cannot write '%s': %s\n", platform::diskPathText(failed->path()).c_str(),
                     platform::gbkToUtf8(failed->reason()).c_str());
        return 1;
    }
    return 0;
}
