// TKSReport: construction, published properties and events, references to
// other components, and the template carried in the host window's form data.
#include "core/report.h"

#include "core/engine_init.h"
#include "core/report_error.h"
#include "core/report_windows.h"
#include "expr/functionlibrary.h"
#include "objects/view.h"
#include "platform/uitext_ids.h"
#include "platform/uitexts.h"
#include "platform/uithread.h"
#include "script/fm.h"
#include "script/values.h"
#include "streams/streamio.h"

#include <cstring>

using objectmodel::ClassInfo;
using objectmodel::Component;
using objectmodel::EnumType;
using values::Variant;

// The destructor resets this pointer when it still points at the report being destroyed, so it is
// not left pointing at a freed report.
TKSReport* CurReport = nullptr;

TK_DEFINE_PLAIN_CLASS_INFO(TKSComponent, "TKSComponent", Component)

bool TKSComponent::GetNamedValue(std::string_view, const TKSPropArgs&, Variant&) { return false; }
bool TKSComponent::SetNamedValue(std::string_view, const Variant&) { return false; }

// Built once, as a function-local static, with TKSComponent's class info as its parent.
const ClassInfo& TKSCustomReport::staticClassInfo()
{
    static const ClassInfo info =
        ClassInfo::define<TKSCustomReport>("TKSCustomReport", &TKSComponent::staticClassInfo()).noFactory();
    return info;
}

// The names are listed in declaration order, so each index matches the enum value: "ksrtSimple" is
// 0 and "ksrtMultiple" is 1.
static const EnumType& reportTypeType()
{
    static const EnumType type("TKSReportType", {"ksrtSimple", "ksrtMultiple"});
    return type;
}

// The index order follows TKSCompressionLevel, so the default 1 used for CompressLevel below is
// kszcFastest, the member's initial value.
static const EnumType& compressionLevelType()
{
    static const EnumType type("TKSCompressionLevel", {"kszcNone", "kszcFastest", "kszcDefault", "kszcMax"});
    return type;
}

const ClassInfo& TKSReport::staticClassInfo()
{
    using R = TKSReport;
    // The builder runs once inside the immediately invoked lambda. Each byDefault repeats the
    // member initialiser from report.h, for example PreviewButtons ksPreviewButtonsDefault and
    // DefaultCopies 1.
    static const ClassInfo info = [] {
        auto b = ClassInfo::define<R>("TKSReport", &TKSCustomReport::staticClassInfo());
        // The object references are written through SetDataDictionary, SetPreview and SetDataset.
        // These go through setReference, so a reference that is set is always registered for free
        // notification.
        b.object("DataDictionary", Component::staticClassInfo(), &R::DataDictionary, &R::SetDataDictionary)
            .type("TKSDataDictionary")
            .prop("ModifyPrepared", &R::ModifyPrepared).byDefault(false)
            .enumeration("InitialZoom", previewZoomType(), &R::InitialZoom, &R::InitialZoom).byDefault(0)
            .set("PreviewButtons", previewButtonsType(), &R::PreviewButtons, &R::PreviewButtons)
            .byDefault(int(ksPreviewButtonsDefault))
            .prop("ModalPreview", &R::ModalPreview).byDefault(true)
            .prop("MDIPreview", &R::MDIPreview).byDefault(false)
            .prop("ShowProgress", &R::ShowProgress).byDefault(true)
            .prop("PreviewInitialDir", &R::PreviewInitialDir)
            .prop("DefaultCopies", &R::DefaultCopies).byDefault(1)
            .prop("DefaultCollate", &R::DefaultCollate).byDefault(true)
            .prop("ShowPrintDialog", &R::ShowPrintDialog).byDefault(true)
            .object("SaveReportOptions", TKSSaveReportOptions::staticClassInfo(), &R::SaveReportOptions,
                    &R::SetSaveReportOptions)
            .object("Preview", Component::staticClassInfo(), &R::Preview, &R::SetPreview).type("TKSCustomPreview")
            .object("PreviewOptions", TKSPreviewOptions::staticClassInfo(), &R::PreviewOptions, &R::SetPreviewOptions)
            .object("Dataset", Component::staticClassInfo(), &R::Dataset, &R::SetDataset).type("TKSDataset")
            .prop("StoreInDFM", &R::StoreInDFM).byDefault(false)
            .enumeration("ReportType", reportTypeType(), &R::ReportType, &R::ReportType).byDefault(0)
            .enumeration("CompressLevel", compressionLevelType(), &R::CompressLevel, &R::CompressLevel).byDefault(1)
            .prop("CompressThread", &R::CompressThread).byDefault(false);
        b.event("OnBeginDoc", "TNotifyEvent", &R::OnBeginDoc)
            .event("OnEndDoc", "TNotifyEvent", &R::OnEndDoc)
            .event("OnBeginPage", "TKSBeginPageEvent", &R::OnBeginPage)
            .event("OnEndPage", "TKSEndPageEvent", &R::OnEndPage)
            .event("OnBeginBand", "TKSBandEvent", &R::OnBeginBand)
            .event("OnEndBand", "TKSBandEvent", &R::OnEndBand)
            .event("OnBeforePrintBand", "TKSBeforePrintBandEvent", &R::OnBeforePrintBand)
            .event("OnBeginColumn", "TKSBandEvent", &R::OnBeginColumn)
            .event("OnPrintColumn", "TKSPrintColumnEvent", &R::OnPrintColumn)
            .event("OnManualBuild", "TKSManualBuildEvent", &R::OnManualBuild)
            .event("OnBeforePrint", "TKSEnterRectEvent", &R::OnBeforePrint)
            .event("OnAfterPrint", "TKSViewEvent", &R::OnAfterPrint)
            .event("OnProgress", "TKSProgressEvent", &R::OnProgress)
            .event("OnUserFunction", "TKSFunctionEvent", &R::OnUserFunction)
            .event("OnGetValue", "TKSGetValueEvent", &R::OnGetValue)
            .event("OnLoadReportSetting", "TKSReportSettingEvent", &R::OnLoadReportSetting)
            .event("OnSaveReportSetting", "TKSReportSettingEvent", &R::OnSaveReportSetting)
            .event("OnPrintReportEvent", "TNotifyEvent", &R::OnPrintReportEvent)
            .event("OnEndPrintPage", "TKSEndPrintPageEvent", &R::OnEndPrintPage)
            .event("OnScriptBeginReport", "TNotifyEvent", &R::OnScriptBeginReport)
            .event("OnScriptEndReport", "TNotifyEvent", &R::OnScriptEndReport)
            .event("OnScriptGetValue", "TKSScriptGetValueEvent", &R::OnScriptGetValue)
            .event("OnScriptSetValue", "TKSScriptSetValueEvent", &R::OnScriptSetValue)
            .event("OnObjectClick", "TKSObjectClickEvent", &R::OnObjectClick);
        // Registered after StoreInDFM. SetReportDataBytes reads StoreInDFM to decide whether to
        // keep the bytes at all.
        b.binary("ReportData", &R::ReportDataBytes, &R::SetReportDataBytes);
        return b;
    }();
    return info;
}

