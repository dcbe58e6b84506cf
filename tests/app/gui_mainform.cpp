// The real main window and about box, driven offscreen: texts on show, Enter
// moving the focus, typing over a placeholder, the live picture and the
// notes, the print and exit buttons, the modal about box, the texts kept
// for the next start.
#include "aboutform.h"
#include "mainform.h"
#include "sheetpicture.h"
#include "startup.h"

#include "platform/dialogs.h"
#include "platform/gbk.h"
#include "platform/version.h"
#include "support/captured_boxes.h"
#include "support/preview_windows.h"
#include "support/test_settings.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

// Expectations are written in UTF-8 and turned into the GBK strings that the engine's controls
// return.
std::string gbk(const char* utf8) { return platform::utf8ToGbk(utf8); }

// qobject_cast gives null if the edit's widget is not a QLineEdit.
QLineEdit* lineEdit(hostui::Edit* edit) { return qobject_cast<QLineEdit*>(edit->widget()); }

// Chinese arrives from the input method as committed text, not as keys.
void commitText(QWidget* widget, const QString& text)
{
    // A commit-only input method event inserts its text at the cursor, replacing any selection, as
    // a finished input method composition does.
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(widget, &event);
}

} // namespace

class MainFormTest : public QObject {
    Q_OBJECT

private:
    // Both windows are held here; textsComeBackAtTheNextStart replaces them with a freshly started
    // set.
    TearvelloWindows windows_;
    // While it exists, message boxes are recorded in shown instead of being shown;
    // messageBoxButtonReadsChinese drops it to get a real box.
    std::unique_ptr<CapturedBoxes> boxes_;
    // Counts OnBeginDoc calls, which tells the tests whether a print run began.
    int prepares_ = 0;

    TForm1& form() { return *windows_.Form1; }

private Q_SLOTS:
    void initTestCase()
    {
        // Settings are isolated before the windows start, since the windows read stored texts when
        // they start.
        isolateSettings();
        boxes_ = std::make_unique<CapturedBoxes>();
        windows_ = StartTearvello();
        form().KSReport1->OnBeginDoc.code = [this](objectmodel::Object*, objectmodel::EventArgs&) { ++prepares_; };
        form().show();
        // The focus and key tests need the main window to be the active window, so the test waits
        // until it is.
        QApplication::setActiveWindow(form().widget());
        QVERIFY(QTest::qWaitForWindowActive(form().widget()));
    }

    // QtTest runs the slots in the order they are declared, and later slots rely on texts and
    // windows left by earlier ones.
    void layoutAndStoredReport()
    {
        QCOMPARE(form().caption(), std::string("Tearvello"));
        // Wider than the stored window of old: the live picture stands
        // beside the fields.
        QCOMPARE(form().width(), 624);
        QCOMPARE(form().height(), 305);
        QVERIFY(form().SheetPicture->left() >= form().GroupBox1->left() + form().GroupBox1->width());
        QVERIFY(form().SheetPicture->width() > form().SheetPicture->height());
        QCOMPARE(form().borderIcons(), hostui::biSystemMenu);
        QCOMPARE(form().Edit1->parent(), static_cast<hostui::Control*>(form().GroupBox1));
        QVERIFY(!form().Edit4->visible());
        QVERIFY(!form().Edit5->visible());
        QCOMPARE(form().Label4->caption(), gbk("关于本软件"));
        QVERIFY(!form().BitBtn1->glyph()->empty());
        QCOMPARE(form().BitBtn1->numGlyphs(), 2);
        TKSReport& report = *form().KSReport1;
        QVERIFY(report.StoreInDFM);
        QVERIFY(!report.DefaultCollate);
        QCOMPARE(report.PreviewButtons, ksPreviewButtonsDefault);
        QCOMPARE(report.SaveReportOptions()->RegistryPath, std::string("Tabellomatics\\ReportSettings\\"));
        QCOMPARE(int(report.PreviewOptions()->BorderPen()->style), int(psDash));
        QVERIFY(!windows_.Form2->visible());
        QCOMPARE(windows_.Form2->clientWidth(), 348);
        QCOMPARE(windows_.Form2->Image1->picture()->image().size(), QSize(129, 129));
    }

