// TKSCustomPrinter: the printer device reports draw on: the selected printer,
// its paper, orientation, bin, colour and duplex, the device settings record,
// the device metrics, and the document and page bracket over a PDF document
// that goes to the printer's queue (or to a file) when it is complete.
#pragma once

#include "documents/pdfdocument.h"
#include "graphics/canvas.h"
#include "platform/error.h"
#include "print/devmode.h"
#include "print/printercanvas.h"
#include "print/printerinfo.h"
#include "print/printtypes.h"

#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace graphics {
class ImageCanvas;
}

namespace print {
}

// A printer that cannot be selected (its queue is gone or the print server
// does not answer). The printer stays on the one selected before.
class EKSPrinterError : public platform::Error {
public:
    using platform::Error::Error;
};

// Printable margins in printer pixels.
struct TKSPrinterMargins {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const TKSPrinterMargins&) const = default;
};

// Every public operation takes the printer's lock, so that a report printing
// on another thread and the user interface can share the process's printer.
// Lengths are tenths of a millimetre (paper) unless a name says pixels.
class TKSCustomPrinter {
public:
    TKSCustomPrinter();
    virtual ~TKSCustomPrinter();
    TKSCustomPrinter(const TKSCustomPrinter&) = delete;
    TKSCustomPrinter& operator=(const TKSCustomPrinter&) = delete;

    // --- The selected printer
    // -1 until one is selected.
    int PrinterIndex() const;
    // Selects an entry of PrinterList() (0: the default printer). Ignored while
    // printing, for a negative index, an index outside the list and the current
    // entry. On another printer the paper of the same size (within a tenth of a
    // millimetre) is selected, else the custom size. Throws EKSPrinterError when
    // the printer cannot be opened; the previous printer stays selected then.
    void SetPrinterIndex(int index);
    // The selected entry's info (null before the first selection).
    std::shared_ptr<TKSPrinterInfo> PrinterInfo() const;

    // --- Paper and settings (applied to the device by TKSPrinter::SetPrinterInfo)
    int PaperSize() const;
    void SetPaperSize(int code);
    TKSPageOrientation Orientation() const;
    void SetOrientation(TKSPageOrientation orientation);
    // A bin code; -1 is the printer's default bin (65535 is stored as -1).
    int Bin() const;
    void SetBin(int bin);
    bool ColorPrint() const;
    void SetColorPrint(bool color);
    TKSDuplex Duplex() const;
    void SetDuplex(TKSDuplex duplex);
    int CustomWidth() const;
    int CustomHeight() const;
    void SetCustomSize(int width, int height);
    // The current paper as it lies (exchanged in landscape): from the printer's
    // list, else the paper table, else (custom size) the custom width/height.
    int PaperWidth() const;
    int PaperHeight() const;
    // True for the printer's custom entry (and the code 256).
    bool IsCustomPaper(int code) const;
    // Printer pixels per screen pixel, from the last FillPrintMetrics.
    double FactorX() const;
    double FactorY() const;

    // --- Device
    // Resolution, physical page and printable area in printer pixels. Without
    // a device (the virtual printer, a printer that cannot be opened) the
    // screen's resolution and no margins.
    graphics::DeviceMetrics DeviceMetrics() const;
    int PixelsPerInchX() const;
    int PixelsPerInchY() const;
    // (left offset, top offset, right margin, bottom margin); all 0 without a device.
    TKSPrinterMargins PrintableMargins() const;
    // False only for a device that prints no colour.
    bool IsColor() const;
    // The device settings record, read from the printer's defaults on first
    // use; nothing for a printer without a device.
    std::optional<TKSDevMode> DevMode() const;
    // Replaces the record: while printing it takes effect at the next BeginPage.
    void SetDevMode(const TKSDevMode& record);

