// Nothing printed by mistake: the print button asks before it prints hint
// texts or blank strips, in a real box with 打印 and 返回修改. 返回修改 puts
// the cursor into the field concerned and prints nothing; 打印 prints the
// sheet as it stands. The notes under the fields say the same while typing.
#include "mainform.h"
#include "startup.h"

#include "platform/gbk.h"
#include "support/preview_windows.h"
#include "support/test_settings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include <cstdlib>

namespace {

// Answers the next message box shown with the button of that caption, and
// keeps what the box said.
class BoxAnswerer {
public:
    explicit BoxAnswerer(const QString& button)
    {
        poll_.setInterval(10);
        QObject::connect(&poll_, &QTimer::timeout, [this, button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            poll_.stop();
            text = box->text();
            for (QAbstractButton* shown : box->buttons())
                buttons << shown->text();
            for (QAbstractButton* shown : box->buttons())
                if (shown->text() == button)
                    shown->click();
        });
        poll_.start();
    }
    QString text;
    QStringList buttons;

private:
    QTimer poll_;
};

} // namespace

class PrintMistakesTest : public QObject {
    Q_OBJECT

private:
    TearvelloWindows windows_;
    int prepares_ = 0;

    TForm1& form() { return *windows_.Form1; }
    hostui::Edit* field(int index)
    {
        hostui::Edit* const fields[] = {form().Edit1, form().Edit2, form().Edit3};
        return fields[index];
    }

private Q_SLOTS:
    void initTestCase()
    {
        isolateSettings();
        windows_ = StartTearvello();
        form().KSReport1->OnBeginDoc.code = [this](objectmodel::Object*, objectmodel::EventArgs&) { ++prepares_; };
        form().show();
        QApplication::setActiveWindow(form().widget());
        QVERIFY(QTest::qWaitForWindowActive(form().widget()));
    }

    void asksBeforePrintingByMistake_data()
    {
        QTest::addColumn<QString>("ad");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("question");
        QTest::addColumn<int>("focused");  // the field the cursor returns to
        QTest::addColumn<bool>("printed");
        const QString print = "打印", back = "返回修改";
        QTest::newRow("first start, back") << "请写广告内容" << "请写地址" << "请写电话" << back
                                           << "广告内容、地址、联系电话还是提示文字，仍要打印吗？" << 0 << false;
        QTest::newRow("phone hint, back") << "开业大酬宾" << "人民路88号" << "请写电话" << back
                                          << "联系电话还是提示文字，仍要打印吗？" << 2 << false;
        QTest::newRow("phone hint, print") << "开业大酬宾" << "人民路88号" << "请写电话" << print
                                           << "联系电话还是提示文字，仍要打印吗？" << -1 << true;
        QTest::newRow("address hint, back") << "开业大酬宾" << "请写地址" << "13912345678" << back
                                            << "地址还是提示文字，仍要打印吗？" << 1 << false;
        QTest::newRow("no phone, back") << "开业大酬宾" << "人民路88号" << "   " << back
                                        << "没有联系电话，撕下的纸条上将是空白，仍要打印吗？" << 2 << false;
        QTest::newRow("no phone, print") << "开业大酬宾" << "人民路88号" << "" << print
                                         << "没有联系电话，撕下的纸条上将是空白，仍要打印吗？" << -1 << true;
    }

