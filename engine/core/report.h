// TKSReport: the report component. Owns one template, its prepared pages and
// the entry points that prepare, show and print them.
#pragma once

#include "core/dictionary.h"
#include "core/pages.h"
#include "core/report_options.h"
#include "expr/parser.h"
#include "expr/variables.h"
#include "objectmodel/component.h"
#include "objects/persistent.h"
#include "objects/reportcontext.h"
#include "platform/settings.h"
#include "streams/stream.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TKSExportFilter;
class TKSInterpreterFm;
class TKSInterpreterExpression;
struct TKSInterpreterArgs;
class TKSProgressWindow;
class TKSBand;
class TKSPrinter;

// Base of engine components reached by the script bridge ("get/set a named
// value"); the base handles nothing.
class TKSComponent : public objectmodel::Component {
public:
    TK_CLASS_INFO
    explicit TKSComponent(objectmodel::Component* owner = nullptr) : Component(owner) {}
    virtual bool GetNamedValue(std::string_view name, const TKSPropArgs& args, values::Variant& value);
    virtual bool SetNamedValue(std::string_view name, const values::Variant& value);
};

class TKSCustomReport : public TKSComponent {
public:
    TK_CLASS_INFO
    using TKSComponent::TKSComponent;
    // Stops building and printing at the next check.
    bool Terminated = false;
};

enum TKSReportType : int { ksrtSimple, ksrtMultiple };
enum TKSCompressionLevel : int { kszcNone, kszcFastest, kszcDefault, kszcMax };
enum TKSPageOrder : int { ksReportPerReport, ksPagePerPage };
enum TKSPrintParity : int { ksppAll, ksppOdd, ksppEven };
// DocMode after a print job.
inline constexpr int ksdmPrinted = 3;

struct TKSReportInfo {
    std::string ReportTitle, ReportInfo2, ReportInfo3, ReportInfo4, ReportInfo5;
};

class TKSReport : public TKSCustomReport, public TKSReportContext, public TKSParserOwner {
public:
    TK_CLASS_INFO
    explicit TKSReport(objectmodel::Component* owner = nullptr);
    ~TKSReport() override;

    // --- Published properties
    objectmodel::Component* DataDictionary = nullptr;
    bool ModifyPrepared = false;
    TKSPreviewZoom InitialZoom = pzDefault;
    unsigned PreviewButtons = ksPreviewButtonsDefault;
    bool ModalPreview = true;
    bool MDIPreview = false;
    bool ShowProgress = true;
    std::string PreviewInitialDir;
    int DefaultCopies = 1;
    bool DefaultCollate = true;
    bool ShowPrintDialog = true;
    TKSSaveReportOptions* SaveReportOptions() const { return &saveOptions_; }
    void SetSaveReportOptions(TKSSaveReportOptions* options) { saveOptions_.assign(*options); }
    objectmodel::Component* Preview = nullptr;
    TKSPreviewOptions* PreviewOptions() const { return &previewOptions_; }
    void SetPreviewOptions(TKSPreviewOptions* options) { previewOptions_.assign(*options); }
    objectmodel::Component* Dataset = nullptr;
    bool StoreInDFM = false;
    TKSReportType ReportType = ksrtSimple;
    TKSCompressionLevel CompressLevel = kszcFastest;
    bool CompressThread = false;

    void SetDataDictionary(objectmodel::Component* c) { setReference(DataDictionary, c); }
    void SetPreview(objectmodel::Component* c) { setReference(Preview, c); }
    void SetDataset(objectmodel::Component* c) { setReference(Dataset, c); }

    // --- Published events (arguments after the sender, as listed per event)
    objectmodel::MethodValue OnBeginDoc, OnEndDoc;                 // -
    objectmodel::MethodValue OnBeginPage, OnEndPage;               // page number
    objectmodel::MethodValue OnBeginBand, OnEndBand;               // band
    objectmodel::MethodValue OnBeforePrintBand;                    // band, var print
    objectmodel::MethodValue OnBeginColumn;                        // band
    objectmodel::MethodValue OnPrintColumn;                        // column, var width
    objectmodel::MethodValue OnManualBuild;                        // page
    objectmodel::MethodValue OnBeforePrint;                        // lines, object
    objectmodel::MethodValue OnAfterPrint;                         // object
    objectmodel::MethodValue OnProgress;                           // n
    objectmodel::MethodValue OnUserFunction;                       // name, args, var result, var found
    objectmodel::MethodValue OnGetValue;                           // name, var value
    objectmodel::MethodValue OnLoadReportSetting, OnSaveReportSetting;  // -
    objectmodel::MethodValue OnPrintReportEvent;                   // -
    objectmodel::MethodValue OnEndPrintPage;                       // var page number
    objectmodel::MethodValue OnScriptBeginReport, OnScriptEndReport;  // -
    objectmodel::MethodValue OnScriptGetValue;                     // identifier, var value, args, var done
    objectmodel::MethodValue OnScriptSetValue;                     // identifier, value, args, var done
    objectmodel::MethodValue OnObjectClick;                        // object, button, shift, var modified

