// A print document as vector PDF: pages of any paper size drawn through the
// engine's canvas (text stays text, fonts embedded), written to a file.
#pragma once

#include "graphics/canvas.h"

#include <memory>
#include <string>

namespace documents {

// One page's paper as it lies (a landscape page is wider than high), in tenths
// of a millimetre; the margins are what the printer cannot mark. The canvas's
// origin is the top-left corner of the printable area, its pixels 1/dpi inch.
struct PdfPageSetup {
    int width = 2100, height = 2970;
    int marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
    bool operator==(const PdfPageSetup&) const = default;
};

class PdfDocument {
public:
    // fileName (GBK) empty: a temporary file that goes with the object.
    PdfDocument(std::string title, std::string fileName, int dpi);
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    // Starts the next page on that paper; false (see error) when the file cannot be written.
    bool beginPage(const PdfPageSetup& setup);
    // The surface of the current page; null before the first page.
    graphics::Canvas* canvas();
    int pageCount() const { return pages_; }
    int dpi() const { return dpi_; }

    // Completes the file; false with error() when it could not be written.
    bool finish();
    // Drops what was drawn: a temporary file is removed, a named file is left
    // as it was before.
    void discard();

    // The local path of the finished file.
    std::string path() const;
    const std::string& error() const { return error_; }

private:
    struct Writer;
    bool open();

    std::string title_;
    std::string fileName_;
    int dpi_;
    int pages_ = 0;
    bool finished_ = false;
    std::string error_;
    std::unique_ptr<Writer> writer_;
};

} // namespace documents
