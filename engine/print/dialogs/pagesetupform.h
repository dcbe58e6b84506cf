// TKSPageSetupForm: the page setup dialog: printer, paper (standard or custom
// size), orientation, bin, margins, columns and report options over a
// TKSPageSetting, with a picture of the page and, on OK, a check of the
// margins against the printer's non-printable strips.
#pragma once

#include "hostui/controls.h"
#include "print/dialogs/pagesetting.h"
#include "print/papernormalize.h"

#include <array>
#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QWidget;
class TKSPageImage;

class TKSPageSetupForm : public hostui::Form {
public:
    TK_CLASS_INFO
    explicit TKSPageSetupForm(objectmodel::Component* owner = nullptr);
    ~TKSPageSetupForm() override;

    // The settings the dialog shows and edits (filled by the caller first).
    TKSPageSetting PageSetting;

    // Disables the column boxes, hides chkUnlimitedHeight, loads every
    // control from PageSetting and shows the dialog modally; true for OK.
    bool Execute();

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet4 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QWidget* TabSheet3 = nullptr;
    QGroupBox* grbPreview = nullptr;
    TKSPageImage* PageImage = nullptr;

    // Says when the printer offered is not the one selected before: it is
    // gone since (the list is read again whenever the dialog opens).
    QLabel* lblPrinterNote = nullptr;
    // Paper
    QLabel* lblPrinterName = nullptr;
    QComboBox* cmbPrinterNames = nullptr;
    QLabel* lblPaperSize = nullptr;
    QComboBox* cmbPaperNames = nullptr;
    QLabel* Label1 = nullptr;
    QDoubleSpinBox* edtPaperWidth = nullptr;  // centimetres
    QLabel* Label2 = nullptr;
    QDoubleSpinBox* edtPaperHeight = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QRadioButton* rdbPortrait = nullptr;
    QRadioButton* rdbLandscape = nullptr;
    QLabel* imgPortrait = nullptr;
    QLabel* imgLandScape = nullptr;
    QCheckBox* chkUnlimitedHeight = nullptr;
    QLabel* Label9 = nullptr;
    QLineEdit* edtTitle = nullptr;
    // Paper source
    QLabel* lblPaperTray = nullptr;
    QListWidget* lstBinNames = nullptr;
    // Margins and columns (centimetres)
    QGroupBox* GroupBox3 = nullptr;
    QLabel* Label4 = nullptr;
    QDoubleSpinBox* edtMarginTop = nullptr;
    QLabel* Label6 = nullptr;
    QDoubleSpinBox* edtMarginBottom = nullptr;
    QLabel* Label3 = nullptr;
    QDoubleSpinBox* edtMarginLeft = nullptr;
    QLabel* Label5 = nullptr;
    QDoubleSpinBox* edtMarginRight = nullptr;
    QGroupBox* GroupBox5 = nullptr;
    QLabel* Label7 = nullptr;
    QSpinBox* edtColumnCount = nullptr;
    QLabel* Label8 = nullptr;
    QDoubleSpinBox* edtColumnGap = nullptr;
    // Other options
    QGroupBox* GroupBox1 = nullptr;
    QCheckBox* chkPrintToPrevPage = nullptr;
    QCheckBox* chkDoublePass = nullptr;
    QCheckBox* chkTaoda = nullptr;
    QCheckBox* chkColorPrint = nullptr;
    QCheckBox* chkNewPage = nullptr;
    QCheckBox* chkConvertNulls = nullptr;

    hostui::Button* btnOK = nullptr;
    hostui::Button* btnCancel = nullptr;

    // --- What the controls do (public so that the dialog can be driven as a
    // user would, by the events the controls raise)
    // Loads the check boxes, column boxes and margins from PageSetting.
    void LoadControls();
    // Fills the printer box and selects the process's printer, the title,
    // then the printer change.
    void LoadPrinters();
    // A printer was selected: its papers and bins; the paper of the
    // setting's size (else the custom size); refresh.
    void PrinterChanged();
    // Shows PageSetting: orientation, sizes, bin, paper; the size boxes
    // enabled only for the custom size (their values are taken back then).
    void Refresh();
    // The OK button: the options and margins into PageSetting, the margin
    // check, and closing unless the page has no printable area left.
    void OkClick();
    // The printer's non-printable margins (left, top, right, bottom) in
    // millimetres to a tenth, for the selected printer with the setting's paper.
    std::array<double, 4> PrinterMarginsMm();
    // Asks about margins inside the printer's non-printable strips and, on
    // Yes, moves each of them to the printer's margin + 2.5 mm. Failures of
    // the printer are ignored.
    void CheckMargins();
    // The centimetre margin boxes (left, top, right, bottom).
    std::array<double, 4> MarginBoxes() const;
    // Whether the selected paper is the printer's custom size (the last entry).
    bool CustomSizeSelected() const;

private:
    void buildPaperTab();
    void buildSourceTab();
    void buildMarginsTab();
    void buildOtherTab();
    void connectEvents();
    bool cancelFocused() const;
    void redrawPicture();
    void paperSelected(int index);
    void sizeEdited();
    void orientationClicked();
    void binSelected(int row);
    bool printableAreaLeft() const;

    std::vector<TPaperInfo> papers_;
    std::vector<TKSBinInfo> bins_;
    int refreshing_ = 0;  // programmatic changes of the controls raise no events
};
