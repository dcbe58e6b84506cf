// Building the designer's window and keeping its parts in step with the
// document (selection, reloads after undo, the modified mark).
#include "designer/designerwindow.h"

#include "core/report.h"
#include "designer/databinding.h"
#include "designer/expressioneditor.h"
#include "designer/filewatch.h"
#include "designer/inspector.h"
#include "designer/scriptnames.h"
#include "designer/scriptroutines.h"
#include "designer/memoeditor.h"
#include "designer/pageview.h"
#include "designer/scripteditor.h"
#include "designer/texts.h"
#include "objects/band.h"
#include "platform/qtext.h"
#include "platform/settings.h"
#include "platform/uitexts.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>

namespace designer {

namespace {

// This is the settings key under which the chosen design unit is stored.
const char* const kSettingsKey = "Tabellomatics\\Designer";

// A grid step that suits the unit: 8 pixels, a tenth of an inch, 2.5 mm.
int defaultGrid(TKSUnitType unit)
{
    // The step is held in thousandths of a millimetre. Millimetres give 2500, inches the
    // conversion of 0.1 inch, and anything else that of 8 screen pixels.
    switch (unit) {
    case ksutInches: return toMMThousandths(0.1, ksutInches);
    case ksutMillimeters: return 2500;
    default: return toMMThousandths(8, ksutScreenPixels);
    }
}

// The design unit is one for the process, and reports that are not being
// prepared publish their geometry in it: the unit of before comes back when
// the last designer window closes, or a program's script reading Left after
// the owner designed a sheet would get millimetres instead of pixels.
int openDesigners = 0;
// This is the unit in force when the first designer window opened; the destructor of the last
// window puts it back.
TKSUnitType unitBeforeDesigners = ksutScreenPixels;

} // namespace

// The widgets are built in a fixed order. Actions come before the menus and tool bars that look
// them up by object name. Docks come before rebuildTabs, which adds script_ as a tab, and
// dictionary_ exists before the reload callback that refreshes it.
DesignerWindow::DesignerWindow(std::unique_ptr<DesignDocument> document, QWidget* parent)
    : QMainWindow(parent), document_(std::move(document)), borrowed_(document_->dataHost() == nullptr)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // A document without its own data host is treated as borrowed, and its template bytes are
    // recorded from the report at opening.
    if (borrowed_)
        initialBytes_ = templateBytes(document_->report());
    // The counter spans all windows in the process; only the first one records the unit to
    // restore.
    if (openDesigners++ == 0)
        unitBeforeDesigners = designUnit();
    const platform::Settings store = platform::Settings::userStore();
    // The stored unit defaults to millimetres, and a stored value outside the pixel to millimetre
    // range is replaced by millimetres as well.
    const int unit = store.readInteger(kSettingsKey, "Unit", ksutMillimeters);
    ::setDesignUnit(unit >= ksutScreenPixels && unit <= ksutMillimeters ? TKSUnitType(unit) : ksutMillimeters);
    // The grid is reset to the unit's default at each opening rather than read from settings.
    surface_.gridUm = defaultGrid(designUnit());

    tabs_ = new QTabWidget;
    setCentralWidget(tabs_);
    watch_ = new FileWatch(this);
    connect(watch_, &FileWatch::changedOnDisk, this, &DesignerWindow::fileChangedOnDisk);
    connect(watch_, &FileWatch::removedFromDisk, this, &DesignerWindow::fileRemovedFromDisk);
    buildActions();
    buildMenus();
    buildArrangeActions();
    buildPalettes();
    buildDocks();
    buildStatusBar();
    rebuildTabs();
    // Switching to the script tab keeps the page and the selection. Switching to a page first
    // applies pending script edits, then selects nothing on the new page.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == scriptTab_)
            return;
        applyScript();
        document_->setPageIndex(index);
        document_->select({});
        refreshSelection();
    });

    // After the document reloads its report, the canvases, the inspector, the script editor and
    // the dictionary are all refreshed from it.
    document_->onReloaded = [this] {
        refreshAll();
        dictionary_->refresh(document_->report(), document_->dataHost());
    };
    document_->onStateChanged = [this] { updateTitle(); };
    // Bindings are restored before the first dictionary refresh, which reads the data host.
    restoreBindings();
    dictionary_->refresh(document_->report(), document_->dataHost());
    refreshAll();
    updateTitle();
    watchFile();
    resize(1100, 760);
}

