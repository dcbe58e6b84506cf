// TKSPreview: the outline tree built from the prepared pages' outline list,
// and jumping to an entry's place when it is clicked.
#include "preview/preview.h"

#include "core/endpages.h"
#include "platform/qtext.h"
#include "streams/units.h"
#include "widgets/scrollbox.h"

#include <QTreeWidget>

#include <charconv>

namespace {

// Item data slots where BuildOutline stores each entry's page index and offset, and OutlineClicked
// reads them back.
constexpr int kPageRole = Qt::UserRole;
constexpr int kOffsetRole = Qt::UserRole + 1;

// A page of -1 marks an entry with no place: OutlineClicked ignores clicks on it because it
// rejects any page below 0.
struct OutlineEntry {
    std::string caption;
    int page = -1;
    int offset = 0;
    int level = 0;
};

// The whole text must be a number, or the fallback is returned: "12" gives 12, while "12x" or ""
// gives the fallback.
int numberOr(std::string_view text, int fallback)
{
    int value = fallback;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : fallback;
}

// "caption\x01page\x01offset\x01level"; missing or unreadable numbers give
// an entry without a page at level 0.
OutlineEntry parseEntry(std::string_view text)
{
    // Splits on every separator. Even empty text yields one empty field, so fields[0] always
    // exists. For example, "Intro\x012\x01150\x011" gives caption Intro, page 2, offset 150 and
    // level 1; fields past the fourth are ignored.
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t sep = text.find('\x01', start);
        fields.push_back(text.substr(start, sep == std::string_view::npos ? std::string_view::npos : sep - start));
        if (sep == std::string_view::npos)
            break;
        start = sep + 1;
    }
    OutlineEntry entry;
    entry.caption = std::string(fields[0]);
    if (fields.size() > 1)
        entry.page = numberOr(fields[1], -1);
    if (fields.size() > 2)
        entry.offset = numberOr(fields[2], 0);
    if (fields.size() > 3)
        entry.level = numberOr(fields[3], 0);
    return entry;
}

} // namespace

// Each entry's tree parent is chosen only from its level compared with the previous entry's level,
// so the list must be in tree order.
void TKSPreview::BuildOutline()
{
    outline_->clear();
    if (!report_)
        return;
    QTreeWidgetItem* previous = nullptr;
    int previousLevel = 0;
    for (const std::string& text : report_->EndPages.Outline) {
        const OutlineEntry entry = parseEntry(text);
        QTreeWidgetItem* parent = nullptr;
        // A deeper entry becomes a child of the previous one, however many levels it skips: a
        // level 3 entry after a level 0 entry is still one step down.
        if (previous && entry.level > previousLevel) {
            parent = previous;
        } else if (previous && entry.level == previousLevel) {
            parent = previous->parent();
        } else if (previous) {
            // A shallower entry climbs previousLevel - level + 1 parents. For example, a level 1
            // entry after a level 3 entry climbs 3 times from the previous item, which reaches the
            // level 0 item. Reaching null makes the entry top level.
            parent = previous;
            for (int up = previousLevel - entry.level + 1; up > 0 && parent; --up)
                parent = parent->parent();
        }
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(outline_);
        item->setText(0, platform::toQString(entry.caption));
        item->setData(0, kPageRole, entry.page);
        item->setData(0, kOffsetRole, entry.offset);
        previous = item;
        previousLevel = entry.level;
    }
    outline_->expandAll();
    // The outline is shown only when there is at least one entry.
    ShowOutline(outline_->topLevelItemCount() > 0);
}

void TKSPreview::OutlineClicked(QTreeWidgetItem* item)
{
    if (!report_ || !item)
        return;
    const int page = item->data(0, kPageRole).toInt();
    // The page must exist both among the prepared pages and in the layout, which is indexed from
    // 0.
    if (page < 0 || page >= PageCount() || page >= static_cast<int>(layout_.size()))
        return;
    // Forced to change, so the page's top is scrolled into place even when
    // it is the current page already.
    currentPage_ = -1;
    // SetCurrentPage counts pages from 1.
    SetCurrentPage(page + 1);

    const TKSEndPage& prepared = *report_->EndPages.Page(page);
    const graphics::Rect& r = layout_[static_cast<std::size_t>(page)];
    // The height of this page's slot in the layout, from the previous page's bottom to this one's
    // bottom.
    const int layoutHeight = r.bottom - (page > 0 ? layout_[static_cast<std::size_t>(page - 1)].bottom : 0);
    const int pageHeight = roundHalfEven(PagePixels(report_->EndPages, page).cy * zoom_);
    // A zero height would divide by zero below.
    if (pageHeight == 0)
        return;
    // The top margin is stored in thousandths of a millimetre; it and the entry's offset are both
    // scaled by the zoom.
    const int inPage = toScreenPixels(prepared.MarginTop * zoom_, ksutMMThousandths)
                       + roundHalfEven(item->data(0, kOffsetRole).toInt() * zoom_);
    TKSScrollBar& bar = VertScrollBar();
    // Moves on from the page top set above. For example, with inPage 100, layoutHeight 1010 and
    // pageHeight 1000, the bar moves 100 * 1000 / 1000 + 5 = 105 pixels.
    bar.SetPosition(bar.Position() + roundHalfEven(double(inPage) * (layoutHeight - 10) / pageHeight) + 5);
}
