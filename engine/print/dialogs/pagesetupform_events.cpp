// TKSPageSetupForm: loading the controls, the printer change, the refresh of
// paper, sizes and bin, the controls' events and the OK button.
#include "print/dialogs/pagesetupform.h"

#include "platform/dialogs.h"
#include "platform/qtext.h"
#include "platform/scopeexit.h"
#include "platform/uitext_ids.h"
#include "platform/uitexts.h"
#include "print/dialogs/pageimage.h"
#include "print/dialogs/printerrefresh.h"
#include "print/papermatch.h"
#include "print/papertable.h"
#include "print/printer.h"
#include "print/printerlist.h"
#include "streams/units.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>

#include <algorithm>
#include <cmath>

namespace {

// What a margin inside the printer's strips is moved to: its margin + 2.5 mm.
constexpr double kMarginAllowanceMm = 2.5;
// Margins are compared to a hundredth of a millimetre, so that a value typed
// as the printer's own margin is not taken for a smaller one.
constexpr double kMarginTolerance = 0.005;

// Printer pixels to millimetres to a tenth: Round(pixels ÷ 0.03937 ÷ dpi × 10) ÷ 10.
double pixelsToMm(int pixels, int dpi)
{
    // A non-positive resolution gives 0 mm instead of dividing by zero or going negative. Example:
    // 100 pixels at 600 dpi is 100 ÷ 0.03937 ÷ 600 = 4.2334 mm; times 10 is 42.33, which rounds to
    // 42, so the result is 4.2 mm.
    if (dpi <= 0)
        return 0;
    return roundHalfEven(pixels / double(kInchesPerMillimetre) / dpi * 10) / 10.0;
}

// The size a page of that paper is shown with (tenths of a millimetre, as it
// lies): a table paper its nominal size when the page is that paper within
// the match tolerance (a driver's A4 of 595 points is 209.9 mm wide, and is
// A4, 21.00 cm); any other its own.
std::pair<int, int> shownSize(const TKSPageSetting& s)
{
    // A paper code not found in the table, or one with no size, keeps the page's own width and
    // height.
    const std::optional<TPaperInfo> paper = FindPaper(s.PageSize);
    if (!paper || paper->Width <= 0 || paper->Height <= 0)
        return {s.PageWidth, s.PageHeight};
    // The table holds each paper upright, so for a landscape page its width and height are swapped
    // before they are compared.
    const bool landscape = s.PageOrientation() == kspoLandscape;
    const int width = landscape ? paper->Height : paper->Width;
    const int height = landscape ? paper->Width : paper->Height;
    // A page of 2099 by 2970 tenths of a millimetre, within the tolerance of an A4 of 2100 by
    // 2970, is shown as 21.00 by 29.70 cm. A page farther off than the tolerance on either side is
    // shown as its own size.
    if (std::abs(width - s.PageWidth) > kPaperMatchTolerance || std::abs(height - s.PageHeight) > kPaperMatchTolerance)
        return {s.PageWidth, s.PageHeight};
    return {width, height};
}

void setQuietly(QDoubleSpinBox* box, double value)
{
    // Blocks the box's valueChanged for this one assignment, so sizeEdited does not run and write
    // the shown size back into PageSetting.
    const QSignalBlocker quiet(box);
    box->setValue(value);
}

} // namespace