// The document's callbacks capture this, so they are cleared in the destructor body, before the
// window's members are destroyed.
DesignerWindow::~DesignerWindow()
{
    // The preview's report goes before the data it reads.
    preview_.reset();
    document_->onReloaded = nullptr;
    document_->onStateChanged = nullptr;
    // When the last window closes, the unit from before the first window opened is put back.
    if (--openDesigners == 0)
        ::setDesignUnit(unitBeforeDesigners);
}

QAction* DesignerWindow::action(const char* name) const
{
    // Actions are found by the object name that buildActions gave them; an unknown name gives
    // null.
    return findChild<QAction*>(QString::fromLatin1(name));
}

void DesignerWindow::buildActions()
{
    // Each action gets an object name, so action() can find it, an optional shortcut, a status tip
    // that is its text without the mnemonic ampersand, and its slot connected to triggered.
    auto make = [this](const char* name, int textId, const char* builtIn, QKeySequence key, auto slot) {
        auto* a = new QAction(uiText(textId, builtIn), this);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty())
            a->setShortcut(key);
        a->setStatusTip(a->text().remove('&'));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    make("open", text::ActOpen, "打开(&O)…", QKeySequence::Open, [this] { chooseOpen(); });
    make("save", text::ActSave, "保存(&S)", QKeySequence::Save, [this] { save(); });
    make("saveAs", text::ActSaveAs, "另存为(&A)…", QKeySequence::SaveAs, [this] { chooseSaveAs(); });
    make("pageSetup", text::ActPageSetup, "页面设置(&U)…", QKeySequence(), [this] { pageSetup(); });
    make("preview", text::ActPreview, "预览(&P)", QKeySequence(Qt::Key_F5), [this] { previewReport(); });
    make("close", text::ActClose, "关闭(&C)", QKeySequence(), [this] { close(); });
    make("undo", text::ActUndo, "撤销(&U)", QKeySequence::Undo, [this] { undo(); });
    QAction* redoAction = make("redo", text::ActRedo, "重做(&R)", QKeySequence::Redo, [this] { redo(); });
    // Ctrl+Y as well where the platform's redo keys lack it (a key twice would be ambiguous).
    QList<QKeySequence> redoKeys = QKeySequence::keyBindings(QKeySequence::Redo);
    if (!redoKeys.contains(QKeySequence(Qt::CTRL | Qt::Key_Y)))
        redoKeys << QKeySequence(Qt::CTRL | Qt::Key_Y);
    redoAction->setShortcuts(redoKeys);
    // Delete acts on the current page's canvas and does nothing on the script tab, where canvas()
    // is null.
    make("delete", text::ActDelete, "删除(&D)", QKeySequence(), [this] {
        if (PageCanvas* c = canvas())
            c->deleteSelection();
    });
    // Select All takes every non-band object of the current page; bands are left out.
    make("selectAll", text::ActSelectAll, "全选(&A)", QKeySequence::SelectAll, [this] {
        if (TKSCustomPage* page = document_->page()) {
            std::vector<TKSView*> all;
            for (TKSView* view : page->Objects())
                if (!view->IsBand)
                    all.push_back(view);
            document_->select(all);
            refreshSelection();
        }
    });
    make("cut", text::ActCut, "剪切(&T)", QKeySequence::Cut, [this] { cutSelection(); });
    make("copy", text::ActCopy, "复制(&C)", QKeySequence::Copy, [this] { copySelection(); });
    make("paste", text::ActPaste, "粘贴(&P)", QKeySequence::Paste, [this] { pasteClipboard(); });
    make("bindCsv", text::ActBindCsv, "绑定 CSV 文件(&C)…", QKeySequence(), [this] { chooseCsv(); });
    // Checkable actions pass their checked state to the slot through triggered(bool).
    QAction* grid = make("grid", text::ActGrid, "显示网格", QKeySequence(), [this](bool on) {
        surface_.showGrid = on;
        // The grid toggle repaints through refreshAll, while the snap toggles below change only
        // surface_ and repaint nothing.
        refreshAll();
    });
    grid->setCheckable(true);
    grid->setChecked(surface_.showGrid);
    QAction* snap = make("snap", text::ActSnap, "对齐网格", QKeySequence(), [this](bool on) { surface_.snapToGrid = on; });
    snap->setCheckable(true);
    snap->setChecked(surface_.snapToGrid);
    QAction* snapObjects = make("snapObjects", text::ActSnapObjects, "对齐对象", QKeySequence(),
                                [this](bool on) { surface_.snapToObjects = on; });
    snapObjects->setCheckable(true);
    snapObjects->setChecked(surface_.snapToObjects);
    snapObjects->setToolTip(uiText(text::TipSnapObjects, "拖动时贴靠其他对象和栏的边缘与中线（按住 Alt 暂不贴靠）"));
}

