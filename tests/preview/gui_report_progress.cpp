// The report's progress window while preparing: caption, line texts of a
// single and a double pass, cancel stopping the run, freed afterwards.
#include "core/report.h"
#include "platform/dialogs.h"
#include "platform/gbk.h"
#include "preview/progress.h"
#include "preview/report_windows_impl.h"

#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// Progress texts are compared as GBK bytes, so each UTF-8 literal is converted first.
std::string gbk(const char* utf8) { return platform::utf8ToGbk(utf8); }

// A report whose page loop adds blank pages itself and records what the progress window showed
// after each one, so the tests can check the window without real bands.
class PagedReport : public TKSReport {
public:
    // Pages added by each run of the loop; with a double pass the loop runs once per pass, so 2
    // here gives four recorded lines.
    int pagesPerPass = 3;
    std::vector<std::string> lines;  // the progress window's first line after each page
    std::string caption;
    // Kept as "name size charset", for example the GBK face with " 9 134".
    std::string font;  // the progress window's: face, size, character set
    std::function<void(PagedReport&)> afterPage;
    TKSReportPage paper;

protected:
    // Terminated is checked before each page, so a Cancel clicked after page 2 stops the loop with
    // exactly two pages in EndPages.
    void RunPageLoop() override
    {
        for (int i = 0; i < pagesPerPass && !Terminated; ++i) {
            EndPages.Add(paper, 1);
            ++PreparedPageNo;
            // The window is updated before its first line is read, so each recorded line belongs
            // to the page just added.
            ShowProgressPage(PreparedPageNo);
            // There is no window when ShowProgress is off or OnProgress is set; then nothing is
            // recorded and lines stays empty.
            if (ProgressForm()) {
                lines.push_back(ProgressForm()->Line1());
                caption = ProgressForm()->Caption();
                if (auto* form = dynamic_cast<TKSProgressForm*>(ProgressForm())) {
                    const graphics::Font& f = form->font()->font();
                    font = f.name() + " " + std::to_string(f.size()) + " " + std::to_string(f.charset());
                }
            }
            // Runs after the window's texts were read, so a Cancel clicked here shows its effect
            // only at the next loop check.
            if (afterPage)
                afterPage(*this);
        }
    }
};

} // namespace

class ReportProgressTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { InstallReportWindows(); }

    void singlePassLines()
    {
        // Every dialog is answered at once with the default answer, so no modal box can block the
        // run.
        platform::ScopedDialogHook hook([](const platform::DialogRequest&) { return platform::DialogAnswer{}; });
        PagedReport report;
        report.ReportInfo.ReportTitle = "Sheet";
        QVERIFY(report.PrepareReport());
        const std::string prefix = gbk("正在处理页:");
        QCOMPARE(report.lines, (std::vector<std::string>{prefix + "  1", prefix + "  2", prefix + "  3"}));
        // The report title is appended after " - "; without a title, as in the double pass, the
        // caption stands alone.
        QCOMPARE(report.caption, gbk("正在准备报表") + " - Sheet");
        // The window is freed once preparing ends.
        QVERIFY(report.ProgressForm() == nullptr);
        QCOMPARE(report.font, gbk("宋体") + " 9 134");
    }

    void doublePassLines()
    {
        platform::ScopedDialogHook hook([](const platform::DialogRequest&) { return platform::DialogAnswer{}; });
        PagedReport report;
        report.SetDoublePass(true);
        report.pagesPerPass = 2;
        QVERIFY(report.PrepareReport());
        const std::string first = gbk("进行第一次处理:");
        const std::string final = gbk("正在处理页:");
        // In the final pass each line adds the page count of the first pass, here 2.
        const std::string of = " " + gbk("从") + " 2";
        QCOMPARE(report.lines, (std::vector<std::string>{first + "  1", first + "  2", final + "  1" + of,
                                                         final + "  2" + of}));
        QCOMPARE(report.caption, gbk("正在准备报表"));
    }

    void cancelStopsTheRun()
    {
        platform::ScopedDialogHook hook([](const platform::DialogRequest&) { return platform::DialogAnswer{}; });
        PagedReport report;
        report.pagesPerPass = 5;
        report.afterPage = [](PagedReport& r) {
            // PreparedPageNo was already raised for the page just added, so this clicks Cancel
            // right after the second page.
            if (r.PreparedPageNo == 2)
                QTest::mouseClick(dynamic_cast<TKSProgressForm*>(r.ProgressForm())->btnCancel->widget(), Qt::LeftButton);
        };
        QVERIFY(report.PrepareReport());
        QVERIFY(report.Terminated);
        QCOMPARE(report.EndPages.Count(), 2);
    }

    // Cancel ends a script stuck in a loop before any page: the statement
    // watch lets the window system run and sees the report terminated.
    void cancelEndsALoopingScript()
    {
        std::vector<std::string> messages;
        platform::ScopedDialogHook hook([&](const platform::DialogRequest& request) {
            messages.push_back(request.text);
            return platform::DialogAnswer{};
        });
        PagedReport report;
        report.Script = {"unit Report;", "", "interface", "", "implementation", "",
                         "procedure Main;", "begin", "  while true do ;", "end;", "end."};
        bool clicked = false, stoppedByWatchdog = false;
        // Retries every 20 ms until the window and its Cancel button are visible; the lambda
        // captures itself by reference to reschedule.
        std::function<void()> clickCancel = [&] {
            auto* form = dynamic_cast<TKSProgressForm*>(report.ProgressForm());
            if (!form || !form->btnCancel->widget()->isVisible()) {
                QTimer::singleShot(20, clickCancel);
                return;
            }
            QTest::mouseClick(form->btnCancel->widget(), Qt::LeftButton);
            clicked = true;
        };
        QTimer::singleShot(200, clickCancel);
        // Without a working Cancel the test ends as a failure, not a hang.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [&] {
            stoppedByWatchdog = true;
            // Setting Terminated ends the loop the same way Cancel would; the flag tells the two
            // apart.
            report.Terminated = true;
        });
        watchdog.start(60000);
        // A script broken by the user makes PrepareReport fail, and one message reporting "User
        // break" is shown.
        QVERIFY(!report.PrepareReport());
        QVERIFY(clicked);
        QVERIFY(!stoppedByWatchdog);
        QVERIFY(report.Terminated);
        QCOMPARE(report.EndPages.Count(), 0);
        QCOMPARE(messages.size(), std::size_t(1));
        QVERIFY2(messages[0].find("User break") != std::string::npos, messages[0].c_str());
    }

    void noWindowWithOnProgressOrWithoutShowProgress()
    {
        PagedReport report;
        // With ShowProgress off, no window is made and nothing is recorded.
        report.ShowProgress = false;
        QVERIFY(report.PrepareReport());
        QVERIFY(report.lines.empty());
        report.ShowProgress = true;
        std::vector<int> pages;
        // An OnProgress handler takes the place of the window and receives each page number, 1 to
        // 3.
        report.OnProgress.code = [&](objectmodel::Object*, objectmodel::EventArgs& args) { pages.push_back(args[0].toInteger()); };
        QVERIFY(report.PrepareReport());
        QVERIFY(report.lines.empty());
        QCOMPARE(pages, (std::vector<int>{1, 2, 3}));
    }
};

QTEST_MAIN(ReportProgressTest)
#include "gui_report_progress.moc"
