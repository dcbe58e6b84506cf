// TKSPreviewForm: the popup menu of the preview: zoom entries in a radio
// group, the print entries and the (hidden) page-editing entries.
#include "preview/previewform.h"

#include "platform/qtext.h"
#include "platform/uitexts.h"
#include "preview/preview.h"
#include "widgets/combobox97.h"
#include "widgets/toolbar.h"

#include <QActionGroup>
#include <QMenu>

namespace {

// Loaded text comes first; the built-in text is used only when nothing is loaded.
QString menuText(int id, const char* builtIn)
{
    const std::string loaded = platform::loadText(id);
    return loaded.empty() ? QString::fromUtf8(builtIn) : platform::toQString(loaded);
}

} // namespace

void TKSPreviewForm::buildMenu()
{
    ProcMenu = new QMenu(Preview->widget());
    auto* zoomGroup = new QActionGroup(ProcMenu);
    zoomGroup->setExclusive(true);
    // Each call appends to ZoomItems and to the exclusive group, so the call order sets the index
    // that matches the zoom box's items.
    auto zoomEntry = [this, zoomGroup](const QString& text, std::function<void()> zoom) {
        QAction* action = ProcMenu->addAction(text);
        action->setCheckable(true);
        zoomGroup->addAction(action);
        // Does nothing without a report. Otherwise it applies the zoom, remembers it for later
        // windows, checks this entry and sets the zoom box to match.
        QObject::connect(action, &QAction::triggered, ProcMenu, [this, action, zoom] {
            if (!Report())
                return;
            zoom();
            rememberZoom();
            action->setChecked(true);
            setZoomBoxFromButtons();
        });
        ZoomItems.push_back(action);
    };
    // Items 0 to 6 are 200% down to 10%, so 100% is item 2.
    for (int percent : {200, 150, 100, 75, 50, 25, 10})
        zoomEntry(QString::number(percent) + QLatin1Char('%'), [this, percent] { Preview->SetZoomPercent(percent); });
    // Items 7, 8 and 9 are page width, one page and two pages, giving ten items in all.
    zoomEntry(menuText(45020, "页宽(&P)"), [this] { Preview->ZoomPageWidth(); });
    zoomEntry(menuText(45021, "整页(&W)"), [this] { Preview->ZoomOnePage(); });
    zoomEntry(menuText(45022, "双页(&T)"), [this] { Preview->ZoomTwoPages(); });
    ProcMenu->addSeparator();
    itmPrint = ProcMenu->addAction(menuText(46866, "打印..."));
    QObject::connect(itmPrint, &QAction::triggered, ProcMenu, [this] { Preview->Print(); });
    itmPrintCurrentPage = ProcMenu->addAction(menuText(45376, "打印当前页"));
    QObject::connect(itmPrintCurrentPage, &QAction::triggered, ProcMenu, [this] { Preview->PrintCurrentPage(); });

    // Kept so that the separator can be hidden along with the page-editing entries.
    N4 = ProcMenu->addSeparator();
    auto* newPage = new QMenu(menuText(45030, "增加页"), ProcMenu);
    newPage->addAction(menuText(46867, "插入新页(之前)"));
    newPage->addAction(menuText(46868, "插入新页(之后)"));
    newPage->addSeparator();
    newPage->addAction(menuText(46869, "追加新页"));
    itmNewPage = ProcMenu->addMenu(newPage);
    itmDeletePage = ProcMenu->addAction(menuText(45031, "删除页..."));
    itmEditPage = ProcMenu->addAction(menuText(45029, "编辑页..."));
    // Page editing needs a report designer, which this engine does not have.
    for (QAction* action : {N4, itmNewPage, itmDeletePage, itmEditPage})
        action->setVisible(false);

    // Runs PreparePopup before each opening, so the checks and enabled states follow the toolbar.
    QObject::connect(ProcMenu, &QMenu::aboutToShow, ProcMenu, [this] { PreparePopup(); });
    // The preview widget's context menu policy is set to custom in the constructor. The click
    // point is mapped to screen coordinates for popup.
    QObject::connect(Preview->widget(), &QWidget::customContextMenuRequested, ProcMenu,
                     [this](const QPoint& at) { ProcMenu->popup(Preview->widget()->mapToGlobal(at)); });
}

void TKSPreviewForm::PreparePopup()
{
    const int item = CmbZoom->ItemIndex();
    // If the zoom box has no valid item (for example -1), item 2, the 100% entry, is checked.
    const std::size_t checked = item >= 0 && item < static_cast<int>(ZoomItems.size()) ? std::size_t(item) : 2;
    ZoomItems[checked]->setChecked(true);
    for (QAction* action : {N4, itmNewPage, itmDeletePage, itmEditPage})
        action->setVisible(false);
    // Both print entries follow the print button, which ShowReport enables only when
    // PreviewPrinterCount() is above 2.
    itmPrint->setEnabled(btnPrint->isEnabled());
    itmPrintCurrentPage->setEnabled(btnPrint->isEnabled());
}
