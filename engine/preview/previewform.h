// TKSPreviewForm: the window a report shows its prepared pages in: a
// TKSPreview with a docked toolbar, a popup menu, keyboard commands, zoom and
// page boxes, open and save of prepared reports, and remembered settings.
#pragma once

#include "core/report_options.h"
#include "hostui/controls_form.h"
#include "widgets/filedialog.h"

#include <string>
#include <vector>

class QAction;
class QMenu;
class TKSColorPickerButton;
class TKSComboBox97;
class TKSDock;
class TKSEdit;
class TKSPreview;
class TKSReport;
class TKSToolbar;
class TKSToolbarButton;
class TKSToolbarSep;

// Shared by all preview windows while the program runs (not stored).
struct TKSPreviewLastZoom {
    double Factor = 1.0;
    TKSPreviewZoom Mode = pzDefault;
    int SaveFilterIndex = 1;
};
TKSPreviewLastZoom& PreviewLastZoom();

class TKSPreviewForm : public hostui::Form {
public:
    TK_CLASS_INFO
    // Owned by the report it shows (or by nothing).
    explicit TKSPreviewForm(objectmodel::Component* owner = nullptr);
    ~TKSPreviewForm() override;

    TKSReport* Report() const;
    TKSPreview* Preview = nullptr;

    TKSDock* Dock971 = nullptr;
    TKSToolbar* ToolbarPreviewStand = nullptr;
    TKSComboBox97* CmbZoom = nullptr;
    TKSToolbarSep* ZoomSeparator = nullptr;  // freed when the zoom box is hidden
    TKSToolbarButton* btnOnePage = nullptr;
    TKSToolbarButton* btn100 = nullptr;
    TKSToolbarButton* btnPageWidth = nullptr;
    TKSToolbarButton* btnTop = nullptr;
    TKSToolbarButton* btnPrev = nullptr;
    TKSEdit* PageBox = nullptr;
    TKSToolbarButton* btnNext = nullptr;
    TKSToolbarButton* btnLast = nullptr;
    TKSToolbarSep* FindSeparator = nullptr;
    TKSToolbarButton* btnFind = nullptr;
    TKSToolbarSep* FileSeparator = nullptr;
    TKSToolbarButton* btnOpen = nullptr;
    TKSToolbarButton* btnSave = nullptr;
    TKSToolbarButton* btnSaveToXLS = nullptr;
    TKSToolbarButton* btnPrint = nullptr;
    TKSToolbarButton* btnPageSetup = nullptr;
    TKSToolbarButton* btnShowOutline = nullptr;
    TKSToolbarSep* ExitSeparator = nullptr;
    TKSToolbarButton* btnDesign = nullptr;
    TKSToolbarSep* DesignSeparator = nullptr;
    TKSToolbarButton* btnBorder = nullptr;
    TKSColorPickerButton* BorderColorPicker = nullptr;
    TKSToolbarButton* BtnExit = nullptr;

    QMenu* ProcMenu = nullptr;
    // The zoom entries in the order of the zoom box's items 0 .. 9.
    std::vector<QAction*> ZoomItems;
    QAction* itmPrint = nullptr;
    QAction* itmPrintCurrentPage = nullptr;
    QAction* N4 = nullptr;
    QAction* itmNewPage = nullptr;
    QAction* itmDeletePage = nullptr;
    QAction* itmEditPage = nullptr;

    TKSFileDialog OpenDialog{TKSFileDialog::Kind::Open};
    TKSFileDialog SaveDialog{TKSFileDialog::Kind::Save};

    // Connects the preview, sets the toolbar up for the report and shows the
    // window (modally unless the report previews without waiting). Modal:
    // returns once the window is closed.
    void ShowReport(TKSReport* report);
    bool ShownModally() const;

    // --- Actions of the toolbar, the boxes and the menu
    void ZoomBoxSelect(int item);
    void ZoomBoxEnter();
    void PageBoxEnter();
    void OpenClick();
    void SaveClick();
    // Exports through the registered spreadsheet exporter.
    void SaveToXLSClick();
    void FindClick();
    void PrintClick();
    void DesignClick();
    void PageSetupClick();
    void ExitClick();
    // Runs one key as the window's key table says; true when it is consumed.
    bool HandleKey(int key, int shift);
    // The popup menu's state just before it opens.
    void PreparePopup();

    // --- Settings: "DefaultPreviewForm" and the window placement
    void ReadSettings();
    void WriteSettings();
    // The folder of the file last opened, saved or exported in a preview
    // window, kept between runs (GBK); empty when none is or it is gone.
    static std::string RememberedFolder();
    // Remembers the folder of a chosen file and starts both dialogs there.
    void RememberFolder(const std::string& fileName);

private:
    void buildToolbar();
    void buildMenu();
    void applyButtonRules();
    void refreshOutlineButton();
    void syncZoom();
    void syncPageBox();
    void setZoomBoxFromButtons();
    void rememberZoom();
    void formShow();
    void formClose();
    bool buttonShown(const TKSToolbarButton* button) const;
    bool designing() const;

    class KeyFilter;
    KeyFilter* keyFilter_ = nullptr;
    bool closed_ = false;
};
