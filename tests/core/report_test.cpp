// The report component without windows: page lists, the prepare sequence
// (passes, template restore, errors), form data, print settings, names.
#include "core/engine_init.h"
#include "core/report.h"
#include "core/report_error.h"
#include "core/reportpage.h"
#include "objectmodel/formtext.h"
#include "platform/dialogs.h"
#include "platform/gbk.h"
#include "platform/settings.h"
#include "support/captured_boxes.h"
#include "support/test_settings.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <stdexcept>

using values::Variant;

namespace {

// Converts a UTF-8 literal to GBK bytes, so it can be compared with captions the report builds in
// GBK, such as the error box caption and the preview caption.
std::string gbk(const char* utf8) { return platform::utf8ToGbk(utf8); }

// A report whose page loop is supplied by the test.
class ScriptedReport : public TKSReport {
public:
    using TKSReport::TKSReport;
    // Runs in place of the report's own page loop. When it is empty, RunPageLoop does nothing, so
    // a prepare builds no pages at all.
    std::function<void(ScriptedReport&)> loop;
    // One template page shared by every page AddPreparedPage adds. Its content does not matter;
    // only the bytes written to each prepared page's stream tell the pages apart.
    TKSReportPage paper;
    // Does what the real builder does for one page. It adds a prepared page tied to the template
    // page number (1-based; the tests pass 1 and 2) and writes data into that page's stream. It
    // then advances PreparedPageNo and reports progress. DoublePassKnowsTheFirstPassTotal counts
    // these progress reports.
    void AddPreparedPage(int templatePage = 1, std::string data = {})
    {
        // The written bytes let PagePerPageInterleavesTemplatePages read each page back with
        // DecompressedBytes after the report has reordered them.
        EndPages.Add(paper, templatePage).Stream().write(data.data(), data.size());
        ++PreparedPageNo;
        ShowProgressPage(PreparedPageNo);
    }

protected:
    // Only the loop is replaced. The passes, the template restore and the error handling around it
    // stay those of the base PrepareReport.
    void RunPageLoop() override
    {
        if (loop)
            loop(*this);
    }
};

} // namespace

// --- Page lists -------------------------------------------------------------

TEST(ReportPageList, ParsesNumbersRangesAndBlanks)
{
    struct Case {
        const char* text;
        int pageCount;
        std::vector<int> pages;
    };
    // Each case gives the text, the number of prepared pages and the expected 1-based pages. A
    // descending range like 5-3 yields nothing and a repeated page is kept. Blank text means every
    // page, from 1 to pageCount. A range is clipped at pageCount, while a single number beyond it
    // is passed through unchanged.
    const Case cases[] = {
        {"1,3,5-7", 10, {1, 3, 5, 6, 7}},
        {"8-", 10, {8, 9, 10}},
        {"5-3", 10, {}},
        {"2,2", 10, {2, 2}},
        {" 1 , 2 ", 10, {1, 2}},
        {"", 3, {1, 2, 3}},
        {"  ", 2, {1, 2}},
        {"2-9", 4, {2, 3, 4}},           // a range stops at the last page
        {"1-2000000000", 3, {1, 2, 3}},  // without allocating the whole range
        {"12", 3, {12}},                 // single numbers are left to the print job
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParsePageList(c.text, c.pageCount), c.pages) << '"' << c.text << '"';
}

TEST(ReportPageList, RejectsPartsThatAreNoNumbers)
{
    // A lone comma, an empty part between commas, a bare dash, a range with a non-numeric end and
    // a number too large for an int each throw EKSReportError instead of being skipped.
    for (const char* text : {"x", "1,a", ",", "1,,2", "-", "3-x", "99999999999"})
        EXPECT_THROW(ParsePageList(text, 5), EKSReportError) << text;
}

// --- Prepare ----------------------------------------------------------------

TEST(ReportPrepare, EmptyReportPreparesNothingWithoutError)
{
    // Collects the message boxes shown while it exists, so each test checks their text and flags
    // through shown.
    CapturedBoxes capture;
    TKSReport report;
    EXPECT_TRUE(report.PrepareReport());
    EXPECT_EQ(report.EndPages.Count(), 0);
    EXPECT_FALSE(report.ErrorFlag);
    report.ShowReport();
    EXPECT_TRUE(capture.shown.empty());
    // Even when nothing was built, the report that prepared last becomes CurReport.
    EXPECT_EQ(CurReport, &report);
}

