// A report script that asks for a parameter in a window of its own before the
// pages are built: the window's description lies beside the unit, the user
// types a value and presses OK, and the value reaches a memo.
#include "core/endpages.h"
#include "core/engine_init.h"
#include "core/report.h"
#include "hostui/controls.h"
#include "scriptforms/scriptforms.h"
#include "support/captured_boxes.h"
#include "support/title_memo_report.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <fstream>

namespace {

// The unit declares only the form class; the controls come from the matching .dfm written beside
// it.
const char* const kPromptUnit = R"(unit Prompt;
interface
type
  TPromptForm = class(TForm)
  end;
implementation
end.
)";

// ModalResult 1 on the button makes a click close the modal window with mrOk, which the script's
// ShowModal test expects.
const char* const kPromptWindow = R"(object PromptForm: TPromptForm
  Caption = 'Batch'
  ClientWidth = 220
  ClientHeight = 80
  object Edit1: TEdit
    Left = 8
    Top = 8
    Width = 120
    Height = 21
  end
  object OkButton: TButton
    Left = 8
    Top = 40
    Width = 75
    Height = 25
    Caption = 'OK'
    ModalResult = 1
  end
end
)";

class ScriptPromptTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void typedValueReachesTheMemo()
    {
        InitTabellomatics();
        InstallScriptWindows();
        QTemporaryDir dir;
        const std::string folder = dir.path().toStdString() + "/";
        // Both files share the name Prompt in one folder, so "uses Prompt" finds the unit and its
        // window once KSExtendFormPath points there.
        std::ofstream(folder + "Prompt.pas") << kPromptUnit;
        std::ofstream(folder + "Prompt.dfm") << kPromptWindow;
        const std::string savedPath = KSApplication().KSExtendFormPath;
        KSApplication().KSExtendFormPath = folder;

        TKSReport report;
        addTitleMemoPage(report);
        report.Script = {"unit Report;", "interface", "implementation", "uses Prompt;", "",
                         "procedure Main;", "var F: TPromptForm;", "begin", "  F := TPromptForm.Create(nil);",
                         "  if F.ShowModal = mrOk then Memo1.Memo.Text := 'Batch ' + F.Edit1.Text;", "  F.Free;",
                         "end;", "end."};

        bool answered = false;
        // A zero-delay timer fires only once the event loop runs inside ShowModal. By then the
        // window is shown and modal, ready for the typed "A-17" and the OK click.
        QTimer::singleShot(0, [&] {
            auto* window = dynamic_cast<hostui::Form*>(objectmodel::screen::find("PromptForm"));
            QVERIFY(window && window->isModal());
            auto* edit = dynamic_cast<hostui::Edit*>(window->findComponent("Edit1"));
            QVERIFY(edit);
            QTest::keyClicks(edit->widget(), "A-17");
            auto* ok = dynamic_cast<hostui::Button*>(window->findComponent("OkButton"));
            QTest::mouseClick(ok->widget(), Qt::LeftButton);
            answered = true;
        });
        CapturedBoxes boxes;
        // PrepareReport runs Main, which blocks in ShowModal until the timer answers.
        const bool prepared = report.PrepareReport();
        // The path is restored before any check, so a failing QVERIFY cannot leave it pointing at
        // the removed temporary folder.
        KSApplication().KSExtendFormPath = savedPath;
        // If preparing fails, the first captured message box text becomes the failure message.
        QVERIFY2(prepared, boxes.shown.empty() ? "" : boxes.shown[0].text.c_str());
        QVERIFY(answered);
        TKSReportPage* built = report.EndPages.LoadPage(0, false);
        QVERIFY(built);
        const TKSView* printed = built->FindObject("Memo1");
        QVERIFY(printed && !printed->Memo.empty());
        QCOMPARE(printed->Memo[0], std::string("Batch A-17"));
        report.EndPages.FreePage(0);
        // After F.Free no script window may remain open.
        QCOMPARE(ScriptWindowCount(), 0);
    }
};

} // namespace

QTEST_MAIN(ScriptPromptTest)
#include "gui_script_prompt.moc"