    // --- Stored template settings
    TKSReportInfo ReportInfo;
    bool ColorPrint = true;
    int mmPrintOffsetTop = 0;
    int mmPrintOffsetLeft = 0;
    TKSPageOrder PageOrder = ksReportPerReport;
    bool Taoda = false;
    std::string PrinterName = "Default Printer";
    std::vector<std::string> Script;
    std::uint16_t ReportFlags = 0;
    TKSDictionary Dictionary;
    // Only a template built into the program (its own form data, see
    // VouchForTemplate), or one the user vouches for (set after loading), may
    // declare external routines in its script (they load any shared library),
    // call the routines that change files and keep its print settings where
    // SaveReportOptions says. Loading a template from a stream, from form data
    // or a prepared-report file clears it: nothing a template does raises it.
    bool TemplateTrusted = false;
    // The program vouches for the template it has just read from its own
    // stored form data: trusted unless it failed to load.
    void VouchForTemplate() { TemplateTrusted = !ErrorFlag; }
    // The printer name as templates store it.
    std::string StoredPrinterName() const;
    bool DoublePass() const override { return doublePass_; }
    void SetDoublePass(bool on) { doublePass_ = on; }
    bool StrictNulls() const override { return strictNulls_; }
    void SetStrictNulls(bool on) { strictNulls_ = on; }

    // --- Run-time state
    TKSPages Pages;
    TKSEndPages EndPages{this};
    TKSVariables Variables;
    std::string FileName;
    TKSCustomPage* CurPage = nullptr;
    TKSCustomBandView* CurBand = nullptr;
    int PreparedPageNo = 0;
    int TotalPages = 0;
    bool StopPages = false;
    bool ErrorFlag = false;
    std::string ErrorText;
    // The print job's scale in percent, and the paper every page is then
    // stretched to (a paper code, -1 for none; its size upright, tenths of a
    // millimetre). The job puts 100 and -1 back when it ends.
    int PrintScale = 100;
    int PaperOverride = -1;
    int PaperOverrideWidth = 0, PaperOverrideHeight = 0;
    // What the last print job handed to the queue (the queue's job ids) and
    // what it has to say although it printed (a stopped queue keeps the job).
    std::vector<int> PrintJobIds;
    std::string PrintWarning;
    bool IsPrinting() const { return printing_; }
    int PrinterIndex = 0;
    // The date, the time and both, taken when a prepare starts (day numbers).
    double StartDate = 0, StartTime = 0, StartDateTime = 0;
    // Set while bracketed expressions of a text are expanded: unknown names
    // then stay as "[name]"; and while the dictionary resolves a field.
    bool KeepUnknownNames = false;
    bool NamesAsText = false;
    // Counters of the band and page being built ("_KS_Line"...), kept by the
    // page builder.
    int CurLine = 0, CurLineThrough = 0, CurColumn = 0, CurPosition = 0;
    // The value being formatted for an object ("Value").
    values::Variant CurrentValue;
    bool IsBuilding() const { return building_; }
    bool IsPreparing() const { return preparing_; }
    // While the report prepares, shows, prints or exports, its template pages
    // and bands are in use: the template cannot be replaced then.
    bool IsInUse() const { return preparing_ || building_ || printing_ || exporting_ || showing_; }
    TKSParser& Parser() { return parser_; }
    TKSInterpreterFm& Interpreter() { return *interpreter_; }
    TKSProgressWindow* ProgressForm() const { return progress_.get(); }
    void SetDocMode(int mode) { docMode_ = mode; }
    void SetPrintBackground(bool on) { printBackground_ = on; }

