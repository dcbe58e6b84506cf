// TStickerSheet: the main form's report and fields without its window, and
// the hidden fields' texts shared with the main window.
#include "stickersheet.h"

#include "formdata.h"
#include "stickertearline.h"

#include "objectmodel/formtext.h"
#include "platform/gbk.h"

using objectmodel::ClassInfo;

std::string AddressFieldText(const std::string& address)
{
    return platform::utf8ToGbk("地址：") + address;
}

std::string PhoneFieldText(const std::string& phone)
{
    return platform::utf8ToGbk("联系电话：") + phone;
}

const ClassInfo& TStickerField::staticClassInfo()
{
    static const ClassInfo info = ClassInfo::define<TStickerField>("TStickerField", &Component::staticClassInfo())
        .noFactory()
        .prop("Text", &TStickerField::Text);
    return info;
}

const ClassInfo& TStickerSheet::staticClassInfo()
{
    static const ClassInfo info =
        ClassInfo::define<TStickerSheet>("TStickerSheet", &Component::staticClassInfo()).noFactory();
    return info;
}

TStickerSheet::TStickerSheet()
{
    // The sheet's script reads the fields as Form1.Edit1 and so on, so this name and the field
    // names below must match those references.
    setName("Form1");
    // Pointers to the member pointers let one loop create and name all six fields in order: i = 0
    // gives Edit1 and i = 5 gives Edit6.
    TStickerField** fields[] = {&Edit1, &Edit2, &Edit3, &Edit4, &Edit5, &Edit6};
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        *fields[i] = new TStickerField(this);
        (*fields[i])->setName("Edit" + std::to_string(i + 1));
    }
    KSReport1 = new TKSReport(this);
    // The report is read after the fields exist, from the KSReport1 object of the embedded form
    // text.
    objectmodel::readForm(FormObjectText(EmbeddedFormText("form1.dfm"), "KSReport1"), *KSReport1);
    KSReport1->VouchForTemplate();  // the program's own
    // The script finds the main window by name among the open windows.
    objectmodel::screen::add(this);
}

TStickerSheet::~TStickerSheet() = default;

bool TStickerSheet::PrepareSheet()
{
    // The script copies Edit4 and Edit5 into the sheet while PrepareReport runs, so both are
    // filled from the typed address and phone first.
    Edit4->Text = AddressFieldText(Edit2->Text);
    Edit5->Text = PhoneFieldText(Edit3->Text);
    const StickerTexts typed{Edit1->Text, Edit2->Text, Edit3->Text, Edit6->Text};
    Blanks = AllowBlank ? StickerBlanks{} : FindStickerBlanks(typed);
    // Fit is cleared before the blank check, so a call that stops at the blanks leaves no plan
    // from an earlier call.
    Fit = {};
    if (Blanks.Any())
        return false;
    Fit = PlanStickerFit(*KSReport1, typed);
    if (Fit.Refused())
        return false;
    // Both scopes last only through PrepareReport. They are destroyed in reverse order, so the
    // tear line is removed before the fitted fonts are given back.
    StickerFitScope fitted(*KSReport1, Fit);
    StickerTearLineScope tearLine(*KSReport1, TearLine);
    return KSReport1->PrepareReport();
}
