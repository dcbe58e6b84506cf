// TForm1: the main window: three input fields and the optional QR code's
// text with a live picture of the sheet beside them, the print and exit buttons, the about link, and the
// report component that prints the sheet.
#pragma once

#include "stickerfit.h"
#include "stickertearline.h"

#include "core/report.h"
#include "hostui/controls.h"
#include "platform/scopeexit.h"

#include <memory>
#include <optional>
#include <string>

class QCheckBox;
class QComboBox;
class QAction;
class QSpinBox;
class QTimer;
class QToolButton;
class TSheetPicture;
struct QrPictureReading;

class TForm1 : public hostui::Form {
public:
    TK_CLASS_INFO
    // Reads the window from its stored form data.
    explicit TForm1(objectmodel::Component* owner = nullptr);
    ~TForm1() override;

    hostui::Label* Label1 = nullptr;
    hostui::Label* Label2 = nullptr;
    hostui::Label* Label3 = nullptr;
    hostui::Label* Label4 = nullptr;
    hostui::Label* Label5 = nullptr;  // notes on the typed texts
    hostui::Label* Label6 = nullptr;
    hostui::GroupBox* GroupBox1 = nullptr;
    hostui::Edit* Edit1 = nullptr;
    hostui::Edit* Edit2 = nullptr;
    hostui::Edit* Edit3 = nullptr;
    hostui::Edit* Edit4 = nullptr;
    hostui::Edit* Edit5 = nullptr;
    hostui::Edit* Edit6 = nullptr;  // the QR code's text; empty: no code
    hostui::BitBtn* BitBtn1 = nullptr;
    hostui::BitBtn* BitBtn2 = nullptr;
    TSheetPicture* SheetPicture = nullptr;  // the sheet as it would print now
    QSpinBox* CopiesBox = nullptr;  // the copies the print dialog offers first
    QCheckBox* TearLineBox = nullptr;  // a dashed tear line above the strips
    QToolButton* SheetButton = nullptr;  // 纸样: its menu holds the two actions below
    QAction* DesignSheetAction = nullptr;   // 设计纸样
    QAction* RestoreSheetAction = nullptr;  // 恢复默认纸样 (only with a sheet of the shop's own)
    QComboBox* SavedSheetsBox = nullptr;     // the kept sheets by name; choosing one fills the fields
    QToolButton* SavedSheetsButton = nullptr; // 常用纸样: its menu holds the three actions below
    QAction* KeepSheetAction = nullptr;       // 保存为常用纸样…
    QAction* RenameKeptSheetAction = nullptr; // 重命名… (the sheet chosen in the list)
    QAction* DeleteKeptSheetAction = nullptr; // 删除 (the sheet chosen in the list, after asking)
    QToolButton* QrPictureButton = nullptr;   // 图片, beside the QR field: its menu holds the two actions below
    QAction* OpenQrPictureAction = nullptr;   // 打开二维码图片…
    QAction* PasteQrPictureAction = nullptr;  // 粘贴二维码图片
    TKSReport* KSReport1 = nullptr;

    // Handlers named by the form data.
    void FormShow();
    void Edit1KeyDown(int key);
    void Edit2KeyDown(int key);
    void Edit3KeyDown(int key);
    void Edit6KeyDown(int key);
    void BitBtn1Click();
    void BitBtn2Click();
    void Label4Click();

    // The print button's work without the preview: fills the hidden fields
    // from the typed texts and prepares the sheet with them fitted; false
    // when a text is refused (with the message) or preparing failed.
    bool PrepareSheet();

    // The typed texts (GBK).
    StickerTexts TypedTexts() const;

    // The shop's own sheet: the designer opens on a copy of the sheet in use
    // (the built-in template stays as it is); a changed copy is saved in the
    // user's data folder and printed and pictured from then on. Restoring
    // removes it (after asking) and returns to the built-in template.
    void DesignSheet();
    void RestoreDefaultSheet();
    bool UsesOwnSheet() const { return ownSheet_; }

