// The template's script while a report is built: Main runs before the pages,
// stored event bindings call script routines during the build, and a script
// that raises ends the prepare with the script error box and no pages.
#include "core/endpages.h"
#include "core/engine_init.h"
#include "core/report.h"
#include "core/reportpage.h"
#include "objectmodel/formtext.h"
#include "objects/band.h"
#include "objects/memo.h"
#include "platform/dialogs.h"
#include "platform/gbk.h"
#include "platform/scopeexit.h"
#include "script/fm.h"
#include "support/captured_boxes.h"
#include "support/title_memo_report.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fstream>

namespace {

// One page, one title band holding Memo1 ("stored").
class ScriptedTemplate : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitTabellomatics();
        memo1 = &addTitleMemoPage(report);
        memo1->Memo = {"stored"};
        // Assignments to unknown names land here, so routines can report back.
        report.OnScriptSetValue.code = [this](objectmodel::Object*, objectmodel::EventArgs& args) {
            seen.push_back(args[0].toString() + "=" + args[1].toString());
            args[3] = values::Variant(true);
        };
    }

    static std::vector<std::string> unit(std::vector<std::string> body)
    {
        std::vector<std::string> lines = {"unit Report;", "", "interface", "", "implementation", ""};
        lines.insert(lines.end(), body.begin(), body.end());
        lines.push_back("end.");
        return lines;
    }

    std::string printedText()
    {
        TKSReportPage* page = report.EndPages.LoadPage(0, false);
        const TKSView* memo = page ? page->FindObject("Memo1") : nullptr;
        std::string text = memo && !memo->Memo.empty() ? memo->Memo[0] : "<none>";
        report.EndPages.FreePage(0);
        return text;
    }

    // The template's Memo1 now (restoring the template after a prepare
    // creates its objects anew).
    const TKSView& storedMemo() { return *report.Pages.Page(0)->FindObject("Memo1"); }

    TKSReport report;
    TKSMemoView* memo1 = nullptr;  // valid until the first prepare
    std::vector<std::string> seen;
};

} // namespace

TEST_F(ScriptedTemplate, MainChangesTextsBeforeThePagesAreBuilt)
{
    report.Script = unit({"procedure Main;", "begin", "  Memo1.Memo.Text := 'from the script';", "end;"});
    CapturedBoxes boxes;
    ASSERT_TRUE(report.PrepareReport());
    EXPECT_TRUE(boxes.shown.empty());
    ASSERT_EQ(report.EndPages.Count(), 1);
    EXPECT_EQ(printedText(), "from the script");
    EXPECT_EQ(storedMemo().Memo, std::vector<std::string>{"stored"}) << "the template is restored";
}

TEST_F(ScriptedTemplate, StoredEventBindingsCallScriptRoutinesDuringTheBuild)
{
    memo1->SetEventBinding("OnBeforePrint", "MemoPrints");
    report.Script = unit({"procedure MemoPrints(Sender: TObject);", "begin", "  Seen := Memo1.Memo.Text;", "end;", "",
                          "procedure Main;", "begin", "  Before := 'main';", "end;"});
    CapturedBoxes boxes;
    ASSERT_TRUE(report.PrepareReport()) << (boxes.shown.empty() ? "" : boxes.shown[0].text);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0], "Before=main") << "Main runs first";
    EXPECT_EQ(seen[1].rfind("Seen=stored", 0), 0u) << seen[1];
}

TEST_F(ScriptedTemplate, ScriptErrorShowsTheBoxAndLeavesNoPages)
{
    report.Script = unit({"procedure Main;", "var i: Integer;", "begin", "  i := 0;", "  i := 10 div i;", "end;"});
    CapturedBoxes boxes;
    EXPECT_FALSE(report.PrepareReport());
    EXPECT_EQ(report.EndPages.Count(), 0);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text.rfind("Script Error:\r\n", 0), 0u) << boxes.shown[0].text;
    EXPECT_EQ(storedMemo().Memo, std::vector<std::string>{"stored"});
}

// External routines load any shared library: only a template that came with
// the program (its form data) may declare them; a template handed in as a
// stream may not, and preparing does not change that.
TEST_F(ScriptedTemplate, OnlyTrustedTemplatesMayDeclareExternalRoutines)
{
    report.Script = unit({"function CAbs(X: Integer): Integer; external 'libc.so.6' name 'abs';", "",
                          "procedure Main;", "begin", "  Seen := CAbs(-5);", "end;"});
    for (bool trusted : {false, true}) {
        SCOPED_TRACE(trusted);
        report.TemplateTrusted = trusted;
        seen.clear();
        CapturedBoxes boxes;
        EXPECT_EQ(report.PrepareReport(), trusted);
        if (trusted) {
            EXPECT_EQ(seen, std::vector<std::string>{"Seen=5"});
        } else {
            ASSERT_EQ(boxes.shown.size(), 1u);
            EXPECT_NE(boxes.shown[0].text.find("Access denied"), std::string::npos) << boxes.shown[0].text;
        }
        EXPECT_EQ(report.TemplateTrusted, trusted) << "the restored template keeps its origin";
    }

    streams::MemoryStream s;
    report.SaveToStream(s);
    s.seek(0);
    report.LoadFromStream(s);
    EXPECT_FALSE(report.TemplateTrusted);
}

