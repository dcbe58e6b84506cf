// PDF print documents written by the engine's own PDF writer: pages of their
// own paper with the printer's margins, drawn through PdfCanvas and written
// out page by page, fonts embedded once at the end, into a temporary or a
// named file that only appears once the document is complete.
#include "documents/pdfdocument.h"

#include "documents/design_outlines.h"
#include "documents/pdf_canvas.h"
#include "documents/pdf_file.h"
#include "documents/pdf_fonts.h"
#include "documents/pdf_paint_engine.h"
#include "platform/diskpath.h"
#include "platform/fileerror.h"
#include "platform/outputfile.h"
#include "platform/partfiles.h"
#include "platform/qtext.h"

#include <QDir>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace documents {
namespace {

// Objects written last but named from the start.
constexpr int kCatalog = 1, kPageTree = 2, kResources = 3, kInfo = 4;

// Links the loader of unhinted design outlines into every program that writes
// PDF files: outline faces are read through FreeType at their design size.
[[gnu::used]] constexpr bool (*kDesignOutlines)() = &designOutlinesInPdf;

// There are 254 tenths of a millimetre to the inch: 100 (10 mm) at 300 dpi gives 118.1, rounded to
// 118 pixels.
int pixels(double tenthsOfMillimetre, int dpi)
{
    return int(std::lround(tenthsOfMillimetre / 254.0 * dpi));
}

} // namespace

struct PdfDocument::Writer {
    // Outlives the temporary file (members go in reverse order), so that a
    // signal or a time limit ending the run removes it until it is gone.
    std::unique_ptr<platform::PartFileMark> temporaryMark;
    // Exactly one of temporary and named is set by open(); output() picks whichever it is.
    std::unique_ptr<QTemporaryFile> temporary;
    std::unique_ptr<platform::OutputFile> named;
    // Declared before fonts, engine, device and canvas, which each use the objects above them, so
    // destruction in reverse order removes users before what they use.
    std::unique_ptr<PdfFile> file;
    std::unique_ptr<PdfFonts> fonts;
    std::unique_ptr<PdfPaintEngine> engine;
    std::unique_ptr<PdfPageDevice> device;
    std::unique_ptr<PdfCanvas> canvas;
    std::vector<int> pages;
    std::string mediaBox;  // of the open page
    bool pageOpen = false;

    QFileDevice& output() { return temporary ? static_cast<QFileDevice&>(*temporary) : named->device(); }
    std::string writeError() { return platform::fileErrorText(output(), file->systemError()); }

    // Writes the open page's content stream and then its page dictionary under newly reserved
    // numbers, pointing at the page tree and the shared resources that finish() writes under fixed
    // numbers 2 and 3.
    void endPage()
    {
        if (!pageOpen)
            return;
        pageOpen = false;
        const int content = file->reserve();
        file->stream(content, {}, engine->takeContent());
        const int page = file->reserve();
        std::string body = "<</Type/Page/Parent 2 0 R/MediaBox[0 0 " + mediaBox + "]/Resources 3 0 R/Contents ";
        pdf::integer(body, content);
        body += " 0 R>>";
        file->object(page, body);
        pages.push_back(page);
    }
};

PdfDocument::PdfDocument(std::string title, std::string fileName, int dpi)
    : title_(std::move(title)), fileName_(std::move(fileName)), dpi_(std::clamp(dpi, 72, 4800))
{
}

PdfDocument::~PdfDocument()
{
    // A document dropped without finish() loses its file instead of leaving a partial one.
    if (!finished_)
        discard();
}

bool PdfDocument::open()
{
    // Called lazily from the first beginPage(); on failure writer_ is cleared again and error_
    // says why, so a later beginPage() tries once more.
    writer_ = std::make_unique<Writer>();
    if (fileName_.empty()) {
        writer_->temporary = std::make_unique<QTemporaryFile>(QDir::tempPath() + "/tabellomatics-XXXXXX.pdf");
        if (!writer_->temporary->open()) {
            error_ = "no temporary file for the print document: " + platform::fromQString(writer_->temporary->errorString());
            writer_.reset();
            return false;
        }
        writer_->temporaryMark =
            std::make_unique<platform::PartFileMark>(QFile::encodeName(writer_->temporary->fileName()).toStdString());
    } else {
        writer_->named = std::make_unique<platform::OutputFile>(fileName_);
        if (!writer_->named->open()) {
            error_ = writer_->named->error();
            writer_.reset();
            return false;
        }
    }
    writer_->file = std::make_unique<PdfFile>(writer_->output(), kInfo);
    writer_->fonts = std::make_unique<PdfFonts>(*writer_->file);
    writer_->engine = std::make_unique<PdfPaintEngine>(*writer_->file, *writer_->fonts, dpi_);
    writer_->device = std::make_unique<PdfPageDevice>(*writer_->engine);
    return true;
}