void TKSPageSetupForm::connectEvents()
{
    // Changes made while the box is being filled (refreshing_) are ignored, because LoadPrinters
    // calls PrinterChanged itself once the list is complete.
    QObject::connect(cmbPrinterNames, &QComboBox::currentIndexChanged, widget(), [this] {
        if (!refreshing_ && !cancelFocused())
            PrinterChanged();
    });
    // paperSelected does its own checks for refreshing_, Cancel focus and the index range.
    QObject::connect(cmbPaperNames, &QComboBox::currentIndexChanged, widget(),
                     [this](int index) { paperSelected(index); });
    for (QDoubleSpinBox* size : {edtPaperWidth, edtPaperHeight})
        QObject::connect(size, &QDoubleSpinBox::valueChanged, widget(), [this] { sizeEdited(); });
    // Only the portrait button is connected. Checking landscape unchecks portrait, so a click on
    // either button raises this toggled signal.
    QObject::connect(rdbPortrait, &QRadioButton::toggled, widget(), [this] { orientationClicked(); });
    QObject::connect(lstBinNames, &QListWidget::currentRowChanged, widget(), [this](int row) { binSelected(row); });
    // editingFinished also fires when the focus moves to Cancel. The check keeps a title typed
    // before Cancel from reaching PageSetting.
    QObject::connect(edtTitle, &QLineEdit::editingFinished, widget(), [this] {
        if (!cancelFocused())
            PageSetting.Title = platform::fromQString(edtTitle->text());
    });
    // These boxes only redraw the picture. Their values reach PageSetting in OkClick, and they are
    // connected without the refreshing_ check.
    for (QDoubleSpinBox* box : {edtMarginTop, edtMarginBottom, edtMarginLeft, edtMarginRight, edtColumnGap})
        QObject::connect(box, &QDoubleSpinBox::valueChanged, widget(), [this] { redrawPicture(); });
    QObject::connect(edtColumnCount, &QSpinBox::valueChanged, widget(), [this] { redrawPicture(); });
}

// Leaving a box by clicking Cancel must not change the setting.
bool TKSPageSetupForm::cancelFocused() const
{
    // The null check keeps a missing focus widget from counting as Cancel.
    return QApplication::focusWidget() && QApplication::focusWidget() == btnCancel->widget();
}

bool TKSPageSetupForm::Execute()
{
    edtColumnCount->setEnabled(false);
    edtColumnGap->setEnabled(false);
    chkUnlimitedHeight->hide();
    // Margins and columns are loaded before the printers. LoadPrinters ends in Refresh, and
    // Refresh draws the picture with the margin boxes' current values.
    LoadControls();
    LoadPrinters();
    PageControl1->setCurrentIndex(0);
    // OkClick sets the OK result only when the page still has a printable area, so true here means
    // PageSetting has been written back and checked.
    return showModal() == hostui::mrOk;
}

void TKSPageSetupForm::LoadControls()
{
    // The ScopeExit undoes this count even when a setter throws. Without it, the dialog would keep
    // ignoring events afterwards.
    ++refreshing_;
    const platform::ScopeExit done([this] { --refreshing_; });
    const TKSPageSetting& s = PageSetting;
    chkPrintToPrevPage->setChecked(s.PrintToPrevPage);
    chkDoublePass->setChecked(s.DoublePass);
    chkTaoda->setChecked(s.Taoda);
    chkColorPrint->setChecked(s.ColorPrint);
    chkNewPage->setChecked(s.AutoPageLength);
    chkConvertNulls->setChecked(s.ConvertNulls);
    chkUnlimitedHeight->setChecked(s.UnlimitedHeight);
    // Settings hold millimetres and the boxes centimetres, so each value is divided by 10 (25 mm
    // shows as 2.5). A column count below 1 is shown as 1.
    edtColumnCount->setValue(std::max(s.ColumnCount(), 1));
    edtColumnGap->setValue(s.ColumnGap() / 10);
    edtMarginLeft->setValue(s.MarginLeft() / 10);
    edtMarginTop->setValue(s.MarginTop() / 10);
    edtMarginRight->setValue(s.MarginRight() / 10);
    edtMarginBottom->setValue(s.MarginBottom() / 10);
}

void TKSPageSetupForm::LoadPrinters()
{
    {
        ++refreshing_;
        const platform::ScopeExit done([this] { --refreshing_; });
        // RereadPrinterList reads the printer list again and returns the note's text. That text is
        // empty or says the earlier printer is gone.
        lblPrinterNote->setText(platform::toQString(RereadPrinterList(nullptr, KSPrinter())));
        cmbPrinterNames->clear();
        TKSPrinterList& list = PrinterList();
        for (int i = 0; i < list.Count(); ++i)
            cmbPrinterNames->addItem(platform::toQString(list.Name(i)));
        // A negative printer index from KSPrinter selects the first entry.
        cmbPrinterNames->setCurrentIndex(std::max(KSPrinter().PrinterIndex(), 0));
        edtTitle->setText(platform::toQString(PageSetting.Title));
    }
    // Runs after the block, once refreshing_ is back to its previous value. Refresh returns at
    // once while refreshing_ is non-zero.
    PrinterChanged();
}