TEST_F(ScriptedTemplate, FreeingAReportObjectFromTheScriptLeavesTheReportWhole)
{
    report.Script = unit({"procedure Main;", "begin", "  Memo1.Free;", "end;"});
    CapturedBoxes boxes;
    report.PrepareReport();
    report.PrepareReport();
    EXPECT_EQ(storedMemo().Memo, std::vector<std::string>{"stored"});
}

// A template handed in as a file may read files but not change them; the
// one the program vouches for (or the user, TemplateTrusted) may.
TEST_F(ScriptedTemplate, OnlyTrustedTemplatesMayChangeFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string victim = dir.path().toStdString() + "/victim.txt";
    for (bool trusted : {false, true}) {
        SCOPED_TRACE(trusted);
        std::ofstream(victim) << "keep";
        report.Script = unit({"procedure Main;", "begin", "  Seen := IntToStr(Ord(FileExists('" + victim + "')));",
                              "  DeleteFile('" + victim + "');", "end;"});
        report.TemplateTrusted = trusted;
        seen.clear();
        CapturedBoxes boxes;
        EXPECT_EQ(report.PrepareReport(), trusted);
        EXPECT_EQ(seen, std::vector<std::string>{"Seen=1"}) << "reading is allowed";
        EXPECT_EQ(QFile::exists(QString::fromStdString(victim)), !trusted);
        if (!trusted) {
            ASSERT_EQ(boxes.shown.size(), 1u);
            EXPECT_NE(boxes.shown[0].text.find("Access denied to 'DeleteFile'"), std::string::npos)
                << boxes.shown[0].text;
        }
    }
}

// A script of a prepared-report file (the preview's click handlers) is as
// untrusted as a template handed in.
TEST_F(ScriptedTemplate, ScriptsOfPreparedFilesMayNotChangeFiles)
{
    report.Script = unit({"procedure Main;", "begin", "end;", "", "procedure Wipe;", "begin",
                          "  RemoveDir('/tmp');", "end;"});
    report.TemplateTrusted = true;
    CapturedBoxes boxes;
    ASSERT_TRUE(report.PrepareReport());
    streams::MemoryStream file;
    report.SavePreparedToStream(file);
    file.seek(0);
    TKSReport viewer;
    ASSERT_TRUE(viewer.LoadPreparedFromStream(file));
    try {
        viewer.Interpreter().callRoutine("Wipe", {});
        ADD_FAILURE() << "ran";
    } catch (const std::exception&) {
        EXPECT_NE(viewer.Interpreter().lastError().message.find("Access denied to 'RemoveDir'"), std::string::npos)
            << viewer.Interpreter().lastError().message;
    }
}

// A script stuck in a loop (even one that catches every error) ends once the
// report is terminated, as the progress window's Cancel does; StopReport
// stops the building, not the script that calls it.
TEST_F(ScriptedTemplate, TerminatingTheReportStopsALoopingScript)
{
    report.Script = unit({"procedure Main;", "var i: Integer;", "begin",
                          "  while true do try i := i + 1 except end;", "end;"});
    int statements = 0;
    report.Interpreter().OnStatement = [&](TKSInterpreterProgram&) {
        if (++statements == 50000)
            report.Terminated = true;  // what Cancel does, seen by the statement watch
    };
    CapturedBoxes boxes;
    EXPECT_FALSE(report.PrepareReport());
    EXPECT_LT(statements, 50000 + 2 * TKSInterpreterFunction::kWatchInterval);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_NE(boxes.shown[0].text.find("User break"), std::string::npos) << boxes.shown[0].text;
    EXPECT_EQ(report.EndPages.Count(), 0);

    report.Interpreter().OnStatement = {};
    report.Script = unit({"procedure Main;", "var i: Integer;", "begin", "  StopReport;",
                          "  for i := 1 to 20000 do Seen := i;", "end;"});
    seen.clear();
    CapturedBoxes stopped;
    report.PrepareReport();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), "Seen=20000") << "the script that stopped the report runs to its end";
    EXPECT_TRUE(stopped.shown.empty());
}

// A page whose paper a script sets to absurd values ends the prepare with a
// message naming the page, instead of prepared pages nobody can draw.
TEST_F(ScriptedTemplate, AbsurdPapersFromScriptsEndThePrepare)
{
    for (const char* statement : {"  Page1.ChangePaper(256, 10000000, 1, 65535, 2100);", "  Page1.PageWidth := 0;"}) {
        SCOPED_TRACE(statement);
        report.Script = unit({"procedure Main;", "begin", statement, "end;"});
        CapturedBoxes boxes;
        EXPECT_FALSE(report.PrepareReport());
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_NE(boxes.shown[0].text.find("has a paper of"), std::string::npos) << boxes.shown[0].text;
    }
}

