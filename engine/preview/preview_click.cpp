// TKSPreview: clicks on report objects: hyperlinks ("@page" jumps, "#..."
// does nothing, anything else opens through the desktop), the object's and
// the report's click events, and storing objects a handler modified.
#include "preview/preview.h"

#include "core/endpages.h"
#include "objects/view.h"
#include "preview/drawpanel.h"
#include "preview/shellopen.h"
#include "script/values.h"
#include "values/variant_format.h"

#include <cctype>
#include <charconv>

namespace {

// The page number of an "@" hyperlink's text: blanks trimmed, characters
// before the first digit or "-" and after the last digit dropped, thousands
// separators removed. Nothing when no integer remains.
std::optional<int> hyperlinkPage(std::string text)
{
    auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    std::size_t first = 0;
    while (first < text.size() && !digit(text[first]) && text[first] != '-')
        ++first;
    std::size_t last = text.size();
    while (last > first && !digit(text[last - 1]))
        --last;
    text = text.substr(first, last - first);
    std::erase(text, values::formatSettings().ThousandSeparator);
    int page = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), page);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return page;
}

} // namespace

bool TKSPreview::ObjectClick(TKSView& view, int pageNo, int button, int shift, int& targetPage)
{
    if (!report_)
        return false;
    if (!view.Url.empty()) {
        if (view.Url[0] == '@') {
            if (const std::optional<int> page = hyperlinkPage(view.Url.substr(1)))
                targetPage = *page;
        } else if (view.Url[0] != '#') {
            ShellOpen(view.Url);
        }
    }

    bool handled = false;
    bool modified = false;
    auto* reportView = dynamic_cast<TKSReportView*>(&view);
    if (reportView && reportView->OnPreviewClick) {
        objectmodel::EventArgs args{values::Variant(button), values::Variant(shift), values::Variant(false)};
        reportView->OnPreviewClick(&view, args);
        modified = args.size() > 2 && args[2].toBool();
        handled = true;
    }
    if (report_->OnObjectClick) {
        objectmodel::EventArgs args{makeObjectValue(&view), values::Variant(button), values::Variant(shift),
                                 values::Variant(modified)};
        report_->OnObjectClick(report_, args);
        modified = args.size() > 3 && args[3].toBool();
        handled = true;
    }
    if (modified) {
        // The handler changed the object: the page keeps the change.
        TKSEndPages& pages = report_->EndPages;
        pages.WriteBack(pageNo - 1);
        pages.LoadPage(pageNo - 1, true);
        drawPanel_->Reset();
        if (currentPage_ == targetPage)
            RedrawAll(false);
    }
    return handled;
}
