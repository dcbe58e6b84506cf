// TForm1's live picture: the sheet prepared again a moment after the typing
// stops, through the print button's preparation, and drawn small beside the
// fields; the notes under the fields say what would print unexpectedly.
#include "mainform.h"

#include "sheetpicture.h"
#include "stickerblanks.h"

#include "core/endpages.h"
#include "graphics/image_canvas.h"
#include "platform/gbk.h"

#include <QLineEdit>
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

// Hint texts and a missing phone number would print as they are; a text cut
// at its field's length, a refused text and a printer that is gone are said
// too. All of it shows under the fields while typing.
void TForm1::showNotes(const StickerFit& fit)
{
    std::vector<std::string> notes;
    if (const StickerBlanks blanks = FindStickerBlanks(TypedTexts()); blanks.Any())
        notes.push_back(blanks.Reason());
    if (std::string cut = cutNote(); !cut.empty())
        notes.push_back(std::move(cut));
    if (fit.Refused())
        notes.push_back(fit.RefusalText());
    if (!printerNote_.empty())
        notes.push_back(printerNote_);
    Label5->setCaption(joined(notes, "\n"));
}

void TForm1::watchLengthLimits()
{
    for (StickerField which : {StickerField::Ad, StickerField::Address, StickerField::Phone, StickerField::QR})
        if (auto* line = qobject_cast<QLineEdit*>(field(which)->widget()))
            QObject::connect(line, &QLineEdit::inputRejected, widget(), [this, which] { noteCut(which); });
}

void TForm1::noteCut(StickerField which)
{
    cutField_ = which;
    scheduleLiveSheet();
}

// Said for as long as the field is full.
std::string TForm1::cutNote()
{
    if (!cutField_)
        return {};
    auto* line = qobject_cast<QLineEdit*>(field(*cutField_)->widget());
    if (!line || line->text().size() < line->maxLength()) {
        cutField_.reset();
        return {};
    }
    return StickerFieldCaption(*cutField_) + platform::utf8ToGbk("最多 ") + std::to_string(line->maxLength())
           + platform::utf8ToGbk(" 个字，多出的文字没有放进来。");
}
