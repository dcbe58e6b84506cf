// TKSPrintDialogForm: the print dialog: the printer with its state and
// properties, the pages, copies and collation, odd or even pages, a scale,
// scaling to another paper, print offsets, colour and pre-printed forms.
#pragma once

#include "hostui/controls.h"

#include <string>

class QRadioButton;
class TKSPrinter;
class TKSReport;
class TKSSpinEdit;

class TKSPrintDialogForm : public hostui::Form {
public:
    TK_CLASS_INFO
    // A dialog on the report's printer; printer selection errors are the
    // report's to handle (it may be null: then they are only undone).
    TKSPrintDialogForm(TKSReport* report, TKSPrinter& printer, objectmodel::Component* owner = nullptr);
    ~TKSPrintDialogForm() override;

    hostui::GroupBox* GroupBox1 = nullptr;  // printer
    hostui::Label* Label4 = nullptr;
    hostui::ComboBox* cmbPrinters = nullptr;
    hostui::Button* btnPrinterProp = nullptr;
    hostui::Label* Label6 = nullptr;
    hostui::Label* Label7 = nullptr;
    hostui::Label* Label8 = nullptr;
    hostui::Label* Label9 = nullptr;
    hostui::Label* lblStatus = nullptr;
    hostui::Label* lblType = nullptr;
    hostui::Label* lblPosition = nullptr;
    hostui::Label* lblCommon = nullptr;
    hostui::CheckBox* chkTaoda = nullptr;
    hostui::CheckBox* chkColorPrint = nullptr;

    hostui::GroupBox* GroupBox2 = nullptr;  // pages
    QRadioButton* rdbPrintAll = nullptr;
    QRadioButton* rbdPrintCurPage = nullptr;
    QRadioButton* rbdPrintPapges = nullptr;
    hostui::Edit* edtPages = nullptr;
    hostui::Label* Label2 = nullptr;

    hostui::GroupBox* GroupBox3 = nullptr;  // copies
    hostui::Label* Label1 = nullptr;
    TKSSpinEdit* spnCopies = nullptr;
    hostui::CheckBox* chkCollate = nullptr;
    hostui::Image* imgCollate = nullptr;
    hostui::Label* Label5 = nullptr;
    hostui::ComboBox* cmbPrintAll = nullptr;

    hostui::GroupBox* GroupBox4 = nullptr;  // scale
    hostui::Label* lblScale = nullptr;
    TKSSpinEdit* spnScale = nullptr;
    hostui::Label* Label3 = nullptr;
    hostui::ComboBox* cmbScalePapers = nullptr;

    hostui::GroupBox* GroupBox5 = nullptr;  // print offsets
    hostui::Label* Label10 = nullptr;
    hostui::Label* Label11 = nullptr;
    TKSSpinEdit* spnOffsetTop = nullptr;
    TKSSpinEdit* spnOffsetLeft = nullptr;

    hostui::Button* btnOK = nullptr;
    hostui::Button* btnCancel = nullptr;
    // Says when the printer offered is not the one the report had: it is
    // gone since (the list is read again whenever the dialog opens).
    hostui::Label* lblPrinterNote = nullptr;

    // The offsets the offset boxes show, thousandths of a millimetre; every
    // change of a box stores its value x 10000, rounded.
    int umOffsetTop = 0;
    int umOffsetLeft = 0;
    // The report sets no offsets of its own: the offset boxes then show (and
    // edit) the selected printer's calibration.
    bool OffsetsFromCalibration = false;
    // The user confirmed the printer's properties dialog.
    bool PrinterSettingsEdited = false;

    // The steps of showing the dialog: the printer list read again, the
    // printer box filled and the current printer chosen (the default one
    // when it is gone, with a note), collate picture, parity, scale papers,
    // status and calibration of the printer, offsets. Also run when the
    // dialog is used without being shown.
    void Prepare();
    // Prepare, then modal; True for OK. Any other way of closing selects the
    // printer that was selected at showing again.
    bool Execute();

    // Printer-list entry of a printer-box item and back: the virtual printer
    // (entry 1) is not offered.
    static int PrinterIndexOfItem(int item);
    static int ItemOfPrinterIndex(int index);
    // The printer-list entry chosen in the dialog.
    int SelectedPrinterIndex() const;

    // The paper of the selected scale-paper item (code -1: no scaling).
    struct ScalePaper {
        int code = -1;
        int width = 0, height = 0;  // tenths of a millimetre, upright
    };
    ScalePaper SelectedScalePaper() const;

    // --- Actions (the controls' events)
    void PrinterChange();
    void RefreshStatus();
    void PrinterPropClick();
    void CollateClick();
    // OK: closes unless the page list is refused.
    void OKClick();
    // The page list check of OK: False keeps the dialog open, the focus in
    // edtPages ("Page Number Setting Error!" for characters other than
    // digits, "," and "-").
    bool CheckPages();

private:
    class FocusWatcher;
    void build();
    void buildPrinterGroup();
    void buildPagesGroup();
    void buildCopiesGroup();
    void buildScaleGroup();
    void buildOffsetsGroup();
    void fillPrinters();
    void fillScalePapers();
    void showOffsets();
    void loadCalibration();

    TKSReport* report_;
    TKSPrinter& printer_;
    int shownPrinterIndex_ = 0;
    bool filling_ = false;  // the boxes are filled by the dialog, not chosen by the user
};
