// Printing from the preview window on the test print server: the print
// button and Ctrl+Alt+P put the pages in the queue, and Cancel in the
// progress window during a long job leaves nothing in the queue and the
// preview ready at once.
#include "preview_support.h"

#include "platform/gbk.h"
#include "preview/previewform.h"
#include "preview/progress.h"
#include "preview/report_windows_impl.h"
#include "print/pdf_tools.h"
#include "print/printerlist.h"
#include "support/captured_boxes.h"
#include "support/preview_windows.h"
#include "support/test_settings.h"
#include "widgets/toolbar.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <cstdlib>
#include <unistd.h>

using namespace preview_test;

namespace {

const std::string kPdfFolder = TK_SOURCE_DIR "/build/cups/pdf/";

QString server()
{
    const char* value = std::getenv("CUPS_SERVER");
    return value ? QString::fromLocal8Bit(value) : QString();
}

printtest::ProcessRun cupsTool(const char* tool, QStringList arguments)
{
    return printtest::run(tool, QStringList{"-h", server()} + arguments);
}

// A PDF queue of the test server of this test's own, removed afterwards.
struct OwnQueue {
    std::string name;
    explicit OwnQueue(const char* what) : name("tk-test-" + std::to_string(getpid()) + "-" + what)
    {
        cupsTool("lpadmin", {"-p", QString::fromStdString(name), "-E", "-v", QString::fromStdString("tkpdf:/" + name),
                             "-P", TK_SOURCE_DIR "/tests/print/fixtures/tk-pdf.ppd"});
        PrinterList().Refresh();
    }
    ~OwnQueue() { cupsTool("lpadmin", {"-x", QString::fromStdString(name)}); }
    std::string waiting() const { return cupsTool("lpstat", {"-o", QString::fromStdString(name)}).out; }
    QDir output() const { return QDir(QString::fromStdString(kPdfFolder + name)); }
    // The output files once as many as expected arrived (or after ten seconds).
    QStringList jobFiles(int expected) const
    {
        QStringList files;
        for (int i = 0; i < 200; ++i) {
            files = output().entryList({"job-*.pdf"}, QDir::Files, QDir::Name);
            if (files.size() >= expected)
                break;
            QThread::msleep(50);
        }
        return files;
    }
};

// A report of `pages` pages shown in its preview window without waiting,
// printing on the queue without asking.
struct Shown : PagesReport {
    TKSPreviewForm* form = nullptr;

    Shown(int pages, const std::string& queue) : PagesReport({pages})
    {
        report.ShowPrintDialog = false;
        report.ChangePrinter(PrinterList().IndexOf(queue));
        form = preview_windows::showModeless(report);
    }
};

TKSProgressForm* shownProgress()
{
    for (objectmodel::Component* component : objectmodel::screen::components())
        if (auto* progress = dynamic_cast<TKSProgressForm*>(component); progress && progress->widget()->isVisible())
            return progress;
    return nullptr;
}

} // namespace

class PreviewPrintTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        isolateSettings();
        ensureEngine();
        InstallReportWindows();
    }

    void init()
    {
        if (server().isEmpty())
            QSKIP("CUPS_SERVER is not set (./test.sh starts the test print server)");
    }

    void printButtonAndCurrentPageKeyPrint()
    {
        OwnQueue queue("preview-print");
        Shown shown(3, queue.name);
        QVERIFY(shown.form);
        QVERIFY(shown.form->btnPrint->isEnabled());
        shown.form->btnPrint->click();
        shown.form->Preview->SetCurrentPage(2);
        QTest::keyClick(&shown.form->Preview->DrawPanel(), Qt::Key_P, Qt::ControlModifier | Qt::AltModifier);
        const QStringList files = queue.jobFiles(2);
        QCOMPARE(files.size(), 2);
        const QString first = queue.output().filePath(files[0]), second = queue.output().filePath(files[1]);
        QCOMPARE(printtest::pdfPageTexts(first.toStdString()),
                 (std::vector<std::string>{"Page 1", "Page 2", "Page 3"}));
        QCOMPARE(printtest::pdfPageTexts(second.toStdString()), std::vector<std::string>{"Page 2"});
        QVERIFY(shown.form->Preview->Ready());
        QCOMPARE(shown.form->Preview->CurrentPage(), 2);
        // The status bar says where the last job went and its number.
        QCOMPARE(shown.report.PrintJobIds.size(), std::size_t(1));
        QCOMPARE(shown.form->Preview->StatusText(TKSPreview::kMessagePanel),
                 platform::utf8ToGbk("已送往打印机 ") + queue.name + platform::utf8ToGbk("，作业号 ")
                     + std::to_string(shown.report.PrintJobIds[0]));
    }

    void cancelDuringALongJobLeavesNothingAndThePreviewReady()
    {
        OwnQueue queue("preview-cancel");
        Shown shown(200, queue.name);
        QVERIFY(shown.form);
        shown.form->Preview->SetCurrentPage(7);
        bool sawProgress = false, readyDuringJob = true;
        // A timer of this scope: it stops with the test even when it fails early.
        QTimer cancelSoon;
        cancelSoon.setInterval(1);
        QObject::connect(&cancelSoon, &QTimer::timeout, [&] {
            TKSProgressForm* progress = shownProgress();
            if (progress && progress->Line1().find("  3") != std::string::npos) {
                cancelSoon.stop();
                sawProgress = true;
                readyDuringJob = shown.form->Preview->Ready();
                QTest::mouseClick(progress->btnCancel->widget(), Qt::LeftButton);
            }
        });
        cancelSoon.start();
        QElapsedTimer timer;
        timer.start();
        shown.form->btnPrint->click();
        QVERIFY(sawProgress);
        QVERIFY(!readyDuringJob);
        QVERIFY2(timer.elapsed() < 20000, "the job stopped at the next page");
        QVERIFY(!shownProgress());
        QVERIFY(shown.form->Preview->Ready());
        QCOMPARE(shown.form->Preview->CurrentPage(), 7);
        QCOMPARE(shown.report.EndPages.Count(), 200);
        QVERIFY(shown.report.PrintJobIds.empty());
        QCOMPARE(shown.form->Preview->StatusText(TKSPreview::kMessagePanel), std::string());
        // Nothing of the cancelled job reached the queue: checked once the next
        // job has arrived, as the server works a queue's jobs in order.
        QVERIFY(shown.report.PrintPreparedReport("1", 1, true, ksppAll));
        QCOMPARE(shown.report.PrintJobIds.size(), std::size_t(1));
        const QStringList arrived = queue.jobFiles(1);
        QCOMPARE(arrived, QStringList{QString("job-%1.pdf").arg(shown.report.PrintJobIds[0])});
        QCOMPARE(queue.waiting(), std::string());
        // The preview paints its pages again.
        const QImage painted = shown.form->Preview->DrawPanel().grab().toImage();
        QVERIFY(!painted.isNull());
    }

    // The window stays open to the user during the job: closing it then
    // lets the job finish and the window go afterwards.
    void closingThePreviewDuringTheJob()
    {
        OwnQueue queue("preview-close");
        Shown shown(20, queue.name);
        QVERIFY(shown.form);
        TKSPreviewForm* form = shown.form;
        bool closed = false;
        QTimer closeSoon;
        closeSoon.setInterval(1);
        QObject::connect(&closeSoon, &QTimer::timeout, [&] {
            // Whichever page the job is at: with a fast writer it may pass
            // any one page between two ticks.
            if (shownProgress()) {
                closeSoon.stop();
                form->ExitClick();
                closed = true;
            }
        });
        closeSoon.start();
        form->btnPrint->click();
        QVERIFY(closed);
        QTRY_VERIFY(!preview_windows::shownPreview());
        QCOMPARE(shown.report.PrintJobIds.size(), std::size_t(1));
        const QStringList files = queue.jobFiles(1);
        QCOMPARE(files.size(), 1);
        QCOMPARE(printtest::pdfPageTexts(queue.output().filePath(files[0]).toStdString()).size(), std::size_t(20));
    }
};

QTEST_MAIN(PreviewPrintTest)
#include "gui_preview_print.moc"