    void textsOnShow()
    {
        QCOMPARE(form().Edit1->text(), gbk("请写广告内容"));
        QCOMPARE(form().Edit2->text(), gbk("请写地址"));
        QCOMPARE(form().Edit3->text(), gbk("请写电话"));
        QCOMPARE(form().Edit4->text(), gbk("地址：请写地址"));
        QCOMPARE(form().Edit5->text(), gbk("联系电话：请写电话"));
        QCOMPARE(form().Edit6->text(), std::string());  // no code unless one is typed
    }

    // Enter goes Edit1, Edit2, Edit3, then the print button; keypad Enter with Shift counts too,
    // Edit6 also leads to the button, and the unchanged prepares_ shows Enter itself never
    // printed.
    void enterMovesFocusWithoutPrinting()
    {
        const int before = prepares_;
        form().Edit1->setFocus();
        QTRY_VERIFY(form().Edit1->focused());
        QTest::keyClick(form().Edit1->widget(), Qt::Key_Return);
        QTRY_VERIFY(form().Edit2->focused());
        QTest::keyClick(form().Edit2->widget(), Qt::Key_Enter, Qt::ShiftModifier);
        QTRY_VERIFY(form().Edit3->focused());
        QTest::keyClick(form().Edit3->widget(), Qt::Key_Return);
        QTRY_VERIFY(form().BitBtn1->focused());
        form().Edit6->setFocus();
        QTRY_VERIFY(form().Edit6->focused());
        QTest::keyClick(form().Edit6->widget(), Qt::Key_Return);
        QTRY_VERIFY(form().BitBtn1->focused());
        QCOMPARE(prepares_, before);
        // Other keys do nothing to the focus.
        form().Edit1->setFocus();
        QTRY_VERIFY(form().Edit1->focused());
        QTest::keyClick(form().Edit1->widget(), Qt::Key_A);
        QVERIFY(form().Edit1->focused());
    }