TEST(ReportPrepare, ReturnsFalseWhenReentered)
{
    CapturedBoxes capture;
    ScriptedReport report;
    // -1 shows that the loop never ran; 0 afterwards means the nested PrepareReport returned
    // false.
    int innerResult = -1;
    report.loop = [&](ScriptedReport& r) {
        r.AddPreparedPage();
        innerResult = r.PrepareReport();
    };
    // The nested call made from inside the loop is refused. It leaves the running prepare's single
    // page in place, and the preparing flag is cleared at the end, so the next prepare succeeds.
    EXPECT_TRUE(report.PrepareReport());
    EXPECT_EQ(innerResult, 0);
    EXPECT_EQ(report.EndPages.Count(), 1) << "the inner call must not touch the running prepare";
    report.loop = nullptr;
    EXPECT_TRUE(report.PrepareReport()) << "the flag is cleared afterwards";
}

TEST(ReportPrepare, RestoresTemplateAfterSuccessAndFailure)
{
    CapturedBoxes capture;
    for (bool fail : {false, true}) {
        ScriptedReport report;
        report.ReportInfo.ReportTitle = "Sticker";
        report.Script = {"// sticker"};
        // The loop changes the title and the script. It then either finishes or throws; with fail
        // set, PrepareReport returns false instead of letting the runtime_error escape.
        report.loop = [fail](ScriptedReport& r) {
            r.ReportInfo.ReportTitle = "changed";
            r.Script.push_back("// changed");
            if (fail)
                throw std::runtime_error("boom");
        };
        EXPECT_EQ(report.PrepareReport(), !fail);
        // In both outcomes the title and the script are back to what they were before the prepare.
        EXPECT_EQ(report.ReportInfo.ReportTitle, "Sticker") << fail;
        EXPECT_EQ(report.Script, (std::vector<std::string>{"// sticker"})) << fail;
    }
}

TEST(ReportPrepare, ErrorEmptiesPagesAndShowsOneBox)
{
    CapturedBoxes capture;
    ScriptedReport report;
    // Double pass is switched on to show that the error stops the run after the first pass rather
    // than starting the second.
    report.SetDoublePass(true);
    int passes = 0;
    report.loop = [&](ScriptedReport& r) {
        ++passes;
        r.AddPreparedPage();
        // ReportError records the message that the single box shows; the throw that follows is
        // what ends the loop.
        r.ReportError("Evaluation failed");
        throw std::runtime_error("stop");
    };
    EXPECT_FALSE(report.PrepareReport());
    EXPECT_EQ(passes, 1) << "an error ends the passes";
    EXPECT_TRUE(report.ErrorFlag);
    EXPECT_TRUE(report.Terminated);
    // The page added before the error is discarded.
    EXPECT_EQ(report.EndPages.Count(), 0);
    ASSERT_EQ(capture.shown.size(), 1u);
    EXPECT_EQ(capture.shown[0].text, "Evaluation failed");
    EXPECT_EQ(capture.shown[0].caption, gbk("错误"));
    // The mask drops the button and other bits, so only the icon kind is compared.
    EXPECT_EQ(capture.shown[0].flags & platform::MB_ICONMASK, platform::MB_ICONERROR);
    EXPECT_FALSE(report.IsPreparing());
}

TEST(ReportPrepare, ScriptCompileErrorBecomesScriptErrorText)
{
    CapturedBoxes capture;
    TKSReport report;
    // The statement "x := ;" cannot be compiled. The box text starts with "Script Error:" and a
    // CRLF, and includes the position, spelled "Postion" as in the message itself.
    report.Script = {"unit Report;", "implementation", "procedure Main;", "begin", "  x := ;", "end;", "end."};
    EXPECT_FALSE(report.PrepareReport());
    ASSERT_EQ(capture.shown.size(), 1u);
    EXPECT_EQ(capture.shown[0].text.rfind("Script Error:\r\n", 0), 0u) << capture.shown[0].text;
    EXPECT_NE(capture.shown[0].text.find("at Postion:"), std::string::npos) << capture.shown[0].text;
}