void DesignerWindow::buildMenus()
{
    QMenu* file = menuBar()->addMenu(uiText(text::MenuFile, "文件(&F)"));
    file->addAction(action("open"));
    // The recent menu is refilled whenever it is about to show, and once now so it is not empty at
    // start.
    recentMenu_ = file->addMenu(uiText(text::MenuRecent, "最近的文件(&R)"));
    recentMenu_->setObjectName("recentMenu");
    recentMenu_->setToolTipsVisible(true);
    connect(recentMenu_, &QMenu::aboutToShow, this, &DesignerWindow::fillRecentMenu);
    fillRecentMenu();
    for (const char* name : {"save", "saveAs", "pageSetup", "preview", "close"})
        file->addAction(action(name));
    QMenu* edit = menuBar()->addMenu(uiText(text::MenuEdit, "编辑(&E)"));
    for (const char* name : {"undo", "redo", "cut", "copy", "paste", "delete", "selectAll"})
        edit->addAction(action(name));
    QMenu* dataMenu = menuBar()->addMenu(uiText(text::MenuData, "数据(&D)"));
    dataMenu->addAction(action("bindCsv"));
    QMenu* viewMenu = menuBar()->addMenu(uiText(text::MenuView, "查看(&V)"));
    viewMenu->addAction(action("grid"));
    viewMenu->addAction(action("snap"));
    viewMenu->addAction(action("snapObjects"));

    QToolBar* bar = addToolBar(uiText(text::MenuFile, "文件(&F)").remove('&'));
    bar->setObjectName("fileBar");
    for (const char* name : {"open", "save", "undo", "redo", "preview"})
        bar->addAction(action(name));
    bar->addSeparator();
    bar->addWidget(new QLabel(uiText(text::ZoomLabel, "缩放")));
    zoom_ = new QComboBox;
    for (int percent : {25, 50, 75, 100, 150, 200, 300, 400})
        zoom_->addItem(QString("%1%").arg(percent), percent / 100.0);
    zoom_->addItem(uiText(text::FitWidth, "页宽"), 0.0);
    // Index 3 is the 100% item.
    zoom_->setCurrentIndex(3);
    connect(zoom_, &QComboBox::activated, this, [this](int index) {
        double factor = zoom_->itemData(index).toDouble();
        // Data 0 marks the fit-width item. Without a canvas, the code falls through to setZoom(0),
        // which clamps to 25%.
        if (factor <= 0 && canvas()) {
            // Fit width: the paper fills the visible width of the page tab.
            auto* view = qobject_cast<PageView*>(tabs_->currentWidget());
            QScrollArea* area = view ? view->area() : nullptr;
            // The canvas width divided by the current zoom is the paper width at 100%. For
            // example, a 1600-pixel canvas at zoom 2 is 800 wide, and a 1008-pixel viewport then
            // gives (1008 - 8) / 800 = 1.25.
            const double paper = canvas()->width() / surface_.zoom;
            factor = area && paper > 0 ? std::clamp((area->viewport()->width() - 8) / paper, 0.25, 4.0) : 1.0;
        }
        setZoom(factor);
    });
    bar->addWidget(zoom_);
    bar->addWidget(new QLabel(uiText(text::UnitLabel, "单位")));
    unit_ = new QComboBox;
    unit_->addItem(unitName(ksutScreenPixels), int(ksutScreenPixels));
    unit_->addItem(unitName(ksutInches), int(ksutInches));
    unit_->addItem(unitName(ksutMillimeters), int(ksutMillimeters));
    unit_->setCurrentIndex(unit_->findData(int(designUnit())));
    // A chosen unit goes through the member setDesignUnit, which stores it and resets the grid.
    connect(unit_, &QComboBox::activated, this, [this](int index) { setDesignUnit(TKSUnitType(unit_->itemData(index).toInt())); });
    bar->addWidget(unit_);
    bar->addWidget(new QLabel(uiText(text::GridLabel, "网格")));
    grid_ = new QDoubleSpinBox;
    grid_->setDecimals(2);
    // The range is in the design unit's own numbers, which are converted to thousandths of a
    // millimetre on each change.
    grid_->setRange(0.05, 500);
    grid_->setValue(fromMMThousandths(surface_.gridUm, designUnit()));
    connect(grid_, &QDoubleSpinBox::valueChanged, this, [this](double step) {
        // The step is at least one thousandth, so a tiny value never converts to a zero grid.
        surface_.gridUm = std::max(1, toMMThousandths(step, designUnit()));
        // Every canvas repaints, since all of them share surface_.
        for (int i = 0; i < document_->report().Pages.Count(); ++i)
            if (PageCanvas* c = canvas(i))
                c->update();
    });
    bar->addWidget(grid_);
    bar->addAction(action("grid"));
    bar->addAction(action("snap"));
    bar->addAction(action("snapObjects"));
}