// Units named in a uses clause are looked up in the application's form
// folder; names whose GBK trail byte is the "\" byte (淺, 禱) are found.
TEST_F(ScriptedTemplate, UnitsWithBackslashTrailBytesAreFound)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath(QString::fromUtf8("禱")));
    for (const char* name : {"淺.pas", "禱/淺.pas"}) {
        QFile unitFile(dir.path() + "/" + QString::fromUtf8(name));
        ASSERT_TRUE(unitFile.open(QIODevice::WriteOnly));
        unitFile.write("unit Shallow;\r\nend.");
    }
    platform::ScopedValue folder(KSApplication().KSExtendFormPath, platform::utf8ToGbk(dir.path().toStdString()) + "\\");
    for (const char* unit : {"\x9C\x5C", "\xB6\x5C\\\x9C\x5C"}) {  // 淺, 禱\淺
        std::string source;
        EXPECT_TRUE(TKSReport::UnitSource(unit, source));
        EXPECT_EQ(source, "unit Shallow;\r\nend.") << platform::gbkToUtf8(unit);
    }
    std::string missing = "x";
    EXPECT_TRUE(TKSReport::UnitSource("absent", missing));
    EXPECT_EQ(missing, "") << "a missing unit is an empty text";
}

// A script that reads its own report (form text with the template in
// "ReportData") into CurReport while the report is built would free the page
// and band the builder is working on: it is refused with a script error,
// from Main as from a band's or a memo's event, and the template comes back whole.
TEST_F(ScriptedTemplate, AScriptCannotReplaceItsReportWhileItIsBuilt)
{
    report.Pages.Page(0)->Objects().front()->SetName("Band1");
    // Each case binds one event more; the band's fires before its memo's.
    const struct {
        const char* where;
        const char* object;  // whose OnBeforePrint reloads; none: Main does
    } cases[] = {{"Main", nullptr}, {"memo", "Memo1"}, {"band", "Band1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        report.Script = unit({"procedure Reload;", "var S: TMemoryStream;", "begin", "  CurReport.StoreInDFM := True;",
                              "  S := TMemoryStream.Create;", "  S.WriteComponent(CurReport);", "  S.Position := 0;",
                              "  S.ReadComponent(CurReport);", "  S.Free;", "end;", "",
                              "procedure Fires(Sender: TObject);", "begin", "  Reload;", "end;", "",
                              "procedure Main;", "begin", c.object ? "" : "  Reload;", "end;"});
        if (c.object)
            report.Pages.Page(0)->FindObject(c.object)->SetEventBinding("OnBeforePrint", "Fires");
        CapturedBoxes boxes;
        EXPECT_FALSE(report.PrepareReport());
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_NE(boxes.shown[0].text.find("cannot be replaced while the report prepares"), std::string::npos)
            << boxes.shown[0].text;
        EXPECT_EQ(report.EndPages.Count(), 0);
        EXPECT_EQ(storedMemo().Memo, std::vector<std::string>{"stored"});
        EXPECT_FALSE(report.TemplateTrusted);
    }
}

// Reading a template, from form data as from a stream, makes it untrusted;
// only the program vouches for its own. A script's reload of its report
// between runs therefore never lets it change files afterwards.
TEST_F(ScriptedTemplate, NothingATemplateDoesMakesItTrusted)
{
    report.StoreInDFM = true;
    const std::string form = objectmodel::writeForm(report);
    for (bool trusted : {false, true}) {
        SCOPED_TRACE(trusted);
        TKSReport copy;
        copy.TemplateTrusted = trusted;
        objectmodel::readForm(form, copy);
        EXPECT_EQ(copy.Pages.Count(), 1);
        EXPECT_FALSE(copy.TemplateTrusted);
        copy.VouchForTemplate();
        EXPECT_TRUE(copy.TemplateTrusted) << "as the program does for its own form";
    }

    // The script swallows the refusal of its reload and goes on to delete a
    // file, in the first run and in the next (as a confirmed page setup
    // prepares again).
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string victim = dir.path().toStdString() + "/victim.txt";
    std::ofstream(victim) << "keep";
    report.Script = unit({"procedure Main;", "var S: TMemoryStream;", "begin", "  S := TMemoryStream.Create;",
                          "  S.WriteComponent(CurReport);", "  S.Position := 0;",
                          "  try S.ReadComponent(CurReport) except end;", "  S.Free;",
                          "  DeleteFile('" + victim + "');", "end;"});
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        CapturedBoxes boxes;
        EXPECT_FALSE(report.PrepareReport());
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_NE(boxes.shown[0].text.find("Access denied to 'DeleteFile'"), std::string::npos) << boxes.shown[0].text;
        EXPECT_FALSE(report.TemplateTrusted);
        EXPECT_TRUE(QFile::exists(QString::fromStdString(victim)));
    }
}