void TKSPageSetupForm::PrinterChanged()
{
    // No printer info, for example with no printer selected, leaves the paper and bin lists empty.
    const std::shared_ptr<TKSPrinterInfo> info = PrinterList().Info(cmbPrinterNames->currentIndex());
    papers_ = info ? info->Papers() : std::vector<TPaperInfo>{};
    bins_ = info ? info->Bins() : std::vector<TKSBinInfo>{};
    {
        ++refreshing_;
        const platform::ScopeExit done([this] { --refreshing_; });
        // Clearing and filling the boxes raises index changes. The count makes paperSelected and
        // binSelected ignore them, so PageSetting is not changed by the refill.
        cmbPaperNames->clear();
        for (const TPaperInfo& paper : papers_)
            cmbPaperNames->addItem(platform::toQString(paper.Name));
        lstBinNames->clear();
        for (const TKSBinInfo& bin : bins_)
            lstBinNames->addItem(platform::toQString(bin.Name));
    }
    TKSPageSetting& s = PageSetting;
    if (!papers_.empty()) {
        // The same paper, or one of the same size, compared upright.
        const bool landscape = s.PageOrientation() == kspoLandscape;
        // SamePaperIndex is given the page upright. Example: a landscape page of 2970 by 2100 is
        // looked up as 2100 by 2970.
        const int width = landscape ? s.PageHeight : s.PageWidth;
        const int height = landscape ? s.PageWidth : s.PageHeight;
        const int same = SamePaperIndex(papers_, s.PageSize, width, height);
        // A paper this printer does not have becomes the last entry, the custom size, and the page
        // keeps its width and height.
        s.PageSize = same >= 0 ? papers_[std::size_t(same)].Code : papers_.back().Code;
    }
    Refresh();
}

bool TKSPageSetupForm::CustomSizeSelected() const
{
    // An empty list is never custom. Otherwise only the last index counts.
    return !papers_.empty() && cmbPaperNames->currentIndex() == int(papers_.size()) - 1;
}

void TKSPageSetupForm::Refresh()
{
    // Guards against re-entry from the controls set below and lets callers hold back a refresh
    // while filling.
    if (refreshing_)
        return;
    ++refreshing_;
    const platform::ScopeExit done([this] { --refreshing_; });
    TKSPageSetting& s = PageSetting;
    const bool landscape = s.PageOrientation() == kspoLandscape;
    rdbPortrait->setChecked(!landscape);
    rdbLandscape->setChecked(landscape);
    imgPortrait->setVisible(!landscape);
    imgLandScape->setVisible(landscape);
    const auto [shownWidth, shownHeight] = shownSize(s);
    // The sizes are set before the paper entry is selected, so the custom branch below reads back
    // the size just shown.
    setQuietly(edtPaperWidth, shownWidth / 100.0);
    setQuietly(edtPaperHeight, shownHeight / 100.0);

    // A bin code the printer does not list selects the first row. PageBin is left unchanged,
    // because binSelected ignores rows set here.
    int bin = 0;
    for (std::size_t i = 0; i < bins_.size(); ++i)
        if (bins_[i].Code == s.PageBin) {
            bin = int(i);
            break;
        }
    lstBinNames->setCurrentRow(bins_.empty() ? -1 : bin);
    // A paper code not in the list selects the last entry, the custom size.
    int paper = int(papers_.size()) - 1;
    for (std::size_t i = 0; i < papers_.size(); ++i)
        if (papers_[i].Code == s.PageSize) {
            paper = int(i);
            break;
        }
    cmbPaperNames->setCurrentIndex(paper);

    const bool custom = CustomSizeSelected();
    for (QWidget* w : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(Label2),
                       static_cast<QWidget*>(edtPaperWidth), static_cast<QWidget*>(edtPaperHeight)})
        w->setEnabled(custom);
    // For the custom size, PageSetting takes the boxes' values. A size outside a box's range comes
    // back clamped, and 21.00 cm becomes 2100 tenths of a millimetre.
    if (custom) {
        // The boxes hold the size within their range: a size outside it is clamped here.
        s.PageWidth = roundHalfEven(edtPaperWidth->value() * 100);
        s.PageHeight = roundHalfEven(edtPaperHeight->value() * 100);
    }
    redrawPicture();
}