bool PdfDocument::beginPage(const PdfPageSetup& setup)
{
    if (finished_)
        return false;
    if (!writer_ && !open())
        return false;
    const int width = std::max(setup.width, 1);
    const int height = std::max(setup.height, 1);
    PdfPageSetup margins = setup;
    // Margins that are negative or leave no room across or down the paper are dropped together,
    // never one side alone.
    if (setup.marginLeft + setup.marginRight >= width || setup.marginTop + setup.marginBottom >= height
        || std::min({setup.marginLeft, setup.marginTop, setup.marginRight, setup.marginBottom}) < 0)
        margins.marginLeft = margins.marginTop = margins.marginRight = margins.marginBottom = 0;
    // Ends the previous page first, so its content holds only what was drawn before this call.
    writer_->endPage();
    // The paper in whole points, as print systems name paper sizes.
    const long long mediaWidth = std::max(1LL, std::llround(width / 254.0 * 72));
    // A4 paper of 2100 by 2970 tenths becomes 595 by 842 points.
    const long long mediaHeight = std::max(1LL, std::llround(height / 254.0 * 72));
    writer_->mediaBox.clear();
    pdf::integer(writer_->mediaBox, mediaWidth);
    writer_->mediaBox += ' ';
    pdf::integer(writer_->mediaBox, mediaHeight);
    const int left = pixels(margins.marginLeft, dpi_), top = pixels(margins.marginTop, dpi_);
    // Pixels come from the rounded points, not from the tenths, so drawing fits the media box: 595
    // points at 300 dpi give 2479 pixels.
    const int paperWidth = int(std::llround(mediaWidth * dpi_ / 72.0));
    const int paperHeight = int(std::llround(mediaHeight * dpi_ / 72.0));
    writer_->engine->startPage(std::max(1, paperWidth - left - pixels(margins.marginRight, dpi_)),
                               std::max(1, paperHeight - top - pixels(margins.marginBottom, dpi_)), QPoint(left, top),
                               double(mediaHeight));
    writer_->pageOpen = true;
    // One canvas serves every page; the engine switches pages underneath it.
    if (!writer_->canvas)
        writer_->canvas = std::make_unique<PdfCanvas>(*writer_->device, *writer_->engine, dpi_);
    ++pages_;
    return true;
}

graphics::Canvas* PdfDocument::canvas()
{
    // Null before the first page and after finish() or discard().
    return writer_ && writer_->canvas ? writer_->canvas.get() : nullptr;
}

bool PdfDocument::finish()
{
    // A second call only repeats the first result; finished_ is set first so beginPage() refuses
    // from here on.
    if (finished_)
        return error_.empty();
    finished_ = true;
    if (!writer_)
        return error_.empty();
    Writer& w = *writer_;
    try {
        w.endPage();
        // Dropping the canvas before the fonts are written also makes canvas() return null from
        // now on.
        w.canvas.reset();
        // Fonts go out only after the last page, so each is embedded once with every glyph the
        // pages used.
        w.fonts->write();
        std::string resources = "<<";
        if (const std::string fonts = w.fonts->resourceEntries(); !fonts.empty())
            resources += "/Font<<" + fonts + ">>";
        if (const std::string xobjects = w.engine->xobjectEntries(); !xobjects.empty())
            resources += "/XObject<<" + xobjects + ">>";
        if (const std::string patterns = w.engine->patternEntries(); !patterns.empty())
            resources += "/Pattern<<" + patterns + ">>";
        resources += ">>";
        // All pages share this one resources dictionary through their "3 0 R" reference.
        w.file->object(kResources, resources);
        std::string tree = "<</Type/Pages/Kids[";
        for (int page : w.pages) {
            pdf::integer(tree, page);
            tree += " 0 R ";
        }
        tree += "]/Count ";
        pdf::integer(tree, static_cast<long long>(w.pages.size()));
        tree += ">>";
        w.file->object(kPageTree, tree);
        w.file->object(kCatalog, "<</Type/Catalog/Pages 2 0 R>>");
        // No dates: the same pages make the same file.
        std::string info = "<</Title";
        pdf::textString(info, platform::toQString(title_).toStdU16String());
        info += "/Creator(Tabellomatics)/Producer(Tabellomatics)>>";
        w.file->object(kInfo, info);
        if (!w.file->finish(kCatalog, kInfo))
            error_ = "the print document could not be written: " + w.writeError();
    } catch (const std::exception& failure) {
        error_ = std::string("the print document could not be written: ") + failure.what();
    }
    bool ok = error_.empty();
    if (ok && w.temporary) {
        errno = 0;
        ok = w.temporary->flush();
        if (!ok)
            error_ = "the print document could not be written: " + platform::fileErrorText(*w.temporary, errno);
    }
    else if (ok && !w.named->commit())
        error_ = w.named->error();
    // A failure that left no message of its own falls back to the file's error text.
    if (!ok && error_.empty())
        error_ = "the print document could not be written: " + w.writeError();
    if (!error_.empty())
        ok = false;
    return ok;
}

void PdfDocument::discard()
{
    finished_ = true;
    if (!writer_)
        return;
    writer_->canvas.reset();
    // Clearing writer_ makes path() return empty and canvas() null, and finished_ keeps the
    // destructor from discarding again.
    writer_.reset();  // an uncommitted or temporary file is removed with its object
}

std::string PdfDocument::path() const
{
    if (!writer_)
        return {};
    // A temporary file's name is already encoded for the local file system; a named file's path is
    // turned into local 8-bit text.
    if (writer_->temporary)
        return QFile::encodeName(writer_->temporary->fileName()).toStdString();
    return QString::fromStdString(platform::diskPathText(fileName_)).toLocal8Bit().toStdString();
}

} // namespace documents
