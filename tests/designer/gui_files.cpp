// The designer's files as a user meets them: the recent files of the File
// menu (newest first, at most eight, kept across windows, a file gone since
// dropped with a message) and the open file watched on disk (changed by
// someone else: asked whether to reload, and asked more carefully when the
// designer holds changes of its own; removed: said so, the template kept;
// the designer's own saves not reported).
#include "designer/designer_fixture.h"

#include "designer/filewatch.h"
#include "designer/recentfiles.h"
#include "platform/qtext.h"

using namespace designer;
using namespace designer_tests;

namespace {

int boxesSaying(const BoxAnswers& boxes, const char* utf8)
{
    int count = 0;
    for (const platform::DialogRequest& request : boxes.shown)
        count += platform::toQString(request.text).contains(QString::fromUtf8(utf8)) ? 1 : 0;
    return count;
}

// The recent-files menu shown as the File menu shows it; its entries.
QList<QAction*> shownRecent(Shown& shown)
{
    QMenu* menu = shown.window->recentMenu();
    menu->popup(shown.window->mapToGlobal(QPoint(40, 40)));
    if (!QTest::qWaitForWindowExposed(menu))
        qWarning("the recent files did not show");
    QList<QAction*> entries;
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            entries << action;
    return entries;
}

void choose(Shown& shown, QAction* entry)
{
    QMenu* menu = shown.window->recentMenu();
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
}

int memos(Shown& shown)
{
    int count = 0;
    for (TKSView* view : shown.page().Objects())
        count += view->IsBand ? 0 : 1;
    return count;
}

} // namespace

class FilesTest : public QObject {
    Q_OBJECT

private:
    TestFolder folder_;
    QString path(const QString& name) const { return folder_.path(name); }
    std::string enginePath(const QString& name) const { return folder_.enginePath(name); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(folder_.dir.isValid());
        startDesigner();
    }

    void recentFilesAreKeptNewestFirst()
    {
        {
            Shown shown;
            for (int i = 0; i < 10; ++i)
                QVERIFY(shown.window->saveAs(enginePath(QString("f%1.ksf").arg(i))));
            QList<QAction*> entries = shownRecent(shown);
            QCOMPARE(entries.size(), RecentFiles::kMaxFiles);
            QVERIFY(entries.front()->toolTip().endsWith("f9.ksf"));
            QVERIFY(entries.back()->toolTip().endsWith("f2.ksf"));

            // A file gone since is dropped with a message.
            QVERIFY(QFile::remove(path("f5.ksf")));
            {
                BoxAnswers boxes;
                QAction* gone = nullptr;
                for (QAction* entry : entries)
                    gone = entry->toolTip().endsWith("f5.ksf") ? entry : gone;
                QVERIFY(gone);
                choose(shown, gone);
                QTRY_COMPARE(boxesSaying(boxes, "已不存在"), 1);
            }
            entries = shownRecent(shown);
            QCOMPARE(entries.size(), RecentFiles::kMaxFiles - 1);
            for (QAction* entry : entries)
                QVERIFY(!entry->toolTip().endsWith("f5.ksf"));

            // Opening one puts it first.
            QAction* third = nullptr;
            for (QAction* entry : entries)
                third = entry->toolTip().endsWith("f3.ksf") ? entry : third;
            QVERIFY(third);
            choose(shown, third);
            QTRY_COMPARE(platform::toQString(shown.document().path()), path("f3.ksf"));
            entries = shownRecent(shown);
            QVERIFY(entries.front()->toolTip().endsWith("f3.ksf"));
            shown.window->recentMenu()->close();
        }
        // Another window, later: the same list.
        Shown again;
        const QList<QAction*> entries = shownRecent(again);
        QCOMPARE(entries.size(), RecentFiles::kMaxFiles - 1);
        QVERIFY(entries.front()->toolTip().endsWith("f3.ksf"));
        again.window->recentMenu()->close();
    }

    void theOpenFileIsWatched()
    {
        Shown shown;
        shown.clickBand(ksbtReportTitle);
        shown.drawIn(shown.band(ksbtReportTitle), ObjectKind::Memo, 20, 160);
        QVERIFY(shown.window->saveAs(enginePath("one.ksf")));
        shown.drawIn(shown.band(ksbtReportTitle), ObjectKind::Memo, 220, 100);
        QVERIFY(shown.window->saveAs(enginePath("two.ksf")));
        QVERIFY(shown.window->openFile(enginePath("one.ksf")));
        QCOMPARE(memos(shown), 1);
        const std::string oneBytes = fileBytes(path("one.ksf"));

        // Changed by someone else, nothing changed here: reload when asked.
        {
            BoxAnswers boxes;
            boxes.answers = {{platform::IDYES, {}}};
            writeFile(path("one.ksf"), fileBytes(path("two.ksf")));
            QTRY_COMPARE(boxesSaying(boxes, "已在磁盘上被修改"), 1);
            QCOMPARE(boxesSaying(boxes, "尚未保存"), 0);
            QTRY_COMPARE(memos(shown), 2);
            QVERIFY(!shown.document().modified());
        }

        // Changed here too: the question says what would be lost; No keeps it.
        QTest::mouseClick(&shown.canvas(), Qt::LeftButton, {}, shown.at(*shown.document().page()->Objects().back()));
        shown.key(Qt::Key_Right);
        QVERIFY(shown.document().modified());
        {
            BoxAnswers boxes;
            boxes.answers = {{platform::IDNO, {}}};
            writeFile(path("one.ksf"), oneBytes);
            QTRY_COMPARE(boxesSaying(boxes, "尚未保存"), 1);
            QTest::qWait(100);
            QCOMPARE(memos(shown), 2);
            QVERIFY(shown.document().modified());
        }

        // The designer's own save is not someone else's change.
        {
            BoxAnswers boxes;
            QVERIFY(shown.window->save());
            QTest::qWait(800);
            QVERIFY(boxes.shown.empty());
        }

        // Removed: said so, and the template stays to be saved again.
        {
            BoxAnswers boxes;
            QVERIFY(QFile::remove(path("one.ksf")));
            QTRY_COMPARE(boxesSaying(boxes, "已从磁盘上删除"), 1);
            QCOMPARE(memos(shown), 2);
            QVERIFY(shown.window->save());
            QVERIFY(QFile::exists(path("one.ksf")));
        }
    }
};

QTEST_MAIN(FilesTest)
#include "gui_files.moc"
