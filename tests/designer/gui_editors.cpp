// The designer's editors opened as a user opens them: the expression editor
// from a band's condition in the inspector and from the memo editor (lists,
// descriptions, a fault placed and refused); the picture's editor (files
// refused for size or content, the three options); the barcode's editor
// (symbology and level, data a symbology cannot carry); events bound to the
// script's procedures or to a new one the script tab then shows.
#include "designer/designer_fixture.h"

#include "designer/barcodeeditor.h"
#include "designer/expressioneditor.h"
#include "designer/pictureeditor.h"
#include "designer/scriptnames.h"
#include "objects/barcode.h"
#include "platform/qtext.h"

#include <QImage>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

using namespace designer;
using namespace designer_tests;

namespace {

// Presses the Ok button with the mouse, so the dialog's own acceptance check runs as it would for
// a user; the dialog must hold a QDialogButtonBox with an Ok button.
void clickOk(QDialog* dialog)
{
    QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
}

// Scrolls the item into view so its centre lies inside the viewport, then clicks once to select it
// before double-clicking; a null item records the failure and returns from this helper only, so
// the calling test goes on.
void doubleClickItem(QTreeWidget* tree, QTreeWidgetItem* item)
{
    QVERIFY(item);
    tree->scrollToItem(item);
    const QPoint at = tree->visualItemRect(item).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
}

// Matches on Qt strings: each recorded request's text goes through platform::toQString and is
// searched for the UTF-8 fragment; an empty shown list gives false.
bool anyShown(const BoxAnswers& boxes, const char* utf8)
{
    for (const platform::DialogRequest& request : boxes.shown)
        if (platform::toQString(request.text).contains(QString::fromUtf8(utf8)))
            return true;
    return false;
}

} // namespace

// Qt Test runs the private slots in declaration order; each test builds its own Shown window, so
// no designer state passes from one test to the next except the files in folder_.
class EditorsTest : public QObject {
    Q_OBJECT

private:
    // Temporary directory for the picture and event tests; path and enginePath name the same file
    // in it, as a QString for Qt calls and as a std::string for the designer's calls.
    TestFolder folder_;
    QString path(const char* name) const { return folder_.path(QString::fromLatin1(name)); }
    std::string enginePath(const char* name) const { return folder_.enginePath(QString::fromLatin1(name)); }

private Q_SLOTS:
    // Runs once before every other slot: the folder must be usable and the designer started before
    // any Shown is made.
    void initTestCase()
    {
        QVERIFY(folder_.dir.isValid());
        startDesigner();
    }