void DesignerWindow::buildPalettes()
{
    QToolBar* palette = new QToolBar(uiText(text::PaletteObjects, "对象"));
    palette->setObjectName("objectPalette");
    palette->setToolTip(uiText(text::TipPalette, "选一种对象，在页面上拖出它的位置和大小"));
    addToolBar(Qt::LeftToolBarArea, palette);
    tools_ = new QActionGroup(this);
    // kind is empty for the arrow tool. Each tool sets the insert kind on every page's canvas, not
    // just the current one.
    auto addTool = [this, palette](std::optional<ObjectKind> kind, const QString& caption, const QString& name) {
        auto* a = palette->addAction(caption);
        a->setObjectName(name);
        a->setCheckable(true);
        tools_->addAction(a);
        connect(a, &QAction::triggered, this, [this, kind] {
            for (int i = 0; i < document_->report().Pages.Count(); ++i)
                if (PageCanvas* c = canvas(i))
                    c->setInsertKind(kind);
        });
        return a;
    };
    // The arrow tool starts checked, and the exclusive action group keeps one tool checked at a
    // time.
    addTool(std::nullopt, uiText(text::Arrow, "选择"), "tool_arrow")->setChecked(true);
    for (const ObjectKindInfo& info : objectKinds())
        addTool(info.kind, uiText(info.textId, info.builtIn), QString("tool_%1").arg(int(info.kind)));
}

QAction* DesignerWindow::objectTool(std::optional<ObjectKind> kind) const
{
    // Tool actions are looked up by the object names that buildPalettes gave them.
    return findChild<QAction*>(kind ? QString("tool_%1").arg(int(*kind)) : QString("tool_arrow"));
}