// Routes the parser's and the interpreter's lookups back into this report. The lambdas capture
// this, which holds because parser_ and interpreter_ are members and are destroyed with the
// report.
TKSReport::TKSReport(Component* owner)
    : TKSCustomReport(owner), interpreter_(std::make_unique<TKSInterpreterFm>())
{
    // Starts with the localised "Untitled" text until a file name is set.
    FileName = platform::loadText(uitext::Untitled);
    Dictionary.SetReport(this);
    parser_.Owner = this;
    parser_.OnGetValue = [this](std::string_view name, Variant& value) { GetValue(name, value); };
    parser_.OnFunction = [this](std::string_view name, TKSArguments& arguments, bool& handled, Variant& value) {
        CallFunction(name, arguments, handled, value);
    };
    interpreter_->OnGetValue = [this](TKSInterpreterExpression&, const std::string& id, Variant& value,
                                      TKSInterpreterArgs& args) { return ScriptGetValue(id, value, args); };
    interpreter_->OnSetValue = [this](TKSInterpreterExpression&, const std::string& id, const Variant& value,
                                      TKSInterpreterArgs& args) { return ScriptSetValue(id, value, args); };
    // Static: unit sources do not depend on the report. Each unit resolves to a file next to
    // KSExtendFormPath.
    interpreter_->OnGetUnitSource = [](TKSInterpreterUnit&, const std::string& unit, std::string& source) {
        return TKSReport::UnitSource(unit, source);
    };
    // Windows declared in script units are described beside the units.
    interpreter_->OnGetDfmFileName = [](TKSInterpreterFm&, const std::string& unit, bool& done, std::string& file) {
        // For example, unit "Main" gives KSExtendFormPath + "Main.dfm". Setting done ends the
        // lookup with that name.
        file = KSApplication().KSExtendFormPath + unit + ".dfm";
        done = true;
    };
    interpreter_->setStatementWatch([this] { watchScript(); });
}

TKSReport::~TKSReport()
{
    // The check avoids clearing the pointer while another report is current.
    if (CurReport == this)
        CurReport = nullptr;
    // The progress window is freed before the prepared pages and the script are cleared.
    progress_.reset();
    Pages.Clear();
    Script.clear();
}

