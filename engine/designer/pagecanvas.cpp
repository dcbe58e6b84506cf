/*
 * Converts between page positions, kept in thousandths of a millimetre from the printable area's
 * corner, and widget pixels. It also applies the edits that need no mouse drag: dropped fields and
 * datasets, arrow-key nudges and deletion. The paper sits kBorder pixels from the widget's corner
 * and scales with the shared settings' zoom. origin adds the left and top margins, and every
 * conversion goes through it. Each edit changes the page's views in place, selects the result and
 * ends in commit, which repaints, records the change with the document and refreshes the status
 * text.
 */
#include "designer/pagecanvas.h"

#include "core/report.h"
#include "core/reportpage.h"
#include "designer/bandstack.h"
#include "designer/document.h"
#include "designer/restrictions.h"
#include "designer/texts.h"
#include "objects/band.h"
#include "objects/memo.h"
#include "platform/qtext.h"
#include "streams/units.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>

namespace designer {

namespace {

// Grey room around the paper, in widget pixels.
constexpr int kBorder = 24;

// Gives unzoomed screen pixels: um / 1000 is millimetres, then inches, then pixels. Callers
// multiply by the zoom themselves.
double umToPixels(int um)
{
    return um / 1000.0 * double(kInchesPerMillimetre) * kScreenPixelsPerInch;
}

} // namespace

PageCanvas::PageCanvas(DesignDocument& document, int pageIndex, const SurfaceSettings& settings, QWidget* parent)
    : QWidget(parent), document_(document), pageIndex_(pageIndex), settings_(settings)
{
    // Strong focus lets the canvas receive the arrow, Delete and Escape keys. Mouse tracking
    // delivers moves with no button held, so the hover cursor can follow handles and band edges.
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // Qt skips erasing the background before each paint, so the paint code has to fill every
    // exposed pixel itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    updateSize();
}

TKSCustomPage* PageCanvas::page() const
{
    // The page is looked up by index on every call rather than kept, and callers below check the
    // result for null.
    return document_.report().Pages.Page(pageIndex_);
}

void PageCanvas::settingsChanged()
{
    updateSize();
    update();
}

void PageCanvas::setInsertKind(std::optional<ObjectKind> kind)
{
    insertKind_ = kind;
    setCursor(kind ? Qt::CrossCursor : Qt::ArrowCursor);
}

double PageCanvas::pixelsPerUm() const
{
    // Pixels for one thousandth of a millimetre at the current zoom. Conversions to pixels
    // multiply by this, and umX and umY divide by it.
    return umToPixels(1000) / 1000.0 * settings_.zoom;
}

QRectF PageCanvas::paperRect() const
{
    const TKSCustomPage* p = page();
    // A missing page, or one that is not a TKSReportPage, gets this A4 default.
    double width = 794, height = 1123;  // A4 at 96 pixels per inch
    if (auto* report = dynamic_cast<const TKSReportPage*>(p)) {
        width = report->PaperWidthInPixels();
        height = report->PaperHeightInPixels();
    }
    // At zoom 2 the default paper spans x from 24 to 24 + 794 * 2 = 1612.
    return {double(kBorder), double(kBorder), width * settings_.zoom, height * settings_.zoom};
}

QPointF PageCanvas::origin() const
{
    const TKSCustomPage* p = page();
    const QRectF paper = paperRect();
    if (!p)
        return paper.topLeft();
    return {paper.left() + umToPixels(p->MarginLeft) * settings_.zoom,
            paper.top() + umToPixels(p->MarginTop) * settings_.zoom};
}

QRectF PageCanvas::printableRect() const
{
    const QRectF paper = paperRect();
    const TKSCustomPage* p = page();
    if (!p)
        return paper;
    return QRectF(origin(), QPointF(paper.right() - p->MarginRight * pixelsPerUm(),
                                    paper.bottom() - p->MarginBottom * pixelsPerUm()));
}

void PageCanvas::updateSize()
{
    const QRectF paper = paperRect();
    // kBorder is added again on the right and bottom so the grey room surrounds all four sides. At
    // zoom 1 the A4 default gives 24 + 794 + 24 = 842 by 24 + 1123 + 24 = 1171 pixels.
    setFixedSize(int(std::ceil(paper.right())) + kBorder, int(std::ceil(paper.bottom())) + kBorder);
}

QPointF PageCanvas::widgetPoint(int x, int y) const
{
    const QPointF o = origin();
    return {o.x() + x * pixelsPerUm(), o.y() + y * pixelsPerUm()};
}

QRectF PageCanvas::widgetRect(const TKSView& view) const
{
    const QPointF topLeft = widgetPoint(view.umLeft, view.umTop);
    return {topLeft, QSizeF(view.umWidth * pixelsPerUm(), view.umHeight * pixelsPerUm())};
}

int PageCanvas::umX(double widgetX) const
{
    // Inverse of widgetPoint: it rounds to the nearest thousandth and passes the result through
    // TKSView::ClampedLength. Points left of the margin come out negative before clamping.
    return TKSView::ClampedLength(std::llround((widgetX - origin().x()) / pixelsPerUm()));
}

int PageCanvas::umY(double widgetY) const
{
    return TKSView::ClampedLength(std::llround((widgetY - origin().y()) / pixelsPerUm()));
}

int PageCanvas::snapped(int um) const
{
    // A zero or negative grid step counts as no grid, which also keeps the division below from
    // dividing by zero.
    if (!settings_.snapToGrid || settings_.gridUm <= 0)
        return um;
    // Rounds to the nearest grid line. With a 2500 step, 3700 is 1.48 steps and gives 2500, while
    // 3800 is 1.52 steps and gives 5000.
    const double steps = std::round(double(um) / settings_.gridUm);
    return TKSView::ClampedLength(std::llround(steps * settings_.gridUm));
}

bool PageCanvas::dropField(const std::string& dataset, const std::string& field, QPoint at)
{
    TKSCustomPage* p = page();
    const int y = umY(at.y());
    // Only the vertical position chooses the band; the horizontal one only places the memo.
    TKSCustomBandView* band = p ? bandAt(*p, y) : nullptr;
    if (!band)
        return false;
    std::unique_ptr<TKSView> memo = createObject(ObjectKind::Memo);
    memo->Memo = {"[" + dataset + ".\"" + field + "\"]"};
    // As wide as the field's name in the memo's font, plus its margins.
    const auto* text = dynamic_cast<const TKSCustomMemoView*>(memo.get());
    QFont font(platform::toQString(text ? text->Font.name() : std::string()));
    // The memo font's height as a pixel size, at least 1; 11 pixels when the created view is not a
    // memo view.
    font.setPixelSize(text ? std::max(1, std::abs(text->Font.height())) : 11);
    // The extra 12 pixels leave room for the memo's margins around the name.
    const int textPixels = QFontMetrics(font).horizontalAdvance(platform::toQString(field)) + 12;
    // At least 40 screen pixels wide. Both widths are unzoomed pixels, so the zoom plays no part.
    memo->umWidth = std::max(toMMThousandths(textPixels, ksutScreenPixels), toMMThousandths(40, ksutScreenPixels));
    // Capping the height at the band's keeps the clamp below valid, because its lower bound can
    // never pass its upper bound.
    memo->umHeight = std::min(toMMThousandths(18, ksutScreenPixels), band->umHeight);
    memo->umLeft = std::max(0, snapped(umX(at.x())));
    // Keeps the whole memo inside the band, even when the drop is near the band's lower edge.
    memo->umTop = std::clamp(snapped(y), band->umTop, band->umTop + band->umHeight - memo->umHeight);
    // The page takes ownership; placed refers to the view now held by the page.
    TKSView& placed = p->Adopt(std::move(memo));
    document_.select({&placed});
    commit();
    return true;
}

bool PageCanvas::dropDataset(const std::string& dataset, QPoint at)
{
    TKSCustomPage* p = page();
    auto* band = p ? dynamic_cast<TKSBand*>(bandAt(*p, umY(at.y()))) : nullptr;
    // Only a data band that may be modified takes a dataset; any other band, or no band, leaves
    // the template untouched.
    if (!band || !band->IsDataBand() || !mayModify(*band))
        return false;
    band->SetDataSetName(dataset);
    document_.select({band});
    commit();
    return true;
}

void PageCanvas::nudge(int dx, int dy, bool size, bool fine)
{
    // With Ctrl, or with no grid, a step is one screen pixel in page units; otherwise it is one
    // grid step.
    const int step = fine || settings_.gridUm <= 0 ? toMMThousandths(1, ksutScreenPixels) : settings_.gridUm;
    bool moved = false;
    for (TKSView* view : document_.selection()) {
        if (size ? !maySize(*view) : !mayMove(*view))
            continue;
        if (size) {
            // Sizing also applies to selected bands. Sizes never fall below one step, and the sum
            // is formed in 64 bits before ClampedLength.
            view->umWidth = std::max(step, TKSView::ClampedLength(std::int64_t(view->umWidth) + dx * step));
            view->umHeight = std::max(step, TKSView::ClampedLength(std::int64_t(view->umHeight) + dy * step));
        } else if (!view->IsBand) {
            view->umLeft = TKSView::ClampedLength(std::int64_t(view->umLeft) + dx * step);
            view->umTop = TKSView::ClampedLength(std::int64_t(view->umTop) + dy * step);
        }
        moved = true;
    }
    if (moved)
        commit();
}

void PageCanvas::deleteSelection()
{
    TKSCustomPage* p = page();
    if (!p)
        return;
    // A band goes with the objects lying on it.
    std::vector<TKSView*> doomed = document_.selection();
    // Cross bands are left out. A band that may not be deleted keeps its objects unless they are
    // selected themselves.
    for (TKSView* view : document_.selection())
        if (auto* band = dynamic_cast<TKSCustomBandView*>(view); band && !band->IsCross() && mayDelete(*band))
            for (TKSView* other : p->Objects())
                if (!other->IsBand && bandHolding(*p, *other) == band &&
                    std::find(doomed.begin(), doomed.end(), other) == doomed.end())
                    doomed.push_back(other);
    std::vector<TKSView*> kept;
    bool deleted = false;
    for (TKSView* view : doomed) {
        // Objects that may not be deleted stay on the page and stay selected.
        if (!mayDelete(*view)) {
            kept.push_back(view);
            continue;
        }
        p->RemoveObject(view);  // the returned owner deletes it
        deleted = true;
    }
    // Selecting only the kept objects leaves no pointer to a removed view in the selection.
    document_.select(kept);
    if (deleted)
        commit();
    // Emitted even when nothing was deleted.
    Q_EMIT selectionChanged();
}

void PageCanvas::commit()
{
    update();
    // changed is emitted only when the document reports that it recorded a change; the status text
    // is refreshed either way.
    if (document_.commit())
        Q_EMIT changed();
    Q_EMIT statusText(selectionStatus());
}

QString PageCanvas::selectionStatus() const
{
    const auto& selected = document_.selection();
    if (selected.empty())
        return {};
    const TKSView& v = *selected.front();
    const TKSUnitType unit = designUnit();
    // Inches show three decimals; other units show one.
    auto value = [unit](int um) { return QString::number(fromMMThousandths(um, unit), 'f', unit == ksutInches ? 3 : 1); };
    QString status = QString("%1  X: %2  Y: %3  %4: %5  %6: %7 %8")
                         .arg(platform::toQString(v.Name()), value(v.umLeft), value(v.umTop),
                              uiText(text::StatusWidth, "宽"), value(v.umWidth), uiText(text::StatusHeight, "高"),
                              value(v.umHeight), unitName(unit));
    // With several objects selected, the geometry shown is the first object's, and the count is
    // appended.
    if (selected.size() > 1)
        status += "  " + uiText(text::StatusSelected, "已选 %1 个").arg(selected.size());
    return status;
}

} // namespace designer