void DesignerWindow::buildDocks()
{
    bands_ = new QListWidget;
    bands_->setToolTip(uiText(text::TipBand, "单击一种栏，把它插入当前页面"));
    // There is one item per band type from ksbtReportTitle up to, but not including, ksbtNone, and
    // the type is kept in UserRole for insertBand.
    for (int type = ksbtReportTitle; type < ksbtNone; ++type) {
        auto* item = new QListWidgetItem(platform::toQString(platform::loadText(47077 + type)), bands_);
        item->setData(Qt::UserRole, type);
    }
    connect(bands_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        insertBand(item->data(Qt::UserRole).toInt());
    });
    auto* bandDock = new QDockWidget(uiText(text::PaletteBands, "栏"), this);
    bandDock->setObjectName("bandDock");
    bandDock->setWidget(bands_);
    addDockWidget(Qt::LeftDockWidgetArea, bandDock);

    dictionary_ = new DictionaryTree;
    connect(dictionary_, &DictionaryTree::dropped, this, &DesignerWindow::fieldDropped);
    auto* dictionaryDock = new QDockWidget(uiText(text::DictionaryTitle, "数据字典"), this);
    dictionaryDock->setObjectName("dictionaryDock");
    dictionaryDock->setWidget(dictionary_);
    addDockWidget(Qt::LeftDockWidgetArea, dictionaryDock);

    inspector_ = new Inspector;
    // Pending script edits are applied before the script is searched for the name.
    inspector_->namedByScript = [this](const std::string& name) {
        applyScript();
        return ScriptNames(document_->report().Script, name);
    };
    inspector_->scriptProcedures = [this] { return scriptProcedures(script_->script()); };
    inspector_->newProcedure = [this](objectmodel::Object& object, const std::string& event,
                                      const std::string& parameters) { return addEventProcedure(object, event, parameters); };
    inspector_->editExpression = [this](const QString& expression, std::function<void(const QString&)> done) {
        openExpressionEditor(expression, std::move(done));
    };
    // Each inspector edit is committed to the document before everything is refreshed.
    connect(inspector_, &Inspector::edited, this, [this] {
        document_->commit();
        refreshAll();
    });
    auto* inspectorDock = new QDockWidget(uiText(text::InspectorTitle, "属性"), this);
    inspectorDock->setObjectName("inspectorDock");
    inspectorDock->setWidget(inspector_);
    addDockWidget(Qt::RightDockWidgetArea, inspectorDock);

    script_ = new ScriptEditor;
    // The check runs against the live report.
    connect(script_, &ScriptEditor::checkRequested, this, [this] { script_->check(document_->report()); });
}

void DesignerWindow::buildStatusBar()
{
    status_ = new QLabel(uiText(text::Ready, "就绪"));
    statusBar()->addWidget(status_, 1);
}

PageCanvas* DesignerWindow::canvas(int pageIndex) const
{
    // The script tab and out-of-range indexes have no canvas. Page index i maps to tab i because
    // the script tab is added after all pages.
    if (pageIndex < 0 || pageIndex == scriptTab_ || pageIndex >= tabs_->count())
        return nullptr;
    auto* view = qobject_cast<PageView*>(tabs_->widget(pageIndex));
    return view ? view->canvas() : nullptr;
}

PageCanvas* DesignerWindow::canvas() const
{
    return canvas(tabs_->currentIndex());
}

void DesignerWindow::rebuildTabs()
{
    // Signals are blocked so that removing and adding tabs does not run the currentChanged
    // handler, which would apply the script and clear the selection.
    const QSignalBlocker block(tabs_);
    const int current = document_->pageIndex();
    // The script tab is removed first, so the loop below deletes only page views and never the
    // script editor, which is reused.
    if (scriptTab_ >= 0)
        tabs_->removeTab(scriptTab_);
    while (tabs_->count() > 0) {
        QWidget* page = tabs_->widget(0);
        tabs_->removeTab(0);
        delete page;
    }
    TKSReport& report = document_->report();
    for (int i = 0; i < report.Pages.Count(); ++i) {
        auto* surface = new PageCanvas(*document_, i, surface_);
        connectCanvas(surface);
        const std::string name = report.Pages.Page(i)->Name();
        tabs_->addTab(new PageView(surface), name.empty() ? QString("%1").arg(i + 1) : platform::toQString(name));
    }
    // The script tab is always last, so its index equals the page count.
    scriptTab_ = tabs_->addTab(script_, uiText(text::ScriptTab, "脚本"));
    // The previous page index is restored, clamped into the new range, or 0 when there are no
    // pages.
    tabs_->setCurrentIndex(std::clamp(current, 0, std::max(0, report.Pages.Count() - 1)));
}

