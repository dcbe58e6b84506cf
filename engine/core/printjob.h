// TKSPrintJob: one print job over a report's prepared pages: the printer set
// up for each page's paper, every selected page placed, scaled and drawn on
// the printer in order of copies and collation, new documents where the paper
// changes or the report asks for them, progress and cancel.
#pragma once

#include "core/report.h"
#include "core/report_error.h"
#include "graphics/canvas.h"
#include "print/printtypes.h"

#include <string>
#include <vector>

class TKSEndPage;
class TKSPrinter;

// The printer or its queue refused the job; nothing of the job was printed.
class EKSPrintJobError : public EKSReportError {
public:
    using EKSReportError::EKSReportError;
};

class TKSPrintJob {
public:
    TKSPrintJob(TKSReport& report, TKSPrinter& printer);

    // Prints the pages (1-based numbers, in this order, repeats allowed;
    // numbers outside the prepared pages are passed over) that the parity
    // keeps: ksppOdd the odd-numbered, ksppEven the even-numbered ones. The
    // documents go to the queue only once every page is drawn: False when the
    // report was terminated meanwhile (then nothing reaches the queue).
    // EKSPrintJobError when the printer or its queue refuses.
    bool Run(const std::vector<int>& pageNumbers, int copies, bool collate, TKSPrintParity parity);

    // The queue's ids of the jobs handed over.
    const std::vector<int>& JobIds() const { return jobIds_; }
    // Set when the queue took the job but will not print it yet (stopped).
    const std::string& Warning() const { return warning_; }

    // The printer document's title: the report title, else the report's file
    // name without folder, else "Untitled".
    static std::string DocumentTitle(const TKSReport& report);

private:
    // The paper a page asks the printer for.
    struct PaperRequest {
        int code = 0, width = 0, height = 0;
        TKSPageOrientation orientation = kspoPortrait;
        int bin = kDefaultPaperBin;
        TKSDuplex duplex = ksdpNone;
        bool operator==(const PaperRequest&) const = default;
    };

    bool keeps(int index) const;
    void runCollated(int copies);
    void runUncollated(int copies);
    // After a printed page: a document of its own when the report asks for
    // one per page; the position to continue after.
    std::size_t endPrintedPage(std::size_t position);
    void checkQueue();
    void setUpFirstDocument();
    PaperRequest requestOf(const TKSEndPage& page) const;
    void applyPaper(const PaperRequest& request);
    void printPage(int index);
    void beginDocument();
    void endDocument();
    void finish(bool completed);
    graphics::Rect pageRect(const TKSPrintMetrics& metrics) const;
    void drawBackground(const TKSEndPage& page, const graphics::Rect& pageRect);

    TKSReport& report_;
    TKSPrinter& printer_;
    std::vector<int> sequence_;  // page indexes in print order
    TKSPrintParity parity_ = ksppAll;
    PaperRequest current_;       // what the open document was set up with
    bool printedAny_ = false;
    int lastIndex_ = -1;
    std::vector<int> jobIds_;
    std::string warning_;
};