    // Sheets kept for reuse: the typed texts saved under a name asked for
    // (a name in use is replaced only after asking), and the sheet chosen in
    // the list renamed or deleted; the name chosen (GBK), empty when none.
    void KeepSheet();
    void RenameKeptSheet();
    void DeleteKeptSheet();
    std::string ChosenKeptSheet() const;

    // A shop's existing QR code (a payment or messaging code) read from a
    // picture into the QR field, from a file chosen or from the clipboard;
    // a picture that holds no single code of text is refused with a message
    // and the field keeps its text. True when the field was filled.
    bool OpenQrPicture();
    bool PasteQrPicture();

    // Prepares and draws the live picture now (it is otherwise done shortly
    // after the typing stops); true while an update is waiting.
    void UpdateLiveSheet();
    bool LiveSheetPending() const;

    // The typed texts and the printer chosen last, in the settings store.
    // The texts are also written a moment after the typing stops and when
    // the desktop session ends, so that a crash loses nothing typed.
    void ReadSettings();
    void WriteSettings();

private:
    // The print button's preparation of a report, for as long as it lives:
    // the typed texts fitted and the printer chosen last; the template gets
    // its own fonts and printer back afterwards.
    class Preparation;
    std::unique_ptr<Preparation> prepare(TKSReport& report, const StickerFit& fit);

    // Copies the captioned address and phone into the hidden fields the
    // report script reads.
    void fillHiddenFields();
    // Says which field is refused, and puts the cursor into it.
    void refuse(const StickerFit& fit);
    // Hint texts or no phone number: asks before printing them; false (the
    // cursor in the field concerned) unless the user chose to print.
    bool confirmBlanks();
    hostui::Edit* field(StickerField which) const;
    // Typing or pasting past a field's length limit is cut there: noted
    // under the fields until the text is shorter again.
    void watchLengthLimits();
    void noteCut(StickerField which);
    std::string cutNote();
    void scheduleTextsSave();
    void buildSheetOptions();
    void buildSheetMenu();
    void buildQrPictureMenu();
    bool useQrReading(const QrPictureReading& reading);
    void loadOwnSheetAtStart();
    void buildSavedSheets();
    void useSavedSheet(int index);
    void listKeptSheet(const std::string& name);
    // Puts template bytes into the print button's and the live picture's
    // reports; false (both unchanged) when they cannot be read.
    bool useSheet(const std::string& bytes, bool builtIn, std::string& error);
    void writeOnSessionEnd();
    void scheduleLiveSheet();
    void showNotes(const StickerFit& fit);
    // After the print button's preview: the printer a job went to.
    void rememberPrinter();
    // Before preparing: a remembered printer that is gone is forgotten (the
    // default printer takes the sheet) and the notes say so.
    void forgetVanishedPrinter();
    void formClose();

    std::unique_ptr<TKSReport> liveReport_;  // prepares the live picture
    QTimer* liveTimer_ = nullptr;
    QTimer* textsTimer_ = nullptr;  // writes the texts once the typing stops
    std::optional<StickerField> cutField_;  // the field a text was cut in last
    bool showingReport_ = false;  // the print button's preview is open
    bool livePending_ = false;    // typed while it was open
    bool textsFilled_ = false;    // the first show filled the fields
    std::string lastPrinter_;     // GBK; empty: the template's printer
    std::string printerNote_;     // GBK; why the sheet goes to the default printer
    std::string builtInSheet_;    // the template of the stored form, as bytes
    bool ownSheet_ = false;       // the shop's own sheet is in use
};

class TForm1::Preparation {
public:
    Preparation(TKSReport& report, const StickerFit& fit, bool tearLine, const std::string& printer, int copies)
        : fitted_(report, fit), tearLine_(report, tearLine),
          printer_(report.PrinterName, printer.empty() ? report.PrinterName : printer),
          copies_(report.DefaultCopies, copies)
    {
    }

private:
    StickerFitScope fitted_;
    StickerTearLineScope tearLine_;
    platform::ScopedValue<std::string> printer_;
    platform::ScopedValue<int> copies_;
};
