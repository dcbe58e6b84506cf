// TStickerSheet: the sheet the print button prepares, without the main window:
// the stored main form's report and the fields its script reads.
#pragma once

#include "stickerblanks.h"
#include "stickerfit.h"

#include "core/report.h"
#include "objectmodel/component.h"

#include <string>

// The hidden fields' texts the sheet's script prints under the advertisement
// (GBK in, GBK out); the main window and the window-free sheet both use them.
std::string AddressFieldText(const std::string& address);
std::string PhoneFieldText(const std::string& phone);

// A field of the main form as the sheet's script reads it: its text only.
class TStickerField : public objectmodel::Component {
public:
    TK_CLASS_INFO
    using Component::Component;
    std::string Text;  // GBK
};

// Stands in for the main window ("Form1") while it lives, for commands that
// write or print the sheet and show no window: the report is read from the
// main form's stored data, the fields have the main form's names, and
// preparing fills the hidden fields as the print button does. Building the
// window's controls would load the widget toolkit's styles, fonts and image
// plugins for nothing.
class TStickerSheet : public objectmodel::Component {
public:
    TK_CLASS_INFO
    TStickerSheet();
    ~TStickerSheet() override;

    TStickerField* Edit1 = nullptr;  // advertisement
    TStickerField* Edit2 = nullptr;  // address
    TStickerField* Edit3 = nullptr;  // phone number
    TStickerField* Edit4 = nullptr;  // hidden: captioned address
    TStickerField* Edit5 = nullptr;  // hidden: captioned phone number
    TStickerField* Edit6 = nullptr;  // QR code text (optional)
    TKSReport* KSReport1 = nullptr;

    // Fills the hidden fields from the typed ones and prepares the sheet with
    // the typed texts fitted; false when the sheet would print by mistake
    // (Blanks says why), a text is refused (Fit says which) or on an error
    // (the report's ErrorText says which).
    bool PrepareSheet();
    // What the last PrepareSheet found printing by mistake (nothing while
    // AllowBlank is set: hint texts and blank strips are then printed as asked).
    StickerBlanks Blanks;
    bool AllowBlank = false;
    // A dashed tear line above the strips.
    bool TearLine = false;
    // How the typed texts were fitted by the last PrepareSheet.
    StickerFit Fit;
};
