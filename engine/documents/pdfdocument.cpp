// PDF print documents over QPdfWriter: per-page layouts with the printer's
// margins, painted through PainterCanvas, into a temporary or a named file
// that only appears once the document is complete.
#include "documents/pdfdocument.h"

#include "documents/design_outlines.h"
#include "documents/pdf_tounicode.h"
#include "graphics/painter_canvas.h"
#include "platform/diskpath.h"
#include "platform/qtext.h"

#include <QDir>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTemporaryFile>

#include <algorithm>

namespace platform {

struct PdfDocument::Writer {
    std::unique_ptr<QTemporaryFile> temporary;
    std::unique_ptr<QSaveFile> named;
    std::unique_ptr<PdfTailCapture> capture;  // between the writer and the file
    std::unique_ptr<QPdfWriter> pdf;
    GlyphLog glyphs;
    std::unique_ptr<PainterCanvas> canvas;

    QIODevice* device() { return temporary ? static_cast<QIODevice*>(temporary.get()) : named.get(); }
};

namespace {

// Links the loader of unhinted design outlines into every program that writes
// PDF files: nothing calls it, FreeType's callers reach it by its name.
[[gnu::used]] constexpr bool (*kDesignOutlines)() = &designOutlinesInPdf;

QPageLayout layoutOf(const PdfPageSetup& setup)
{
    const int width = std::max(setup.width, 1);
    const int height = std::max(setup.height, 1);
    // QPageSize keeps papers upright; a wide page is an upright one turned.
    const bool landscape = width > height;
    QPageSize size(QSizeF(std::min(width, height) / 10.0, std::max(width, height) / 10.0), QPageSize::Millimeter,
                   QString(), QPageSize::ExactMatch);
    QMarginsF margins(setup.marginLeft / 10.0, setup.marginTop / 10.0, setup.marginRight / 10.0,
                      setup.marginBottom / 10.0);
    if (setup.marginLeft + setup.marginRight >= width || setup.marginTop + setup.marginBottom >= height
        || std::min({setup.marginLeft, setup.marginTop, setup.marginRight, setup.marginBottom}) < 0)
        margins = {};
    return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, margins,
                       QPageLayout::Millimeter);
}

} // namespace

PdfDocument::PdfDocument(std::string title, std::string fileName, int dpi)
    : title_(std::move(title)), fileName_(std::move(fileName)), dpi_(std::clamp(dpi, 72, 4800))
{
}

PdfDocument::~PdfDocument()
{
    if (!finished_)
        discard();
}

bool PdfDocument::open()
{
    writer_ = std::make_unique<Writer>();
    if (fileName_.empty()) {
        writer_->temporary = std::make_unique<QTemporaryFile>(QDir::tempPath() + "/tabellomatics-XXXXXX.pdf");
        if (!writer_->temporary->open()) {
            error_ = "no temporary file for the print document: " + fromQString(writer_->temporary->errorString());
            writer_.reset();
            return false;
        }
    } else {
        writer_->named = std::make_unique<QSaveFile>(QString::fromStdString(diskPathText(fileName_)));
        if (!writer_->named->open(QIODevice::WriteOnly)) {
            error_ = "the file " + fileName_ + " cannot be written: " + fromQString(writer_->named->errorString());
            writer_.reset();
            return false;
        }
    }
    writer_->capture = std::make_unique<PdfTailCapture>(*writer_->device());
    writer_->pdf = std::make_unique<QPdfWriter>(writer_->capture.get());
    writer_->pdf->setResolution(dpi_);
    writer_->pdf->setTitle(toQString(title_));
    writer_->pdf->setCreator(QStringLiteral("Tabellomatics"));
    return true;
}

bool PdfDocument::beginPage(const PdfPageSetup& setup)
{
    if (finished_)
        return false;
    if (!writer_ && !open())
        return false;
    QPdfWriter& pdf = *writer_->pdf;
    pdf.setPageLayout(layoutOf(setup));
    if (pages_ == 0) {
        writer_->canvas = std::make_unique<PainterCanvas>(pdf, dpi_, dpi_);
        writer_->canvas->setGlyphLog(&writer_->glyphs);
    }
    else
        pdf.newPage();
    ++pages_;
    return true;
}

Canvas* PdfDocument::canvas()
{
    return writer_ && writer_->canvas ? writer_->canvas.get() : nullptr;
}

bool PdfDocument::finish()
{
    if (finished_)
        return error_.empty();
    finished_ = true;
    if (!writer_)
        return error_.empty();
    writer_->capture->startCapture();
    writer_->canvas.reset();  // ends the painter: the PDF is written out
    writer_->pdf.reset();
    // Characters beyond U+FFFF get their text in an update of the file.
    const QByteArray update =
        toUnicodeUpdate(writer_->capture->captured(), writer_->capture->written(), writer_->glyphs);
    bool ok = update.isEmpty() || writer_->device()->write(update) == update.size();
    if (writer_->temporary)
        ok = writer_->temporary->flush() && ok;
    else
        ok = ok ? writer_->named->commit() : (writer_->named->cancelWriting(), false);
    if (!ok)
        error_ = "the print document could not be written: " + fromQString(writer_->device()->errorString());
    return ok;
}

void PdfDocument::discard()
{
    finished_ = true;
    if (!writer_)
        return;
    writer_->canvas.reset();
    writer_->pdf.reset();
    if (writer_->named)
        writer_->named->cancelWriting();
    writer_.reset();  // a temporary file is removed with its object
}

std::string PdfDocument::path() const
{
    if (!writer_)
        return {};
    if (writer_->temporary)
        return writer_->temporary->fileName().toLocal8Bit().toStdString();
    return QString::fromStdString(diskPathText(fileName_)).toLocal8Bit().toStdString();
}

} // namespace platform