TEST(ReportPrepare, OneLineScriptIsNotCompiled)
{
    CapturedBoxes capture;
    TKSReport report;
    // A single-line Script is not compiled at all, so even text that is no Pascal prepares without
    // a box.
    report.Script = {"this is not a script"};
    EXPECT_TRUE(report.PrepareReport());
    EXPECT_TRUE(capture.shown.empty());
}

TEST(ReportPrepare, DoublePassKnowsTheFirstPassTotal)
{
    CapturedBoxes capture;
    ScriptedReport report;
    report.SetDoublePass(true);
    std::vector<std::pair<bool, int>> seen;  // FinalPass, TotalPages at pass start
    std::vector<int> progress;
    report.OnProgress.code = [&](objectmodel::Object*, objectmodel::EventArgs& args) { progress.push_back(args[0].toInteger()); };
    // Records, at the start of each pass, whether it is the final one and what TotalPages holds.
    // It then adds three pages.
    report.loop = [&](ScriptedReport& r) {
        seen.emplace_back(r.FinalPass(), r.TotalPages);
        for (int i = 0; i < 3; ++i)
            r.AddPreparedPage();
    };
    EXPECT_TRUE(report.PrepareReport());
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FALSE(seen[0].first);
    EXPECT_TRUE(seen[1].first);
    // By the second pass TotalPages already holds the first pass's 3 pages.
    EXPECT_EQ(seen[1].second, 3);
    EXPECT_EQ(report.EndPages.Count(), 3) << "the first pass's pages are discarded";
    // Progress counts pages from 1 to 3 in each of the two passes, six calls in all.
    EXPECT_EQ(progress, (std::vector<int>{1, 2, 3, 1, 2, 3}));
}

TEST(ReportPrepare, DocumentEventsAndCleanupWhenEndDocThrows)
{
    CapturedBoxes capture;
    TKSReport report;
    report.ReportInfo.ReportTitle = "kept";
    std::vector<std::string> events;
    report.OnBeginDoc.code = [&](objectmodel::Object*, objectmodel::EventArgs&) { events.push_back("begin"); };
    // A throw from OnEndDoc escapes PrepareReport, unlike a throw from the page loop. Even so, the
    // preparing flag is cleared and the title restored, so a prepare without the handler then
    // succeeds.
    report.OnEndDoc.code = [&](objectmodel::Object*, objectmodel::EventArgs&) {
        events.push_back("end");
        throw std::runtime_error("handler failed");
    };
    EXPECT_THROW(report.PrepareReport(), std::runtime_error);
    EXPECT_EQ(events, (std::vector<std::string>{"begin", "end"}));
    EXPECT_FALSE(report.IsPreparing());
    EXPECT_EQ(report.ReportInfo.ReportTitle, "kept");
    report.OnEndDoc = {};
    EXPECT_TRUE(report.PrepareReport());
}

TEST(ReportPrepare, PagePerPageInterleavesTemplatePages)
{
    CapturedBoxes capture;
    ScriptedReport report;
    report.Pages.Add(std::make_unique<TKSReportPage>());
    report.Pages.Add(std::make_unique<TKSReportPage>());
    // With ksPagePerPage, prepared pages are regrouped by copy rather than by template page. Added
    // as 1a, 1b, 2a, 2b, they read back as 1a, 2a, 1b, 2b.
    report.PageOrder = ksPagePerPage;
    report.loop = [](ScriptedReport& r) {
        r.AddPreparedPage(1, "1a");
        r.AddPreparedPage(1, "1b");
        r.AddPreparedPage(2, "2a");
        r.AddPreparedPage(2, "2b");
    };
    ASSERT_TRUE(report.PrepareReport());
    std::vector<std::string> order;
    for (int i = 0; i < report.EndPages.Count(); ++i)
        order.push_back(report.EndPages.Page(i)->DecompressedBytes());
    EXPECT_EQ(order, (std::vector<std::string>{"1a", "2a", "1b", "2b"}));
}

