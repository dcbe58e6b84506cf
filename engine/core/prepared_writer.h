// A prepared-report file (".ksp") written page by page: the header from the
// report, then every page as it is handed over; the page count is filled in
// at the end, so pages may be built, written and released one at a time.
#pragma once

#include "streams/stream.h"

#include <cstdint>

class TKSEndPages;
class TKSReport;

class TKSPreparedFileWriter {
public:
    // Writes the header: compression as the report's prepared pages have it,
    // their backgrounds and outline, the printer, the descriptions and the script.
    TKSPreparedFileWriter(TKSReport& report, streams::Stream& out);

    // Writes the page in the compression the header states (its objects are
    // loaded and written back first unless the report is building).
    void AddPage(TKSEndPages& pages, int index);
    // Puts the page count into the header; the stream stays at its end.
    void Finish();
    int PageCount() const { return pages_; }

private:
    TKSReport& report_;
    streams::Stream& out_;
    bool compressed_;
    std::int64_t countAt_ = 0;
    int pages_ = 0;
};
