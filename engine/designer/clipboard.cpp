/*
 * Writes views to clipboard records and recreates them on a page, giving each pasted object a name
 * no other object in the report has. objectRecords writes each view as its type, class name, an
 * end-position placeholder patched after the body, a zero page byte and the view's own stream.
 * pasteRecords reads the same layout and uses the end position to skip records it cannot create.
 * It shifts the positions of the rest and adopts them onto the page, after which nameNewViews
 * renames them all together.
 */
#include "designer/clipboard.h"

#include "objects/custompage.h"
#include "objects/reportcontext.h"
#include "objects/viewfactory.h"
#include "platform/gbk.h"
#include "streams/stream.h"
#include "streams/streamio.h"

#include <unordered_map>
#include <unordered_set>

namespace designer {

namespace {

// More objects than this in one paste come from damaged or hostile data.
constexpr int kMaxPasted = 100000;

// Collects the objects of every other page of the parent report, then this page's own; a page with
// no parent report yields its own objects alone.
std::vector<TKSView*> allViews(const TKSCustomPage& page)
{
    std::vector<TKSView*> views;
    const TKSReportContext* report = page.ParentReport;
    const int pages = report ? report->PageCount() : 0;
    for (int i = 0; i < pages; ++i)
        if (const TKSCustomPage* other = report->Page(i); other && other != &page)
            views.insert(views.end(), other->Objects().begin(), other->Objects().end());
    views.insert(views.end(), page.Objects().begin(), page.Objects().end());
    return views;
}

} // namespace

std::string objectRecords(const std::vector<TKSView*>& views)
{
    streams::MemoryStream s;
    for (TKSView* view : views) {
        writeByte(s, view->ObjectType);
        writeString(s, view->className());
        // The end position is known only after the body is written, so a placeholder is reserved
        // now and patched with the stream position afterwards.
        const std::int64_t end = writeEndPositionPlaceholder(s);
        // The page byte is written as 0; pasteRecords reads it and ignores it.
        writeByte(s, 0);
        view->SaveToStream(s);
        patchEndPosition(s, end);
    }
    return s.toString();
}

void nameNewViews(TKSCustomPage& page, const std::vector<TKSView*>& views)
{
    // The views being named are kept out of the taken set, so their loaded names do not block the
    // names they are about to get.
    const std::unordered_set<const TKSView*> fresh(views.begin(), views.end());
    std::unordered_set<std::string> taken;
    for (const TKSView* view : allViews(page))
        if (!fresh.count(view))
            taken.insert(platform::upperCase(view->Name()));
    std::unordered_map<std::string, int> next;  // per base name: the number to try first
    for (TKSView* view : views) {
        // Counters persist per base name across the loop. Three pasted Memo views, with Memo1 and
        // Memo2 taken, try Memo1 once and then become Memo3, Memo4 and Memo5.
        int& n = next.try_emplace(view->BaseName, 1).first->second;
        std::string name;
        do
            name = view->BaseName + std::to_string(n++);
        while (taken.count(platform::upperCase(name)));
        // Names are compared case-insensitively through upper case, and each new name is reserved
        // at once so later views skip it.
        taken.insert(platform::upperCase(name));
        view->SetName(name);
    }
}

std::vector<TKSView*> pasteRecords(TKSCustomPage& page, std::string_view records, int dx, int dy)
{
    std::vector<TKSView*> pasted;
    streams::MemoryStream s(records);
    try {
        // Reading stops at the end of the data or after kMaxPasted objects, whichever comes first.
        while (s.position() < s.size() && int(pasted.size()) < kMaxPasted) {
            const int type = readByte(s);
            const std::string className = readString(s);
            const std::int64_t end = readInteger(s);
            // An end position not past the current one, or beyond the data, could loop or read
            // outside the record, so reading stops there.
            if (end <= s.position() || end > s.size())
                break;  // damaged: what follows cannot be framed
            readByte(s);  // the page it came from
            std::unique_ptr<TKSView> view;
            try {
                // An unknown class leaves view empty, so its record is skipped through its end
                // position below.
                view = CreateView(type, className);
            } catch (const EKSClassNotFound&) {
            }
            // Band records are read past but never pasted.
            if (view && !view->IsBand) {
                view->LoadFromStream(s);
                view->AutoName = false;
                // The offsets are added in 64 bits and then clamped, so a shift near the int range
                // cannot overflow.
                view->umLeft = TKSView::ClampedLength(std::int64_t(view->umLeft) + dx);
                view->umTop = TKSView::ClampedLength(std::int64_t(view->umTop) + dy);
                pasted.push_back(&page.Adopt(std::move(view)));
            }
            // Seeking to the recorded end keeps the records framed even when LoadFromStream reads
            // less or more than the body.
            s.seek(end);
        }
    } catch (const std::exception&) {
        // A record cut short: the objects read before it stay.
    }
    // Naming also runs after an exception, over whatever was adopted before it.
    nameNewViews(page, pasted);
    return pasted;
}

} // namespace designer