// Setting the same component again returns early, so it is not registered twice. Otherwise the old
// component stops notifying this report and the new one starts. notification() can then null the
// field when that component goes away.
void TKSReport::setReference(Component*& field, Component* value)
{
    if (field == value)
        return;
    if (field)
        field->removeFreeNotification(this);
    field = value;
    if (value)
        value->freeNotification(this);
}

void TKSReport::notification(Component* component, Operation operation)
{
    TKSCustomReport::notification(component, operation);
    if (operation != Operation::Remove)
        return;
    // Every field is checked, because one component may fill more than one of DataDictionary,
    // Preview and Dataset.
    for (Component** field : {&DataDictionary, &Preview, &Dataset})
        if (*field == component)
            *field = nullptr;
}

// "ReportData": a 32-bit count and the template's bytes; empty without StoreInDFM.
std::string TKSReport::ReportDataBytes() const
{
    // Without StoreInDFM the property is empty, so no template is written into the form data.
    if (!StoreInDFM)
        return {};
    streams::MemoryStream body;
    SaveToStream(body);
    streams::MemoryStream data;
    // Layout: a 32-bit count, then the body. A 100-byte template gives 104 bytes, the count 100
    // followed by the template.
    writeInteger(data, static_cast<std::int32_t>(body.size()));
    data.write(body.data(), static_cast<std::size_t>(body.size()));
    return data.toString();
}

// Keeps the bytes until the window has loaded; StoreInDFM is read before
// this property, so a report that does not store its template ignores them.
void TKSReport::SetReportDataBytes(std::string bytes)
{
    // The bytes are dropped here, so loaded() has nothing to load for such a report.
    if (!StoreInDFM)
        return;
    // Throws before anything is kept, so the stored data of a report in use stays as it was.
    refuseReplacingInUse();
    streams::MemoryStream data(bytes);
    // An empty property reads as count 0. loaded() then skips it because the kept stream is empty.
    const std::int32_t count = bytes.empty() ? 0 : readInteger(data);
    // The count must fit in what follows the header. With 10 bytes in all, the position is 4 after
    // the count, so a count of 7 is above the 6 bytes left and throws.
    if (count < 0 || count > data.size() - data.position())
        throw streams::StreamError("ReportData: the byte count exceeds the stored data");
    // Keeps only the count bytes after the header. Any bytes beyond them are dropped.
    storedData_ = std::make_unique<streams::MemoryStream>(
        std::string_view(bytes).substr(static_cast<std::size_t>(data.position()), static_cast<std::size_t>(count)));
}

void TKSReport::loaded()
{
    TKSCustomReport::loaded();
    // Moving the stream out empties storedData_. It is loaded at most once and freed when this
    // function returns, even if loading throws.
    std::unique_ptr<streams::MemoryStream> data = std::move(storedData_);
    // An empty template (count 0) leaves the report empty.
    if (data && StoreInDFM && data->size() > 0) {
        // Checked again here because the report may have come into use between SetReportDataBytes
        // and loaded().
        refuseReplacingInUse();
        // Rewinds so that LoadFromStream starts at the first template byte.
        data->seek(0);
        // Untrusted, as every loaded template: form data may come from a
        // script or a file as well as from the program (which vouches itself).
        LoadFromStream(*data);
    }
}

// The page builder, the preview and the print job hold the template's pages
// and bands while they run: reloading now would free them under their feet.
void TKSReport::refuseReplacingInUse() const
{
    // IsInUse covers preparing, building, printing, exporting and showing.
    if (IsInUse())
        throw EKSReportError("The report's template cannot be replaced while the report prepares, shows or prints");
}

void TKSReport::FireBeforePrint(std::vector<std::string>& memo1, TKSView& view)
{
    // Without a handler the lines are not joined at all.
    if (!OnBeforePrint)
        return;
    std::string text;
    // Each line, including the last, is followed by CR LF. For example, {"a", "b"} becomes
    // "a\r\nb\r\n".
    for (const std::string& line : memo1)
        text += line + "\r\n";
    objectmodel::EventArgs args{Variant(text), makeObjectValue(&view)};
    OnBeforePrint(this, args);
}

bool TKSReport::fire(const objectmodel::MethodValue& handler)
{
    // The overload without arguments passes an empty argument list.
    objectmodel::EventArgs none;
    return fire(handler, none);
}

bool TKSReport::fire(const objectmodel::MethodValue& handler, objectmodel::EventArgs& args)
{
    // The result is true whenever a handler ran. It says nothing about what the handler did.
    if (!handler)
        return false;
    handler(this, args);
    return true;
}
