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
class QSpinBox;
class QTimer;
class TSheetPicture;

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

    // Prepares and draws the live picture now (it is otherwise done shortly
    // after the typing stops); true while an update is waiting.
    void UpdateLiveSheet();
    bool LiveSheetPending() const;

    // The typed texts and the printer chosen last, in the settings store.
    // The texts are also written a moment after the typing stops and when
    // the desktop session ends, so that a crash loses nothing typed.
    void ReadSettings();
    void WriteSettings();
    // True while typed texts wait to be written.
    bool TextsSavePending() const;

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
