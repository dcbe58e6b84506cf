// Bindings of group Dialogs: the message and input box functions over the
// platform's boxes, and the option, button and result constants.
#include "scriptlib/bind_format.h"
#include "scriptlib/bind_util.h"
#include "scriptlib/bindings.h"

#include "platform/dialogs.h"
#include "script/error.h"

namespace {

using namespace bind;

// The unit name under which every function and constant of this file is registered.
constexpr const char* kUnit = "Dialogs";

// The values of these enumerations must match the order of the names given to ordinals in
// registerConstants, because scripts pass those ordinals in. For example, mtConfirmation is 3 and
// mbCancel is 3.
enum MsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum MsgDlgButton { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp };

// Tests bit b of a set mask. For example, the set [mbOK, mbCancel] is (1<<2)|(1<<3) = 12, and
// has(12, mbCancel) is true.
bool has(uint32_t buttons, MsgDlgButton b) { return (buttons >> b) & 1u; }

// The platform box offers fixed button groups: the group that holds the most
// asked-for buttons is shown (Yes to all, No to all and All have no box).
int buttonFlags(uint32_t buttons)
{
    // The tests run in this order, and the first match wins. For example, [mbYes, mbNo, mbCancel]
    // gives MB_YESNOCANCEL, [mbOK, mbRetry] gives MB_RETRYCANCEL, and [mbAbort] alone gives
    // MB_ABORTRETRYIGNORE.
    if (has(buttons, mbAbort) || has(buttons, mbIgnore))
        return platform::MB_ABORTRETRYIGNORE;
    if (has(buttons, mbYes) || has(buttons, mbNo) || has(buttons, mbYesToAll) || has(buttons, mbNoToAll))
        return has(buttons, mbCancel) ? platform::MB_YESNOCANCEL : platform::MB_YESNO;
    if (has(buttons, mbRetry))
        return platform::MB_RETRYCANCEL;
    if (has(buttons, mbCancel))
        return platform::MB_OKCANCEL;
    // An empty set, or one holding only mbOK, mbAll or mbHelp, gets the single OK button.
    return platform::MB_OK;
}

int messageDlg(const std::string& text, int type, uint32_t buttons)
{
    // Indexed by MsgDlgType for the four standard types. mtCustom has no caption or icon here.
    static const char* captions[] = {"Warning", "Error", "Information", "Confirm"};
    static const int icons[] = {platform::MB_ICONWARNING, platform::MB_ICONERROR, platform::MB_ICONINFORMATION,
                                platform::MB_ICONQUESTION};
    // Keeps captions[type] and icons[type] within their four entries. For example, type 4
    // (mtCustom) or -1 uses the application title and no icon.
    const bool known = type >= mtWarning && type < mtCustom;
    const std::string caption = known ? captions[type] : platform::applicationTitle();
    // Button codes IDOK.. equal the results mrOk..: 1 OK, 2 Cancel, ... 7 No.
    return platform::messageBox(text, caption, buttonFlags(buttons) | (known ? icons[type] : 0));
}

// Accepts three forms of button set. A set value gives its mask, an array gives one bit per
// element's ordinal, and anything else is read as a ready-made integer mask. For example, the
// array [mbYes, mbNo] gives (1<<0)|(1<<1) = 3.
uint32_t buttonSet(const Variant& v)
{
    if (isSetValue(v))
        return setMaskOf(v);
    if (v.isArray()) {
        uint32_t mask = 0;
        const values::ArrayBound b = v.bounds(1);
        for (int i = b.low; i <= b.high; ++i)
            mask |= 1u << (v.at(std::span<const int>(&i, 1)).toInteger() & 31);
        return mask;
    }
    return uint32_t(v.toInteger());
}


void registerFunctions(TKSInterpreterAdapter& r)
{
    function(r, kUnit, "ShowMessage", 1, [](Variant&, TKSInterpreterArgs& a) { platform::showMessage(text(a, 0)); });
    function(r, kUnit, "ShowMessageFmt", 2, [](Variant&, TKSInterpreterArgs& a) {
        // Arguments go through the same Format engine as Format itself, so the second argument is
        // an open array of at most 33 values.
        platform::showMessage(formatArguments(text(a, 0), formatArgumentList(a.arg(1))));
    });
    // The platform box always opens centred; the position arguments are accepted and unused.
    function(r, kUnit, "ShowMessagePos", 3, [](Variant&, TKSInterpreterArgs& a) { platform::showMessage(text(a, 0)); });
    // Argument 3 is not read. The result is the box's button code, returned as an integer.
    function(r, kUnit, "MessageDlg", 4, [](Variant& v, TKSInterpreterArgs& a) {
        v = Variant(messageDlg(text(a, 0), integer(a, 1), buttonSet(a.arg(2))));
    });
    // The position arguments (3 and 4) and the last argument are accepted but not read, so this
    // behaves exactly like MessageDlg.
    function(r, kUnit, "MessageDlgPos", 6, [](Variant& v, TKSInterpreterArgs& a) {
        v = Variant(messageDlg(text(a, 0), integer(a, 1), buttonSet(a.arg(2))));
    });
    // As with MessageDlgPos, every argument past the button set is ignored.
    function(r, kUnit, "MessageDlgPosHelp", 7, [](Variant& v, TKSInterpreterArgs& a) {
        v = Variant(messageDlg(text(a, 0), integer(a, 1), buttonSet(a.arg(2))));
    });
    function(r, kUnit, "InputBox", 3, [](Variant& v, TKSInterpreterArgs& a) {
        // The three text arguments are passed through in order, and the returned text becomes the
        // result.
        v = Variant(platform::inputBox(text(a, 0), text(a, 1), text(a, 2)));
    });
    function(r, kUnit, "InputQuery", 3, [](Variant& v, TKSInterpreterArgs& a) {
        // The third argument supplies the starting text, which the platform edits in place.
        std::string value = text(a, 2);
        const bool ok = platform::inputQuery(text(a, 0), text(a, 1), value);
        // Written back to the caller's variable whether or not the query was confirmed. This needs
        // the VarParam flag on the third parameter in the list below.
        setVar(a, 2, Variant(value));
        v = Variant(ok);
    }, {256, 256, kstype::VarParam | 256});
}

void registerConstants(TKSInterpreterAdapter& r)
{
    // Each ordinals call registers one enumeration, numbering its names in list order.
    ordinals(r, kUnit, {"ofReadOnly", "ofOverwritePrompt", "ofHideReadOnly", "ofNoChangeDir", "ofShowHelp",
                        "ofNoValidate", "ofAllowMultiSelect", "ofExtensionDifferent", "ofPathMustExist",
                        "ofFileMustExist", "ofCreatePrompt", "ofShareAware", "ofNoReadOnlyReturn",
                        "ofNoTestFileCreate", "ofNoNetworkButton", "ofNoLongNames", "ofOldStyleDialog",
                        "ofNoDereferenceLinks"});
    ordinals(r, kUnit, {"fsEdit", "fsComboBox"});
    ordinals(r, kUnit, {"cdFullOpen", "cdPreventFullOpen", "cdShowHelp", "cdSolidColor", "cdAnyColor"});
    ordinals(r, kUnit, {"fdAnsiOnly", "fdTrueTypeOnly", "fdEffects", "fdFixedPitchOnly", "fdForceFontExist",
                        "fdNoFaceSel", "fdNoOEMFonts", "fdNoSimulations", "fdNoSizeSel", "fdNoStyleSel",
                        "fdNoVectorFonts", "fdShowHelp", "fdWysiwyg", "fdLimitSize", "fdScalableOnly",
                        "fdApplyButton"});
    ordinals(r, kUnit, {"fdScreen", "fdPrinter", "fdBoth"});
    ordinals(r, kUnit, {"prAllPages", "prSelection", "prPageNums"});
    ordinals(r, kUnit, {"poPrintToFile", "poPageNums", "poSelection", "poWarning", "poHelp", "poDisablePrintToFile"});
    ordinals(r, kUnit, {"frDown", "frFindNext", "frHideMatchCase", "frHideWholeWord", "frHideUpDown", "frMatchCase",
                        "frDisableMatchCase", "frDisableUpDown", "frDisableWholeWord", "frReplace", "frReplaceAll",
                        "frWholeWord", "frShowHelp"});
    // Must stay in MsgDlgType order, since messageDlg indexes captions and icons by the integer a
    // script passes.
    ordinals(r, kUnit, {"mtWarning", "mtError", "mtInformation", "mtConfirmation", "mtCustom"});
    // Must stay in MsgDlgButton order, because has() shifts by these values when reading the
    // button set.
    ordinals(r, kUnit, {"mbYes", "mbNo", "mbOK", "mbCancel", "mbAbort", "mbRetry", "mbIgnore", "mbAll", "mbNoToAll",
                        "mbYesToAll", "mbHelp"});
    // mrNone is 0, so mrOk is 1, which matches the button codes returned by messageBox.
    ordinals(r, kUnit, {"mrNone", "mrOk", "mrCancel", "mrAbort", "mrRetry", "mrIgnore", "mrYes", "mrNo", "mrAll",
                        "mrNoToAll", "mrYesToAll"});
}

} // namespace

void registerDialogsBindings(TKSInterpreterAdapter& registry)
{
    registerFunctions(registry);
    registerConstants(registry);
    // The platform's boxes are shown by MessageDlg; no box window is handed out.
    unavailableFunction(registry, kUnit, "CreateMessageDialog", 3,
                        "message boxes are shown by MessageDlg; no box window is handed to scripts");
}