    void theExpressionEditorChecksBeforeItIsTaken()
    {
        Shown shown;
        // Selecting the group header makes the inspector list its properties, so the
        // GroupCondition row exists below.
        shown.clickBand(ksbtGroupHeader);
        TKSCustomBandView& group = shown.band(ksbtGroupHeader);
        QCOMPARE(shown.document().selection(), std::vector<TKSView*>{&group});
        QWidget* row = shown.window->inspector()->editorOf("GroupCondition");
        QVERIFY(row);
        auto* more = row->findChild<QToolButton*>("expressionButton");
        QVERIFY(more);
        QTest::mouseClick(more, Qt::LeftButton);
        ExpressionEditor* editor = shown.window->expressionEditor();
        QVERIFY(editor);
        // The editor may show after the click returns, hence the retrying check.
        QTRY_VERIFY(editor->isVisible());

        // The libraries by category, a function's description when it is picked.
        QTreeWidget* functions = editor->functionTree();
        // At least five categories at top level; on failure the message gives the count and the
        // first category's name.
        QVERIFY2(functions->topLevelItemCount() >= 5, qPrintable(QString::number(functions->topLevelItemCount()) + " " + (functions->topLevelItemCount() ? functions->topLevelItem(0)->text(0) : QString())));
        QTreeWidgetItem* upper = editor->functionItem("UpperCase");
        QVERIFY(upper);
        // A parent shows that UpperCase sits inside a category and not at top level.
        QVERIFY(upper->parent());
        functions->scrollToItem(upper);
        QTest::mouseClick(functions->viewport(), Qt::LeftButton, {}, functions->visualItemRect(upper).center());
        QVERIFY(!editor->descriptionLabel()->text().isEmpty());
        QCOMPARE(editor->descriptionLabel()->text(), upper->toolTip(0));

        // A fault: refused, the cursor where the parser stopped.
        typeText(editor->expressionEdit(), "(1 + ) * 2");
        // Ok with an expression that does not parse must leave the dialog open and change nothing.
        clickOk(editor);
        QVERIFY(editor->isVisible());
        QVERIFY(editor->statusLabel()->text().contains(QString::fromUtf8("第")));
        const int cursor = editor->expressionEdit()->cursorPosition();
        // In "(1 + ) * 2" the stray ")" is at index 5, so the cursor is accepted from 4 to 6,
        // around where parsing stopped.
        QVERIFY2(cursor >= 4 && cursor <= 6, QByteArray::number(cursor));
        QVERIFY(group.PrintCondition().empty());

        // Fixed with a variable from the list: taken as one undo step.
        editor->expressionEdit()->clear();
        // Double-clicking a data item inserts it in brackets into the cleared edit.
        doubleClickItem(editor->dataTree(), editor->dataItem("_KS_Page"));
        QCOMPARE(editor->expression(), QString("[_KS_Page]"));
        typeText(editor->expressionEdit(), " mod 2");
        clickOk(editor);
        // The editor pointer goes null once the expression is accepted.
        QTRY_VERIFY(!shown.window->expressionEditor());
        QTRY_COMPARE(group.PrintCondition(), std::string("[_KS_Page] mod 2"));
        const std::string name = group.Name();
        shown.window->undo();
        // The band is looked up again by name rather than through group, because undo rebuilds the
        // objects from the stored step.
        auto* before = dynamic_cast<TKSCustomBandView*>(shown.document().report().FindObject(name));
        QVERIFY(before);
        QVERIFY(before->PrintCondition().empty());

        // From the memo editor: the expression goes in bracketed at the cursor.
        shown.clickBand(ksbtReportTitle);
        TKSView& memo = shown.drawIn(shown.band(ksbtReportTitle), ObjectKind::Memo, 20, 160);
        QTest::mouseDClick(&shown.canvas(), Qt::LeftButton, {}, shown.at(memo));
        MemoEditor* memoEditor = shown.window->memoEditor();
        QVERIFY(memoEditor);
        // Text typed first, so the inserted expression must land after it at the cursor.
        typeText(memoEditor->textEdit(), QString::fromUtf8("共 "));
        QTest::mouseClick(memoEditor->findChild<QPushButton*>("expressionEditor"), Qt::LeftButton);
        ExpressionEditor* inner = memoEditor->expressionEditor();
        QVERIFY(inner);
        typeText(inner->expressionEdit(), "2 * 3");
        clickOk(inner);
        // Waits until the inner editor has closed and put its expression, bracketed, into the memo
        // text.
        QTRY_COMPARE(memoEditor->textEdit()->toPlainText(), QString::fromUtf8("共 [2 * 3]"));
        clickOk(memoEditor);
        // The memo stores its line GBK-encoded, not as UTF-8.
        QCOMPARE(memo.Memo, std::vector<std::string>{gbk("共 [2 * 3]")});
    }

