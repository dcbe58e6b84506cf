// Nothing typed is lost: a run of this program types into the real main
// window and is killed without a chance to close; the next start shows what
// was typed. The texts reach the settings store a moment after the typing
// stops, not only on print or exit.
#include "mainform.h"
#include "startup.h"

#include "platform/gbk.h"
#include "platform/settings.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

namespace {

// Set for the run that types: the folder of its settings store.
const char* const kTypingRun = "TK_TEST_TYPING_RUN";

const QString kTypedAd = QStringLiteral("春季新品八折");
const QString kTypedPhone = QStringLiteral("13912345678");

void useSettingsIn(const QString& folder)
{
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
}

// Chinese arrives from the input method as committed text, not as keys.
void commitText(QWidget* widget, const QString& text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(widget, &event);
}

// The run that types, then waits to be killed.
int typeAndWait()
{
    useSettingsIn(qEnvironmentVariable(kTypingRun));
    TearvelloWindows windows = StartTearvello();
    windows.Form1->show();
    if (!QTest::qWaitForWindowExposed(windows.Form1->widget()))
        return 1;
    auto* ad = qobject_cast<QLineEdit*>(windows.Form1->Edit1->widget());
    auto* phone = qobject_cast<QLineEdit*>(windows.Form1->Edit3->widget());
    ad->setFocus();
    ad->selectAll();
    commitText(ad, kTypedAd);
    phone->setFocus();
    phone->selectAll();
    QTest::keyClicks(phone, kTypedPhone);
    std::printf("typed\n");
    std::fflush(stdout);
    return QApplication::exec();
}

std::string stored(const char* name)
{
    return platform::Settings::userStore().readString("Software\\Marrowind\\Tabellomatics\\Tearvello", name);
}

} // namespace

class TextsKeptTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void textsSurviveAKilledRun()
    {
        QTemporaryDir settings;
        useSettingsIn(settings.path());
        QProcess typing;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kTypingRun, settings.path());
        typing.setProcessEnvironment(environment);
        typing.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(typing.waitForStarted());
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT((said += typing.readAllStandardOutput()).contains("typed")
                                     || typing.state() == QProcess::NotRunning,
                                 30000);
        QCOMPARE(typing.state(), QProcess::Running);
        // Saved a moment after the typing stopped, while the window is still open.
        QTRY_COMPARE_WITH_TIMEOUT(stored("Phone"), kTypedPhone.toStdString(), 10000);
        typing.kill();
        QVERIFY(typing.waitForFinished());
        QCOMPARE(typing.exitStatus(), QProcess::CrashExit);

        TearvelloWindows windows = StartTearvello();
        windows.Form1->show();
        QCOMPARE(platform::gbkToUtf8(windows.Form1->Edit1->text()), kTypedAd.toStdString());
        QCOMPARE(windows.Form1->Edit3->text(), kTypedPhone.toStdString());
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(kTypingRun))
        return typeAndWait();
    TextsKeptTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "gui_texts_kept.moc"
