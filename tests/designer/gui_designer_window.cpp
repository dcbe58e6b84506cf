// The designer driven offscreen with mouse and key events only: a list
// report made from an empty template, saved and rendered by the tool to a
// PDF; undo back to the empty template's bytes and redo to the saved ones;
// the sticker sheet with one memo moved 5 mm (dump shows only that);
// Restrictions that block moving, sizing and deleting; a damaged file; the
// inspector's editors; expression and script errors with their places.
#include "designer/designer_fixture.h"

using namespace designer;
using namespace designer_tests;

class DesignerWindowTest : public QObject {
    Q_OBJECT

private:
    TestFolder folder_;
    std::unique_ptr<print::ScopedFixedPrintSystem> printers_;

    QString path(const char* name) const { return folder_.path(QString::fromLatin1(name)); }
    std::string enginePath(const char* name) const { return folder_.enginePath(QString::fromLatin1(name)); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(folder_.dir.isValid());
        printers_ = startDesignerWithPreviews();
    }

    void cleanupTestCase() { printers_.reset(); }

    void listReportFromAnEmptyTemplate()
    {
        writeFile(path("orders.csv"), "name,amount\nAlpha,10\nBravo,20.5\nCharlie,30\n");
        Shown shown;
        const std::string emptyBytes = shown.document().history().current();

        // The page header with a title.
        shown.clickBand(ksbtPageHeader);
        TKSView& title = shown.drawIn(shown.band(ksbtPageHeader), ObjectKind::Memo, 10, 200);
        shown.typeMemo(title, QString::fromUtf8("销售清单"));
        QCOMPARE(title.Memo, std::vector<std::string>{gbk("销售清单")});

        // The data: Orders from a CSV file, through the menu.
        {
            FileAnswers files;
            files.paths = {enginePath("orders.csv")};
            BoxAnswers boxes;
            boxes.answers = {{platform::IDOK, "Orders"}};
            shown.menu("bindCsv");
        }
        QVERIFY(shown.window->dictionary()->fieldItem("Orders", "amount"));

        // The master-data band reads Orders; two fields dropped on it.
        shown.clickBand(ksbtMasterData);
        TKSCustomBandView& rows = shown.band(ksbtMasterData);
        shown.dragFromDictionary(shown.window->dictionary()->datasetItem("Orders"), shown.at(rows, 0.8, 0.5));
        QCOMPARE(rows.DataSetName(), std::string("Orders"));
        shown.dragFromDictionary(shown.window->dictionary()->fieldItem("Orders", "name"), shown.at(rows, 0.05, 0.3));
        shown.dragFromDictionary(shown.window->dictionary()->fieldItem("Orders", "amount"), shown.at(rows, 0.5, 0.3));
        std::vector<std::string> dropped;
        for (TKSView* view : shown.page().Objects())
            if (!view->IsBand && view->umTop >= rows.umTop && view->umTop < rows.umTop + rows.umHeight)
                dropped.push_back(view->Memo.empty() ? std::string() : view->Memo.front());
        QCOMPARE(dropped, (std::vector<std::string>{"[Orders.\"name\"]", "[Orders.\"amount\"]"}));

        // The page footer with the page number, the summary with the total.
        shown.clickBand(ksbtPageFooter);
        TKSView& pageNumber = shown.drawIn(shown.band(ksbtPageFooter), ObjectKind::Memo, 10, 150);
        shown.typeMemo(pageNumber, QString::fromUtf8("第[_KS_Page]页"));
        // The total: a calculated text (its sum over the master-data band's rows).
        shown.clickBand(ksbtReportSummary);
        TKSView& total = shown.drawIn(shown.band(ksbtReportSummary), ObjectKind::CalcMemo, 10, 250);
        QCOMPARE(dynamic_cast<TKSCalcMemoView&>(total).CalcOptions.AggrBandName, rows.Name());
        QCOMPARE(int(dynamic_cast<TKSCalcMemoView&>(total).CalcOptions.CalcType), int(ksdcSum));
        shown.typeMemo(total, QString::fromUtf8("合计 [[Orders.\"amount\"]]"));

        // Saved (the dialog asks for the name), then rendered by the tool.
        {
            FileAnswers files;
            files.paths = {enginePath("list.ksf")};
            shown.shortcut(QKeySequence::Save);
        }
        QVERIFY(!shown.document().modified());
        QVERIFY(shown.window->windowTitle().contains("list.ksf"));
        const std::string savedBytes = fileBytes(path("list.ksf"));
        QVERIFY(!savedBytes.empty());
        const testrun::ProcessRun render = testrun::runTool(
            {"render", path("list.ksf"), "--data", "Orders=" + path("orders.csv"), "-o", path("list.pdf")});
        QVERIFY2(render.status == 0, render.err.c_str());
        const std::string text = docs::pdfText(path("list.pdf"));
        for (const char* expected : {"销售清单", "Alpha", "Bravo", "Charlie", "20.5", "第1页", "合计 60.5"})
            QVERIFY2(text.find(expected) != std::string::npos, (std::string(expected) + " in:\n" + text).c_str());

        // Undo back to the empty template, then redo to the saved one.
        int steps = 0;
        while (shown.document().history().canUndo()) {
            shown.shortcut(QKeySequence::Undo);
            QVERIFY(++steps < 100);
        }
        QVERIFY(steps >= 10);
        {
            FileAnswers files;
            files.paths = {enginePath("undone.ksf")};
            shown.menu("saveAs");
        }
        QVERIFY(fileBytes(path("undone.ksf")) == emptyBytes);
        for (int i = 0; i < steps; ++i)
            shown.shortcut(QKeySequence::Redo);
        QVERIFY(!shown.document().history().canRedo());
        {
            FileAnswers files;
            files.paths = {enginePath("redone.ksf")};
            shown.menu("saveAs");
        }
        QVERIFY(fileBytes(path("redone.ksf")) == savedBytes);
    }

