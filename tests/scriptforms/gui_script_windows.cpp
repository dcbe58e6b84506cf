// Script windows driven as real widgets: a unit declares a window class whose
// description holds an edit and a button; the button is clicked and the
// unit's handler reads the edit by plain name and through Self. Lookup rules
// inside windows, errors 57 and 58, damaged descriptions, freeing twice and
// many windows.
#include "hostui/controls.h"
#include "objectmodel/reflection_graphics.h"
#include "platform/dialogs.h"
#include "platform/gbk.h"
#include "script/error.h"
#include "script/fm.h"
#include "script/values.h"
#include "scriptforms/scriptforms.h"
#include "scriptforms/scriptwindow.h"
#include "scriptforms/scroll_controls.h"
#include "scriptlib/bindings.h"
#include "widgets/filedialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontDatabase>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <fstream>
#include <memory>

// A component with an event of a type no binding group registers.
class TestBell : public objectmodel::Component {
public:
    // Pairs with the staticClassInfo definition below, which gives the class its name, base and
    // event.
    TK_CLASS_INFO
    explicit TestBell(objectmodel::Component* owner = nullptr) : Component(owner) {}
    // Handler slot for OnPing; its event type TTestPingEvent is the one no binding group
    // registers.
    objectmodel::MethodValue onPing;
};

const objectmodel::ClassInfo& TestBell::staticClassInfo()
{
    // Built once on the first call: TTestBell, based on Component's info, with a single event
    // OnPing of type TTestPingEvent stored in onPing. Unit3.dfm assigns OnPing to provoke error
    // 57.
    static const objectmodel::ClassInfo info =
        objectmodel::ClassInfo::define<TestBell>("TTestBell", &objectmodel::Component::staticClassInfo())
            .event("OnPing", "TTestPingEvent", &TestBell::onPing);
    return info;
}

namespace {

// Button1Click declares a local Edit2 of type string, yet Edit2.Text in the caption must reach the
// window's Edit2 component. Clicks is a unit global, so it keeps counting across clicks within one
// interpreter.
const char* const kUnit = R"(unit Unit1;
interface
type
  TForm1 = class(TForm)
  end;
implementation
var Clicks: Integer;
procedure Button1Click(Sender: TObject);
var Edit2: string;
begin
  Edit2 := 'local';
  Clicks := Clicks + 1;
  Caption := Edit1.Text + '|' + Self.Edit1.Text + '|' + Edit2.Text + '|' + IntToStr(Clicks);
  if Self.Button1 <> Button1 then Caption := 'different buttons'
end;
end.
)";

// Window description loaded for TForm1 from Unit1.dfm: Edit1 starts as 'typed' and Edit2 as
// 'second', and Button1's OnClick names the unit's Button1Click.
const char* const kWindow = R"(object Form1: TForm1
  Caption = 'Script window'
  ClientWidth = 200
  ClientHeight = 100
  object Edit1: TEdit
    Left = 8
    Top = 8
    Width = 120
    Height = 21
    Text = 'typed'
  end
  object Edit2: TEdit
    Left = 8
    Top = 36
    Width = 120
    Height = 21
    Text = 'second'
  end
  object Button1: TButton
    Left = 8
    Top = 64
    Width = 75
    Height = 25
    Caption = 'OK'
    OnClick = Button1Click
  end
end
)";