void TKSPageSetupForm::redrawPicture()
{
    // The page size comes from PageSetting, but the margins come from the centimetre boxes.
    // Margins typed in the boxes show in the picture before OK stores them.
    PageImage->Redraw(PageSetting.PageWidth, PageSetting.PageHeight, MarginBoxes());
}

std::array<double, 4> TKSPageSetupForm::MarginBoxes() const
{
    return {edtMarginLeft->value(), edtMarginTop->value(), edtMarginRight->value(), edtMarginBottom->value()};
}

void TKSPageSetupForm::paperSelected(int index)
{
    // A row of -1 from a cleared box, or any index outside the list, is ignored.
    if (refreshing_ || cancelFocused() || index < 0 || index >= int(papers_.size()))
        return;
    TKSPageSetting& s = PageSetting;
    const TPaperInfo& paper = papers_[std::size_t(index)];
    s.PageSize = paper.Code;
    // A standard paper sets the page size, swapped for landscape: A4 of 2100 by 2970 gives a
    // landscape page of 2970 by 2100. The custom size keeps the current size, which then becomes
    // editable in the boxes.
    if (index != int(papers_.size()) - 1) {
        const bool landscape = s.PageOrientation() == kspoLandscape;
        s.PageWidth = landscape ? paper.Height : paper.Width;
        s.PageHeight = landscape ? paper.Width : paper.Height;
    }
    Refresh();
}

void TKSPageSetupForm::sizeEdited()
{
    if (refreshing_ || cancelFocused())
        return;
    // Centimetres times 100 gives tenths of a millimetre: 21.05 cm becomes 2105.
    PageSetting.PageWidth = roundHalfEven(edtPaperWidth->value() * 100);
    PageSetting.PageHeight = roundHalfEven(edtPaperHeight->value() * 100);
    Refresh();
}

void TKSPageSetupForm::orientationClicked()
{
    if (refreshing_ || cancelFocused())
        return;
    // After the change, Refresh shows the result in the radio buttons, pictures and size boxes.
    PageSetting.SetPageOrientation(rdbPortrait->isChecked() ? kspoPortrait : kspoLandscape);
    Refresh();
}

void TKSPageSetupForm::binSelected(int row)
{
    // A row of -1, as raised when the list is cleared, is ignored.
    if (refreshing_ || cancelFocused() || row < 0 || row >= int(bins_.size()))
        return;
    PageSetting.PageBin = bins_[std::size_t(row)].Code;
}

// --- OK ----------------------------------------------------------------------

void TKSPageSetupForm::OkClick()
{
    // Every value goes into PageSetting before CheckMargins, which reads the margins and the page
    // from there.
    TKSPageSetting& s = PageSetting;
    s.PrintToPrevPage = chkPrintToPrevPage->isChecked();
    s.DoublePass = chkDoublePass->isChecked();
    s.Taoda = chkTaoda->isChecked();
    s.ColorPrint = chkColorPrint->isChecked();
    s.AutoPageLength = chkNewPage->isChecked();
    s.ConvertNulls = chkConvertNulls->isChecked();
    s.UnlimitedHeight = chkUnlimitedHeight->isChecked();
    s.Title = platform::fromQString(edtTitle->text());
    const std::array<double, 4> margins = MarginBoxes();
    for (int side = ksmsLeft; side <= ksmsBottom; ++side)
        s.SetMargin(TKSMarginSide(side), margins[std::size_t(side)] * 10);
    s.SetColumnCount(edtColumnCount->value());
    s.SetColumnGap(edtColumnGap->value() * 10);
    CheckMargins();
    // Checked after CheckMargins because its moved margins can use up the page. On failure the
    // dialog stays open with the values already written.
    if (!printableAreaLeft()) {
        platform::messageBox(platform::loadText(uitext::SetupPageTooSmall), platform::loadText(uitext::WarningCaption),
                             platform::MB_OK | platform::MB_ICONWARNING);
        return;
    }
    setModalResult(hostui::mrOk);
}