    // --- Page builder state (report_pass.cpp and the page builder)
    // The next template page continues on the last prepared page at the saved position.
    bool PageContinues = false;
    int SavedCurY = 0, SavedBottom = 0;
    // Objects are written into prepared pages in the first pass of a double pass too.
    bool WriteInFirstPass = false;
    // Objects told about every memo written to a prepared page.
    std::vector<TKSView*> PassObjects;
    // Aggregates: the data band calls are registered with while a page is
    // prepared (null otherwise), and the cross column of the object whose
    // text is expanded (-1 none; 0 while registering an object of the
    // cross-data band, which stands for every column).
    TKSBand* AggregateData = nullptr;
    int AggregateColumn = -1;
    // The data band of the footer being registered (a call without band name
    // totals it); null for footers that belong to no data band.
    TKSBand* AggregateDefault = nullptr;
    TKSView* CurrentView() const { return currentView_; }
    void SetAppendBlanking(bool on) { appendBlanking_ = on; }
    // Fires a report event; false when it has no handler.
    bool FireEvent(const objectmodel::MethodValue& handler, objectmodel::EventArgs& args) { return fire(handler, args); }
    // A band expression (condition, outline text) in the report's context.
    values::Variant EvaluateText(std::string_view expression);
    // The page builder's script functions ("NEWPAGE", "NEWCOLUMN", "SHOWBAND",
    // "CurY", "FreeSpace", "PAGEHEIGHT", "PAGEWIDTH"); false for other names.
    bool BuilderFunction(std::string_view name, const std::vector<values::Variant>& args, values::Variant& value);
    // Assigning "CurY" (screen pixels) while a page builds; false otherwise.
    bool SetBuilderY(const values::Variant& value);
    // A band condition or outline text kept in the parser's converted form.
    values::Variant EvaluateConverted(std::string_view converted);
    // "_KS_Page": PreparedPageNo + 1, counted from the page's start on a ResetPageNo page.
    int PageNumber() const;

    // --- Entry points
    void ShowReport();
    bool PrepareReport();
    void BuildReport(bool firstRun, bool finalPass);
    void ShowPreparedReport();
    // Prints the prepared pages the page list names (empty: all), with
    // copies and collation; ksppOdd keeps the odd-numbered pages, ksppEven
    // the even ones. False when nothing was printed: no prepared pages, a job
    // of this report running, or cancelled (then nothing reached the queue).
    // A page list that names no number raises EKSReportError, a printer or
    // queue that refuses the job EKSPrintJobError; the prepared pages stay.
    bool PrintPreparedReport(std::string_view pageNumbers, int copies, bool collate, TKSPrintParity parity);
    // Open the installed template designer (core/report_designer.h): true
    // when the template was changed. Without a designer, false and nothing
    // changes; a prepared page is edited only when PreviewButtons holds pbDesign.
    bool DesignReport();
    bool EditPreparedReport(int pageIndex);
    void LoadFromStream(streams::Stream& s);
    void SaveToStream(streams::Stream& s) const;
    // Runs the filter over the prepared pages into fileName (GBK). True when
    // the file was written; false when the filter's hook or setup declined,
    // there are no prepared pages, or Terminated stopped the export (nothing
    // is left under the name then). A filter that cannot write raises
    // EKSExportError, also with nothing left behind.
    bool ExportTo(TKSExportFilter& filter, const std::string& fileName);
    // Whether the stream starts with the magic of a template or of a
    // prepared-report file; the position stays where it was.
    static bool IsTemplateStream(streams::Stream& s);
    static bool IsPreparedStream(streams::Stream& s);
    // Selects the printer a template or prepared-report file names ("Default
    // Printer", "Virtual Printer" or a printer-list name; index 0 when unknown).
    void SelectPrinter(std::string_view name);
    // Selects a printer-list entry on the report's printer; one that fails is
    // reported (message 47210) and the previous printer selected again. The
    // template pages are measured again for the printer then selected. False
    // when the entry could not be selected.
    bool ChangePrinter(int index);
    // The printer the report prints on (the process's printer).
    TKSPrinter& Printer() const;
    // The prepared-report file (".ksp"). Loading does nothing for a missing
    // file and shows message 47501 for a file of another kind (false then).
    void SavePreparedReport(const std::string& fileName);
    bool LoadPreparedReport(const std::string& fileName);
    // The same on streams; append keeps the pages already there.
    void SavePreparedToStream(streams::Stream& s);
    bool LoadPreparedFromStream(streams::Stream& s, bool append = false);
    // Load progress of a prepared-report file: page number, page count.
    std::function<void(int page, int count)> OnLoadProgress;
    // The report's and the template page's OnBeginPage with PreparedPageNo.
    void FireBeginPage(TKSCustomPage* templatePage);
    // Binds the script events of a loaded prepared page's objects.
    // A handler calling the compiled script's routine of that name; empty
    // when the script has no such routine.
    objectmodel::MethodValue ScriptHandler(const std::string& routine);
    void BindPreparedPageEvents(TKSCustomPage& page);
    // Per-report print settings in the settings store.
    void LoadReportSetting();
    void SaveReportSetting();
    // Progress after page n (see PrepareReport).
    void ShowProgressPage(int n);
    // The caption of the preview window.
    std::string PreviewCaption() const;