void DesignerWindow::connectCanvas(PageCanvas* surface)
{
    connect(surface, &PageCanvas::selectionChanged, this, &DesignerWindow::refreshSelection);
    connect(surface, &PageCanvas::changed, this, [this] { refreshAll(); });
    connect(surface, &PageCanvas::objectInserted, this, [this] { objectTool(std::nullopt)->setChecked(true); });
    connect(surface, &PageCanvas::editRequested, this, &DesignerWindow::editObject);
    connect(surface, &PageCanvas::contextMenuRequested, this, &DesignerWindow::showContextMenu);
    connect(surface, &PageCanvas::statusText, this, [this](const QString& text) { status_->setText(text); });
}

void DesignerWindow::refreshAll()
{
    // The tabs are the pages plus one script tab, so a mismatch means the page list has changed.
    if (tabs_->count() - 1 != document_->report().Pages.Count()) {
        // A page was added (a sub-report's): the tabs are rebuilt once the
        // signal that brought us here is over, its sender may be one of them.
        QTimer::singleShot(0, this, [this] {
            rebuildTabs();
            refreshAll();
        });
        return;
    }
    for (int i = 0; i < document_->report().Pages.Count(); ++i)
        if (PageCanvas* c = canvas(i)) {
            c->settingsChanged();
            qobject_cast<PageView*>(tabs_->widget(i))->syncRulers();
        }
    // The script editor is reloaded from the report on every full refresh.
    script_->setScript(document_->report().Script);
    refreshSelection();
}

void DesignerWindow::refreshSelection()
{
    // The selection is copied as generic objects for the inspector.
    std::vector<objectmodel::Object*> objects(document_->selection().begin(), document_->selection().end());
    inspector_->inspect(objects);
    if (PageCanvas* c = canvas()) {
        status_->setText(c->selectionStatus());
        c->update();
    }
    // The undo and redo actions follow the history on each selection change.
    action("undo")->setEnabled(document_->history().canUndo());
    action("redo")->setEnabled(document_->history().canRedo());
    updateArrangeActions();
}

void DesignerWindow::updateTitle()
{
    QString name;
    // The title uses the file name first, then a borrowed report's title, then "Untitled", and
    // ends with an asterisk when the document is modified.
    if (!document_->path().empty())
        name = QFileInfo(platform::toQString(document_->path())).fileName();
    else if (borrowed_ && !document_->report().ReportInfo.ReportTitle.empty())
        name = platform::toQString(document_->report().ReportInfo.ReportTitle);
    else
        name = uiText(text::Untitled, "未命名");
    setWindowTitle(uiText(text::Title, "报表设计器") + " - " + name + (document_->modified() ? " *" : ""));
    action("undo")->setEnabled(document_->history().canUndo());
    action("redo")->setEnabled(document_->history().canRedo());
}

void DesignerWindow::setZoom(double factor)
{
    // Zoom is kept between 25% and 400%.
    surface_.zoom = std::clamp(factor, 0.25, 4.0);
    for (int i = 0; i < document_->report().Pages.Count(); ++i)
        if (PageCanvas* c = canvas(i)) {
            c->settingsChanged();
            qobject_cast<PageView*>(tabs_->widget(i))->syncRulers();
        }
}

void DesignerWindow::setDesignUnit(TKSUnitType unit)
{
    ::setDesignUnit(unit);
    platform::Settings store = platform::Settings::userStore();
    store.writeInteger(kSettingsKey, "Unit", int(unit));
    surface_.gridUm = defaultGrid(unit);
    unit_->setCurrentIndex(unit_->findData(int(unit)));
    // The grid box is silenced while its value is set, so the default just chosen is not
    // recomputed from the box's two-decimal value.
    const QSignalBlocker quiet(grid_);
    grid_->setValue(fromMMThousandths(surface_.gridUm, unit));
    refreshAll();
}

// Delete, when neither the canvas nor the inspector has the focus, deletes the canvas selection;
// every other key goes to QMainWindow.
void DesignerWindow::keyPressEvent(QKeyEvent* event)
{
    // Keys the surface did not take (it has the focus after a click).
    if (PageCanvas* c = canvas(); c && !c->hasFocus() && event->key() == Qt::Key_Delete && !inspector_->hasFocus())
        c->deleteSelection();
    else
        QMainWindow::keyPressEvent(event);
}

} // namespace designer