    // Entering a field selects its text: typing replaces the placeholder.
    void typingReplacesThePlaceholder_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("how");
        // field is the index of the field expected to get the focus: Enter from Edit1 reaches
        // fields[1], Tab from Edit2 reaches fields[2], a click on Edit1 reaches fields[0].
        QTest::newRow("Enter") << 1 << "enter";
        QTest::newRow("Tab") << 2 << "tab";
        QTest::newRow("click") << 0 << "click";
    }

    void typingReplacesThePlaceholder()
    {
        QFETCH(int, field);
        QFETCH(QString, how);
        hostui::Edit* const fields[] = {form().Edit1, form().Edit2, form().Edit3};
        form().Edit1->setText(gbk("请写广告内容"));
        form().Edit2->setText(gbk("请写地址"));
        form().Edit3->setText(gbk("请写电话"));
        QApplication::setActiveWindow(form().widget());
        if (how == "click") {
            form().Edit2->setFocus();
            QTRY_VERIFY(form().Edit2->focused());
            QTest::mouseClick(lineEdit(form().Edit1), Qt::LeftButton, {}, QPoint(5, 5));
        } else {
            fields[field - 1]->setFocus();
            QTRY_VERIFY(fields[field - 1]->focused());
            QTest::keyClick(lineEdit(fields[field - 1]), how == "tab" ? Qt::Key_Tab : Qt::Key_Return);
        }
        QTRY_VERIFY(fields[field]->focused());
        // The selection made on entry is why the committed text replaces the placeholder and the
        // field reads only "新店88".
        QTRY_VERIFY(lineEdit(fields[field])->hasSelectedText());
        commitText(lineEdit(fields[field]), QStringLiteral("新店"));
        QTest::keyClicks(lineEdit(fields[field]), QStringLiteral("88"));
        QCOMPARE(fields[field]->text(), gbk("新店88"));
    }

    // Placeholders still print, but the window says which ones are left.
    void notesNameUntouchedPlaceholders()
    {
        form().Edit1->setText(gbk("请写广告内容"));
        form().Edit2->setText(gbk("请写地址"));
        form().Edit3->setText(gbk("请写电话"));
        // UpdateLiveSheet is called directly, so the note is up to date at once rather than after
        // the pending live update.
        form().UpdateLiveSheet();
        QCOMPARE(form().Label5->caption(), gbk("广告内容、地址、联系电话还是提示文字"));
        form().Edit1->setText(gbk("开业大酬宾"));
        form().Edit2->setText(gbk("人民路88号"));
        form().UpdateLiveSheet();
        QCOMPARE(form().Label5->caption(), gbk("联系电话还是提示文字"));
        form().Edit3->setText("13912345678");
        form().UpdateLiveSheet();
        QCOMPARE(form().Label5->caption(), std::string());
    }

    // The picture beside the fields follows the typing, without a press.
    void livePictureFollowsTheTyping()
    {
        form().Edit1->setText(gbk("开业大酬宾"));
        // Any update still pending from setText finishes first, so before is the picture of this
        // text.
        QTRY_VERIFY(!form().LiveSheetPending());
        QTRY_VERIFY(form().SheetPicture->paintsOfImage() > 0);
        const QImage before = form().SheetPicture->image();
        QVERIFY(!before.isNull());
        QApplication::setActiveWindow(form().widget());
        form().Edit1->setFocus();
        QTRY_VERIFY(form().Edit1->focused());
        // End removes the selection made on entry, so the committed text is appended instead of
        // replacing the field.
        QTest::keyClick(lineEdit(form().Edit1), Qt::Key_End);
        commitText(lineEdit(form().Edit1), QStringLiteral("全场五折"));
        // The update is still pending right after the commit: the picture is redrawn later, not
        // inside the input event.
        QVERIFY(form().LiveSheetPending());
        QTRY_VERIFY(!form().LiveSheetPending() && form().SheetPicture->paintsOfImage() > 0);
        QVERIFY(form().SheetPicture->image() != before);
    }

    // Qt's own buttons speak Chinese: the refusal's message box says "确定".
    void messageBoxButtonReadsChinese()
    {
        // Dropping the capture lets press open a real box; the timer, polling every 10 ms, runs
        // inside the box's modal loop and accepts the box so press returns.
        boxes_.reset();  // a real box this time
        QString button;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                poll.stop();
                button = box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->text() : QString();
                box->accept();
            }
        });
        poll.start();
        // A phone text of 80 digits makes the print button refuse with a message box.
        form().Edit3->setText(std::string(80, '8'));
        form().BitBtn1->press();
        // Capturing starts again before the comparison, so a failed check does not leave real
        // boxes for later slots.
        boxes_ = std::make_unique<CapturedBoxes>();
        QCOMPARE(button, QStringLiteral("确定"));
        form().Edit3->setText("13800138000");
    }

    void printRefillsHiddenFieldsAndPrepares()
    {
        boxes_->shown.clear();
        const int before = prepares_;
        form().Edit2->setText("");
        form().Edit3->setText("13800138000");
        // The preview closes as soon as it appears, so press returns without a user.
        preview_windows::closeWhenShown();
        form().BitBtn1->press();
        // Edit4 and Edit5 are refilled from Edit2 and Edit3 with their prefixes, even for an empty
        // address.
        QCOMPARE(form().Edit4->text(), gbk("地址："));
        QCOMPARE(form().Edit5->text(), gbk("联系电话：") + "13800138000");
        QCOMPARE(prepares_, before + 1);
        QVERIFY2(boxes_->shown.empty(), boxes_->shown.empty() ? "" : boxes_->shown[0].text.c_str());
        QCOMPARE(form().KSReport1->EndPages.Count(), 1);
    }

    void scriptReadsTheWindowsFields()
    {
        TKSReport& report = *form().KSReport1;
        // The report's script assigns Edit4's text to Captured, and the handler below takes the
        // value assigned to that name.
        report.Script = {"unit Report;", "", "interface", "", "implementation", "", "procedure Main;", "begin",
                         "  Captured := Form1.Edit4.Text;", "end;", "", "end."};
        std::string captured;
        report.OnScriptSetValue.code = [&](objectmodel::Object*, objectmodel::EventArgs& args) {
            if (platform::sameName(args[0].toString(), "Captured")) {
                captured = args[1].toString();
                args[3] = values::Variant(true);
            }
        };
        boxes_->shown.clear();
        form().Edit2->setText("Main Street 1");
        preview_windows::closeWhenShown();
        // BitBtn1Click runs the button's handler directly rather than through press.
        form().BitBtn1Click();
        // The handler refers to the local captured, so it is removed before that variable goes out
        // of scope.
        report.OnScriptSetValue = {};
        QVERIFY2(boxes_->shown.empty(), boxes_->shown.empty() ? "" : boxes_->shown[0].text.c_str());
        // The script sees Edit4 as already refilled from Edit2 before it ran.
        QCOMPARE(captured, gbk("地址：") + "Main Street 1");
    }

    void aboutBoxOpensModally()
    {
        bool sawModal = false;
        // The timer fires inside the modal loop opened by the click; it records what it sees and
        // closes the box so the click returns.
        QTimer::singleShot(50, [&] {
            sawModal = windows_.Form2->isModal() && windows_.Form2->widget()->isVisible();
            windows_.Form2->close();
        });
        QTest::mouseClick(form().Label4->widget(), Qt::LeftButton);
        QVERIFY(sawModal);
        QVERIFY(!windows_.Form2->widget()->isVisible());
    }

    // The about box names the version and, having no button, closes on Escape.
    void aboutBoxShowsTheVersionAndClosesWithEscape()
    {
        QCOMPARE(windows_.Form2->Label4->caption(), gbk("版本 ") + platform::kVersion);
        bool closedByEscape = false;
        QTimer::singleShot(50, [&] {
            QTest::keyClick(windows_.Form2->widget(), Qt::Key_Escape);
            closedByEscape = !windows_.Form2->widget()->isVisible();
            // The box is closed anyway when Escape did not close it, so showModal returns and the
            // check fails instead of hanging.
            if (!closedByEscape)
                windows_.Form2->close();
        });
        windows_.Form2->showModal();
        QVERIFY(closedByEscape);
    }

    // Qt adds no name of its own to the windows' titles: each title is the
    // window's caption with the one separator the engine uses.
    void windowTitlesAreTheCaptions()
    {
        // Qt appends the application display name to window titles, so it must not contain the
        // program's name.
        QVERIFY(!QGuiApplication::applicationDisplayName().contains("Tearvello"));
        QCOMPARE(windows_.Form2->caption(), gbk("关于"));
        QCOMPARE(form().KSReport1->PreviewCaption(), gbk("预览 - Tearvello"));
    }

    void exitClosesTheWindow()
    {
        form().Edit1->setText(gbk("开业大酬宾"));
        form().Edit2->setText("");
        form().Edit3->setText("13912345678");
        // Every field gets a text here, so the next slot can check what the next start restores.
        form().Edit6->setText("https://example.com/shop/88");
        QVERIFY(form().widget()->isVisible());
        form().BitBtn2->press();
        QTRY_VERIFY(!form().widget()->isVisible());
    }

    // The next start shows what was typed last, not the placeholders.
    void textsComeBackAtTheNextStart()
    {
        // The old windows are destroyed before the new set starts, so the two sets never exist at
        // once.
        windows_ = {};
        windows_ = StartTearvello();
        form().show();
        QCOMPARE(form().Edit1->text(), gbk("开业大酬宾"));
        // An empty address stays empty at the next start and does not turn back into its
        // placeholder.
        QCOMPARE(form().Edit2->text(), std::string());
        QCOMPARE(form().Edit3->text(), std::string("13912345678"));
        // Edit5 is not typed into directly; it is built again from the stored phone number.
        QCOMPARE(form().Edit5->text(), gbk("联系电话：13912345678"));
        QCOMPARE(form().Edit6->text(), std::string("https://example.com/shop/88"));
    }

    void cleanupTestCase()
    {
        // The windows are destroyed here, while the QApplication that QTEST_MAIN made still
        // exists.
        windows_.Form2.reset();
        windows_.Form1.reset();
        boxes_.reset();
    }
};

// QTEST_MAIN creates the QApplication and runs the slots; the moc include is needed because the
// Q_OBJECT class is defined in this file.
QTEST_MAIN(MainFormTest)
#include "gui_mainform.moc"