    void asksBeforePrintingByMistake()
    {
        QFETCH(QString, ad);
        QFETCH(QString, address);
        QFETCH(QString, phone);
        QFETCH(QString, answer);
        QFETCH(QString, question);
        QFETCH(int, focused);
        QFETCH(bool, printed);
        form().Edit1->setText(platform::utf8ToGbk(ad.toStdString()));
        form().Edit2->setText(platform::utf8ToGbk(address.toStdString()));
        form().Edit3->setText(platform::utf8ToGbk(phone.toStdString()));
        BitBtn1Focus();
        const int before = prepares_;
        bool previewShown = false;
        if (printed)
            preview_windows::whenShown([&](TKSPreviewForm&) { previewShown = true; });
        BoxAnswerer answerer(answer);
        form().BitBtn1->press();
        QCOMPARE(answerer.text, question);
        QCOMPARE(answerer.buttons, (QStringList{"打印", "返回修改"}));
        QCOMPARE(prepares_ > before, printed);
        QCOMPARE(previewShown, printed);
        if (focused >= 0) {
            // Offscreen there is no window manager to give the window back its
            // activation once the box closes.
            QApplication::setActiveWindow(form().widget());
            QTRY_VERIFY(field(focused)->focused());
        }
        // The notes under the fields have said it already.
        form().UpdateLiveSheet();
        const std::string reason = question.left(question.indexOf("，仍要")).toStdString();
        QVERIFY2(platform::gbkToUtf8(form().Label5->caption()).find(reason) != std::string::npos,
                 platform::gbkToUtf8(form().Label5->caption()).c_str());
    }

    // A finished sheet prints without a question.
    void finishedSheetPrintsWithoutAsking()
    {
        form().Edit1->setText(platform::utf8ToGbk("开业大酬宾"));
        form().Edit2->setText(platform::utf8ToGbk("人民路88号"));
        form().Edit3->setText("13912345678");
        const int before = prepares_;
        BoxAnswerer answerer("返回修改");
        preview_windows::closeWhenShown();
        form().BitBtn1->press();
        QVERIFY(answerer.text.isEmpty());
        QCOMPARE(prepares_, before + 1);
    }

    // A paste longer than a field takes is cut at its limit, and the notes
    // say so until the text is shorter again.
    void pasteCutAtTheLimitIsSaid()
    {
        auto* ad = qobject_cast<QLineEdit*>(form().Edit1->widget());
        ad->clear();
        QApplication::clipboard()->setText(QString(600, QChar(u'好')));
        ad->setFocus();
        ad->paste();
        QCOMPARE(ad->text().size(), 500);
        form().UpdateLiveSheet();
        QVERIFY2(platform::gbkToUtf8(form().Label5->caption()).find("广告内容最多 500 个字，多出的文字没有放进来")
                     != std::string::npos,
                 platform::gbkToUtf8(form().Label5->caption()).c_str());
        ad->setText(QStringLiteral("开业大酬宾"));
        form().UpdateLiveSheet();
        QVERIFY(platform::gbkToUtf8(form().Label5->caption()).find("没有放进来") == std::string::npos);
    }

    // An advertisement that fits alone but not beside the QR code is
    // refused for the code's room, with the length that fits beside it.
    void codeRoomRefusalSaysHowMuchFits()
    {
        std::string chinese;
        for (int i = 0; i < 50; ++i)
            chinese += "好";
        form().Edit1->setText(platform::utf8ToGbk(chinese));
        form().Edit2->setText(platform::utf8ToGbk("人民路88号"));
        form().Edit3->setText("13912345678");
        form().Edit6->setText("");
        form().UpdateLiveSheet();
        QCOMPARE(form().Label5->caption(), std::string());
        form().Edit6->setText("https://example.com/shop");
        form().UpdateLiveSheet();
        const std::string notes = platform::gbkToUtf8(form().Label5->caption());
        const std::string said = "有二维码时广告最多约 ";
        const std::size_t at = notes.find(said);
        QVERIFY2(at != std::string::npos, notes.c_str());
        const int fits = std::atoi(notes.c_str() + at + said.size());
        QVERIFY2(fits > 10 && fits < 50, notes.c_str());
        // That many characters do print beside the code.
        form().Edit1->setText(platform::utf8ToGbk(chinese.substr(0, std::size_t(fits) * 3)));
        form().UpdateLiveSheet();
        QCOMPARE(form().Label5->caption(), std::string());
        form().Edit6->setText("");
    }

private:
    void BitBtn1Focus() { form().BitBtn1->setFocus(); }
};

QTEST_MAIN(PrintMistakesTest)
#include "gui_print_mistakes.moc"