    // --- Name lookups
    // The parser's value callback.
    void GetValue(std::string_view name, values::Variant& value);
    // The parser's function callback.
    void CallFunction(std::string_view name, TKSArguments& arguments, bool& handled, values::Variant& value);
    // A built-in variable; nothing when the name is not one.
    std::optional<values::Variant> BuiltInVariable(std::string_view name) const;
    // A dotted object path ("Memo1.Memo"); nothing when a part is missing.
    std::optional<values::Variant> ObjectPathValue(std::string_view path);
    // The first part of a dotted path or a plain script name as an object.
    objectmodel::Object* FindNamedObject(std::string_view name);
    // A component of the report's owner by plain name, or through an open
    // window or data module by dotted name ("Form1.Table1"); null when none.
    objectmodel::Component* FindComponentPath(std::string_view name) const;
    // The report's script functions; false when the name is not one.
    bool ReportFunction(std::string_view name, const std::vector<values::Variant>& args, values::Variant& value);
    // The interpreter's value and assignment hooks.
    bool ScriptGetValue(const std::string& identifier, values::Variant& value, TKSInterpreterArgs& args);
    bool ScriptSetValue(const std::string& identifier, const values::Variant& value, TKSInterpreterArgs& args);
    // The source of a script unit the script names: KSExtendFormPath + unit
    // + ".pas"; always found, empty when the file does not exist.
    static bool UnitSource(const std::string& unit, std::string& source);
    // Named values of the report object ("SPPRINTOFFSETLEFT"...).
    bool GetNamedValue(std::string_view name, const TKSPropArgs& args, values::Variant& value) override;
    bool SetNamedValue(std::string_view name, const values::Variant& value) override;

    // --- Form data ("ReportData")
    std::string ReportDataBytes() const;
    void SetReportDataBytes(std::string bytes);
    // Loads the template read as "ReportData"; EKSReportError while the
    // report is in use (a script reading its own report from an event).
    void loaded() override;

    // --- TKSReportContext
    int DocMode() const override { return docMode_; }
    // On while a designer edits the template: geometry writes honour Restrictions.
    bool DesignerOn() const override { return designerOn_; }
    void SetDesignerOn(bool on) { designerOn_ = on; }

