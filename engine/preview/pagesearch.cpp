// Text search over prepared pages: recording a page's text outputs and
// walking pages and outputs from a resume point.
#include "preview/pagesearch.h"

#include "core/endpages.h"
#include "preview/preview.h"
#include "preview/textmatch.h"

#include <algorithm>

std::vector<graphics::RecordedText> RecordPageTexts(TKSEndPages& pages, int index)
{
    // An index with no page gives an empty list. Otherwise the page is drawn at its own pixel size
    // with origin 0, 0, so each recorded bounds is in page pixels at 100 %.
    if (!pages.Page(index))
        return {};
    const graphics::Size size = TKSPreview::PagePixels(pages, index);
    graphics::TextRecordingCanvas canvas(size.cx, size.cy);
    pages.DrawPage(index, canvas, {0, 0, size.cx, size.cy});
    return canvas.texts();
}

std::optional<TKSTextFind> FindInPages(TKSEndPages& pages, const TKSTextQuery& query, int& page, int& resumePoint)
{
    // Negative arguments are treated as 0. An empty key finds nothing and leaves `page` at least
    // at the page count, as if the whole search had run.
    page = std::max(page, 0);
    resumePoint = std::max(resumePoint, 0);
    if (query.Key.empty()) {
        page = std::max(page, pages.Count());
        resumePoint = 0;
        return std::nullopt;
    }
    // Moving to the next page resets resumePoint to 0. A find returns before FreePage, so the
    // found page keeps its objects. For example, a match at output 4 of page 2 leaves page 2 and
    // resumePoint 5.
    for (; page < pages.Count(); ++page, resumePoint = 0) {
        const std::vector<graphics::RecordedText> texts = RecordPageTexts(pages, page);
        for (std::size_t i = std::size_t(resumePoint); i < texts.size(); ++i) {
            if (!TextOutputMatches(texts[i].text, query.Key, query.CaseSensitive, query.WholeWords))
                continue;
            resumePoint = int(i) + 1;
            return TKSTextFind{page, int(i), texts[i].bounds, texts[i].text};
        }
        pages.FreePage(page);
        if (query.Stopped && query.Stopped()) {
            // When stopped, `page` moves past the page just searched, so a later call resumes at
            // the next page.
            ++page;
            resumePoint = 0;
            return std::nullopt;
        }
    }
    return std::nullopt;
}

void FindAllInPages(TKSEndPages& pages, const TKSTextQuery& query,
                    const std::function<bool(const TKSTextFind&)>& onFind)
{
    if (query.Key.empty())
        return;
    for (int page = 0; page < pages.Count(); ++page) {
        const std::vector<graphics::RecordedText> texts = RecordPageTexts(pages, page);
        // The page is freed right after recording, because the texts are copied and the callbacks
        // do not need its objects.
        pages.FreePage(page);
        for (std::size_t i = 0; i < texts.size(); ++i)
            if (TextOutputMatches(texts[i].text, query.Key, query.CaseSensitive, query.WholeWords)
                && !onFind(TKSTextFind{page, int(i), texts[i].bounds, texts[i].text}))
                return;
        // Stopped is asked only after a page's finds have all been reported.
        if (query.Stopped && query.Stopped())
            return;
    }
}