    // --- Document and pages
    std::string Title() const;  // the job's name (GBK)
    void SetTitle(std::string title);
    // Output file (GBK); empty: the printer's queue.
    std::string FileName() const;
    void SetFileName(std::string fileName);
    bool Printing() const;
    bool Aborted() const;
    bool PageOpen() const;
    int PageCount() const;  // pages started in this document
    // Starts a document (ignored while printing): the device settings record
    // applies to its pages. False, with LastError(), when there is nothing to
    // print to (a printer without a device and no FileName).
    bool BeginDoc();
    // Starts a page (when printing and no page is open), with changed settings
    // applied first; the canvas then draws on it.
    void BeginPage();
    void EndPage();
    // Ends the open page and the document; unless aborted the document goes to
    // the queue (or FileName). False, with LastError(), when it could not: the
    // queue refused the job, the file could not be written.
    bool EndDoc();
    // Discards the document: nothing reaches the queue or the file.
    void Abort();
    // The queue's id of the last job EndDoc handed over (0: none).
    int LastJobId() const;

    // --- Documents held back until a whole print job is drawn
    // While holding, EndDoc completes each document but keeps it instead of
    // handing it to the queue, so that a job cancelled or failing half-way
    // leaves nothing in the queue. Switching holding off keeps held documents.
    void SetHoldDocuments(bool hold);
    bool HoldDocuments() const;
    int HeldDocumentCount() const;
    // Hands the held documents to their queues in order. When one is refused,
    // the ones already handed over are taken back out of their queues, the
    // rest are dropped and False is returned with LastError().
    bool SubmitHeldDocuments();
    void DiscardHeldDocuments();
    // The queue ids of the jobs the last SubmitHeldDocuments handed over (or
    // of the last EndDoc without holding).
    std::vector<int> LastJobIds() const;
    // Why the last BeginDoc or EndDoc failed (GBK; empty when they did not).
    std::string LastError() const;

    // The canvas of the printer (created on first use): the current page while
    // a page is open, otherwise a measuring surface of the printer's resolution.
    TKSPrinterCanvas& Canvas();

    // --- For TKSPrinterCanvas: the surface it draws on, and a number that
    // changes whenever that surface is replaced.
    graphics::Canvas& Surface();
    unsigned SurfaceId() const;

protected:
    // Called after another printer was selected, with the size of the paper
    // it now has (as it lies), so that the settings record follows.
    virtual void PrinterChanged(int /*paperWidth*/, int /*paperHeight*/) {}

    void dropContext() const;
    void ensureContext() const;
    void ensureDevMode() const;
    bool hasContext() const;
    documents::PdfPageSetup pageSetup() const;
    int deviceDpi() const;
    int paperSizeAt(int index, bool width) const;
    bool selectQueue(const std::shared_ptr<TKSPrinterInfo>& info);

    mutable std::recursive_mutex mutex_;
    std::shared_ptr<TKSPrinterInfo> info_;
    int index_ = -1;
    int paperSize_ = kA4PaperSize;
    TKSPageOrientation orientation_ = kspoPortrait;
    int bin_ = -1;
    bool colorPrint_ = true;
    TKSDuplex duplex_ = ksdpNone;
    int customWidth_ = 0, customHeight_ = 0;
    double factorX_ = 1, factorY_ = 1;

    mutable std::optional<TKSDevMode> devMode_;
    mutable bool devModeRead_ = false;  // the printer's defaults were asked for
    mutable int defaultBin_ = -1;

    // The device context: metrics of the printer for the current record.
    mutable bool contextValid_ = false;
    mutable bool hasContext_ = false;
    mutable bool deviceColor_ = true;
    mutable graphics::DeviceMetrics metrics_;

    std::string title_;
    std::string fileName_;
    bool printing_ = false;
    bool aborted_ = false;
    bool pageOpen_ = false;
    bool settingsChanged_ = false;
    int pageCount_ = 0;
    std::optional<TKSDevMode> jobDevMode_;  // the record the document started with
    std::shared_ptr<TKSPrinterInfo> jobInfo_;
    std::unique_ptr<documents::PdfDocument> document_;
    struct HeldDocument {
        std::unique_ptr<documents::PdfDocument> document;
        std::shared_ptr<TKSPrinterInfo> info;
        print::JobOptions options;
        std::string title;
    };
    bool holdDocuments_ = false;
    std::vector<HeldDocument> held_;
    std::vector<int> lastJobIds_;
    int lastJobId_ = 0;
    std::string lastError_;

    std::unique_ptr<TKSPrinterCanvas> canvas_;
    std::unique_ptr<graphics::ImageCanvas> measuring_;
    unsigned surfaceId_ = 1;
};
