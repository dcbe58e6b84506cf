// The designer's window: the template's pages as tabs (and its script as
// the last one), the palettes of objects and bands, the dictionary, the
// inspector, the menus with their keys, and the status bar.
#pragma once

#include "designer/arrange.h"
#include "designer/dictionarytree.h"
#include "designer/document.h"
#include "designer/expressioneditor.h"
#include "designer/memoeditor.h"
#include "designer/pagecanvas.h"
#include "streams/units.h"

#include <QMainWindow>
#include <QMenu>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>

class QAction;
class QActionGroup;
class QComboBox;
class QDialog;
class QDoubleSpinBox;
class QLabel;
class QListWidget;
class QTabWidget;
class TKSReport;
class TKSView;
namespace objectmodel {
class Object;
}

namespace designer {

class FileWatch;
class Inspector;
class ScriptEditor;

class DesignerWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit DesignerWindow(std::unique_ptr<DesignDocument> document, QWidget* parent = nullptr);
    ~DesignerWindow() override;

    DesignDocument& document() { return *document_; }
    // The surface of the page tab shown; null on the script tab.
    PageCanvas* canvas() const;
    PageCanvas* canvas(int pageIndex) const;
    QTabWidget* tabs() const { return tabs_; }
    Inspector* inspector() const { return inspector_; }
    DictionaryTree* dictionary() const { return dictionary_; }
    ScriptEditor* scriptEditor() const { return script_; }
    QListWidget* bandPalette() const { return bands_; }
    // The palette button of an object kind; the arrow for nothing.
    QAction* objectTool(std::optional<ObjectKind> kind) const;
    QComboBox* zoomBox() const { return zoom_; }
    QComboBox* unitBox() const { return unit_; }
    // The window's actions by name ("save", "undo", "preview"...).
    QAction* action(const char* name) const;
    // The memo editor while it is open.
    MemoEditor* memoEditor() const { return memoEditor_; }
    // The picture's or barcode's editor while it is open.
    QDialog* objectEditor() const { return objectEditor_; }
    // The expression editor the inspector opened, while it is open.
    ExpressionEditor* expressionEditor() const { return expressionEditor_; }
    // Opens it on an expression; `done` takes the expression when accepted.
    void openExpressionEditor(const QString& expression, std::function<void(const QString&)> done);
    // The preview window's report of the last F5 (null before).
    TKSReport* previewReport() const { return preview_.get(); }
    const SurfaceSettings& surface() const { return surface_; }

    // --- Commands (the menus call them; so may programs and tests)
    bool openFile(const std::string& path);  // GBK; a box says why when it fails
    // Opens a file of the recent list; one gone since is dropped from it with a message.
    bool openRecent(const std::string& path);
    QMenu* recentMenu() const { return recentMenu_; }
    // The watch on the open file (someone else changing or removing it).
    FileWatch* fileWatch() const { return watch_; }
    bool save();
    bool saveAs(const std::string& path);
    void undo();
    void redo();
    void insertBand(int bandType);
    // The clipboard holds objects as template records (clipboard.h).
    void copySelection();
    void cutSelection();
    void pasteClipboard();
    // Pastes object records onto the page shown, a grid step down and right;
    // one undo step. Returns how many objects were placed.
    int pasteObjects(const std::string& records);
    void bindCsv(const std::string& name, const std::string& file);
    // Prepares a copy of the template with the bound data and shows it in
    // the preview window (F5).
    void previewReport();
    void setZoom(double factor);
    // The page setup dialog on the page shown (one undo step when confirmed).
    void pageSetup();
    void setDesignUnit(TKSUnitType unit);
    // Takes the script editor's text into the template (one undo step).
    void applyScript();
    // Arranges the selected objects (one undo step); false when nothing moved.
    bool arrangeSelection(Arrangement arrangement);
    // The page's context menu for the selection as it is now.
    std::unique_ptr<QMenu> contextMenu();

    // Adds an empty procedure for an object's event to the script (named
    // after both) and shows it in the script tab; answers its name.
    std::string addEventProcedure(objectmodel::Object& object, const std::string& event, const std::string& parameters);

    // Whether the template was changed by the time the window closed (the
    // borrowed report keeps the changes only when the user said so).
    bool changedOnClose() const { return changedOnClose_; }

Q_SIGNALS:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildActions();
    void buildMenus();
    void buildArrangeActions();
    void updateArrangeActions();
    void showContextMenu(QPoint globalPos);
    void buildPalettes();
    void buildDocks();
    void buildStatusBar();
    void rebuildTabs();
    void refreshAll();
    void refreshSelection();
    void updateTitle();
    void connectCanvas(PageCanvas* canvas);
    void selectionChanged();
    void editObject(TKSView* view);
    void fieldDropped(DictionaryTree::Kind kind, const std::string& dataset, const std::string& field, QPoint global);
    void chooseCsv();
    void chooseOpen();
    bool chooseSaveAs();
    bool askToKeepChanges();
    void fillRecentMenu();
    void watchFile();
    void fileChangedOnDisk();
    void fileRemovedFromDisk();
    void showError(const QString& text);
    std::vector<std::string> fieldReferences() const;
    void restoreBindings();

    std::unique_ptr<DesignDocument> document_;
    bool borrowed_;
    SurfaceSettings surface_;
    QTabWidget* tabs_ = nullptr;
    ScriptEditor* script_ = nullptr;
    Inspector* inspector_ = nullptr;
    DictionaryTree* dictionary_ = nullptr;
    QListWidget* bands_ = nullptr;
    QActionGroup* tools_ = nullptr;
    QComboBox* zoom_ = nullptr;
    QComboBox* unit_ = nullptr;
    QDoubleSpinBox* grid_ = nullptr;
    QLabel* status_ = nullptr;
    // Guarded: an editor still open goes with the window, after its members.
    QPointer<MemoEditor> memoEditor_;
    QPointer<ExpressionEditor> expressionEditor_;
    QPointer<QDialog> objectEditor_;
    QMenu* recentMenu_ = nullptr;
    FileWatch* watch_ = nullptr;
    bool askingAboutDisk_ = false;
    std::unique_ptr<TKSReport> preview_;
    bool changedOnClose_ = false;
    std::string initialBytes_;  // a borrowed report's template when the window opened
    int scriptTab_ = -1;
};

} // namespace designer