TEST(ReportShow, PreviewCaptionFallsBackToUntitled)
{
    TKSReport report;
    // The caption is the GBK word for preview, a dash, and the report title, or Untitled when the
    // title is empty.
    EXPECT_EQ(report.PreviewCaption(), gbk("预览") + " - Untitled");
    report.ReportInfo.ReportTitle = "Sticker";
    EXPECT_EQ(report.PreviewCaption(), gbk("预览") + " - Sticker");
}

// The job itself runs on a printer (tests/print); here it only fails or
// records what it was asked for.
class JobRecordingReport : public ScriptedReport {
public:
    // The page numbers the last job was given.
    std::vector<int> pages;
    bool fail = false;
    // True when, during the job, IsPrinting was set and a nested PrintPreparedReport was refused.
    bool busyDuringJob = false;

protected:
    // Stands in for the printer job. It records the numbers, tries a second print from inside the
    // job, and throws EKSReportError when fail is set.
    bool RunPrintJob(const std::vector<int>& numbers, int, bool, TKSPrintParity) override
    {
        pages = numbers;
        busyDuringJob = IsPrinting() && !PrintPreparedReport("", 1, false, ksppAll);
        if (fail)
            throw EKSReportError("refused");
        return true;
    }
};

TEST(ReportPrint, ResetsPrintStateAfterJob)
{
    JobRecordingReport report;
    // With no prepared pages, the call returns false before any job runs.
    EXPECT_FALSE(report.PrintPreparedReport("", 1, false, ksppAll)) << "no prepared pages";
    report.EndPages.Add(report.paper, 1);
    report.EndPages.Add(report.paper, 1);
    for (bool fail : {false, true}) {
        SCOPED_TRACE(fail);
        report.fail = fail;
        // These fields are set to non-default values so the test can see that the job resets them
        // whether it succeeds or throws.
        report.PrintScale = 50;
        report.PaperOverride = 9;
        report.SetPrintBackground(false);
        report.Terminated = true;
        if (fail)
            EXPECT_THROW(report.PrintPreparedReport("2", 1, false, ksppAll), EKSReportError);
        else
            EXPECT_TRUE(report.PrintPreparedReport("2", 1, false, ksppAll));
        EXPECT_FALSE(report.Terminated) << "cleared when the job starts";
        EXPECT_TRUE(report.busyDuringJob) << "a second job during a job does nothing";
        EXPECT_FALSE(report.IsPrinting());
        // The page list "2" reaches the job as the single page 2.
        EXPECT_EQ(report.pages, std::vector<int>{2});
        EXPECT_EQ(report.PrintScale, 100);
        EXPECT_EQ(report.PaperOverride, -1);
        EXPECT_TRUE(report.PrintBackground());
        EXPECT_EQ(report.DocMode(), ksdmPrinted);
    }
    // A list that does not parse throws before any job runs, and printing is not left switched on.
    EXPECT_THROW(report.PrintPreparedReport("1,x", 1, false, ksppAll), EKSReportError);
    EXPECT_FALSE(report.IsPrinting());
}

// --- Form data ---------------------------------------------------------------

namespace {

struct Host {
    // A root component named "Host" that owns the report, so writeForm and readForm handle it as a
    // named component of a form.
    objectmodel::Component root;
    Host() { root.setName("Host"); }
};

} // namespace

TEST(ReportFormData, RoundTripsTheTemplateWithStoreInDFM)
{
    TKSReport::staticClassInfo();
    Host source;
    auto* report = new TKSReport(&source.root);
    report->setName("KSReport1");
    report->StoreInDFM = true;
    report->ReportInfo.ReportTitle = "Tearvello";
    report->Script = {"unit Report;", "", "end."};
    report->SetDoublePass(true);
    const std::string text = objectmodel::writeForm(source.root);
    // With StoreInDFM set, the template goes into the form text as ReportData. Reading that text
    // into a fresh host brings back the title, the script and double pass.
    ASSERT_NE(text.find("ReportData"), std::string::npos);

    Host target;
    objectmodel::readForm(text, target.root);
    auto* copy = dynamic_cast<TKSReport*>(target.root.findComponent("KSReport1"));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->StoreInDFM);
    EXPECT_EQ(copy->ReportInfo.ReportTitle, "Tearvello");
    EXPECT_EQ(copy->Script, report->Script);
    EXPECT_TRUE(copy->DoublePass());
}