// QtTest runs the slots in declaration order on one QApplication. Unit files go into dir_, which
// lives for the whole run, and some slots rewrite or reuse files an earlier slot wrote.
class ScriptWindowsTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    // Binary mode writes the text byte for byte, so the \n line ends of descriptions reach the
    // parser unchanged. A file with the same name is overwritten, and the full path is returned.
    std::string write(const std::string& name, const std::string& text)
    {
        const std::string path = dir_.filePath(QString::fromStdString(name)).toStdString();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // An interpreter that finds Unit1.pas / Unit1.dfm in the test folder.
    std::unique_ptr<TKSInterpreterFm> interpreter(const std::string& program)
    {
        auto fm = std::make_unique<TKSInterpreterFm>();
        // SearchPath points at the temporary folder, so uses clauses find the .pas and .dfm files
        // written there.
        fm->SearchPath = dir_.path().toStdString();
        fm->setSource(program);
        return fm;
    }

    // The message of the error a program stops with.
    std::string errorOf(const std::string& program)
    {
        // The interpreter is destroyed on return and takes its windows with it; slots that also
        // need the error code keep their own interpreter.
        auto fm = interpreter(program);
        try {
            fm->Run();
        } catch (const std::exception&) {
            // The message comes from the interpreter's lastError, not from the caught exception.
            return fm->lastError().message;
        }
        // Slots that expect a clean run compare against this literal.
        return "no error";
    }

    // Runs a program; its error message, or nothing when it ran.
    static std::string runError(TKSInterpreterFm& fm)
    {
        try {
            fm.Run();
        } catch (const std::exception& e) {
            // what() and lastError's message are joined, so a failed comparison with the empty
            // string prints both.
            return e.what() + std::string(" ") + fm.lastError().message;
        }
        return {};
    }

    static TKSInterpreterForm* windowNamed(const char* name)
    {
        // Looks the window up among the screen's by name. It is null when no window has that name
        // or the one found is not a script window.
        return dynamic_cast<TKSInterpreterForm*>(objectmodel::screen::find(name));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Bindings, script windows, host controls and TTestBell's class info are set up once
        // before any slot. Unit1.pas and Unit1.dfm are shared by many later slots.
        RegisterScriptBindings();
        InstallScriptWindows();
        hostui::registerHostControls();
        TestBell::staticClassInfo();
        write("Unit1.pas", kUnit);
        write("Unit1.dfm", kWindow);
    }

    void handlerReadsComponentsBySelfAndByName()
    {
        // The script sets F.Edit1.Text before showing the window, so 'filled' replaces the
        // description's 'typed'.
        auto fm = interpreter("program P; uses Unit1; var F: TForm1; "
                              "begin F := TForm1.Create(nil); F.Edit1.Text := 'filled'; F.Show end.");
        fm->Run();
        QCOMPARE(ScriptWindowCount(), 1);
        auto* form = dynamic_cast<TKSInterpreterForm*>(objectmodel::screen::find("Form1"));
        QVERIFY(form);
        QVERIFY(form->widget()->isVisible());
        auto* button = dynamic_cast<hostui::Button*>(form->findComponent("Button1"));
        QVERIFY(button);
        // A real mouse click fires OnClick, which runs Button1Click against this window.
        QTest::mouseClick(button->widget(), Qt::LeftButton);
        // Edit2 inside the handler is the component, not the local of that name.
        QCOMPARE(form->caption(), std::string("filled|filled|second|1"));
        QTest::mouseClick(button->widget(), Qt::LeftButton);
        // Clicks is now 2: the unit global persisted between the two handler runs.
        QCOMPARE(form->caption(), std::string("filled|filled|second|2"));
        fm.reset();  // the interpreter's windows go with it
        QCOMPARE(ScriptWindowCount(), 0);
    }

    void classNameAloneGivesAnEmptyWindow()
    {
        // Assigning the class name alone makes a window without loading its description, so
        // ComponentCount is 0. F.Free then leaves no script window.
        auto fm = interpreter("program P; uses Unit1; var F: TForm1; "
                              "begin F := TForm1; if F.ComponentCount <> 0 then raise Exception.Create('not empty'); "
                              "F.Free end.");
        fm->Run();
        QCOMPARE(ScriptWindowCount(), 0);
    }

    void missingDescriptionIsError58()
    {
        // Unit2 declares TForm2, but no Unit2.dfm is written, so creating the window fails with
        // DfmNotFound and a message that names Unit2.
        write("Unit2.pas", "unit Unit2; interface type TForm2 = class(TForm) end; implementation end.");
        auto fm = interpreter("program P; uses Unit2; var F: TForm2; begin F := TForm2.Create(nil) end.");
        QVERIFY_THROWS_EXCEPTION(std::exception, fm->Run());
        QCOMPARE(fm->lastError().code, int(kserr::DfmNotFound));
        QVERIFY(fm->lastError().message.find("Unit2") != std::string::npos);
    }

    void handlerOfUnregisteredEventTypeIsError57()
    {
        // Pinged exists, so the only fault is OnPing's event type TTestPingEvent, which no binding
        // group registers.
        write("Unit3.pas", "unit Unit3; interface type TForm3 = class(TForm) end; implementation "
                           "procedure Pinged(Sender: TObject); begin end; end.");
        write("Unit3.dfm", "object Form3: TForm3\n  object Bell1: TTestBell\n    OnPing = Pinged\n  end\nend\n");
        const std::string message =
            errorOf("program P; uses Unit3; var F: TForm3; begin F := TForm3.Create(nil) end.");
        QVERIFY2(message.find("TTestPingEvent") != std::string::npos, message.c_str());
        // A second interpreter is run because errorOf discards its own before the code could be
        // read.
        auto fm = interpreter("program P; uses Unit3; var F: TForm3; begin F := TForm3.Create(nil) end.");
        QVERIFY_THROWS_EXCEPTION(std::exception, fm->Run());
        QCOMPARE(fm->lastError().code, int(kserr::EventNotRegistered));
    }

    void damagedDescriptionsNameFileAndLine()
    {
        struct Case {
            const char* unit;
            const char* text;
            const char* message;
        };
        const Case cases[] = {
            {"Bad1", "object Form1: TBad1\n  Caption = 'x'\n  object E: TNoSuchControl\n  end\nend\n", "Line 3"},
            {"Bad2", "object Form1: TBad2\n  Capton = 'x'\nend\n", "Line 2"},
            {"Bad3", "object Form1: TBad3\n  Caption = 'unterminated\n", "Line 2"},
            {"Bad4", "object Form1: TBad4\n  object B: TButton\n    OnClick = NoSuchRoutine\n  end\nend\n",
             "NoSuchRoutine"},
        };
        for (const Case& c : cases) {
            const std::string unit = c.unit;
            // Each unit declares class T<unit>, so the class in the description matches the unit.
            write(unit + ".pas", "unit " + unit + "; interface type T" + unit + " = class(TForm) end; "
                                 "implementation end.");
            write(unit + ".dfm", c.text);
            const std::string message = errorOf("program P; uses " + unit + "; var F: T" + unit +
                                                "; begin F := T" + unit + ".Create(nil) end.");
            QVERIFY2(message.find(c.message) != std::string::npos, message.c_str());
            // rfind from position 0 tests for a prefix: for the line-numbered cases the message
            // must also name the .dfm file.
            if (std::string(c.message).rfind("Line", 0) == 0)
                QVERIFY2(message.find(unit + ".dfm") != std::string::npos, message.c_str());
        }
        // No failed construction may leave a window behind.
        QCOMPARE(ScriptWindowCount(), 0);
    }

    // Free of a freed window has nothing left to do; any other use is refused.
    void usingAWindowAfterFreeIsAnError()
    {
        // Freeing an already freed window must not raise, so errorOf answers "no error".
        QCOMPARE(errorOf("program P; uses Unit1; var F: TForm1; "
                         "begin F := TForm1.Create(nil); F.Free; F.Free end."),
                 std::string("no error"));
        // Reaching a component or a property of the freed window is refused with "freed already".
        QVERIFY(errorOf("program P; uses Unit1; var F: TForm1; "
                        "begin F := TForm1.Create(nil); F.Free; F.Edit1.Text := 'x' end.")
                    .find("freed already") != std::string::npos);
        QVERIFY(errorOf("program P; uses Unit1; var F: TForm1; "
                        "begin F := TForm1.Create(nil); F.Free; F.Caption := 'x' end.")
                    .find("freed already") != std::string::npos);
        QCOMPARE(ScriptWindowCount(), 0);
    }

    void openDialogAnswersThroughTheFileDialog()
    {
        std::string seenFilter;
        // The hook takes the real dialog's place: it records the filter, picks a name without
        // extension and answers OK.
        SetFileDialogHook([&](TKSFileDialog& dialog) {
            seenFilter = dialog.Filter;
            dialog.FileName = "/tmp/chosen";
            return true;
        });
        // DefaultExt 'txt' is added to the picked name, so FileName and the single line of Files
        // both read "/tmp/chosen.txt", and Files.Text ends that line with CRLF.
        auto fm = interpreter("var D: TOpenDialog; begin D := TOpenDialog.Create(nil); D.Filter := 'Text|*.txt'; "
                              "D.DefaultExt := 'txt'; if D.Execute then Result := D.FileName + '|' + D.Files.Text; "
                              "D.Free end");
        const std::string result = fm->Run().toString();
        // The hook is removed before the checks, because a failing QCOMPARE returns early and
        // would otherwise leave it installed for later slots.
        SetFileDialogHook({});
        QCOMPARE(seenFilter, std::string("Text|*.txt"));
        QVERIFY2(result == "/tmp/chosen.txt|/tmp/chosen.txt\r\n", result.c_str());
    }

    // The open dialog shows HistoryList's folders in its history.
    void openDialogShowsItsHistory()
    {
        QStringList shown;
        // This fires from the modal dialog's own event loop. It waits until the file dialog is the
        // active modal widget, records its history and rejects it, so Execute returns False.
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY(qobject_cast<QFileDialog*>(QApplication::activeModalWidget()));
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            shown = dialog->history();
            dialog->reject();
        });
        // HistoryList := L copies the list, because L is freed at once and '/usr' can still be
        // added. "02" is Execute's False followed by a count of 2.
        const std::string result =
            interpreter("var D: TOpenDialog; L: TStringList; begin D := TOpenDialog.Create(nil); "
                        "L := TStringList.Create; L.Add('/tmp'); D.HistoryList := L; L.Free; "
                        "D.HistoryList.Add('/usr'); Result := IntToStr(Ord(D.Execute)) + IntToStr(D.HistoryList.Count); "
                        "D.Free end")
                ->Run()
                .toString();
        QCOMPARE(result, std::string("02"));
        QCOMPARE(shown.mid(0, 2), (QStringList{"/tmp", "/usr"}));  // the folder it opens in follows
        // HistoryList takes only a string list; assigning the dialog itself gives Invalid class
        // typecast, and the finally still frees D.
        QVERIFY(errorOf("var D: TOpenDialog; begin D := TOpenDialog.Create(nil); try D.HistoryList := D "
                        "finally D.Free end end")
                    .find("Invalid class typecast") != std::string::npos);
    }

    // Members that read a control's or the program's state answer it.
    void controlStateReadsAndLayout()
    {
        // Layout case: T takes the top 30 pixels (Ord(alTop) = 1) and the full width of 200, and C
        // takes the 100 - 30 = 70 pixels below. While alignment is disabled, T's growth to 50
        // leaves C.Top at 30; EnableAlign moves it to 50. Cursor case: -11 is named crHourGlass
        // and crHandPoint is -21, while failed lookups return False and leave S and C unchanged.
        const std::pair<const char*, const char*> cases[] = {
            // Alignment through scripts; the client control takes the rest.
            {"var F: TForm; T, C: TGroupBox; begin F := TForm.Create(nil); F.ClientWidth := 200; F.ClientHeight := 100; "
             "T := TGroupBox.Create(F); T.Parent := F; T.Height := 30; T.Align := alTop; "
             "C := TGroupBox.Create(F); C.Parent := F; C.Align := alClient; "
             "Result := IntToStr(Ord(T.Align)) + ' ' + IntToStr(C.Top) + ' ' + IntToStr(C.Height) + ' ' + IntToStr(T.Width); "
             "F.DisableAlign; T.Height := 50; Result := Result + ' ' + IntToStr(C.Top); F.EnableAlign; "
             "Result := Result + ' ' + IntToStr(C.Top); F.Free end",
             "1 30 70 200 30 50"},
            // The cursor constants by name and back; an unknown one answers False and leaves the variable.
            {"var S: string; C: Integer; begin S := '?'; C := 7; "
             "Result := IntToStr(Ord(CursorToIdent(-11, S))) + S + IntToStr(Ord(IdentToCursor('crHandPoint', C))) + "
             "IntToStr(C) + IntToStr(Ord(CursorToIdent(5, S))) + S + IntToStr(Ord(IdentToCursor('crNone2', C))) + IntToStr(C) end",
             "1crHourGlass1-210crHourGlass0-21"},
            {"begin Application.HintPause := 120; Application.HintHidePause := 900; "
             "Result := IntToStr(Application.HintPause) + ' ' + IntToStr(Application.HintHidePause); "
             "Application.HintPause := 500; Application.HintHidePause := 2500 end",
             "120 900"},
            // The desktop font: a real font, followed by forms with DesktopFont.
            {"var F: TForm; Size: Integer; begin F := TForm.Create(nil); F.DesktopFont := True; Size := Screen.IconFont.Size; "
             "Screen.IconFont.Size := 17; Result := IntToStr(F.Font.Size) + IntToStr(Ord(F.DesktopFont)); "
             "F.Font.Size := 9; Screen.IconFont.Size := 18; Result := Result + ' ' + IntToStr(F.Font.Size) + "
             "IntToStr(Ord(F.DesktopFont)); Screen.IconFont.Size := Size; F.Free end",
             "171 90"},
        };
        // Application is shared by all interpreters, so the hint pauses and the icon font size are
        // set back before each script ends. F follows IconFont (17) while DesktopFont is True.
        // Setting F.Font.Size to 9 clears DesktopFont, so the later change to 18 is not followed:
        // "171 90".
        for (const auto& [program, expected] : cases) {
            auto fm = interpreter(program);
            std::string result;
            try {
                result = fm->Run().toString();
            } catch (const std::exception& e) {
                // A thrown error becomes the result text, so QVERIFY2 prints it next to the
                // program.
                result = std::string("error: ") + e.what() + " " + fm->lastError().message;
            }
            QVERIFY2(result == expected, (std::string(program) + " -> " + result).c_str());
        }
        // The state and style sets: the window takes controls, the button does not.
        auto setOf = [&](const char* expression) {
            auto fm = interpreter(std::string("var F: TForm; B: TButton; begin F := TForm.Create(nil); "
                                              "B := TButton.Create(F); B.Parent := F; Result := ") + expression +
                                  "; F.Free end");
            const Variant v = fm->Run();
            // A value that is not a set gives all bits set, which fails every masked comparison
            // below.
            return isSetValue(v) ? setMaskOf(v) : 0xFFFFFFFFu;
        };
        QCOMPARE(setOf("F.ControlStyle") & 1u, 1u);  // csAcceptsControls
        // Masking with 0x89 checks that the button lacks bit 1, which the form has, and has both
        // 0x08 and 0x80.
        QCOMPARE(setOf("B.ControlStyle") & 0x89u, 0x88u);  // csClickEvents, csDoubleClicks
        QCOMPARE(setOf("B.ControlState"), 0u);
        // A set assigned to ControlState is read back; [csClicked] carries the raw payload 2.
        QCOMPARE(interpreter("var B: TButton; begin B := TButton.Create(nil); B.ControlState := [csClicked]; "
                             "Result := B.ControlState; B.Free end")->Run().payload(), std::intptr_t(2));
        // An Align value outside the enumeration is refused with the value in the message.
        QVERIFY(errorOf("var F: TForm; begin F := TForm.Create(nil); try F.Align := 9 finally F.Free end end")
                    .find("Invalid Align value 9") != std::string::npos);
    }

    // Release frees the window once its handler has returned; windows the
    // script did not make are refused.
    void releaseFreesAfterTheHandler()
    {
        // Release comes first in the handler, yet the Caption assignment after it still reaches
        // the window, because the free waits until the handler returns.
        write("Unit6.pas", "unit Unit6; interface type TForm6 = class(TForm) end; implementation "
                           "procedure Button1Click(Sender: TObject); begin Release; Caption := 'still here' end; end.");
        write("Unit6.dfm", "object Form6: TForm6\n  object Button1: TButton\n    OnClick = Button1Click\n  end\nend\n");
        auto fm = interpreter("program P; uses Unit6; var F: TForm6; begin F := TForm6.Create(nil); F.Show end.");
        fm->Run();
        TKSInterpreterForm* form = windowNamed("Form6");
        QVERIFY(form);
        auto* button = dynamic_cast<hostui::Button*>(form->findComponent("Button1"));
        QTest::mouseClick(button->widget(), Qt::LeftButton);
        QCOMPARE(form->caption(), std::string("still here"));  // the handler ran to its end
        // Right after the click the window still exists; QTRY_COMPARE then runs the event loop
        // until the deferred free has removed it.
        QCOMPARE(ScriptWindowCount(), 1);
        QTRY_COMPARE(ScriptWindowCount(), 0);
        QVERIFY(!objectmodel::screen::find("Form6"));

        // A plain window made by the script; the variable then refers to a freed window.
        auto plain = interpreter("var F: TForm; begin F := TForm.Create(nil); F.Name := 'Plain'; F.Release; "
                                 "Result := F.Name end");
        QCOMPARE(plain->Run().toString(), std::string("Plain"));
        QVERIFY(objectmodel::screen::find("Plain"));
        QTRY_VERIFY(!objectmodel::screen::find("Plain"));

        // This window is made by the host, not by any interpreter. Screen.Forms[0] is expected to
        // reach it, and Release on it must be refused.
        hostui::Form own;
        own.setName("HostWindow");
        const std::string refused = errorOf("begin Screen.Forms[0].Release end");
        QVERIFY2(refused.find("is not the script's own") != std::string::npos, refused.c_str());
        // Pending events are processed, so any deferred release would already have run before the
        // window is looked up again.
        QCoreApplication::processEvents();
        QVERIFY(objectmodel::screen::find("HostWindow"));
    }

    // OnPaint draws on the window through its canvas, under its controls.
    void windowCanvasDrawsInOnPaint()
    {
        // FormPaint fills (10,10)-(50,40) with colour 255, which reads back as red, and draws a
        // line at y = 60 in colour 16711680, which reads back as blue, on a white window of 100 by
        // 80.
        write("Unit7.pas", "unit Unit7; interface type TForm7 = class(TForm) end; implementation "
                           "procedure FormPaint(Sender: TObject); begin Canvas.Brush.Color := 255; "
                           "Canvas.FillRect(Rect(10, 10, 50, 40)); Canvas.Pen.Color := 16711680; "
                           "Canvas.MoveTo(0, 60); Canvas.LineTo(100, 60) end; end.");
        write("Unit7.dfm", "object Form7: TForm7\n  ClientWidth = 100\n  ClientHeight = 80\n  Color = clWhite\n"
                           "  OnPaint = FormPaint\nend\n");
        auto fm = interpreter("program P; uses Unit7; var F: TForm7; begin F := TForm7.Create(nil); F.Show end.");
        QCOMPARE(runError(*fm), std::string());
        TKSInterpreterForm* form = windowNamed("Form7");
        QVERIFY(form);
        QImage image;
        try {
            // Grabbing renders the window, which runs OnPaint; an exception is reported together
            // with the interpreter's last error.
            image = form->grabImage();
        } catch (const std::exception& e) {
            QFAIL((e.what() + std::string(" ") + fm->lastError().message).c_str());
        }
        struct Pixel {
            int x, y;
            QColor colour;
        };
        // The fill covers x 10..49 and y 10..39: (49,39) is red and (50,39) is white, so the
        // rectangle's right and bottom edges are left out. (30,60) lies on the line and (30,70)
        // below it.
        for (const Pixel& p : {Pixel{10, 10, Qt::red}, Pixel{49, 39, Qt::red}, Pixel{50, 39, Qt::white},
                               Pixel{5, 5, Qt::white}, Pixel{30, 60, Qt::blue}, Pixel{30, 70, Qt::white}})
            QVERIFY2(QColor(image.pixel(p.x, p.y)) == p.colour, qPrintable(QString("%1,%2").arg(p.x).arg(p.y)));
        // Outside the paint event the canvas keeps its settings but does not draw.
        QVERIFY(errorOf("program P; uses Unit7; var F: TForm7; begin F := TForm7.Create(nil); "
                        "F.Canvas.Brush.Color := 32768; try F.Canvas.FillRect(Rect(0, 0, 5, 5)) finally F.Free end end.")
                    .find("Canvas does not allow drawing") != std::string::npos);
    }

    // CreateForm makes a window of the class; Run handles events until the
    // main window closes; HandleMessage handles what comes next.
    void applicationMakesAndRunsWindows()
    {
        // A program has no Result: what it found comes back in Application.Hint.
        auto hintAfter = [&](const std::string& program) {
            const std::string error = errorOf(program);
            // Application.Hint outlives the interpreter that set it, so a fresh interpreter reads
            // it back. On failure the error text is returned instead.
            return error == "no error" ? interpreter("begin Result := Application.Hint end")->Run().toString() : error;
        };
        // CreateForm loads Unit1.dfm, so Edit1 reads 'typed' and the window is named Form1.
        QCOMPARE(hintAfter("program P; uses Unit1; var F: TForm1; begin Application.CreateForm(TForm1, F); "
                           "Application.Hint := F.Edit1.Text + ' ' + F.Name end."),
                 std::string("typed Form1"));
        QCOMPARE(ScriptWindowCount(), 0);  // gone with its interpreter
        // A plain TForm made by CreateForm is not shown (Visible 0) and is freed with its
        // interpreter, so Made cannot be found afterwards.
        QCOMPARE(interpreter("var F: TForm; begin Application.CreateForm(TForm, F); F.Name := 'Made'; "
                             "Result := F.ClassName + IntToStr(Ord(F.Visible)) end")
                     ->Run()
                     .toString(),
                 std::string("TForm0"));
        QVERIFY(!objectmodel::screen::find("Made"));
        const std::string wrong = errorOf("var F: TForm; begin Application.CreateForm(TButton, F) end");
        QVERIFY2(wrong.find("CreateForm takes a window class") != std::string::npos, wrong.c_str());

        // Run shows the main window and returns once it is closed.
        bool shownWhileRunning = false;
        // Fires 50 ms in, inside Application.Run's loop. It records whether Form1 is visible and
        // closes it, which lets Run return.
        QTimer::singleShot(50, [&] {
            auto* form = windowNamed("Form1");
            shownWhileRunning = form && form->widget()->isVisible();
            if (form)
                form->close();
        });
        // After Run returns, the closed window is hidden, so the hint reads "after 0".
        QCOMPARE(hintAfter("program P; uses Unit1; var F: TForm1; begin Application.CreateForm(TForm1, F); "
                           "Application.Run; Application.Hint := 'after ' + IntToStr(Ord(F.Visible)) end."),
                 std::string("after 0"));
        QVERIFY(shownWhileRunning);
        // Without a main window, Run refuses at once.
        QVERIFY(errorOf("begin Application.Run end").find("there is no window to run") != std::string::npos);

        // Each HandleMessage waits for events: the loop ends once the timer's came.
        QTimer::singleShot(20, [&] { interpreter("begin Application.Hint := 'posted' end")->Run(); });
        // Hint is cleared first so that a value left by earlier slots cannot end the loop. Each
        // HandleMessage waits for an event, and the timer's interpreter sets 'posted' during that
        // wait, which ends the loop.
        QCOMPARE(interpreter("begin Application.Hint := ''; "
                             "while Application.Hint = '' do Application.HandleMessage; "
                             "Result := Application.Hint end")
                     ->Run()
                     .toString(),
                 std::string("posted"));
    }

    // Dragging between a window's controls reaches the unit's handlers with
    // the source and target as objects; BeginDrag starts one from a script.
    void controlsDragWithScriptHandlers()
    {
        // EditDragOver accepts a drag only when its source is Edit1. EditDragDrop writes the
        // source's name and the drop X. EditEndDrag reports the target, or nowhere when there is
        // none.
        write("Unit8.pas", "unit Unit8; interface type TForm8 = class(TForm) end; implementation "
                           "procedure EditDragOver(Sender, Source: TObject; X, Y: Integer; State: TDragState; "
                           "var Accept: Boolean); begin Accept := Source = Edit1 end; "
                           "procedure EditDragDrop(Sender, Source: TObject; X, Y: Integer); "
                           "begin Edit2.Text := Source.Name + ' ' + IntToStr(X) end; "
                           "procedure EditEndDrag(Sender, Target: TObject; X, Y: Integer); "
                           "begin if Target = nil then Caption := 'nowhere' else Caption := 'on ' + Target.Name end; end.");
        write("Unit8.dfm", "object Form8: TForm8\n  ClientWidth = 300\n  ClientHeight = 100\n"
                           "  object Edit1: TEdit\n    Left = 10\n    Top = 10\n    DragMode = dmAutomatic\n"
                           "    OnEndDrag = EditEndDrag\n  end\n"
                           "  object Edit2: TEdit\n    Left = 150\n    Top = 10\n    OnDragOver = EditDragOver\n"
                           "    OnDragDrop = EditDragDrop\n  end\nend\n");
        auto fm = interpreter("program P; uses Unit8; var F: TForm8; begin F := TForm8.Create(nil); F.Show end.");
        QCOMPARE(runError(*fm), std::string());
        TKSInterpreterForm* form = windowNamed("Form8");
        // The window must be exposed before mouse events can start a drag between real widgets.
        QVERIFY(form && QTest::qWaitForWindowExposed(form->widget()));
        auto* edit1 = dynamic_cast<hostui::Edit*>(form->findComponent("Edit1"));
        auto* edit2 = dynamic_cast<hostui::Edit*>(form->findComponent("Edit2"));
        // This is point (12,5) of Edit2 in Edit1's coordinates, because every mouse event is sent
        // to Edit1, where the press began.
        const QPoint onEdit2 = edit1->widget()->mapFromGlobal(edit2->widget()->mapToGlobal(QPoint(12, 5)));
        QTest::mousePress(edit1->widget(), Qt::LeftButton, {}, QPoint(5, 5));
        // Two moves, one just short of the target and one onto it, come before the release drops
        // there.
        QTest::mouseMove(edit1->widget(), onEdit2 - QPoint(4, 0));
        QTest::mouseMove(edit1->widget(), onEdit2);
        QTest::mouseRelease(edit1->widget(), Qt::LeftButton, {}, onEdit2);
        // The drop X is 12, in Edit2's own coordinates.
        QCOMPARE(edit2->text(), std::string("Edit1 12"));
        QCOMPARE(form->caption(), std::string("on Edit2"));

        // Started by the script, ended by it without a target.
        const QPoint global = edit2->widget()->mapToGlobal(QPoint(3, 3));
        auto started = interpreter("begin Screen.ActiveForm.Edit1.BeginDrag(True); "
                                   "Result := IntToStr(Ord(Screen.ActiveForm.Edit1.Dragging)) end");
        // Screen.ActiveForm in the scripts below needs Form8 to be the active window.
        QApplication::setActiveWindow(form->widget());
        QVERIFY(QTest::qWaitForWindowActive(form->widget()));
        // BeginDrag(True) starts the drag at once, so Dragging reads 1.
        QCOMPARE(started->Run().toString(), std::string("1"));
        // CancelDrag ends the drag with no target, so EditEndDrag sets the caption to nowhere.
        QCOMPARE(interpreter("begin CancelDrag; Result := IntToStr(Ord(Screen.ActiveForm.Edit1.Dragging)) end")
                     ->Run()
                     .toString(),
                 std::string("0"));
        QCOMPARE(form->caption(), std::string("nowhere"));
        // The control under a point of the screen.
        const std::string at = "Point(" + std::to_string(global.x()) + ", " + std::to_string(global.y()) + ")";
        // FindDragTarget answers the control under a screen point, and global lies 3,3 inside
        // Edit2.
        QCOMPARE(interpreter("begin Result := FindDragTarget(" + at + ", False).Name end")->Run().toString(),
                 std::string("Edit2"));
        edit2->setEnabled(false);
        // With Edit2 disabled, False skips it and finds the window underneath, while True still
        // answers the disabled Edit2.
        QCOMPARE(interpreter("begin Result := FindDragTarget(" + at + ", False).Name + ' ' + "
                             "FindDragTarget(" + at + ", True).Name end")->Run().toString(),
                 std::string("Form8 Edit2"));
        fm.reset();
        QCOMPARE(ScriptWindowCount(), 0);
    }

    void listBoxesAndRadioButtonsInAWindow()
    {
        write("Unit5.pas", "unit Unit5; interface type TForm5 = class(TForm) end; implementation end.");
        // List1 starts with three items; Radio1 is checked and Radio2 is not.
        write("Unit5.dfm", "object Form5: TForm5\n"
                           "  object List1: TListBox\n    Items.Strings = (\n      'one'\n      'two'\n      'three')\n  end\n"
                           "  object Radio1: TRadioButton\n    Caption = 'A'\n    Checked = True\n  end\n"
                           "  object Radio2: TRadioButton\n    Top = 20\n    Caption = 'B'\n  end\n"
                           "  object Note1: TStaticText\n    Caption = 'note'\n  end\n"
                           "end\n");
        // ItemIndex 2 is 'three', and after Add the count is 4. Checking Radio2 unchecks Radio1,
        // so Note1 reads "three40".
        auto fm = interpreter("program P; uses Unit5; var F: TForm5; begin F := TForm5.Create(nil); "
                              "F.List1.ItemIndex := 2; F.List1.Items.Add('four'); F.Radio2.Checked := True; "
                              "F.Note1.Caption := F.List1.Items.Strings[F.List1.ItemIndex] + IntToStr(F.List1.Items.Count) + "
                              "IntToStr(Ord(F.Radio1.Checked)); F.Show end.");
        QCOMPARE(runError(*fm), std::string());
        TKSInterpreterForm* form = windowNamed("Form5");
        QVERIFY(form);
        auto* note = form->findComponent("Note1");
        QVERIFY(note);
        // Note1's caption is read on the host side through the reflection property Caption.
        QCOMPARE(objectmodel::getProperty(*note, "Caption")->toString(), std::string("three40"));
        fm.reset();
        QCOMPARE(ScriptWindowCount(), 0);
    }

    void scrollBoxesScrollTheirControls()
    {
        // Rewrites the Unit6 files from releaseFreesAfterTheHandler. Box1 is 100 by 80 with Edit1
        // at Left 400, beyond the box's width, and Bar1 lies below it. The next slot reuses these
        // files.
        write("Unit6.pas", "unit Unit6; interface type TForm6 = class(TForm) end; implementation end.");
        write("Unit6.dfm", "object Form6: TForm6\n  ClientWidth = 300\n  ClientHeight = 200\n"
                           "  object Box1: TScrollBox\n    Width = 100\n    Height = 80\n"
                           "    object Edit1: TEdit\n      Left = 400\n    end\n  end\n"
                           "  object Bar1: TScrollBar\n    Top = 120\n  end\n"
                           "end\n");
        // ScrollPos follows Position 150 within Range 600, and SetParams(50, 10, 40) leaves
        // Position at 40. The vertical bar's Kind reads 1, and hiding the horizontal bar makes
        // ScrollPos 0: "150,40,1,0".
        auto fm = interpreter(
            "program P; uses Unit6; var F: TForm6; begin F := TForm6.Create(nil); F.Show; "
            "F.Box1.HorzScrollBar.Range := 600; F.Box1.HorzScrollBar.Position := 150; "
            "F.Bar1.SetParams(50, 10, 40); "
            "F.Caption := IntToStr(F.Box1.HorzScrollBar.ScrollPos) + ',' + IntToStr(F.Bar1.Position) + ',' + "
            "IntToStr(F.Box1.VertScrollBar.Kind); "
            "F.Box1.HorzScrollBar.Visible := False; F.Caption := F.Caption + ',' + IntToStr(F.Box1.HorzScrollBar.ScrollPos) end.");
        QCOMPARE(runError(*fm), std::string());
        TKSInterpreterForm* form = windowNamed("Form6");
        QVERIFY(form);
        QCOMPARE(form->caption(), std::string("150,40,1,0"));
        auto* box = dynamic_cast<TKSScriptScrollBox*>(form->findComponent("Box1"));
        auto* edit = dynamic_cast<hostui::Control*>(form->findComponent("Edit1"));
        QVERIFY(box && edit);
        // Controls on the box live on the scrolled area, not on its frame.
        QCOMPARE(edit->widget()->parentWidget(), box->area()->widget());
        // The area's own horizontal scroll bar still holds 150 after the script hid the bar.
        QCOMPARE(box->area()->horizontalScrollBar()->value(), 150);
        // SetParams(0, 10, 5) is refused with "out of range".
        QVERIFY(errorOf("program P; uses Unit6; var F: TForm6; begin F := TForm6.Create(nil); "
                        "F.Bar1.SetParams(0, 10, 5) end.")
                    .find("out of range") != std::string::npos);
        fm.reset();
        QCOMPARE(ScriptWindowCount(), 0);
    }

    // The ranges follow the controls on the box until a Range is set by hand;
    // DisableAutoRange holds them until the matching EnableAutoRange.
    void scrollBoxRangesFollowTheirControls()
    {
        // With Margin 5, Edit1 at Left 400 and Width 50 gives Range 400 + 50 + 5 = 455 while
        // AutoScroll is on. Two DisableAutoRange calls need two EnableAutoRange calls: after the
        // first, Range still reads 455 despite Left 700, and after the second it reads 755. Hiding
        // Edit1 drops Range to 0, and setting Range to 60 by hand turns AutoScroll off, so showing
        // Edit1 again keeps 60.
        auto fm = interpreter(
            "program P; uses Unit6; var F: TForm6; S: string; begin F := TForm6.Create(nil); F.Show; "
            "F.Box1.HorzScrollBar.Margin := 5; F.Edit1.Width := 50; "
            "S := IntToStr(F.Box1.HorzScrollBar.Range) + ',' + IntToStr(Ord(F.Box1.AutoScroll)); "
            "F.Box1.DisableAutoRange; F.Box1.DisableAutoRange; F.Edit1.Left := 700; F.Box1.EnableAutoRange; "
            "S := S + ',' + IntToStr(F.Box1.HorzScrollBar.Range); F.Box1.EnableAutoRange; "
            "S := S + ',' + IntToStr(F.Box1.HorzScrollBar.Range); "
            "F.Edit1.Visible := False; S := S + ',' + IntToStr(F.Box1.HorzScrollBar.Range); "
            "F.Box1.HorzScrollBar.Range := 60; F.Edit1.Visible := True; "
            "S := S + ',' + IntToStr(F.Box1.HorzScrollBar.Range) + ',' + IntToStr(Ord(F.Box1.AutoScroll)); "
            "F.Caption := S end.");
        QCOMPARE(runError(*fm), std::string());
        TKSInterpreterForm* form = windowNamed("Form6");
        QVERIFY(form);
        QCOMPARE(form->caption(), std::string("455,1,455,755,0,60,0"));
        fm.reset();
        QCOMPARE(ScriptWindowCount(), 0);
    }

    void dialogsAndPlainClassesWithoutWindows()
    {
        struct Case {
            const char* program;
            const char* result;
        };
        // In the combo box case, SelStart 1 and SelLength 3 select 'ell' of 'hello'. Replacing
        // that with 'EY' gives 'hEYo' with SelStart 3 just after the insertion, and SelectAll then
        // selects all 4 characters. The image list drag case reads DragCursor -12 before it is set
        // to 0, and each drag call answers False.
        const Case cases[] = {
            // The find box asks through the message box layer.
            {"var D: TFindDialog; begin D := TFindDialog.Create(nil); D.FindText := 'old'; "
             "if D.Execute then Result := D.FindText else Result := 'cancelled'; D.Free end",
             "typed:old"},
            {"var D: TReplaceDialog; begin D := TReplaceDialog.Create(nil); D.ReplaceText := 'new'; "
             "D.Position := Point(3, 4); Result := D.ReplaceText + IntToStr(D.Left) + IntToStr(D.Position.Y); D.Free end",
             "new34"},
            // Without real windows the font dialog answers as cancelled and keeps its font.
            {"var D: TFontDialog; F: TFont; begin D := TFontDialog.Create(nil); F := TFont.Create; F.Size := 14; "
             "D.Font := F; D.MaxFontSize := 20; Result := IntToStr(Ord(D.Execute)) + IntToStr(D.Font.Size) + "
             "IntToStr(D.MaxFontSize); F.Free; D.Free end",
             "01420"},
            {"var D: TPrintDialog; begin D := TPrintDialog.Create(nil); D.Copies := 3; D.Collate := True; "
             "D.PrintRange := prPageNums; Result := IntToStr(D.Copies) + IntToStr(Ord(D.Collate)) + "
             "IntToStr(D.PrintRange); D.Free end",
             "312"},
            {"var M: TDataModule; B: TButton; begin M := TDataModule.Create(nil); B := TButton.Create(M); "
             "B.Name := 'Inner'; Result := M.ClassName + IntToStr(M.ComponentCount) + M.FindComponent('Inner').Name; "
             "M.Free end",
             "TDataModule1Inner"},
            {"var C: TCustomControl; G: TGraphicControl; begin C := TCustomControl.Create(nil); "
             "G := TGraphicControl.Create(C); G.Parent := C; C.Paint; Result := G.Parent.ClassName + "
             "IntToStr(C.ControlCount); C.Free end",
             "TCustomControl1"},
            {"var L: TImageList; begin L := TImageList.CreateSize(24, 24); Result := IntToStr(L.Count) + "
             "IntToStr(L.Width); L.Free end",
             "024"},
            // The base control classes make plain controls of their own class.
            {"var C: TControl; W: TWinControl; begin W := TWinControl.Create(nil); C := TControl.Create(W); "
             "C.Parent := W; W.SetBounds(1, 2, 30, 40); W.Update; W.Repaint; W.Invalidate; "
             "Result := C.ClassName + W.ClassName + IntToStr(W.ControlCount) + IntToStr(W.Width); W.Free end",
             "TControlTWinControl130"},
            // A combo box selects in its edit part.
            {"var C: TComboBox; begin C := TComboBox.Create(nil); C.Text := 'hello'; C.SelStart := 1; "
             "C.SelLength := 3; Result := C.SelText; C.SelText := 'EY'; "
             "Result := Result + C.Text + IntToStr(C.SelStart); C.SelectAll; "
             "Result := Result + IntToStr(C.SelLength); C.Free end",
             "ellhEYo34"},
            {"var C: TComboBox; begin C := TComboBox.Create(nil); C.Items.Add('a'); C.Show; "
             "C.DroppedDown := True; Result := IntToStr(Ord(C.DroppedDown)); C.DroppedDown := False; "
             "Result := Result + IntToStr(Ord(C.DroppedDown)); C.Free end",
             "10"},
            {"var L: TListBox; begin L := TListBox.Create(nil); L.Items.Add('a'); L.Items.Add('b'); "
             "L.Selected(1) := True; Result := IntToStr(Ord(L.Selected(0))) + IntToStr(Ord(L.Selected(1))); "
             "L.Selected(1) := False; Result := Result + IntToStr(Ord(L.Selected(1))); L.Free end",
             "010"},
            // Every image list is a drag image list; with no images kept no drag starts.
            {"var L: TImageList; begin L := TImageList.Create(nil); Result := L.ClassName + "
             "IntToStr(Ord(L.SetDragImage(0, 1, 1))) + IntToStr(Ord(L.BeginDrag(0, 5, 5))) + "
             "IntToStr(Ord(L.Dragging)) + IntToStr(Ord(L.DragMove(6, 6))) + IntToStr(L.DragCursor); "
             "L.DragCursor := 0; L.ShowDragImage; L.DragUnlock; "
             "Result := Result + IntToStr(L.DragCursor) + IntToStr(Ord(L.EndDrag)); L.Free end",
             "TImageList0000-1200"},
        };
        // The colour box is answered by its number: green, or no number at all.
        std::string colourAnswer = "65280", colourShown;
        // The hook answers every message-box request: the colour box with colourAnswer, and
        // anything else with "typed:" before its default text, which is what the find dialog
        // returns. ScopedDialogHook removes it when the slot ends.
        platform::ScopedDialogHook hook([&](const platform::DialogRequest& request) {
            if (request.caption == "Color") {
                colourShown = request.defaultText;
                return platform::DialogAnswer{platform::IDOK, colourAnswer};
            }
            return platform::DialogAnswer{platform::IDOK, "typed:" + request.defaultText};
        });
        for (const Case& c : cases) {
            auto fm = interpreter(c.program);
            std::string result;
            try {
                result = fm->Run().toString();
            } catch (const std::exception& e) {
                result = std::string("error: ") + e.what() + " " + fm->lastError().message;
            }
            QVERIFY2(result == c.result, (std::string(c.program) + " -> " + result).c_str());
        }
        const std::string colour = "var D: TColorDialog; begin D := TColorDialog.Create(nil); D.Color := 255; "
                                   "Result := IntToStr(Ord(D.Execute)) + ':' + IntToStr(D.Color); D.Free end";
        // The dialog shows the current colour 255 as its default text and takes the typed number
        // 65280.
        QCOMPARE(interpreter(colour)->Run().toString(), std::string("1:65280"));
        QCOMPARE(colourShown, std::string("255"));
        // A non-numeric answer makes Execute return False and leaves Color at 255.
        colourAnswer = "green";
        QCOMPARE(interpreter(colour)->Run().toString(), std::string("0:255"));
        const std::string message = errorOf("var L: TImageList; begin L := TImageList.Create(nil); "
                                            "try L.AddIcon(nil) finally L.Free end end");
        QVERIFY2(message.find("Invalid class typecast") != std::string::npos, message.c_str());  // no icon given
        // A drop-down list combo box has no edit part for SelText, and Selected(0) of an empty
        // list box is out of bounds.
        const std::pair<const char*, const char*> failures[] = {
            {"var C: TComboBox; begin C := TComboBox.Create(nil); C.Style := csDropDownList; "
             "try Result := C.SelText finally C.Free end end",
             "The combo box has no edit part"},
            {"var L: TListBox; begin L := TListBox.Create(nil); try Result := L.Selected(0) finally L.Free end end",
             "List index out of bounds (0)"},
            {"begin Result := TApplication.Create(nil) end", "TApplication.Create is not available"},
        };
        for (const auto& [program, expected] : failures) {
            const std::string error = errorOf(program);
            QVERIFY2(error.find(expected) != std::string::npos, (std::string(program) + " -> " + error).c_str());
        }
        // The error for TDragImageList must at least name that class.
        const std::string unnamed = errorOf("begin Result := TDragImageList.ClassName end");
        QVERIFY2(unnamed.find("TDragImageList") != std::string::npos, unnamed.c_str());
    }

    // Image lists keep their images (a strip is cut into list-sized ones, the
    // mask colour left transparent) and draw, move, delete and hand them out.
    void imageListsKeepAndDrawTheirImages()
    {
        // Common prologue: L holds 4 by 4 images, B is an 8 by 4 strip whose left half is colour
        // 255 and right half 65280, and P is 8 by 4 in 16711680. It opens a try that done closes
        // with a finally freeing all three.
        const std::string made = "var L: TImageList; B, P: TBitmap; begin L := TImageList.CreateSize(4, 4); "
                                 "B := TBitmap.Create; B.Width := 8; B.Height := 4; "
                                 "B.Canvas.Brush.Color := 255; B.Canvas.FillRect(Rect(0, 0, 4, 4)); "
                                 "B.Canvas.Brush.Color := 65280; B.Canvas.FillRect(Rect(4, 0, 8, 4)); "
                                 "P := TBitmap.Create; P.Width := 8; P.Height := 4; "
                                 "P.Canvas.Brush.Color := 16711680; P.Canvas.FillRect(Rect(0, 0, 8, 4)); try ";
        const std::string done = " finally B.Free; P.Free; L.Free end end";
        // Drawn on blue: the first image red, the second all mask colour.
        auto drawing = interpreter(made + "L.AddMasked(B, 65280); L.Draw(P.Canvas, 0, 0, 0); "
                                          "L.Draw(P.Canvas, 4, 0, 1); B.Free; L.Free; Result := P except end end");
        // This script closes the try with an empty except instead and frees B and L itself, so P
        // survives to be returned. AddMasked cuts B into two images with 65280 transparent.
        const Variant drawn = drawing->Run();
        auto* picture = dynamic_cast<objectmodel::BitmapObject*>(objectOf(drawn));
        QVERIFY(picture);
        // Image 0, drawn at x 0, shows red: 0xFF0000 in the QImage's RGB.
        QCOMPARE(picture->image().pixel(1, 1) & 0xFFFFFF, 0xFF0000u);
        // Image 1 is all mask colour, so P's blue shows through at x 5.
        QCOMPARE(picture->image().pixel(5, 1) & 0xFFFFFF, 0x0000FFu);
        const std::string script =
            made + "Result := IntToStr(L.AddMasked(B, 65280)) + IntToStr(L.Count); "
                   "L.Move(1, 0); L.Delete(1); L.GetBitmap(0, P); "
                   "Result := Result + IntToStr(L.Count) + IntToStr(P.Width) + IntToStr(P.Height); "
                   "Result := Result + IntToStr(Ord(L.SetDragImage(0, 2, 3))) + IntToStr(L.GetHotSpot.Y) + "
                   "IntToStr(Ord(L.Overlay(0, 4))) + IntToStr(Ord(L.Overlay(0, 1)))" + done;
        // AddMasked returns the first index 0 and Count is 2. Move and Delete leave 1 image, and
        // GetBitmap resizes P to 4 by 4. SetDragImage succeeds, the hot spot's Y is 3, Overlay(0,
        // 4) fails and Overlay(0, 1) succeeds.
        QCOMPARE(interpreter(script)->Run().toString(), std::string("02144130" "1"));
        struct Bad {
            const char* statement;
            const char* message;
        };
        // Each statement is refused with the listed message: Delete on an empty list, a nil
        // bitmap, a move to index 3 in a one-image list, and assigning a 0 by 5 list.
        for (const Bad& bad : {Bad{"L.Delete(0)", "Image index out of range (0)"},
                               Bad{"L.Add(nil, nil)", "Invalid class typecast"},
                               Bad{"L.Add(B, nil); L.Move(0, 3)", "Image index out of range (3)"},
                               Bad{"L.Assign(TImageList.CreateSize(0, 5))", "Invalid image list size 0 x 5"}}) {
            const std::string message = errorOf(made + bad.statement + done);
            QVERIFY2(message.find(bad.message) != std::string::npos, (bad.statement + (" -> " + message)).c_str());
        }
    }

    // Members that only make sense on Windows stop the script with one error
    // naming the member and the reason; none answers a made-up value.
    void windowsOnlyMembersNameTheMemberAndWhy()
    {
        // Every statement runs inside try/finally, so F is freed even when the statement stops the
        // program with an error.
        const std::string open = "program P; uses Unit1; var F: TForm1; begin F := TForm1.Create(nil); try ";
        const std::string close = " finally F.Free end end.";
        const std::pair<const char*, const char*> cases[] = {
            {"Result := F.Handle", "TWinControl.Handle is not available on this platform: Windows GDI and window handles"},
            {"F.Edit1.ParentWindow := 0", "TWinControl.ParentWindow is not available on this platform: Windows GDI and window handles"},
            {"F.Edit1.Perform(12, 0, 0)", "TControl.Perform is not available on this platform: window messages"},
            {"F.Edit1.ImeName := 'x'", "TWinControl.ImeName is not available on this platform: Windows input method"},
            {"Result := Application.Handle", "TApplication.Handle is not available on this platform: Windows GDI and window handles"},
            {"Application.HelpContext(3)", "TApplication.HelpContext is not available on this platform: Windows help files"},
            {"Result := Screen.Cursors(1)", "TScreen.Cursors is not available on this platform: cursors are Windows cursor handles"},
            {"Result := Screen.Imes", "TScreen.Imes is not available on this platform: Windows input method"},
            // A window's canvas draws while the window paints, in OnPaint.
            {"F.Canvas.TextOut(0, 0, 'x')", "Canvas does not allow drawing"},
            {"F.Edit1.PopupMenu := F.Button1", "no menu classes"},
            {"Result := FindControl(0)", "FindControl is not available on this platform: Windows GDI and window handles"},
            {"Result := StringToCursor('crNothing')", "crNothing"},
            // Without the printing room nothing can show the print dialogs.
            {"Result := TPrintDialog.Create(F).Execute",
             "TPrintDialog.Execute is not available in this program: it has no print dialog"},
            {"Result := TPrinterSetupDialog.Create(F).Execute", "TPrinterSetupDialog.Execute is not available in this program"},
            {"F.Print", "TCustomForm.Print is not available in this program: it has no printing"},
        };
        for (const auto& [statement, expected] : cases) {
            const std::string error = errorOf(open + statement + close);
            QVERIFY2(error.find(expected) != std::string::npos, (std::string(statement) + " -> " + error).c_str());
        }
        // Members that have a meaning here answer plainly: clearing PopupMenu and ending a drag
        // that never started raise nothing, and Dragging and IsDragObject both answer False.
        QCOMPARE(errorOf(open + "F.Edit1.PopupMenu := nil; F.Button1.EndDrag(False); "
                                "if F.Button1.Dragging or IsDragObject(F) then raise Exception.Create('drag')" + close),
                 std::string("no error"));
        // Cursor names and accelerator characters, both ways round.
        QCOMPARE(interpreter("begin Result := CursorToString(-11) + ',' + CursorToString(7) + ',' + "
                             "IntToStr(StringToCursor('crHandPoint')) + ',' + IntToStr(StringToCursor('-3')) + ',' + "
                             "IntToStr(Ord(IsAccel(Ord('S'), '&Save'))) + IntToStr(Ord(IsAccel(Ord('A'), 'S&&ave'))) + "
                             "IntToStr(Ord(IsAccel(Ord('V'), 'S&&a&ve'))) end")
                     ->Run()
                     .toString(),
                 std::string("crHourGlass,7,-21,-3,101"));
        // Every case freed F in its finally and every interpreter is gone, so no window remains.
        QCOMPARE(ScriptWindowCount(), 0);
    }

    // A window's picture, drawn onto a bitmap, and scaled; bad factors refused.
    void formImagePaintToAndScaleBy()
    {
        // F is red (colour 255) and 200 by 100, painted at (10, 20) onto a 300 by 200 bitmap.
        // ControlAtPos finds K at (10, 70), inside K's 8..83 by 64..89, and nothing at (190, 90).
        // ScaleBy(3, 2) multiplies positions and sizes by 3/2: E.Left 8 becomes 12, E.Width 120
        // becomes 180 and K.Top 64 becomes 96.
        auto fm = interpreter(
            "var F: TForm; E: TEdit; K: TButton; B: TBitmap; begin F := TForm.Create(nil); "
            "F.Color := 255; F.ClientWidth := 200; F.ClientHeight := 100; "
            "E := TEdit.Create(F); E.Parent := F; E.SetBounds(8, 8, 120, 21); E.ShowHint := False; "
            "K := TButton.Create(F); K.Parent := F; K.SetBounds(8, 64, 75, 25); "
            "B := TBitmap.Create; B.Width := 300; B.Height := 200; F.PaintTo(B.Canvas, 10, 20); "
            "if F.GetFormImage.Width <> F.ClientWidth then raise Exception.Create('width'); "
            "if F.ControlAtPos(Point(10, 70), False) <> K then raise Exception.Create('at'); "
            "if F.ControlAtPos(Point(190, 90), False) <> nil then raise Exception.Create('none'); "
            "if E.ShowHint then raise Exception.Create('hint'); "
            "F.ScaleBy(3, 2); "
            "if (E.Left <> 12) or (E.Width <> 180) or (K.Top <> 96) then raise Exception.Create('scaled'); "
            "F.Free; Result := B end");
        Variant drawn;
        try {
            drawn = fm->Run();
        } catch (const std::exception& e) {
            QFAIL((std::string(e.what()) + " " + fm->lastError().message).c_str());
        }
        auto* bitmap = dynamic_cast<objectmodel::BitmapObject*>(objectOf(drawn));
        QVERIFY(bitmap);
        const QImage image = bitmap->image();
        QCOMPARE(QColor(image.pixel(5, 5)), QColor(Qt::white));    // outside the window's picture
        QCOMPARE(QColor(image.pixel(12, 22)), QColor(255, 0, 0));  // the window's red, at (10, 20)
        // 22 + 95 = 117 is still inside the window's 100 rows, which start at 20.
        QCOMPARE(QColor(image.pixel(12, 22 + 95)), QColor(255, 0, 0));
        QVERIFY(QColor(image.pixel(12 + 200, 22)) == QColor(Qt::white));  // the window is 200 wide
        fm.reset();

        // A zero factor, a negative one and a ratio of 1000 are all refused with the same message.
        for (const char* call : {"F.ScaleBy(1, 0)", "F.ScaleBy(-1, 2)", "F.ScaleBy(1000, 1)"}) {
            const std::string error = errorOf(std::string("program P; uses Unit1; var F: TForm1; begin F := TForm1.Create(nil); ") +
                                              call + "; F.Free end.");
            QVERIFY2(error.find("the factor must be positive") != std::string::npos, (call + (" -> " + error)).c_str());
        }
        // The window keeps the pictures it hands out; a loop of grabs stops at a bound.
        const std::string error = errorOf("program P; uses Unit1; var F: TForm1; I: Integer; B: TBitmap; begin "
                                          "F := TForm1.Create(nil); for I := 1 to 100 do B := F.GetFormImage end.");
        // The window keeps each picture GetFormImage hands out, so the loop of 100 grabs stops at
        // the limit of 16.
        QVERIFY2(error.find("at most 16 pictures") != std::string::npos, error.c_str());
        QCOMPARE(ScriptWindowCount(), 0);
    }

    // The screen: its fonts are the installed families, its
    // cursor shows over the whole program, its active control has the focus.
    void screenFontsCursorAndActiveControl()
    {
        QStringList expected;
        // The expected list holds every family the font database knows, with duplicates removed
        // before the comparison.
        for (const QString& family : QFontDatabase::families())
            expected << family;
        expected.removeDuplicates();
        QVERIFY(!expected.isEmpty());
        auto fm = interpreter("begin Result := Screen.Fonts.Text end");
        // The script's text is GBK and is converted before splitting. Empty lines are skipped and
        // each line is trimmed, so CRLF line ends cause no mismatch.
        QStringList listed = QString::fromStdString(platform::gbkToUtf8(fm->Run().toString())).split('\n', Qt::SkipEmptyParts);
        for (QString& line : listed)
            line = line.trimmed();
        listed.sort();
        expected.sort();
        QCOMPARE(listed, expected);

        // -11 sets an application-wide override cursor, the wait cursor.
        QCOMPARE(interpreter("begin Screen.Cursor := -11; Result := Screen.Cursor end")->Run().toInteger(), -11);
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        QVERIFY(errorOf("begin Screen.Cursor := 5 end").find("Invalid cursor 5") != std::string::npos);
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);  // a refused value changes nothing
        // Cursor 0 removes the override.
        interpreter("begin Screen.Cursor := 0 end")->Run();
        QVERIFY(!QApplication::overrideCursor());

        auto shown = interpreter("program P; uses Unit1; var F: TForm1; begin F := TForm1.Create(nil); F.Show; "
                                 "F.Edit2.SetFocus; F.Edit2.MouseCapture := True end.");
        shown->Run();
        auto* form = windowNamed("Form1");
        QVERIFY(form);
        // The window must be active before Screen.ActiveControl and the focus calls can see Edit2.
        QApplication::setActiveWindow(form->widget());
        QVERIFY(QTest::qWaitForWindowActive(form->widget()));
        auto* edit2 = form->findComponent("Edit2");
        // Each expression runs in a new interpreter, and objectOf gives the host component it
        // answers, compared by pointer.
        auto answer = [&](const char* expression) {
            auto probe = interpreter(std::string("begin Result := ") + expression + " end");
            return objectOf(probe->Run());
        };
        QCOMPARE(answer("Screen.ActiveControl"), edit2);
        QCOMPARE(answer("GetCaptureControl"), edit2);
        interpreter("begin Screen.ActiveForm.Edit2.MouseCapture := False end")->Run();
        QCOMPARE(answer("GetCaptureControl"), nullptr);

        // Application.ShowHint off: no tooltip, the controls' own ShowHint kept.
        auto* edit1 = dynamic_cast<hostui::Control*>(form->findComponent("Edit1"));
        // Application.ShowHint False removes the widget's tooltip but leaves the control's own
        // ShowHint True; turning it back on restores 'tip'.
        interpreter("begin Screen.ActiveForm.Edit1.Hint := 'tip'; Application.ShowHint := False end")->Run();
        QCOMPARE(edit1->widget()->toolTip(), QString());
        QVERIFY(edit1->showHint());
        interpreter("begin Application.ShowHint := True end")->Run();
        QCOMPARE(edit1->widget()->toolTip(), QString("tip"));

        // Focus moved by the window, and refused for a control of another window.
        interpreter("begin Screen.ActiveForm.SetFocusedControl(Screen.ActiveForm.Edit1) end")->Run();
        QCOMPARE(answer("Screen.ActiveControl"), edit1);
        interpreter("begin Screen.ActiveForm.DefocusControl(Screen.ActiveForm.Edit1, False) end")->Run();
        QVERIFY(!edit1->widget()->hasFocus());
        // E lives on another window, G, so SetFocusedControl on the active window refuses it, and
        // the finally frees G.
        const std::string other = errorOf("var G: TForm; E: TEdit; begin G := TForm.Create(nil); E := TEdit.Create(G); "
                                          "E.Parent := G; E.Name := 'Other'; try Screen.ActiveForm.SetFocusedControl(E) "
                                          "finally G.Free end end");
        QVERIFY2(other.find("Control 'Other' is not on this window") != std::string::npos, other.c_str());

        // Data modules alive are the screen's, until freed.
        QCOMPARE(interpreter("var D: TDataModule; begin D := TDataModule.Create(nil); D.Name := 'Shared'; "
                             "Result := IntToStr(Screen.DataModuleCount) + Screen.DataModules(0).Name; D.Free; "
                             "Result := Result + IntToStr(Screen.DataModuleCount) end")->Run().toString(),
                 std::string("1Shared0"));
        // With no data module alive, index 0 is out of bounds.
        QVERIFY(errorOf("begin Result := Screen.DataModules(0) end").find("List index out of bounds (0)") !=
                std::string::npos);
    }

    void windowsAreBounded()
    {
        // Each assignment of the class name makes a new window, and 5000 of them exceed the bound,
        // stopping the program with "Too many windows".
        const std::string message = errorOf("program P; uses Unit1; var F: TForm1; I: Integer; "
                                            "begin for I := 1 to 5000 do F := TForm1 end.");
        QVERIFY2(message.find("Too many windows") != std::string::npos, message.c_str());
        QCOMPARE(ScriptWindowCount(), 0);  // freed with their interpreter
    }

};

} // namespace

// QTEST_MAIN creates the QApplication and runs the slots; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(ScriptWindowsTest)
#include "gui_script_windows.moc"
