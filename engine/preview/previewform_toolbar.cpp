// TKSPreviewForm: the toolbar (its controls in order, which of them the
// report's PreviewButtons show), the zoom and page boxes kept in step with
// the preview, and the buttons' actions.
#include "preview/previewform.h"

#include "core/exportfilter.h"
#include "core/report.h"
#include "platform/gbk.h"
#include "platform/uitexts.h"
#include "preview/glyphs.h"
#include "preview/preview.h"
#include "widgets/colorpicker.h"
#include "widgets/combobox97.h"
#include "widgets/edit.h"
#include "widgets/toolbar.h"

#include <QTreeWidget>

#include <charconv>
#include <cmath>

namespace {

// Percentages for the first seven items of CmbZoom, in the same order as the list built in
// buildToolbar.
constexpr int kZoomPercents[7] = {200, 150, 100, 75, 50, 25, 10};
// Indexes into CmbZoom's item list: the three named entries follow the seven percentages, and
// "100%" is item 2. They must change together with that list.
constexpr int kItemPageWidth = 7, kItemOnePage = 8, kItemTwoPages = 9, kItem100 = 2;

// A resource text, or the built-in one (UTF-8) when the resource is empty.
std::string text(int id, const char* builtIn)
{
    std::string loaded = platform::loadText(id);
    // The built-in text is converted to GBK before it is returned.
    return loaded.empty() ? platform::utf8ToGbk(builtIn) : loaded;
}

// A whole number, blanks around it allowed; nothing for any other text.
std::optional<int> wholeNumber(std::string_view s)
{
    // Only spaces are trimmed, not tabs.
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    // A single leading '+' is dropped because from_chars does not accept it; "-5" still parses.
    // For example " +75 " gives 75.
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    // An all-blank text, text after the digits (as in "50%"), and a value beyond int's range all
    // give nullopt.
    if (s.empty() || error != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return value;
}

bool hasButton(const TKSReport& report, TKSPreviewButton button)
{
    // PreviewButtons is a bit mask indexed by the button's enum value; a value of 3 tests bit 8.
    return (report.PreviewButtons & (1u << button)) != 0;
}

} // namespace

// Controls appear in the order they are added. The pointers are kept for applyButtonRules and the
// sync methods.
void TKSPreviewForm::buildToolbar()
{
    ToolbarPreviewStand = new TKSToolbar(Dock971);
    ToolbarPreviewStand->SetCaption(text(45011, "预览工具栏"));
    Dock971->AddToolbar(ToolbarPreviewStand);
    TKSToolbar& bar = *ToolbarPreviewStand;

    // A positive group makes the button part of a group that may also be all up. The three zoom
    // buttons share group 2, the border button has group 3 alone, and the outline button has group
    // 10.
    auto button = [&bar](int glyph, const std::string& hint, std::function<void()> action, int group = 0) {
        auto* b = new TKSToolbarButton(&bar);
        b->setIcon(QIcon(PreviewGlyph(glyph)));
        b->SetHint(hint);
        if (group > 0) {
            b->SetGroupIndex(group);
            b->SetAllowAllUp(true);
        }
        b->OnClick = std::move(action);
        bar.AddControl(b);
        return b;
    };
    auto separator = [&bar] {
        auto* s = new TKSToolbarSep(&bar);
        bar.AddControl(s);
        return s;
    };

    CmbZoom = new TKSComboBox97(&bar);
    CmbZoom->setFixedWidth(80);
    // Item order must match kZoomPercents and the kItem constants.
    CmbZoom->SetItems({"200%", "150%", "100%", "75%", "50%", "25%", "10%", text(46857, "页面宽度"),
                       text(46858, "整页"), text(46859, "双页")});
    CmbZoom->SetHint(text(45007, "显示比例"));
    CmbZoom->OnSelect = [this](int item) { ZoomBoxSelect(item); };
    CmbZoom->OnEnter = [this] { ZoomBoxEnter(); };
    bar.AddControl(CmbZoom);
    // Kept so that applyButtonRules can delete it when the zoom box is hidden.
    ZoomSeparator = separator();

    btnOnePage = button(1, text(46858, "整页"), [this] {
        Preview->ZoomOnePage();
        // Each zoom change is recorded in PreviewLastZoom at once.
        rememberZoom();
    }, 2);
    btn100 = button(2, "100%", [this] {
        Preview->SetZoomPercent(100);
        rememberZoom();
    }, 2);
    btnPageWidth = button(3, text(46857, "页面宽度"), [this] {
        Preview->ZoomPageWidth();
        rememberZoom();
    }, 2);
    separator();
    btnTop = button(4, text(45032, "第一页"), [this] { Preview->FirstPage(); });
    btnPrev = button(5, text(45033, "上一页"), [this] { Preview->PrevPage(); });
    PageBox = new TKSEdit(&bar);
    PageBox->setFixedWidth(34);
    PageBox->OnEnter = [this] { PageBoxEnter(); };
    bar.AddControl(PageBox);
    btnNext = button(6, text(45034, "下一页"), [this] { Preview->NextPage(); });
    btnLast = button(7, text(45035, "最后一页"), [this] { Preview->LastPage(); });
    FindSeparator = separator();
    btnFind = button(8, text(45028, "查找文本"), [this] { FindClick(); });
    FileSeparator = separator();
    btnOpen = button(9, text(45025, "打开报表"), [this] { OpenClick(); });
    btnSave = button(10, text(45026, "保存报表"), [this] { SaveClick(); });
    btnSaveToXLS = button(15, text(45009, "保存为excel格式文件"), [this] { SaveToXLSClick(); });
    btnPrint = button(11, text(45027, "打印报表"), [this] { PrintClick(); });
    separator();
    btnPageSetup = button(12, text(45024, "页面设置"), [this] { PageSetupClick(); });
    // The lambda reads the button's own down state after the click, so the outline follows the
    // button.
    btnShowOutline = button(18, text(46871, "显示导航栏"), [this] { Preview->ShowOutline(btnShowOutline->Down()); },
                            10);
    ExitSeparator = separator();
    btnDesign = button(13, text(45010, "修改报表"), [this] { DesignClick(); });
    DesignSeparator = separator();
    // The engine's texts have no hints for these two; every button has one.
    btnBorder = button(16, platform::utf8ToGbk("显示页面边框"), [this] {
        // Only the live option changes here; it reaches the store when WriteSettings runs.
        Preview->Options()->DrawBorder = !Preview->Options()->DrawBorder;
        Preview->RedrawAll(false);
    }, 3);
    BorderColorPicker = new TKSColorPickerButton(ksptLine, &bar);
    BorderColorPicker->setToolTip(QStringLiteral("页面边框颜色"));
    BorderColorPicker->OnColorChange = [this] {
        // The picker's colour goes straight into the border pen, which WriteSettings stores later.
        Preview->Options()->BorderPen()->color = BorderColorPicker->Color();
        Preview->RedrawAll(false);
    };
    bar.AddControl(BorderColorPicker);
    separator();
    BtnExit = button(14, text(45023, "关闭预览"), [this] { ExitClick(); });
}

bool TKSPreviewForm::buttonShown(const TKSToolbarButton* button) const
{
    // Click handlers use this, so an action does nothing without a report or while its button is
    // hidden.
    return Report() && button && !button->isHidden();
}

void TKSPreviewForm::applyButtonRules()
{
    // Dereferences Report(), so a report must be present.
    const TKSReport& report = *Report();
    const bool zoom = hasButton(report, pbZoom);
    CmbZoom->setVisible(zoom);
    // When zoom is off, the separator is deleted, not hidden. A later call with zoom on does not
    // bring it back.
    if (!zoom && ZoomSeparator) {
        delete ZoomSeparator;
        ZoomSeparator = nullptr;
    }
    btnFind->setVisible(hasButton(report, pbFind));
    FindSeparator->setVisible(hasButton(report, pbFind));
    btnOpen->setVisible(hasButton(report, pbLoad));
    btnSave->setVisible(hasButton(report, pbSave));
    // Shown only when the report allows it and a spreadsheet exporter exists.
    btnSaveToXLS->setVisible(hasButton(report, pbSaveToXLS) && SpreadsheetExporter());
    btnPrint->setVisible(hasButton(report, pbPrint));
    btnPageSetup->setVisible(hasButton(report, pbPageSetup));
    // isHidden reflects the setVisible calls just above, so the separator shows whenever any of
    // the five file buttons does.
    FileSeparator->setVisible(!btnOpen->isHidden() || !btnSave->isHidden() || !btnSaveToXLS->isHidden()
                              || !btnPrint->isHidden() || !btnPageSetup->isHidden());
    BtnExit->setVisible(hasButton(report, pbExit));
    ExitSeparator->setVisible(hasButton(report, pbExit));
    btnDesign->setVisible(hasButton(report, pbDesign));
    DesignSeparator->setVisible(hasButton(report, pbDesign));
}

void TKSPreviewForm::refreshOutlineButton()
{
    // Shown only when the outline tree has top-level items; the down state mirrors the outline's
    // visibility.
    btnShowOutline->setVisible(Preview->OutlineTree().topLevelItemCount() > 0);
    btnShowOutline->SetDown(Preview->OutlineVisible());
}

void TKSPreviewForm::rememberZoom()
{
    // PreviewLastZoom holds the last zoom factor and mode.
    PreviewLastZoom().Factor = Preview->SavedZoom;
    PreviewLastZoom().Mode = Preview->ZoomMode();
}

void TKSPreviewForm::setZoomBoxFromButtons()
{
    // Precedence: page width, one page, 100%, then two-pages mode. Otherwise the rounded zoom is
    // shown as text; 87.6 gives "88%".
    if (btnPageWidth->Down())
        CmbZoom->SetItemIndex(kItemPageWidth);
    else if (btnOnePage->Down())
        CmbZoom->SetItemIndex(kItemOnePage);
    else if (btn100->Down())
        CmbZoom->SetItemIndex(kItem100);
    else if (Preview->ZoomMode() == pzTwoPages)
        CmbZoom->SetItemIndex(kItemTwoPages);
    else
        CmbZoom->SetText(std::to_string(std::lround(Preview->Zoom())) + "%");
}

void TKSPreviewForm::syncZoom()
{
    const TKSPreviewZoom mode = Preview->ZoomMode();
    if (mode == pzPageWidth) {
        btnPageWidth->SetDown(true);
    } else if (mode == pzOnePage) {
        btnOnePage->SetDown(true);
    } else if (std::lround(Preview->Zoom()) == 100) {
        btn100->SetDown(true);
    } else {
        // All three buttons are released for any other zoom, for example 75% or two pages.
        for (TKSToolbarButton* b : {btnOnePage, btn100, btnPageWidth})
            b->SetDown(false);
    }
    setZoomBoxFromButtons();
}

void TKSPreviewForm::syncPageBox()
{
    PageBox->SetText(std::to_string(Preview->CurrentPage()));
}

void TKSPreviewForm::ZoomBoxSelect(int item)
{
    if (!Report())
        return;
    // Items 0 to 6 are the percentages; 7 is kItemPageWidth.
    if (item >= 0 && item < 7)
        Preview->SetZoomPercent(kZoomPercents[item]);
    else if (item == kItemPageWidth)
        Preview->ZoomPageWidth();
    else if (item == kItemOnePage)
        Preview->ZoomOnePage();
    else if (item == kItemTwoPages)
        Preview->ZoomTwoPages();
    else
        return;
    rememberZoom();
}

void TKSPreviewForm::ZoomBoxEnter()
{
    if (!Report())
        return;
    // Anything but a plain number (also "50%") means 100 %.
    Preview->SetZoomPercent(wholeNumber(CmbZoom->Text()).value_or(100));
    rememberZoom();
}

void TKSPreviewForm::PageBoxEnter()
{
    if (const std::optional<int> page = wholeNumber(PageBox->Text()); page && Report())
        Preview->SetCurrentPage(*page);
    // Always rewritten from the preview, so invalid text or a page the preview refuses reverts to
    // the page shown.
    syncPageBox();
}

void TKSPreviewForm::FindClick()
{
    if (buttonShown(btnFind))
        Preview->Find();
}

void TKSPreviewForm::PrintClick()
{
    if (buttonShown(btnPrint))
        Preview->Print();
}

void TKSPreviewForm::PageSetupClick()
{
    // Needs only a report; btnPageSetup's visibility is not checked here.
    if (Report())
        Preview->PageSetup();
}

void TKSPreviewForm::DesignClick()
{
    if (!buttonShown(btnDesign))
        return;
    // A changed template is prepared again and its new pages shown.
    TKSReport* report = Report();
    // The && means PrepareReport runs only after DesignReport returns true, and the preview
    // reconnects only when both succeed.
    if (report->DesignReport() && report->PrepareReport())
        Preview->Connect(report);
}
