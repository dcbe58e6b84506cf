// TForm1's live picture: the sheet prepared again a moment after the typing
// stops, through the print button's preparation, and drawn small beside the
// fields; the notes under the fields say what would print unexpectedly.
#include "mainform.h"

#include "sheetpicture.h"
#include "stickerblanks.h"

#include "core/endpages.h"
#include "core/reportpage.h"
#include "objects/view.h"
#include "graphics/image_canvas.h"
#include "platform/gbk.h"
#include "streams/units.h"

#include <QLineEdit>
#include <QPainter>
#include <QTimer>

#include <vector>

namespace {

// Where each refused field's text stands on the sheet: the advertisement,
// the address line and the phone line (the strips repeat the phone line).
const char* objectOfField(StickerField field)
{
    switch (field) {
    case StickerField::Ad: return "Memo1";
    case StickerField::Address: return "Memo2";
    case StickerField::Phone: return "Memo3";
    case StickerField::QR: break;
    }
    return nullptr;
}

// A text too long to print is drawn cut where its place ends; the picture
// marks that place in red and the edge where the text stops, so the shop
// owner sees which line to shorten.
void markRefused(QImage& image, TKSEndPages& pages, const std::vector<StickerField>& refused)
{
    TKSEndPage& endPage = *pages.Page(0);
    TKSReportPage& page = *pages.LoadPage(0, false);
    if (page.PaperWidthInPixels() <= 0 || page.PaperHeightInPixels() <= 0)
        return;
    const double sx = double(image.width()) / page.PaperWidthInPixels();
    const double sy = double(image.height()) / page.PaperHeightInPixels();
    const double ox = fromMMThousandths(endPage.MarginLeft, ksutScreenPixels) * sx;
    const double oy = fromMMThousandths(endPage.MarginTop, ksutScreenPixels) * sy;
    QPainter painter(&image);
    const QColor red(220, 30, 30);
    for (StickerField field : refused) {
        const char* name = objectOfField(field);
        const TKSView* view = name ? page.FindObject(name) : nullptr;
        if (!view)
            continue;
        const QRectF place(ox + view->spLeft() * sx, oy + view->spTop() * sy, view->spWidth() * sx,
                           view->spHeight() * sy);
        painter.fillRect(place, QColor(255, 0, 0, 40));
        painter.setPen(QPen(red, 1));
        painter.drawRect(place.adjusted(0, 0, -1, -1));
        painter.fillRect(QRectF(place.right() - 2, place.top(), 3, place.height()), red);  // the text stops here
    }
}

// The first prepared page drawn into the largest rectangle of its
// proportions that the box holds, refused fields marked; null without pages.
QImage drawFirstPage(TKSEndPages& pages, QSize box, const std::vector<StickerField>& refused)
{
    TKSEndPage* page = pages.Count() > 0 ? pages.Page(0) : nullptr;
    if (!page || page->PageWidth <= 0 || page->PageHeight <= 0 || box.isEmpty())
        return {};
    const QSize size = QSize(page->PageWidth, page->PageHeight).scaled(box, Qt::KeepAspectRatio);
    graphics::ImageCanvas canvas(size.width(), size.height());
    pages.DrawPage(0, canvas, {0, 0, size.width(), size.height()});
    QImage image = canvas.image();
    if (!refused.empty())
        markRefused(image, pages, refused);
    pages.FreePage(0);
    return image;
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
    SheetPicture->setImage(prepared ? drawFirstPage(liveReport_->EndPages, box, fit.refused) : QImage());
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
