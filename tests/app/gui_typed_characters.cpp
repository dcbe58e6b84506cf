// Characters beyond GBK typed and pasted into the real main window: they reach
// the prepared sheet as their four-byte engine form and read back unchanged.
#include "aboutform.h"
#include "mainform.h"
#include "startup.h"

#include "core/endpages.h"
#include "core/reportpage.h"
#include "objects/memo.h"
#include "platform/gbk.h"
#include "platform/qtext.h"
#include "support/captured_boxes.h"
#include "support/preview_windows.h"
#include "support/test_settings.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QtTest>

namespace {

std::string textOf(const TKSView& view)
{
    std::string text;
    for (const std::string& line : view.Memo)
        text += (text.empty() ? "" : "\n") + line;
    return text;
}

} // namespace

class TypedCharactersTest : public QObject {
    Q_OBJECT

private:
    TearvelloWindows windows_;
    std::unique_ptr<CapturedBoxes> boxes_;

    TForm1& form() { return *windows_.Form1; }

    static QLineEdit* lineEdit(hostui::Edit* edit) { return qobject_cast<QLineEdit*>(edit->widget()); }

private Q_SLOTS:
    void initTestCase()
    {
        isolateSettings();
        boxes_ = std::make_unique<CapturedBoxes>();
        windows_ = StartTearvello();
        form().show();
        QApplication::setActiveWindow(form().widget());
        QVERIFY(QTest::qWaitForWindowActive(form().widget()));
    }

    // An input method and keys for the advertisement, the clipboard for the address (emoji come
    // pasted more often than typed), and the phone set by the program.
    void typedAndPastedCharactersReachThePreparedSheet()
    {
        const QString ad = QString::fromUtf8("𠮷野家 Café €5");
        const QString address = QString::fromUtf8("😀 서울 𪚥路");
        const QString phone = QString::fromUtf8("139𠀀");

        QLineEdit* edit1 = lineEdit(form().Edit1);
        QLineEdit* edit2 = lineEdit(form().Edit2);
        QVERIFY(edit1 && edit2);
        edit1->clear();
        edit1->setFocus();
        // Chinese is typed through an input method: each committed word
        // arrives as one event; Latin letters come as key presses.
        for (const QString& word : {QString::fromUtf8("𠮷野家"), QStringLiteral(" ")}) {
            QInputMethodEvent commit;
            commit.setCommitString(word);
            QApplication::sendEvent(edit1, &commit);
        }
        QTest::keyClicks(edit1, QStringLiteral("Caf"));
        for (const QString& key : {QString::fromUtf8("é"), QStringLiteral(" "), QString::fromUtf8("€"), QStringLiteral("5")})
            QTest::sendKeyEvent(QTest::Click, edit1, Qt::Key_unknown, key, Qt::NoModifier);
        QCOMPARE(edit1->text(), ad);
        edit2->clear();
        edit2->setFocus();
        QApplication::clipboard()->setText(address);
        QTest::keyClick(edit2, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit2->text(), address);
        form().Edit3->setText(platform::fromQString(phone));

        // The engine holds each as its GB 18030 form (𠮷 is 95 34 B2 35).
        QCOMPARE(form().Edit1->text().substr(0, 4), std::string("\x95\x34\xB2\x35"));
        QCOMPARE(platform::toQString(form().Edit2->text()), address);

        boxes_->shown.clear();
        preview_windows::closeWhenShown();
        form().BitBtn1->press();
        QVERIFY2(boxes_->shown.empty(), boxes_->shown.empty() ? "" : boxes_->shown[0].text.c_str());
        QCOMPARE(form().KSReport1->EndPages.Count(), 1);
        TKSReportPage& page = *form().KSReport1->EndPages.LoadPage(0, false);
        QCOMPARE(platform::toQString(textOf(*page.FindObject("Memo1"))), ad);
        QCOMPARE(platform::toQString(textOf(*page.FindObject("Memo2"))), QString::fromUtf8("地址：") + address);
        QCOMPARE(platform::toQString(textOf(*page.FindObject("Memo3"))), QString::fromUtf8("联系电话：") + phone);
        QCOMPARE(platform::toQString(textOf(*page.FindObject("Memo4"))), phone);
    }

    void cleanupTestCase()
    {
        windows_.Form2.reset();
        windows_.Form1.reset();
        boxes_.reset();
    }
};

QTEST_MAIN(TypedCharactersTest)
#include "gui_typed_characters.moc"