TEST(ReportFormData, WithoutStoreInDFMIgnoresAndWritesNoData)
{
    TKSReport::staticClassInfo();
    Host source;
    auto* report = new TKSReport(&source.root);
    report->setName("KSReport1");
    report->StoreInDFM = true;
    report->ReportInfo.ReportTitle = "Stored";
    std::string text = objectmodel::writeForm(source.root);
    const auto at = text.find("StoreInDFM = True");
    ASSERT_NE(at, std::string::npos);
    // 17 is the length of "StoreInDFM = True". The replacement makes the reader meet ReportData
    // while StoreInDFM is false.
    text.replace(at, 17, "StoreInDFM = False");

    Host target;
    objectmodel::readForm(text, target.root);
    auto* copy = dynamic_cast<TKSReport*>(target.root.findComponent("KSReport1"));
    ASSERT_NE(copy, nullptr);
    // The stored title is ignored and no data bytes are kept. Writing the copy still emits a
    // ReportData entry, but without any bytes after it.
    EXPECT_EQ(copy->ReportInfo.ReportTitle, "") << "stored data ignored";
    EXPECT_EQ(copy->ReportDataBytes(), "");
    const std::string written = objectmodel::writeForm(target.root);
    EXPECT_NE(written.find("ReportData"), std::string::npos) << written;
    EXPECT_EQ(written.find("ReportData = {0"), std::string::npos) << "no bytes without StoreInDFM:\n" << written;
}

TEST(ReportFormData, DamagedCountIsAClearError)
{
    TKSReport report;
    report.StoreInDFM = true;
    // Data that starts with a count larger than the two bytes that follow, and data too short to
    // hold a four-byte count, both throw StreamError.
    EXPECT_THROW(report.SetReportDataBytes(std::string("\xff\x00\x00\x00" "ab", 6)), streams::StreamError);
    EXPECT_THROW(report.SetReportDataBytes(std::string("\x01\x02", 2)), streams::StreamError);
    // A zero count is accepted, and loaded() then leaves the report as a new one is: same template
    // pages, no script, no prepared pages.
    report.SetReportDataBytes(std::string("\x00\x00\x00\x00", 4));
    ASSERT_NO_THROW(report.loaded());
    // Nothing was read: the report is what a new one is.
    const TKSReport fresh;
    EXPECT_EQ(report.Pages.Count(), fresh.Pages.Count());
    EXPECT_TRUE(report.Script.empty());
    EXPECT_EQ(report.EndPages.Count(), 0);
}

// --- Print settings ------------------------------------------------------------

TEST(ReportSettings, SaveAndLoadThroughIniFile)
{
    QTemporaryDir dir;
    const std::string ini = dir.filePath("report.ini").toStdString();
    // Both reports get the same INI path and the same title. The title selects the section, so the
    // second report reads exactly what the first saved.
    auto configure = [&](TKSReport& r) {
        r.SaveReportOptions()->AutoLoadSaveSetting = true;
        r.SaveReportOptions()->UseRegistry = false;
        r.SaveReportOptions()->IniFileName = ini;
        r.TemplateTrusted = true;  // the program's own: its INI file is where it says
        r.ReportInfo.ReportTitle = "Sales";
        r.Pages.Add(std::make_unique<TKSReportPage>());
        r.Pages.Add(std::make_unique<TKSReportPage>());
    };
    TKSReport saved;
    configure(saved);
    saved.Taoda = true;
    saved.mmPrintOffsetTop = 1200;
    saved.mmPrintOffsetLeft = -300;
    saved.ColorPrint = false;
    saved.SetDoublePass(true);
    // Page(1) is the second template page. Its margins are saved and loaded per page, beside the
    // report-wide offsets and flags.
    saved.Pages.Page(1)->MarginLeft = 14000;
    saved.Pages.Page(1)->MarginBottom = 15000;
    saved.SaveReportSetting();

    TKSReport loaded;
    configure(loaded);
    loaded.LoadReportSetting();
    EXPECT_TRUE(loaded.Taoda);
    EXPECT_EQ(loaded.mmPrintOffsetTop, 1200);
    EXPECT_EQ(loaded.mmPrintOffsetLeft, -300);
    EXPECT_FALSE(loaded.ColorPrint);
    EXPECT_TRUE(loaded.DoublePass());
    EXPECT_EQ(loaded.Pages.Page(1)->MarginLeft, 14000);
    EXPECT_EQ(loaded.Pages.Page(1)->MarginBottom, 15000);

    TKSReport other;
    configure(other);
    // A different title reads a different section, so Taoda keeps its false value instead of
    // taking the saved true.
    other.ReportInfo.ReportTitle = "Other";
    other.Taoda = false;
    other.LoadReportSetting();
    EXPECT_FALSE(other.Taoda) << "another section is not read";
}

