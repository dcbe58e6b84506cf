// TForm1's live picture: the sheet prepared again a moment after the typing
// stops, through the print button's preparation, and drawn small beside the
// fields; the notes under the fields say what would print unexpectedly.
#include "mainform.h"

#include "sheetpicture.h"

#include "core/endpages.h"
#include "graphics/image_canvas.h"
#include "platform/gbk.h"

#include <QTimer>

#include <vector>

namespace {

// The first prepared page drawn into the largest rectangle of its
// proportions that the box holds; null without pages.
QImage drawFirstPage(TKSEndPages& pages, QSize box)
{
    TKSEndPage* page = pages.Count() > 0 ? pages.Page(0) : nullptr;
    if (!page || page->PageWidth <= 0 || page->PageHeight <= 0 || box.isEmpty())
        return {};
    const QSize size = QSize(page->PageWidth, page->PageHeight).scaled(box, Qt::KeepAspectRatio);
    graphics::ImageCanvas canvas(size.width(), size.height());
    pages.DrawPage(0, canvas, {0, 0, size.width(), size.height()});
    pages.FreePage(0);
    return canvas.image();
}

std::string joined(const std::vector<std::string>& parts, const std::string& separator)
{
    std::string text;
    for (const std::string& part : parts)
        text += (text.empty() ? "" : separator) + part;
    return text;
}

} // namespace

void TForm1::scheduleLiveSheet()
{
    liveTimer_->start();
}

bool TForm1::LiveSheetPending() const
{
    return liveTimer_->isActive() || livePending_;
}

void TForm1::UpdateLiveSheet()
{
    liveTimer_->stop();
    // Nothing is typed while the print button's preview is open; a change
    // made meanwhile is drawn once it closes.
    livePending_ = showingReport_;
    if (livePending_)
        return;
    fillHiddenFields();
    const StickerFit fit = PlanStickerFit(*liveReport_, TypedTexts());
    showNotes(fit);
    bool prepared = false;
    {
        const auto preparation = prepare(*liveReport_, fit);
        prepared = liveReport_->PrepareReport();
    }
    const QSize box(SheetPicture->width() - 2, SheetPicture->height() - 2);
    SheetPicture->setImage(prepared ? drawFirstPage(liveReport_->EndPages, box) : QImage());
    liveReport_->EndPages.Clear();
}

// Placeholders still in a field print as they are; a refused text does not
// print at all. Both are said under the fields while typing.
void TForm1::showNotes(const StickerFit& fit)
{
    const std::pair<hostui::Edit*, const char*> fields[] = {
        {Edit1, "请写广告内容"}, {Edit2, "请写地址"}, {Edit3, "请写电话"}};
    std::vector<std::string> untouched;
    for (std::size_t i = 0; i < std::size(fields); ++i)
        if (fields[i].first->text() == platform::utf8ToGbk(fields[i].second))
            untouched.push_back(StickerFieldCaption(static_cast<StickerField>(i)));
    std::vector<std::string> notes;
    if (!untouched.empty())
        notes.push_back(joined(untouched, platform::utf8ToGbk("、")) + platform::utf8ToGbk("还是提示文字"));
    if (fit.Refused())
        notes.push_back(fit.RefusalText());
    Label5->setCaption(joined(notes, "\n"));
}