    void thePictureEditorLoadsOnlyDrawableFilesOfSensibleSize()
    {
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(QColor(200, 30, 30));
        QVERIFY(image.save(path("logo.bmp"), "BMP"));
        // broken.jpg holds a few header bytes and then plain text, so its name and start alone do
        // not make it loadable.
        writeFile(path("broken.jpg"), std::string("\xFF\xD8\xFF\xE0") + " not really a picture");
        writeFile(path("notes.txt"), "hello");
        {
            QFile huge(path("huge.bmp"));
            QVERIFY(huge.open(QIODevice::WriteOnly));
            // One byte past kMaxFileBytes, the smallest size the editor must refuse.
            QVERIFY(huge.resize(PictureEditor::kMaxFileBytes + 1));  // sparse: nothing is written
        }

        Shown shown;
        shown.clickBand(ksbtReportTitle);
        auto& picture = dynamic_cast<TKSPictureView&>(
            shown.drawIn(shown.band(ksbtReportTitle), ObjectKind::Picture, 20, 120, 4, 60));
        QTest::mouseDClick(&shown.canvas(), Qt::LeftButton, {}, shown.at(picture));
        auto* editor = qobject_cast<PictureEditor*>(shown.window->objectEditor());
        QVERIFY(editor);
        QTRY_VERIFY(editor->isVisible());
        // The defaults: stretched is on, so keeping proportion is offered.
        QVERIFY(editor->stretchedBox()->isChecked());
        QVERIFY(editor->ratioBox()->isEnabled());

        const struct {
            const char* file;
            const char* says;
        } refused[] = {{"huge.bmp", "100 MB"}, {"broken.jpg", "不是能显示的图片"}, {"notes.txt", "无法载入图片"}};
        for (const auto& r : refused) {
            BoxAnswers boxes;
            // loadFile is called directly; each refusal returns false and must show a box
            // containing the matching fragment.
            QVERIFY2(!editor->loadFile(enginePath(r.file)), r.file);
            QVERIFY2(anyShown(boxes, r.says), r.file);
        }
        // After all three refusals no picture is shown.
        QVERIFY(editor->pictureLabel()->pixmap().isNull());

        {
            // FileAnswers answers the file dialog opened by the load button with logo.bmp; the
            // scope ends it before the next steps.
            FileAnswers files;
            files.paths = {enginePath("logo.bmp")};
            QTest::mouseClick(editor->findChild<QPushButton*>("load"), Qt::LeftButton);
        }
        QVERIFY(!editor->pictureLabel()->pixmap().isNull());
        // Kept in proportion only means something while stretched.
        QTest::mouseClick(editor->stretchedBox(), Qt::LeftButton, {}, QPoint(4, editor->stretchedBox()->height() / 2));
        QVERIFY(!editor->ratioBox()->isEnabled());
        QTest::mouseClick(editor->centreBox(), Qt::LeftButton, {}, QPoint(4, editor->centreBox()->height() / 2));
        // The object keeps no picture while the dialog is open.
        QVERIFY(picture.Picture == nullptr || picture.Picture->empty());  // nothing until confirmed
        clickOk(editor);

        QVERIFY(picture.Picture);
        // The stored picture is the file's bytes unchanged.
        QCOMPARE(picture.Picture->bytes(), fileBytes(path("logo.bmp")));
        QVERIFY(!picture.Flag(ksf::PictureStretched));
        QVERIFY(picture.Flag(ksf::PictureCenter));
        // The ratio flag stays set though its box was disabled.
        QVERIFY(picture.Flag(ksf::PictureRatio));
        const std::string name = picture.Name();
        shown.window->undo();
        auto* before = dynamic_cast<TKSPictureView*>(shown.document().report().FindObject(name));
        QVERIFY(before);
        QVERIFY(!before->Picture || before->Picture->empty());
        // Undo brings back the empty picture and the stretched default.
        QVERIFY(before->Flag(ksf::PictureStretched));
    }

    void theBarcodeEditorSetsSymbologyAndLevel()
    {
        Shown shown;
        shown.clickBand(ksbtReportTitle);
        auto& barcode = dynamic_cast<TKSBarCodeView&>(
            shown.drawIn(shown.band(ksbtReportTitle), ObjectKind::BarCode, 20, 120, 4, 80));
        QTest::mouseDClick(&shown.canvas(), Qt::LeftButton, {}, shown.at(barcode));
        auto* editor = qobject_cast<BarCodeEditor*>(shown.window->objectEditor());
        QVERIFY(editor);
        QTRY_VERIFY(editor->isVisible());

        editor->symbologyBox()->setFocus();
        // Items are found by their data, the symbology's enum value, not by their text.
        editor->symbologyBox()->setCurrentIndex(editor->symbologyBox()->findData(int(ksbcEAN13)));
        QVERIFY(!editor->levelBox()->isEnabled());  // only QR codes have a level
        editor->dataEdit()->setFocus();
        // Ctrl+A selects the whole edit, so the typed text replaces it.
        QTest::keyClick(editor->dataEdit(), Qt::Key_A, Qt::ControlModifier);
        typeText(editor->dataEdit(), "ABC");
        QVERIFY(!editor->statusLabel()->text().isEmpty());
        clickOk(editor);
        // Letters make the status nonempty and Ok is refused, the dialog staying open.
        QVERIFY(editor->isVisible());  // EAN-13 carries digits only
        QTest::keyClick(editor->dataEdit(), Qt::Key_A, Qt::ControlModifier);
        typeText(editor->dataEdit(), "5901234123457");
        QVERIFY(editor->statusLabel()->text().isEmpty());
        // Valid data leaves the status empty and draws a symbol.
        QVERIFY(!editor->symbolLabel()->pixmap().isNull());
        clickOk(editor);
        QCOMPARE(int(barcode.Symbology), int(ksbcEAN13));
        QCOMPARE(barcode.Memo, std::vector<std::string>{"5901234123457"});

        // Back to QR with the highest level; an expression is left for printing.
        QTest::mouseDClick(&shown.canvas(), Qt::LeftButton, {}, shown.at(barcode));
        // Double-clicking opens a new editor, so the pointer is fetched again.
        editor = qobject_cast<BarCodeEditor*>(shown.window->objectEditor());
        QVERIFY(editor);
        editor->symbologyBox()->setCurrentIndex(editor->symbologyBox()->findData(int(ksbcQRCode)));
        QVERIFY(editor->levelBox()->isEnabled());
        editor->levelBox()->setCurrentIndex(editor->levelBox()->findData(int(ksqlH)));
        QTest::keyClick(editor->dataEdit(), Qt::Key_A, Qt::ControlModifier);
        // A bracketed expression is not checked against the symbology's data rules here; it is
        // stored as typed.
        typeText(editor->dataEdit(), "No. [_KS_Page]");
        clickOk(editor);
        QCOMPARE(int(barcode.Symbology), int(ksbcQRCode));
        QCOMPARE(int(barcode.QRLevel), int(ksqlH));
        QCOMPARE(barcode.Memo, std::vector<std::string>{"No. [_KS_Page]"});
    }

