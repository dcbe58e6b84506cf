// The shop's own sheet: "设计纸样" opens the designer on a copy of the sheet in
// use; a kept change is saved in the user's data folder and printed, pictured
// and loaded again at the next start; renaming an object the sheet's script
// reaches by name warns; "恢复默认纸样" returns to the built-in template, and a
// damaged file of the shop's own falls back to it with a message.
#include "mainform.h"
#include "ownsheet.h"
#include "startup.h"

#include "core/endpages.h"
#include "core/reportpage.h"
#include "designer/designerwindow.h"
#include "designer/document.h"
#include "designer/inspector.h"
#include "designer/pagecanvas.h"
#include "objects/view.h"
#include "platform/dialogs.h"
#include "platform/gbk.h"
#include "platform/qtext.h"
#include "support/test_settings.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>

namespace {

// Message boxes answered as a person would, and remembered.
struct AnsweredBoxes {
    std::vector<platform::DialogRequest> shown;
    int answer = platform::IDYES;
    platform::ScopedDialogHook hook{[this](const platform::DialogRequest& request) {
        shown.push_back(request);
        return platform::DialogAnswer{answer, {}};
    }};
    bool said(const char* utf8) const
    {
        for (const auto& box : shown)
            if (box.text.find(platform::utf8ToGbk(utf8)) != std::string::npos)
                return true;
        return false;
    }
};

designer::DesignerWindow* shownDesigner()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<designer::DesignerWindow*>(widget); window && window->isVisible())
            return window;
    return nullptr;
}

// Runs `work` on the designer once it shows (the design call waits for the
// window to close), then closes it.
void whileDesigning(const std::function<void(designer::DesignerWindow&)>& work)
{
    QTimer::singleShot(0, [work] {
        QTRY_VERIFY(shownDesigner());
        designer::DesignerWindow& window = *shownDesigner();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        work(window);
        window.close();
    });
}

double leftOf(TKSReport& report, const char* name)
{
    TKSView* view = report.FindObject(name);
    return view ? view->Left() : -1;
}

} // namespace

class OwnSheetTest : public QObject {
    Q_OBJECT

private:
    TearvelloWindows windows_;
    std::unique_ptr<AnsweredBoxes> boxes_;
    double builtInLeft_ = 0;
    std::string builtInBytes_;

    TForm1& form() { return *windows_.Form1; }
    TKSReport& report() { return *form().KSReport1; }

private Q_SLOTS:
    void initTestCase()
    {
        isolateSettings();
        QFile::remove(platform::toQString(OwnSheetPath()));
        boxes_ = std::make_unique<AnsweredBoxes>();
        windows_ = StartTearvello();
        form().show();
        QVERIFY(QTest::qWaitForWindowExposed(form().widget()));
        builtInLeft_ = leftOf(report(), "Memo1");
        builtInBytes_ = SheetTemplateBytes(report());
        QVERIFY(builtInLeft_ > 0);
    }

    void theBuiltInSheetIsUsedUntilOneIsDesigned()
    {
        QVERIFY(!form().UsesOwnSheet());
        QVERIFY(!form().RestoreSheetAction->isEnabled());
        QVERIFY(!OwnSheetExists());
    }

    void closingTheDesignerWithoutChangesKeepsTheBuiltInSheet()
    {
        const std::string before = SheetTemplateBytes(report());
        whileDesigning([](designer::DesignerWindow&) {});
        form().DesignSheetAction->trigger();
        QVERIFY(!OwnSheetExists());
        QVERIFY(!form().UsesOwnSheet());
        QVERIFY(SheetTemplateBytes(report()) == before);
    }