// Margins that leave nothing of the paper would give pages no band fits on.
bool TKSPageSetupForm::printableAreaLeft() const
{
    const TKSPageSetting& s = PageSetting;
    // Margins are in millimetres and the page in tenths of a millimetre, hence × 10. Example: a
    // 210 mm page (2100) with 110 + 100 mm side margins gives 2100, which is not less than 2100,
    // so there is no area left.
    return s.PageWidth > 0 && s.PageHeight > 0 && (s.MarginLeft() + s.MarginRight()) * 10 < s.PageWidth
           && (s.MarginTop() + s.MarginBottom()) * 10 < s.PageHeight;
}

std::array<double, 4> TKSPageSetupForm::PrinterMarginsMm()
{
    const TKSPageSetting& s = PageSetting;
    TKSPrinter& printer = KSPrinter();
    // This selects the printer and sets its page on the shared KSPrinter, not on a copy.
    printer.SetPrinterIndex(cmbPrinterNames->currentIndex());
    printer.SetPrinterInfo(s.PageSize, s.PageWidth, s.PageHeight, false, s.PageOrientation(), s.PageBin);
    TKSPrintMetrics scratch;
    // The metrics are filled into a struct that is thrown away. The margins are read from the
    // printer only after this call.
    printer.FillPrintMetrics(scratch);
    const TKSPrinterMargins margins = printer.PrintableMargins();
    const int dpiX = printer.PixelsPerInchX(), dpiY = printer.PixelsPerInchY();
    // Left and right are converted with the horizontal resolution, top and bottom with the
    // vertical one.
    return {pixelsToMm(margins.Left, dpiX), pixelsToMm(margins.Top, dpiY), pixelsToMm(margins.Right, dpiX),
            pixelsToMm(margins.Bottom, dpiY)};
}

void TKSPageSetupForm::CheckMargins()
{
    std::array<double, 4> printer{};
    try {
        printer = PrinterMarginsMm();
    } catch (const std::exception&) {
        // Only std::exception is caught here. Anything else propagates out of OkClick.
        return;  // a printer that cannot be asked leaves the margins as they are
    }
    TKSPageSetting& s = PageSetting;
    // A margin counts as inside only when it is smaller than the printer's margin by more than the
    // tolerance. With a printer margin of 4.2 mm, 4.2 is not inside, but 4.19 is (4.19 < 4.195).
    auto inside = [&](int side) { return s.Margin(TKSMarginSide(side)) < printer[std::size_t(side)] - kMarginTolerance; };
    bool any = false;
    for (int side = ksmsLeft; side <= ksmsBottom; ++side)
        any = any || inside(side);
    if (!any)
        return;
    const int answer = platform::messageBox(platform::loadText(uitext::SetupMarginQuestion),
                                            platform::loadText(uitext::WarningCaption),
                                            platform::MB_YESNO | platform::MB_ICONWARNING);
    // No leaves every margin as typed. OkClick then still applies its printable-area check.
    if (answer != platform::IDYES)
        return;
    // Indexed by the side value, in the same left, top, right, bottom order as MarginBoxes and
    // PrinterMarginsMm.
    QDoubleSpinBox* boxes[] = {edtMarginLeft, edtMarginTop, edtMarginRight, edtMarginBottom};
    for (int side = ksmsLeft; side <= ksmsBottom; ++side) {
        if (!inside(side))
            continue;
        s.SetMargin(TKSMarginSide(side), printer[std::size_t(side)] + kMarginAllowanceMm);
        // A margin inside the strip becomes the printer's margin plus 2.5 mm, for example 4.2 mm
        // becomes 6.7 mm. Its box then shows 0.67 cm, and that change redraws the picture.
        boxes[side]->setValue(s.Margin(TKSMarginSide(side)) / 10);
    }
}