    void eventsBindToTheScriptsProcedures()
    {
        Shown shown;
        shown.clickBand(ksbtReportTitle);
        TKSView& first = shown.drawIn(shown.band(ksbtReportTitle), ObjectKind::Memo, 20, 160);
        auto* box = qobject_cast<QComboBox*>(shown.window->inspector()->editorOf("OnBeforePrint"));
        QVERIFY(box);
        // A new object starts with no procedure bound.
        QCOMPARE(box->currentText(), QString());
        // The last entry makes a new procedure.
        box->setFocus();
        // End selects the last entry, which makes a procedure named after the object plus
        // "BeforePrint", for example Memo1BeforePrint for an object named Memo1.
        QTest::keyClick(box, Qt::Key_End);
        const std::string routine = first.Name() + "BeforePrint";
        QCOMPARE(static_cast<TKSPersistent&>(first).EventBinding("OnBeforePrint"), routine);
        QTabWidget* tabs = shown.window->tabs();
        // Making the procedure switches to the script tab.
        QCOMPARE(tabs->currentWidget(), static_cast<QWidget*>(shown.window->scriptEditor()));
        const QString script = shown.window->scriptEditor()->editor()->toPlainText();
        QVERIFY2(script.contains(QString::fromStdString("procedure " + routine + "(Sender: TObject);")), qPrintable(script));
        // The script with the new procedure must pass the editor's check against the report.
        QVERIFY(shown.window->scriptEditor()->check(shown.document().report()));
        QTest::qWait(50);  // the undo step is recorded once the signal is over
        // The history's current step, compared after redo.
        const std::string& stored = shown.document().history().current();

        // Undo takes both the binding and the procedure away.
        shown.window->undo();
        // Undo removes the procedure from the script as well as the binding.
        QVERIFY(!ScriptNames(shown.document().report().Script, routine));
        shown.window->redo();
        QCOMPARE(shown.document().history().current(), stored);

        // A second object offers the procedure to bind to.
        tabs->setCurrentIndex(0);
        TKSView& second = shown.drawIn(shown.band(ksbtReportTitle), ObjectKind::Memo, 220, 100);
        box = qobject_cast<QComboBox*>(shown.window->inspector()->editorOf("OnBeforePrint"));
        QVERIFY(box);
        // The procedure is listed after the first entry.
        QVERIFY(box->findText(QString::fromStdString(routine)) > 0);
        box->setFocus();
        // Down from the first entry picks the next one, which must be the procedure made above.
        QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(static_cast<TKSPersistent&>(second).EventBinding("OnBeforePrint"), routine);

        // The bindings are part of the saved template.
        QTest::qWait(50);
        std::string error;
        QVERIFY(shown.document().save(enginePath("events.ksf"), error));
        // A separate document reads the file back, so the binding is checked as stored on disk,
        // not as held in memory.
        DesignDocument reread;
        QVERIFY(reread.open(enginePath("events.ksf"), error));
        auto* again = dynamic_cast<TKSPersistent*>(reread.report().FindObject(second.Name()));
        QVERIFY(again);
        QCOMPARE(again->EventBinding("OnBeforePrint"), routine);
    }
};

// QTEST_MAIN makes the application and runs the slots; the moc include is needed because the
// Q_OBJECT class is defined in this file.
QTEST_MAIN(EditorsTest)
#include "gui_editors.moc"