TEST(ReportSettings, NothingWithoutAutoLoadSaveOrWhenAHandlerDecides)
{
    QTemporaryDir dir;
    const std::string ini = dir.filePath("report.ini").toStdString();
    TKSReport report;
    report.SaveReportOptions()->UseRegistry = false;
    report.SaveReportOptions()->IniFileName = ini;
    report.ReportInfo.ReportTitle = "Sales";
    // AutoLoadSaveSetting is off here, so saving writes nothing.
    report.SaveReportSetting();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(ini)));

    report.SaveReportOptions()->AutoLoadSaveSetting = true;
    int calls = 0;
    // Once AutoLoadSaveSetting is on, an OnSaveReportSetting handler is called exactly once. The
    // file is still not written, so the handler decides instead of the report.
    report.OnSaveReportSetting.code = [&](objectmodel::Object*, objectmodel::EventArgs&) { ++calls; };
    report.SaveReportSetting();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(ini)));
}

// A template nobody vouches for cannot name the file its settings are
// written to (a script sets SaveReportOptions as it likes): they go to the
// program's store under the report's key, however the options read.
TEST(ReportSettings, AnUntrustedTemplateKeepsItsSettingsInTheProgramsStore)
{
    isolateSettings();
    QTemporaryDir dir;
    const QString victim = dir.filePath("profile");
    {
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("export PATH=/usr/bin\n");
    }
    // One case points IniFileName at an existing file; the other asks for the registry under a
    // different path. In both, the report is untrusted.
    const struct {
        bool useRegistry;
        std::string iniFileName, registryPath;
    } cases[] = {
        {false, victim.toStdString(), "Tabellomatics\\ReportSettings\\"},
        {true, "", "Tabellomatics\\Printers\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.registryPath);
        TKSReport report;
        report.Pages.Add(std::make_unique<TKSReportPage>());
        report.ReportInfo.ReportTitle = "Sales";
        TKSSaveReportOptions& options = *report.SaveReportOptions();
        options.AutoLoadSaveSetting = true;
        options.UseRegistry = c.useRegistry;
        options.IniFileName = c.iniFileName;
        options.RegistryPath = c.registryPath;
        report.mmPrintOffsetTop = 700;
        report.SaveReportSetting();
        platform::Settings store = platform::Settings::userStore();
        // The value lands under the fixed ReportSettings key plus the title "Sales". The Printers
        // key named by the options is never created.
        EXPECT_EQ(store.readInteger("Tabellomatics\\ReportSettings\\Sales", "mmPrintOffsetTop", 0), 700);
        EXPECT_FALSE(store.keyExists("Tabellomatics\\Printers"));
        store.deleteKey("Tabellomatics\\ReportSettings\\Sales");
    }
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file that the options named is left byte for byte as it was.
    EXPECT_EQ(file.readAll().toStdString(), "export PATH=/usr/bin\n");
}

// --- Names -----------------------------------------------------------------------

TEST(ReportNames, ExpressionLookupOrder)
{
    InitTabellomatics();
    objectmodel::Component host;
    auto* report = new TKSReport(&host);
    auto* box = new objectmodel::Component(&host);
    box->setName("Box");
    box->setTag(7);
    report->TotalPages = 4;
    report->mmPrintOffsetLeft = 2646;
    report->Variables.SetValue("Own", Variant(5));
    KSApplication().KSVariables().SetValue("GlobalOnly", Variant(11));
    KSApplication().KSVariables().SetValue("Shadowed", Variant(1));
    report->Variables.SetValue("Shadowed", Variant(2));

    struct Case {
        const char* expression;
        Variant expected;
    };
    // Lookup goes through several kinds of name: the report's own fields through the _KS_ prefix,
    // in any case; its variables; the global variables, which win over a report variable of the
    // same name; a sibling component's property by name; and report properties through Self. By
    // the 96-to-25400 scale seen in ScriptVisibleProperties, 2646 stored units come out as 10.
    const Case cases[] = {
        {"_KS_TotalPages + 1", Variant(5)},
        {"_ks_totalpages", Variant(4)},
        {"Own * 2", Variant(10)},
        {"GlobalOnly", Variant(11)},
        {"Shadowed", Variant(1)},  // global variables come before the report's own
        {"Box.Tag", Variant(7)},
        {"Self.SPPRINTOFFSETLEFT", Variant(10.0)},
    };
    for (const Case& c : cases) {
        const Variant value = report->Parser().Evaluate(c.expression);
        EXPECT_TRUE(values::compare(values::VarCompare::Equal, value, c.expected))
            << c.expression << " gave " << value.toString();
    }
    // An unknown name or property evaluates to null. With KeepUnknownNames, an unknown name comes
    // back upper-cased and in brackets instead.
    EXPECT_TRUE(report->Parser().Evaluate("NoSuchName").isNull());
    EXPECT_TRUE(report->Parser().Evaluate("Box.NoSuchProperty").isNull());
    report->KeepUnknownNames = true;
    EXPECT_EQ(report->Parser().Evaluate("NoSuchName").toString(), "[NOSUCHNAME]");

    // OnGetValue receives the name upper-cased. Setting args[1] overrides the report variable
    // "Own" (5) with 99.
    report->OnGetValue.code = [](objectmodel::Object*, objectmodel::EventArgs& args) {
        if (args[0].toString() == "OWN")
            args[1] = Variant(99);
    };
    EXPECT_EQ(report->Parser().Evaluate("Own").toInteger(), 99) << "OnGetValue comes first";
    // The global variables are cleared so later tests do not see GlobalOnly or Shadowed.
    KSApplication().KSVariables().Clear();
}

TEST(ReportNames, ScriptVisibleProperties)
{
    TKSReport report;
    Variant value;
    // Script values are scaled by 25400/96: setting 96 stores 25400 in mmPrintOffsetTop, and
    // reading it back gives 96.
    ASSERT_TRUE(report.SetNamedValue("SPPRINTOFFSETTOP", Variant(96)));
    EXPECT_EQ(report.mmPrintOffsetTop, 25400);
    ASSERT_TRUE(report.GetNamedValue("SPPRINTOFFSETTOP", {}, value));
    EXPECT_DOUBLE_EQ(value.toDouble(), 96.0);
    // APPENDBLANKING can be read and is false on a new report. An unknown name returns false
    // rather than throwing.
    ASSERT_TRUE(report.GetNamedValue("APPENDBLANKING", {}, value));
    EXPECT_FALSE(value.toBool());
    EXPECT_FALSE(report.GetNamedValue("NOSUCHVALUE", {}, value));
}

TEST(ReportNames, StopReportFunctionTerminates)
{
    TKSReport report;
    Variant value;
    // The name "stopreport" matches whatever its case. It sets both Terminated and StopPages.
    EXPECT_TRUE(report.ReportFunction("stopreport", {}, value));
    EXPECT_TRUE(report.Terminated);
    EXPECT_TRUE(report.StopPages);
    // The same entry point also serves general functions: Frac of 2.25 gives 0.25. A name it does
    // not know returns false.
    EXPECT_TRUE(report.ReportFunction("Frac", {Variant(2.25)}, value));
    EXPECT_DOUBLE_EQ(value.toDouble(), 0.25);
    EXPECT_FALSE(report.ReportFunction("NoSuchFunction", {}, value));
}