    void stickerMemoMovedFiveMillimetres()
    {
        const testrun::ProcessRun made = testrun::runTool(
            {"sticker", "--ad", "开业大酬宾", "--address", "人民路88号", "--phone", "13912345678", "-o", path("sticker.ksf")});
        QVERIFY2(made.status == 0, made.err.c_str());
        QFile::copy(path("sticker.ksf"), path("sticker-original.ksf"));

        Shown shown;
        {
            FileAnswers files;
            files.paths = {enginePath("sticker.ksf")};
            shown.shortcut(QKeySequence::Open);
        }
        QCOMPARE(shown.document().path(), enginePath("sticker.ksf"));
        // A memo a click reaches, moved two grid steps of 2.5 mm to the right.
        TKSView* memo = nullptr;
        QPoint click;
        for (TKSView* view : shown.page().Objects())
            if (dynamic_cast<TKSCustomMemoView*>(view) && !(click = reachablePoint(shown, *view)).isNull()) {
                memo = view;
                break;
            }
        QVERIFY(memo);
        const std::string name = memo->Name();
        const int left = memo->umLeft;
        QTest::mouseClick(&shown.canvas(), Qt::LeftButton, {}, click);
        QCOMPARE(shown.document().selection(), std::vector<TKSView*>{memo});
        shown.key(Qt::Key_Right);
        shown.key(Qt::Key_Right);
        QCOMPARE(memo->umLeft, left + 5000);
        shown.shortcut(QKeySequence::Save);
        QVERIFY(!shown.document().modified());

        const testrun::ProcessRun before = testrun::runTool({"dump", path("sticker-original.ksf")});
        const testrun::ProcessRun after = testrun::runTool({"dump", path("sticker.ksf")});
        QCOMPARE(before.status, 0);
        QCOMPARE(after.status, 0);
        const std::vector<std::string> a = lines(before.out), b = lines(after.out);
        QCOMPARE(a.size(), b.size());
        std::vector<std::size_t> differing;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i])
                differing.push_back(i);
        QCOMPARE(differing.size(), std::size_t(1));
        QVERIFY2(b[differing.front()].find(platform::gbkToUtf8(name)) != std::string::npos, b[differing.front()].c_str());
    }

    // The context menu: a picture's own options first (the proportion only
    // while stretched), each toggle one undo step; the arrangements from the
    // menu bar align to the object picked first.
    void theContextMenuTogglesOptionsAndArranges()
    {
        Shown shown;
        shown.clickBand(ksbtMasterData);
        TKSCustomBandView& band = shown.band(ksbtMasterData);
        TKSView& picture = shown.drawIn(band, ObjectKind::Picture, 20, 60, 4, 30);
        TKSView& memo = shown.drawIn(band, ObjectKind::Memo, 160, 60, 12, 18);
        QVERIFY(picture.Flag(ksf::PictureStretched) && picture.Flag(ksf::PictureRatio));
        // Undo reloads the template: the views are found again by name.
        const std::string pictureName = picture.Name(), memoName = memo.Name();

        // Right-clicks the view, clicks the entry of that caption (when
        // given) and returns the entries seen: caption, checked, enabled.
        auto rightClick = [&shown](TKSView& view, const QString& choose) {
            QStringList seen;
            QTimer::singleShot(0, [&] {
                QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                QAction* chosen = nullptr;
                for (QAction* a : menu->actions()) {
                    if (a->isSeparator() || a->menu())
                        continue;
                    seen << QStringLiteral("%1 %2 %3").arg(a->text().remove('&')).arg(a->isChecked()).arg(a->isEnabled());
                    if (a->text() == choose)
                        chosen = a;
                }
                if (chosen)
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
                else
                    menu->close();
            });
            const QPoint at = shown.at(view);
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, shown.canvas().mapToGlobal(at));
            QApplication::sendEvent(&shown.canvas(), &event);
            return seen;
        };

        const QStringList first = rightClick(picture, QStringLiteral("拉伸图片"));
        QCOMPARE(first.mid(0, 3), (QStringList{"拉伸图片 1 1", "居中 0 1", "保持比例 1 1"}));
        QVERIFY(first.contains("删除(D) 0 1"));
        QVERIFY(!picture.Flag(ksf::PictureStretched));
        QCOMPARE(shown.document().selection(), std::vector<TKSView*>{&picture});
        const QStringList second = rightClick(picture, {});
        QCOMPARE(second.mid(0, 3), (QStringList{"拉伸图片 0 1", "居中 0 1", "保持比例 1 0"}));
        shown.shortcut(QKeySequence::Undo);
        TKSView* restored = shown.document().page()->FindObject(pictureName);
        QVERIFY(restored && restored->Flag(ksf::PictureStretched));

        // A memo has no entries of its own: the menu starts with the clipboard.
        TKSView* memoNow = shown.document().page()->FindObject(memoName);
        QVERIFY(memoNow);
        QVERIFY(rightClick(*memoNow, {}).value(0).startsWith(QStringLiteral("剪切")));

        // Picture first, then the memo with Shift: the memo moves to its top.
        TKSView* pictureNow = shown.document().page()->FindObject(pictureName);
        QTest::mouseClick(&shown.canvas(), Qt::LeftButton, {}, shown.at(*pictureNow));
        QTest::mouseClick(&shown.canvas(), Qt::LeftButton, Qt::ShiftModifier, shown.at(*memoNow));
        QCOMPARE(shown.document().selection().size(), std::size_t(2));
        QVERIFY(memoNow->umTop != pictureNow->umTop);
        shown.menu("alignTop");
        memoNow = shown.document().page()->FindObject(memoName);
        pictureNow = shown.document().page()->FindObject(pictureName);
        QCOMPARE(memoNow->umTop, pictureNow->umTop);
        QVERIFY(!shown.window->action("distributeAcross")->isEnabled());  // two objects have no gap to share
    }

    void savingAnUnchangedTemplateKeepsItsBytes()
    {
        const testrun::ProcessRun made = testrun::runTool(
            {"sticker", "--ad", "开业", "--address", "路", "--phone", "139", "-o", path("same.ksf")});
        QVERIFY2(made.status == 0, made.err.c_str());
        const std::string original = fileBytes(path("same.ksf"));
        auto document = std::make_unique<DesignDocument>();
        std::string error;
        QVERIFY(document->open(enginePath("same.ksf"), error));
        QVERIFY(document->save(enginePath("same-again.ksf"), error));
        QVERIFY(fileBytes(path("same-again.ksf")) == original);
    }

    void badSizesAndUnwritableFilesAreRefused()
    {
        Shown shown;
        shown.clickBand(ksbtReportTitle);
        TKSView& memo = shown.drawIn(shown.band(ksbtReportTitle), ObjectKind::Memo, 20, 100);
        const int width = memo.umWidth;
        {
            BoxAnswers boxes;
            replaceText(shown.window->inspector()->editorOf("Width"), "-5");
            QTRY_COMPARE(boxes.shown.size(), std::size_t(1));
        }
        QCOMPARE(memo.umWidth, width);
        // A folder that does not exist: a message, nothing written, still modified.
        const std::string nowhere = enginePath("missing-folder/list.ksf");
        BoxAnswers boxes;
        QVERIFY(!shown.window->saveAs(nowhere));
        QCOMPARE(boxes.shown.size(), std::size_t(1));
        QVERIFY(boxes.shown.front().flags & platform::MB_ICONERROR);
        QVERIFY(shown.document().modified());
        QVERIFY(!QFile::exists(path("missing-folder/list.ksf")));
    }

    void restrictionsBlockMovingSizingAndDeleting()
    {
        Shown shown;
        shown.clickBand(ksbtMasterData);
        TKSView& memo = shown.drawIn(shown.band(ksbtMasterData), ObjectKind::Memo, 40, 120);
        // Don't move and don't delete ticked in the inspector.
        for (const char* flag : {"Restrictions.ksrtDontMove", "Restrictions.ksrtDontDelete"}) {
            QPointer<QCheckBox> box = qobject_cast<QCheckBox*>(shown.window->inspector()->editorOf(flag));
            QVERIFY2(box, flag);
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(2, box->height() / 2));
            QTRY_VERIFY(box.isNull());  // the grid is rebuilt from the new values
        }
        QCOMPARE(int(memo.Restrictions), ksrtDontMove | ksrtDontDelete);
        const int left = memo.umLeft, top = memo.umTop;
        shown.drag(shown.at(memo), shown.at(memo) + QPoint(60, 0));
        shown.key(Qt::Key_Right);
        shown.key(Qt::Key_Down);
        QCOMPARE(memo.umLeft, left);
        QCOMPARE(memo.umTop, top);
        shown.key(Qt::Key_Delete);
        QVERIFY(std::count(shown.page().Objects().begin(), shown.page().Objects().end(), &memo) == 1);
        // Sizing is still allowed: Shift+Right widens it by a grid step.
        const int width = memo.umWidth;
        shown.key(Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(memo.umWidth, width + shown.window->surface().gridUm);
        // The inspector's Left is refused the same way.
        replaceText(shown.window->inspector()->editorOf("Left"), "99");
        QTest::qWait(20);
        QCOMPARE(memo.umLeft, left);
    }

    void aDamagedTemplateOpensWithAnErrorAndChangesNothing()
    {
        const testrun::ProcessRun made = testrun::runTool(
            {"sticker", "--ad", "开业", "--address", "路", "--phone", "139", "-o", path("whole.ksf")});
        QVERIFY(made.status == 0);
        const std::string whole = fileBytes(path("whole.ksf"));
        writeFile(path("cut.ksf"), whole.substr(0, whole.size() / 2));
        writeFile(path("foreign.ksf"), "this is no template at all, just text");
        Shown shown;
        shown.clickBand(ksbtReportTitle);
        const std::string before = shown.document().history().current();
        for (const char* name : {"cut.ksf", "foreign.ksf"}) {
            BoxAnswers boxes;
            {
                FileAnswers files;
                files.paths = {enginePath(name)};
                boxes.answers = {{platform::IDNO, {}}};  // don't save the title band first
                shown.shortcut(QKeySequence::Open);
            }
            QVERIFY2(!boxes.shown.empty(), name);
            QVERIFY(boxes.shown.back().flags & platform::MB_ICONERROR);
            QVERIFY(shown.document().history().current() == before);
            QVERIFY(shown.document().path().empty());
            QCOMPARE(shown.page().Objects().size(), std::size_t(1));
        }
    }

    void theInspectorEditsEveryKindOfProperty()
    {
        Shown shown;
        shown.clickBand(ksbtReportTitle);
        TKSView& view = shown.drawIn(shown.band(ksbtReportTitle), ObjectKind::Memo, 20, 160);
        auto* memo = dynamic_cast<TKSCustomMemoView*>(&view);
        QVERIFY(memo);
        Inspector* inspector = shown.window->inspector();
        auto typeInto = [](QWidget* editor, const QString& text) { replaceText(editor, text); };
        // Text, floating length in the design unit (mm), integer.
        typeInto(inspector->editorOf("Name"), "Caption");
        QTRY_COMPARE(memo->Name(), std::string("Caption"));
        typeInto(inspector->editorOf("Width"), "42.5");
        QTRY_COMPARE(memo->umWidth, 42500);
        typeInto(inspector->editorOf("Font.Size"), "14");
        QTRY_COMPARE(memo->Font.size(), 14);
        // Boolean.
        auto* wrap = qobject_cast<QCheckBox*>(inspector->editorOf("WordWrap"));
        QVERIFY(wrap);
        const bool wrapped = memo->Flag(ksf::WordWrap);
        QTest::mouseClick(wrap, Qt::LeftButton, {}, QPoint(2, wrap->height() / 2));
        QTRY_COMPARE(memo->Flag(ksf::WordWrap), !wrapped);
        // Enumeration, by the keyboard.
        auto* align = qobject_cast<QComboBox*>(inspector->editorOf("BandAlign"));
        QVERIFY(align);
        align->setFocus();
        QTest::keyClick(align, Qt::Key_Down);
        QTRY_COMPARE(int(memo->BandAlign), int(ksbaLeft));
        // Colour: from no colour to the first swatch (black), and back.
        auto* fill = qobject_cast<QComboBox*>(inspector->editorOf("FillColor"));
        QVERIFY(fill);
        QCOMPARE(int(memo->FillColor), int(graphics::clNone));
        fill->setFocus();
        QTest::keyClick(fill, Qt::Key_Down);
        QTRY_COMPARE(int(memo->FillColor), int(graphics::clBlack));
        fill = qobject_cast<QComboBox*>(inspector->editorOf("FillColor"));
        fill->setFocus();
        QTest::keyClick(fill, Qt::Key_Up);
        QTRY_COMPARE(int(memo->FillColor), int(graphics::clNone));
        // Set: a font style.
        auto* bold = qobject_cast<QCheckBox*>(inspector->editorOf("Font.Style.fsBold"));
        QVERIFY(bold);
        QTest::mouseClick(bold, Qt::LeftButton, {}, QPoint(2, bold->height() / 2));
        QTRY_VERIFY(memo->Font.style() & graphics::fsBold);

        // What was written reads back after a save and a reload.
        QTest::qWait(50);  // the last edit's undo step is recorded once its signal is over
        std::string error;
        QVERIFY(shown.document().save(enginePath("inspected.ksf"), error));
        DesignDocument reread;
        QVERIFY(reread.open(enginePath("inspected.ksf"), error));
        auto* again = dynamic_cast<TKSCustomMemoView*>(reread.report().FindObject("Caption"));
        QVERIFY(again);
        QCOMPARE(again->umWidth, 42500);
        QCOMPARE(again->Font.size(), 14);
        QVERIFY(again->Font.style() & graphics::fsBold);
        QCOMPARE(int(again->BandAlign), int(ksbaLeft));
        QCOMPARE(again->Flag(ksf::WordWrap), !wrapped);

        // Two memos selected: the common properties, one edit for both.
        TKSView& second = shown.drawIn(shown.band(ksbtReportTitle), ObjectKind::Memo, 300, 100);
        QTest::mouseClick(&shown.canvas(), Qt::LeftButton, Qt::ShiftModifier, shown.at(*memo));
        QCOMPARE(shown.document().selection().size(), std::size_t(2));
        QVERIFY(!inspector->editorOf("Name"));  // a name is one object's
        typeInto(inspector->editorOf("Height"), "7.5");
        QTRY_COMPARE(second.umHeight, 7500);
        QCOMPARE(memo->umHeight, 7500);
    }

    void badExpressionsAndScriptsAreRefusedWithTheirPlace()
    {
        Shown shown;
        shown.clickBand(ksbtReportTitle);
        TKSView& memo = shown.drawIn(shown.band(ksbtReportTitle), ObjectKind::Memo, 20, 160);
        QTest::mouseDClick(&shown.canvas(), Qt::LeftButton, {}, shown.at(memo));
        MemoEditor* editor = shown.window->memoEditor();
        QVERIFY(editor);
        typeText(editor->textEdit(), QString::fromUtf8("合计 [1 + ] 元"));
        QTest::mouseClick(editor->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        QVERIFY(editor->isVisible());  // refused
        QVERIFY(memo.Memo.empty());
        QVERIFY(editor->statusLabel()->text().contains(QString::fromUtf8("第")));
        const int cursor = editor->textEdit()->textCursor().position();
        QVERIFY2(cursor >= 4 && cursor <= 9, QByteArray::number(cursor));
        QTest::keyClick(editor->textEdit(), Qt::Key_A, Qt::ControlModifier);
        typeText(editor->textEdit(), QString::fromUtf8("合计 [1 + 2] 元"));
        QTest::mouseClick(editor->findChild<QPushButton*>("check"), Qt::LeftButton);
        QVERIFY(editor->statusLabel()->text().contains(QString::fromUtf8("正确")));
        QTest::mouseClick(editor->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        QCOMPARE(memo.Memo, std::vector<std::string>{gbk("合计 [1 + 2] 元")});

        // The script tab: an error on line 3 puts the cursor on line 3.
        QTabWidget* tabs = shown.window->tabs();
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(tabs->count() - 1).center());
        ScriptEditor* script = shown.window->scriptEditor();
        typeText(script->editor(), "unit Report;\nimplementation\nprocedure Main;\nbegin\nend;\nprocedure ;\nend.");
        QTest::mouseClick(script->findChild<QPushButton*>("check"), Qt::LeftButton);
        QVERIFY2(script->statusLabel()->text().contains(QString::fromUtf8("第 6 行")),
                 script->statusLabel()->text().toUtf8());
        QCOMPARE(script->editor()->textCursor().blockNumber(), 5);
        // Leaving the tab takes the script into the template (one undo step).
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(0).center());
        QCOMPARE(shown.document().report().Script.size(), std::size_t(7));
    }
};

QTEST_MAIN(DesignerWindowTest)
#include "gui_designer_window.moc"