    bool PrintBackground() const override { return printBackground_; }
    bool AppendBlanking() const override { return appendBlanking_; }
    bool FinalPass() const override { return finalPass_; }
    values::Variant EvaluateExpression(TKSReportView& view, std::string_view expression) override;
    void SetExpandingText(bool on) override { KeepUnknownNames = on; }
    TKSCustomBandView* CurrentBand() const override { return CurBand; }
    void SetCurrentView(TKSView* view) override { currentView_ = view; }
    void FireBeforePrint(std::vector<std::string>& memo1, TKSView& view) override;
    TKSView* FindObject(std::string_view name) const override;
    int PageCount() const override { return Pages.Count(); }
    TKSCustomPage* Page(int index) const override { return Pages.Page(index); }
    std::string ConvertExpression(std::string_view expression) override { return parser_.Convert(expression); }
    TKSBandDataset* FindDataset(std::string_view name) const override;
    std::string TranslateAlias(std::string_view name) const override;
    values::Variant EvaluateConverted(TKSReportView& view, std::string_view converted) override;
    void SetCurrentValue(const values::Variant& value) override { CurrentValue = value; }
    // --- TKSParserOwner
    bool FieldIsNull(std::string_view fieldReference) override;
    // Registers the call with the data band being registered, or reads the
    // total of the band that holds the current object (report_aggregates.cpp).
    bool CalcAggregate(TKSParser& parser, int kind, TKSArguments& arguments, values::Variant& result) override;
    TKSBandDataset* ReportDataset() const override;
    std::unique_ptr<TKSBandDataset> CreateCountDataset() override;
    void ReportError(const std::string& text) override;
    bool HasError() const override { return ErrorFlag; }
    objectmodel::Component* ComponentOwner() const override { return owner(); }

protected:
    // The page loop of one pass: builds the visible template pages into EndPages.
    virtual void RunPageLoop();
    // Hands the prepared pages to the installed preview; nothing in a
    // program without windows.
    virtual void OpenPreview(const std::string& caption);
    // The print job over the page numbers, on the report's printer (TKSPrintJob).
    virtual bool RunPrintJob(const std::vector<int>& pages, int copies, bool collate, TKSPrintParity parity);
    void notification(objectmodel::Component* component, Operation operation) override;

private:
    // The dictionary's answers (fields, aliases, variables); none until the
    // report has a dictionary.
    bool dictionaryValue(std::string_view name, values::Variant& value);
    bool dictionaryVariable(std::string_view name, values::Variant& value);
    bool setDictionaryVariable(std::string_view name, const values::Variant& value);
    bool dictionaryFunction(std::string_view name, const std::vector<values::Variant>& args, values::Variant& value);
    bool reportName(std::string_view name, const values::Variant& value);
    bool userFunction(std::string_view name, const TKSArguments& arguments, values::Variant& value);
    void setReference(objectmodel::Component*& field, objectmodel::Component* value);
    void refuseReplacingInUse() const;
    void runPass(bool firstRun, bool finalPass);
    // Template loading steps; readTemplateBody is false when object classes were missing.
    void clearTemplate();
    void addPage(std::unique_ptr<TKSCustomPage> page);
    bool readTemplateBody(streams::Stream& s);
    void readPageRecord(streams::Stream& s, std::uint16_t version);
    void readObjectRecord(streams::Stream& s, std::uint8_t type, std::string& missing);
    void afterTemplateLoad();
    void runScript();
    // The interpreter's statement watch: see report_prepare.cpp.
    void watchScript();
    // Steps of the page loop (report_pass.cpp).
    void showDialogPages();
    void linkSubReports();
    void buildTemplatePages();
    void endTemplatePage(int index);
    void finishLastPage();
    void handlePassError(const std::exception* error);
    void createProgress();
    void freeProgress();
    void reorderPages();
    // heldBytes: page bytes the file has put in memory so far.
    void readPreparedPage(streams::Stream& s, int version, bool fileCompressed, bool wantCompressed,
                          std::int64_t& heldBytes);
    void compilePreparedScript();
    std::string progressCaption() const;
    bool fire(const objectmodel::MethodValue& handler);
    // Var arguments come back in `args`.
    bool fire(const objectmodel::MethodValue& handler, objectmodel::EventArgs& args);
    std::string settingsSection() const;
    struct SettingsPlace {
        platform::Settings store;
        std::string key;
    };
    std::optional<SettingsPlace> settingsPlace() const;

    mutable TKSSaveReportOptions saveOptions_;
    mutable TKSPreviewOptions previewOptions_;
    TKSParser parser_;
    std::unique_ptr<TKSInterpreterFm> interpreter_;
    std::unique_ptr<TKSProgressWindow> progress_;
    std::unique_ptr<streams::MemoryStream> storedData_;  // read from the form, loaded once
    TKSView* currentView_ = nullptr;
    std::string resolving_;  // recursion guard of GetValue
    std::string progressPrefix_;
    int docMode_ = ksdmDesigning;
    bool designerOn_ = false;
    bool doublePass_ = false;
    bool strictNulls_ = false;
    bool finalPass_ = false;
    bool printBackground_ = true;
    bool appendBlanking_ = false;
    bool building_ = false;
    bool preparing_ = false;  // re-entrancy flag of PrepareReport
    bool printing_ = false;
    bool exporting_ = false;
    bool showing_ = false;
    std::chrono::steady_clock::time_point lastScriptEvents_;
};

// The report currently preparing, showing or printing; null when none.
extern TKSReport* CurReport;

// Page numbers of a page-list text ("1,3,5-7", "8-"): blanks are ignored,
// an empty text means all pages, a trailing "-" runs to the last page, a
// range whose end is below its start adds nothing, duplicates stay. Ranges
// stop at the last page. EKSReportError for a part that is no number.
std::vector<int> ParsePageList(std::string_view text, int pageCount);
