// The template half of `tabellomatics dump`: the header, each template page's
// class, name and paper, each object's geometry, flags and design text.
#include "dump_format.h"

#include "core/report.h"
#include "core/reportpage.h"
#include "objects/view.h"
#include "platform/gbk.h"
#include "streams/streamio.h"

#include <cstdio>

namespace {

// Reads past the leading string, takes the next 16-bit word as the version, then seeks back to
// where it started, so LoadFromStream reads the whole header again from the same position.
std::uint16_t storedVersion(streams::Stream& s)
{
    const std::int64_t start = s.position();
    readString(s);
    const std::uint16_t version = readWord(s);
    s.seek(start);
    return version;
}

// Only a TKSReportPage has paper, so other page classes get just index, class and name. A report
// page adds its size, orientation, margins joined as "left,top,right,bottom", bin and column
// count.
void dumpPage(const TKSCustomPage& page, int index, std::ostream& out)
{
    DumpLine line("page");
    line.field("index", index).text("class", page.className()).text("name", page.Name());
    if (const auto* p = dynamic_cast<const TKSReportPage*>(&page)) {
        const std::string margins = std::to_string(p->MarginLeft) + "," + std::to_string(p->MarginTop) + ","
                                  + std::to_string(p->MarginRight) + "," + std::to_string(p->MarginBottom);
        line.field("size", p->PageSize)
            .field("width", p->PageWidth)
            .field("height", p->PageHeight)
            .field("orientation", p->PageOrientation)
            .raw("margins", margins)
            .field("bin", p->PageBin)
            .field("columns", p->ColumnCount());
    }
    out << line;
}

void dumpObject(const TKSView& view, int pageIndex, std::ostream& out)
{
    char flags[16];
    // Eight hex digits, so a value of 255 prints as 0x000000FF. The buffer holds those 10
    // characters and the terminating zero with room to spare.
    std::snprintf(flags, sizeof flags, "0x%08X", static_cast<unsigned>(view.Flags));
    out << DumpLine("object")
               .field("page", pageIndex)
               .field("type", view.ObjectType)
               .text("class", view.className())
               .text("name", view.Name())
               .field("left", view.umLeft)
               .field("top", view.umTop)
               .field("width", view.umWidth)
               .field("height", view.umHeight)
               .raw("flags", flags);
    // Each Memo line goes on its own indented line, always quoted, so blank or empty lines stay
    // visible.
    for (const std::string& line : view.Memo)
        out << "  text " << quoteDumpValue(platform::gbkToUtf8(line), true) << '\n';
}

} // namespace

int dumpTemplate(streams::Stream& s, std::ostream& out)
{
    // Checked before anything is read, so a stream of another kind gives this message and status 1
    // instead of a load error.
    if (!TKSReport::IsTemplateStream(s)) {
        std::fprintf(stderr, "tabellomatics dump: neither a report template nor a prepared report\n");
        return 1;
    }
    // Taken before LoadFromStream consumes the stream.
    const std::uint16_t version = storedVersion(s);
    TKSReport report;
    report.LoadFromStream(s);
    // A failed load sets ErrorFlag instead of throwing. The message goes to stderr after standard
    // output is flushed.
    if (report.ErrorFlag) {
        out.flush();
        std::fprintf(stderr, "tabellomatics dump: %s\n", platform::gbkToUtf8(report.ErrorText).c_str());
        return 1;
    }
    // Counted over all pages first because the header line that reports the total comes before any
    // page line.
    std::size_t objects = 0;
    for (int i = 0; i < report.Pages.Count(); ++i)
        objects += report.Pages.Page(i)->Objects().size();
    out << DumpLine("template")
               .field("version", version)
               .raw("title", quoteDumpValue(platform::gbkToUtf8(report.ReportInfo.ReportTitle), true))
               .field("pages", report.Pages.Count())
               .field("objects", static_cast<long long>(objects))
               .field("script_lines", static_cast<long long>(report.Script.size()))
               .field("strict_nulls", report.StrictNulls() ? 1 : 0)
               .field("report_flags", report.ReportFlags);
    // Each page line is followed directly by that page's object lines.
    for (int i = 0; i < report.Pages.Count(); ++i) {
        const TKSCustomPage& page = *report.Pages.Page(i);
        dumpPage(page, i, out);
        for (const TKSView* view : page.Objects())
            dumpObject(*view, i, out);
    }
    return 0;
}
