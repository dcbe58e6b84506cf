// The preview's text search: the dialog, continuing from the search page and
// resume point, and showing a find (scrolled into view, marked inverted).
#include "preview/preview_search.h"

#include "core/report.h"
#include "platform/gbk.h"
#include "platform/scopeexit.h"
#include "preview/drawpanel.h"
#include "preview/pagesearch.h"
#include "preview/preview.h"
#include "preview/progress.h"
#include "preview/searchform.h"
#include "preview/textmatch.h"
#include "streams/units.h"
#include "widgets/scrollbar.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRadioButton>

#include <algorithm>
#include <memory>

namespace {

constexpr int kGap = 10;

// The searched text as a message quotes it: at most 30 characters, then "…".
std::string quoted(const std::string& text)
{
    std::size_t end = 0;
    for (int characters = 0; end < text.size() && characters < 30; ++characters)
        end += platform::charLength(text, end);
    const std::string shown = end < text.size() ? text.substr(0, end) + platform::utf8ToGbk("…") : text;
    return platform::utf8ToGbk("“") + shown + platform::utf8ToGbk("”");
}

// The progress window of a search that takes more than a moment: it shows
// how many pages are searched, and its Cancel ends the search at the next
// page. It is modal, so that nothing else (closing the preview, another
// search) can run while the search's pages are loaded.
class SearchProgress {
public:
    bool stopped()
    {
        ++pages_;
        if (!form_ && clock_.elapsed() < quietMilliseconds)
            return false;
        if (!form_) {
            form_ = std::make_unique<TKSProgressForm>();
            form_->SetCaption(platform::utf8ToGbk("查找"));
            if (QWidget* window = form_->widget())
                window->setWindowModality(Qt::ApplicationModal);
            form_->Show();
        }
        form_->SetLine1(platform::utf8ToGbk("已查找 ") + std::to_string(pages_) + platform::utf8ToGbk(" 页"));
        QCoreApplication::processEvents();
        return form_->modalResult() == hostui::mrCancel;
    }

    bool cancelled() const { return form_ && form_->modalResult() == hostui::mrCancel; }
    TKSProgressForm* form() const { return form_.get(); }

    static inline qint64 quietMilliseconds = 300;

private:
    QElapsedTimer clock_ = [] {
        QElapsedTimer clock;
        clock.start();
        return clock;
    }();
    std::unique_ptr<TKSProgressForm> form_;
    int pages_ = 0;
};

// The progress window of the search running now (tests press its Cancel).
TKSProgressForm* runningSearchProgress = nullptr;

} // namespace

TKSProgressForm* PreviewSearchProgress() { return runningSearchProgress; }

void SetPreviewSearchProgressDelay(int milliseconds) { SearchProgress::quietMilliseconds = std::max(milliseconds, 0); }

void PreviewFind(TKSPreview& preview)
{
    if (!preview.Report())
        return;
    TKSPreviewSearch& search = preview.Search;
    {
        TKSPreviewSearchForm form;
        form.chkCaseSensitive->setChecked(search.CaseSensitive);
        form.chkWholewords->setChecked(search.WholeWords);
        form.SetSearchText(search.Text);
        if (form.showModal() != hostui::mrOk)
            return;
        search.CaseSensitive = form.chkCaseSensitive->isChecked();
        search.WholeWords = form.chkWholewords->isChecked();
        search.Typed = form.SearchText();
        search.Text = SearchKey(search.Typed, search.CaseSensitive);
        if (form.rdbFromFirst->isChecked()) {
            search.Page = 0;
            search.ResumePoint = 0;
        } else if (preview.CurrentPage() != search.Page + 1) {
            search.Page = preview.CurrentPage() - 1;
            search.ResumePoint = 0;
        }
    }
    preview.FindNext();
}

void PreviewFindNext(TKSPreview& preview)
{
    TKSReport* report = preview.Report();
    if (!report)
        return;
    TKSPreviewSearch& search = preview.Search;
    search.Found = false;
    // Searched pages give their objects back; nothing may point into them.
    preview.DrawPanel().Reset();
    SearchProgress progress;
    TKSTextQuery query{search.Text, search.CaseSensitive, search.WholeWords};
    query.Stopped = [&progress] {
        const bool stop = progress.stopped();
        runningSearchProgress = progress.form();
        return stop;
    };
    platform::ScopeExit forget([] { runningSearchProgress = nullptr; });
    const std::optional<TKSTextFind> found = FindInPages(report->EndPages, query, search.Page, search.ResumePoint);
    if (progress.cancelled()) {
        // The next search goes on from the page where this one stopped.
        preview.SetStatusText(TKSPreview::kMessagePanel, platform::utf8ToGbk("查找已取消"));
        return;
    }
    if (!found) {
        // Said where the user looks, without a box to close before going on.
        const std::string typed = search.Typed.empty() ? search.Text : search.Typed;
        preview.SetStatusText(TKSPreview::kMessagePanel, platform::utf8ToGbk("找不到") + quoted(typed));
        return;
    }
    preview.SetStatusText(TKSPreview::kMessagePanel, {});
    search.Found = true;
    search.FoundRect = found->Bounds;
    preview.ShowFound(found->Page, found->Bounds);
}

void TKSPreview::ShowFound(int index, const graphics::Rect& found)
{
    if (!report_ || index < 0 || index >= PageCount())
        return;
    // Pending resizes lay the pages out again (and scroll to the current
    // page's top); they run before the find is scrolled to, not after.
    QCoreApplication::processEvents();
    currentPage_ = index + 1;
    UpdateStatus();
    const graphics::Rect layout = PageLayoutRect(index);
    const double z = zoom_;
    const int left = roundHalfEven(found.left * z), top = roundHalfEven(found.top * z);
    const int w = roundHalfEven((found.right - found.left) * z);
    const int h = roundHalfEven((found.bottom - found.top) * z);
    const int panelWidth = drawPanel_->width(), panelHeight = drawPanel_->height();
    const int x = left + layout.left;
    const int y = top + kGap;
    {
        // The find's page stays current whatever page the view's top now crosses.
        platform::ScopedValue placing(placingPage_, true);
        VertScrollBar().SetPosition(y > panelHeight - h ? layout.top + y + h - panelHeight - kGap : layout.top - kGap);
        HorzScrollBar().SetPosition(x > panelWidth - w ? layout.left + x + w - panelWidth - kGap
                                                       : layout.left - kGap);
    }
    ready_ = true;
    // Where the text is now that the bars have clamped their positions.
    const int markLeft = layout.left + left + offsetX_;
    const int markTop = layout.top + top + offsetY_;
    drawPanel_->PaintMark({markLeft, markTop, markLeft + w, markTop + h});
}