    void aKeptChangeIsSavedPrintedAndPictured()
    {
        boxes_->answer = platform::IDYES;  // "keep the changes?"
        whileDesigning([](designer::DesignerWindow& window) {
            TKSView* memo = window.document().report().FindObject("Memo1");
            QVERIFY(memo);
            window.document().select({memo});
            window.canvas()->setFocus();
            QTest::keyClick(window.canvas(), Qt::Key_Right);
            QTest::keyClick(window.canvas(), Qt::Key_Right);
            QVERIFY(window.document().modified());
        });
        form().DesignSheetAction->trigger();

        QVERIFY(OwnSheetExists());
        QVERIFY(form().UsesOwnSheet());
        QVERIFY(form().RestoreSheetAction->isEnabled());
        const double moved = leftOf(report(), "Memo1");
        QVERIFY2(moved > builtInLeft_, qPrintable(QStringLiteral("Memo1 at %1, built in %2").arg(moved).arg(builtInLeft_)));

        // The print button prepares the new sheet; the live picture too.
        form().Edit1->setText(platform::utf8ToGbk("开业大酬宾"));
        form().Edit3->setText("13912345678");
        QVERIFY(form().PrepareSheet());
        TKSReportPage& page = *report().EndPages.LoadPage(0, false);
        QCOMPARE(page.FindObject("Memo1")->Left(), moved);
        form().UpdateLiveSheet();
        QVERIFY(!form().LiveSheetPending());

        // And the next start loads it.
        TForm1 again;
        QVERIFY(again.UsesOwnSheet());
        QCOMPARE(leftOf(*again.KSReport1, "Memo1"), moved);
    }

    void renamingAnObjectTheScriptNamesAsksFirst()
    {
        const std::string before = SheetTemplateBytes(report());
        boxes_->shown.clear();
        boxes_->answer = platform::IDNO;  // do not rename
        QString nameAfter;
        whileDesigning([&nameAfter](designer::DesignerWindow& window) {
            TKSView* memo = window.document().report().FindObject("Memo2");
            QVERIFY(memo);
            // Picked as the owner picks it: a click on it.
            QTest::mouseClick(window.canvas(), Qt::LeftButton, {},
                              window.canvas()->widgetRect(*memo).center().toPoint());
            QCOMPARE(window.document().selection(), std::vector<TKSView*>{memo});
            QTRY_VERIFY(window.inspector()->editorOf("Name"));
            auto* editor = qobject_cast<QLineEdit*>(window.inspector()->editorOf("Name"));
            QVERIFY(editor);
            editor->setFocus();
            editor->selectAll();
            QTest::keyClicks(editor, "AddressLine");
            QTest::keyClick(editor, Qt::Key_Return);
            QTest::qWait(0);
            nameAfter = QString::fromStdString(window.document().report().FindObject("Memo2") ? "Memo2" : "gone");
        });
        form().DesignSheetAction->trigger();
        QVERIFY(boxes_->said("Memo2"));
        QCOMPARE(nameAfter, QStringLiteral("Memo2"));
        QVERIFY(SheetTemplateBytes(report()) == before);
    }

    void restoringAsksThenReturnsToTheBuiltInSheet()
    {
        boxes_->answer = platform::IDNO;
        form().RestoreSheetAction->trigger();
        QVERIFY(OwnSheetExists());
        QVERIFY(form().UsesOwnSheet());

        boxes_->answer = platform::IDYES;
        form().RestoreSheetAction->trigger();
        QVERIFY(!OwnSheetExists());
        QVERIFY(!form().UsesOwnSheet());
        QVERIFY(!form().RestoreSheetAction->isEnabled());
        QCOMPARE(leftOf(report(), "Memo1"), builtInLeft_);
        QVERIFY(SheetTemplateBytes(report()) == builtInBytes_);
        QVERIFY(form().PrepareSheet());
    }

    void aDamagedOwnSheetFallsBackWithAMessage_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not a template") << QByteArray("[General]\nsize=3\n");
        QTest::newRow("empty") << QByteArray();
        std::string good = SheetTemplateBytes(report());
        QTest::newRow("cut in the middle") << QByteArray(good.data(), qsizetype(good.size() / 2));
    }

    void aDamagedOwnSheetFallsBackWithAMessage()
    {
        QFETCH(QByteArray, bytes);
        std::string error;
        QVERIFY(WriteOwnSheet(std::string(bytes.constData(), std::size_t(bytes.size())), error));
        boxes_->shown.clear();
        TForm1 damaged;
        QVERIFY(!damaged.UsesOwnSheet());
        QCOMPARE(leftOf(*damaged.KSReport1, "Memo1"), builtInLeft_);
        QTRY_VERIFY(boxes_->said("自己的纸样无法读取"));
        QVERIFY(OwnSheetExists());  // kept for whoever wants to look at it
        QVERIFY(RemoveOwnSheet(error));
    }

    void cleanupTestCase()
    {
        QFile::remove(platform::toQString(OwnSheetPath()));
        windows_ = {};
        boxes_.reset();
    }
};

// The sheet of the shop's own lives in the user's data folder: this test's
// own home, so that no other test run ever sees it.
int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    OwnSheetTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "gui_ownsheet.moc"
