// Searching prepared pages for a text as the preview shows them: each page is
// drawn once more, at 100 %, through the page drawing the screen uses, into a
// canvas that keeps its text outputs, and those outputs are searched in order.
#pragma once

#include "graphics/canvas.h"
#include "graphics/text_recording_canvas.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class TKSEndPages;

struct TKSTextQuery {
    std::string Key;  // SearchKey of the text
    bool CaseSensitive = false;
    bool WholeWords = false;
    // Asked after each page searched; true ends the search there (a
    // progress window's Cancel). Unset: the search runs to a find or the end.
    std::function<bool()> Stopped = {};
};

struct TKSTextFind {
    int Page = 0;         // 0-based
    int Record = 0;       // 0-based index of the text output on its page
    graphics::Rect Bounds;  // page pixels at 100 %
    std::string Text;     // the text output that matched (GBK)
};

// The text outputs of prepared page `index` drawn into (0, 0, width, height)
// at 100 %. Nothing for an index outside the list.
std::vector<graphics::RecordedText> RecordPageTexts(TKSEndPages& pages, int index);

// Searches from page `page` (0-based), passing over the first `resumePoint`
// text outputs of that page. A find leaves `page` on its page and
// `resumePoint` just after it, so that calling again continues behind it;
// without one `page` ends at the page count and `resumePoint` at 0. Pages
// searched without a find give their loaded objects back, so only one page's
// objects are held at a time.
std::optional<TKSTextFind> FindInPages(TKSEndPages& pages, const TKSTextQuery& query, int& page, int& resumePoint);

// Every find, page by page from the first: each page is drawn and recorded
// once however many of its outputs match (calling FindInPages for each find
// would draw a page of n matches n times). `onFind` answers false to stop.
void FindAllInPages(TKSEndPages& pages, const TKSTextQuery& query,
                    const std::function<bool(const TKSTextFind&)>& onFind);
