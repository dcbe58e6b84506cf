// The preview's text search driven offscreen: the search dialog, finds in
// page order, F3 on the same page and after moving to another page, the find
// scrolled into view and marked inverted, and searches that find nothing.
#include "preview_support.h"

#include "objectmodel/component.h"
#include "platform/gbk.h"
#include "platform/scopeexit.h"
#include "platform/uitexts.h"
#include "preview/pagesearch.h"
#include "preview/preview_search.h"
#include "preview/progress.h"
#include "preview/report_windows_impl.h"
#include "preview/searchform.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>

#include <functional>

using namespace preview_test;

namespace {

constexpr int kPages = 10;

// "target" twice on page 3 (the second low on the page), twice on page 7,
// once on page 8; "Page n" on every page.
std::vector<ObjectSpec> objectsOf(int index)
{
    std::vector<ObjectSpec> objects{{"Title", 0, 0, 60000, 8000, "Page " + std::to_string(index + 1), {}}};
    if (index == 2) {
        objects.push_back({"A", 20000, 20000, 60000, 8000, "target one", {}});
        objects.push_back({"B", 120000, 250000, 60000, 8000, "TARGET two", {}});
    }
    if (index == 6) {
        objects.push_back({"C", 0, 30000, 60000, 8000, "target on seven", {}});
        objects.push_back({"D", 0, 90000, 60000, 8000, "target again", {}});
    }
    if (index == 7)
        objects.push_back({"E", 0, 30000, 60000, 8000, "last target", {}});
    return objects;
}

struct SearchAnswer {
    QString text;
    bool caseSensitive = false;
    bool wholeWords = false;
    bool fromCursor = false;
    bool ok = true;
};

// Answers the search dialog once it is shown; `seen` gets what it showed.
void answerSearchForm(SearchAnswer answer, std::function<void(TKSPreviewSearchForm&)> seen = {})
{
    QTimer::singleShot(0, [answer, seen] {
        TKSPreviewSearchForm* form = nullptr;
        for (objectmodel::Component* c : objectmodel::screen::components())
            if (auto* f = dynamic_cast<TKSPreviewSearchForm*>(c); f && f->widget()->isVisible())
                form = f;
        QVERIFY(form);
        if (seen)
            seen(*form);
        form->edtSearchTxt->setText(answer.text);
        form->chkCaseSensitive->setChecked(answer.caseSensitive);
        form->chkWholewords->setChecked(answer.wholeWords);
        (answer.fromCursor ? form->rdbFromCursor : form->rdbFromFirst)->setChecked(true);
        (answer.ok ? form->btnOK : form->btnCancel)->press();
    });
}

struct SearchFixture {
    PreviewedPages host{{kPages, objectsOf}, {840, 640}, {800, 600}};
    TKSReport& report = host.report;
    TKSPreview& preview() { return host.preview; }
    // The find's rectangle on the panel as the preview now shows the page.
    QRect foundOnScreen()
    {
        const TKSPreview& p = host.preview;
        const graphics::Rect layout = p.PageLayoutRect(p.CurrentPage() - 1);
        const graphics::Rect& f = p.Search.FoundRect;
        const double z = p.ZoomFactor();
        const int left = layout.left + roundHalfEven(f.left * z) + p.OffsetX();
        const int top = layout.top + roundHalfEven(f.top * z) + p.OffsetY();
        return QRect(left, top, roundHalfEven((f.right - f.left) * z), roundHalfEven((f.bottom - f.top) * z));
    }
    // The text output the last find matched: the one before the resume point.
    std::string foundText()
    {
        const TKSPreviewSearch& s = preview().Search;
        const std::vector<graphics::RecordedText> texts = RecordPageTexts(report.EndPages, s.Page);
        return s.ResumePoint >= 1 && s.ResumePoint <= int(texts.size()) ? texts[std::size_t(s.ResumePoint - 1)].text
                                                                          : std::string();
    }
};

} // namespace

class PreviewSearchTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        ensureEngine();
        InstallReportWindows();
    }

    void findAsksAndMovesToTheFind()
    {
        SearchFixture f;
        f.preview().SetCurrentPage(5);
        answerSearchForm({"target"}, [](TKSPreviewSearchForm& form) {
            QCOMPARE(form.edtSearchTxt->text(), QString());
            QVERIFY(form.rdbFromFirst->isChecked());
            QVERIFY(!form.chkCaseSensitive->isChecked());
            QCOMPARE(form.widget()->focusWidget(), form.edtSearchTxt);
        });
        f.preview().Find();
        TKSPreviewSearch& s = f.preview().Search;
        QVERIFY(s.Found);
        QCOMPARE(s.Text, std::string("TARGET"));
        QCOMPARE(s.Page, 2);
        QCOMPARE(f.preview().CurrentPage(), 3);
        QCOMPARE(f.foundText(), std::string("target one"));
        QCOMPARE(f.preview().StatusText(0), platform::loadText(47004) + " 3/10");
        // The mark covers the find where the page now shows it.
        QVERIFY(f.host.panel().LastMark());
        const graphics::Rect mark = *f.host.panel().LastMark();
        QCOMPARE(QRect(mark.left, mark.top, mark.width(), mark.height()), f.foundOnScreen());
        QVERIFY(mark.top >= 0 && mark.bottom <= f.host.ph());

        // The dialog shows the kept text and options again.
        answerSearchForm({"target", true}, [](TKSPreviewSearchForm& form) {
            QCOMPARE(form.edtSearchTxt->text(), QString("TARGET"));
            QCOMPARE(form.edtSearchTxt->selectedText(), QString("TARGET"));
        });
        f.preview().Find();
        QCOMPARE(f.preview().Search.Text, std::string("target"));
        QVERIFY(f.preview().Search.CaseSensitive);
        QCOMPARE(f.preview().CurrentPage(), 3);
        QCOMPARE(f.foundText(), std::string("target one"));
    }

    // The mark inverts the pixels of the find until the next repaint.
    void markIsInverted()
    {
        SearchFixture f;
        QVERIFY(QTest::qWaitForWindowExposed(f.preview().widget()));
        answerSearchForm({"last"});
        f.preview().Find();
        QCOMPARE(f.preview().CurrentPage(), 8);
        const QRect mark = f.foundOnScreen();
        QWidget* window = f.preview().widget()->window();
        const QPoint origin = f.host.panel().mapTo(window, QPoint(0, 0));
        const QImage shown = window->screen()->grabWindow(window->winId()).toImage().copy(
            QRect(origin, f.host.panel().size()));
        // Inside the page and the find, white paper became black.
        int black = 0, white = 0;
        for (int y = mark.top() + 1; y < mark.bottom(); ++y)
            for (int x = mark.left() + 1; x < mark.right(); ++x) {
                const QRgb c = shown.pixel(x, y) & 0xFFFFFF;
                black += c == 0;
                white += c == 0xFFFFFF;
            }
        QVERIFY2(black > white, qPrintable(QString("black %1 white %2").arg(black).arg(white)));
        f.host.panel().repaint();
        QVERIFY(!f.host.panel().LastMark());
    }

    // F3 after a find continues after it on the same page, then on the next.
    void f3ContinuesOnTheSamePageThenTheNext()
    {
        SearchFixture f;
        answerSearchForm({"target"});
        f.preview().Find();
        QCOMPARE(f.foundText(), std::string("target one"));
        const int resume = f.preview().Search.ResumePoint;
        f.preview().FindNextFromCurrentPage();
        QCOMPARE(f.preview().CurrentPage(), 3);
        QCOMPARE(f.foundText(), std::string("TARGET two"));
        QVERIFY(f.preview().Search.ResumePoint > resume);
        f.preview().FindNextFromCurrentPage();
        QCOMPARE(f.preview().CurrentPage(), 7);
        QCOMPARE(f.foundText(), std::string("target on seven"));
    }

    // Moving to page 7 and pressing F3 searches from the top of page 7, also
    // when the last find was further on.
    void f3AfterMovingStartsAtTheTopOfTheCurrentPage()
    {
        SearchFixture f;
        answerSearchForm({"last"});
        f.preview().Find();
        QCOMPARE(f.preview().CurrentPage(), 8);
        f.preview().Search.Text = "TARGET";
        f.preview().SetCurrentPage(7);
        f.preview().FindNextFromCurrentPage();
        QCOMPARE(f.preview().CurrentPage(), 7);
        QCOMPARE(f.foundText(), std::string("target on seven"));
        // Back on the page of the last find, F3 goes on after it.
        f.preview().SetCurrentPage(2);
        f.preview().SetCurrentPage(7);
        f.preview().FindNextFromCurrentPage();
        QCOMPARE(f.foundText(), std::string("target again"));
    }

    // From the current page: a new search on the page of the last find goes
    // on after it; on another page it starts at that page's top.
    void fromTheCurrentPage()
    {
        SearchFixture f;
        answerSearchForm({"target"});
        f.preview().Find();
        answerSearchForm({"target", false, false, true});
        f.preview().Find();
        QCOMPARE(f.foundText(), std::string("TARGET two"));
        f.preview().SetCurrentPage(8);
        answerSearchForm({"target", false, false, true});
        f.preview().Find();
        QCOMPARE(f.preview().CurrentPage(), 8);
        QCOMPARE(f.foundText(), std::string("last target"));
    }

    // Nothing found moves nothing, but the status bar says so (until a
    // search finds something).
    void nothingFoundChangesNothingButSaysSo()
    {
        SearchFixture f;
        f.preview().SetCurrentPage(4);
        const int position = f.preview().VertScrollBar().Position();
        answerSearchForm({"nowhere"});
        f.preview().Find();
        QVERIFY(!f.preview().Search.Found);
        QCOMPARE(f.preview().StatusText(TKSPreview::kMessagePanel), platform::utf8ToGbk("找不到“nowhere”"));
        QCOMPARE(f.preview().CurrentPage(), 4);
        QCOMPARE(f.preview().VertScrollBar().Position(), position);
        QCOMPARE(f.preview().Search.Page, kPages);
        f.preview().FindNext();  // until the origin is set again: nothing
        QVERIFY(!f.preview().Search.Found);
        // The last pages searched gave their objects back.
        for (int i = 0; i < kPages; ++i)
            if (!f.host.panel().PageVisible(i))
                QVERIFY(!f.report.EndPages.Page(i)->LoadedPage());
        answerSearchForm({"target"});
        f.preview().Find();
        QVERIFY(f.preview().Search.Found);
        QCOMPARE(f.preview().StatusText(TKSPreview::kMessagePanel), std::string());
        // A long text is quoted by its beginning.
        answerSearchForm({QString(200, 'x')});
        f.preview().Find();
        QCOMPARE(f.preview().StatusText(TKSPreview::kMessagePanel),
                 platform::utf8ToGbk("找不到“") + std::string(30, 'x') + platform::utf8ToGbk("…”"));
    }

    void cancelChangesNothing()
    {
        SearchFixture f;
        answerSearchForm({"target", true, true, false, false});
        f.preview().Find();
        QVERIFY(f.preview().Search.Text.empty());
        QVERIFY(!f.preview().Search.CaseSensitive);
        QVERIFY(!f.preview().Search.Found);
        f.preview().FindNextFromCurrentPage();  // no text: nothing
        QVERIFY(!f.preview().Search.Found);
    }

    // A long search shows its progress window; Cancel there ends the search
    // at the next page and says so.
    void progressCancelEndsTheSearch()
    {
        SearchFixture f;
        SetPreviewSearchProgressDelay(0);
        platform::ScopeExit restore([] { SetPreviewSearchProgressDelay(300); });
        int shown = 0;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&shown] {
            if (TKSProgressForm* progress = PreviewSearchProgress(); progress && progress->widget()->isVisible()) {
                ++shown;
                QVERIFY(progress->widget()->isModal());
                progress->btnCancel->press();
            }
        });
        poll.start(0);
        answerSearchForm({"nowhere"});
        f.preview().Find();
        poll.stop();
        QCOMPARE(shown, 1);
        QVERIFY(!f.preview().Search.Found);
        QVERIFY(f.preview().Search.Page < kPages);
        QCOMPARE(f.preview().StatusText(TKSPreview::kMessagePanel), platform::utf8ToGbk("查找已取消"));
        QVERIFY(!PreviewSearchProgress());
        // Without a Cancel the search runs to the end.
        answerSearchForm({"nowhere"});
        f.preview().Find();
        QCOMPARE(f.preview().Search.Page, kPages);
        QCOMPARE(f.preview().StatusText(TKSPreview::kMessagePanel), platform::utf8ToGbk("找不到“nowhere”"));
    }

    void wholeWordsAndBadTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("wholeWords");
        QTest::addColumn<int>("page");
        QTest::newRow("whole word") << "target" << true << 3;
        QTest::newRow("part of a word") << "targ" << true << 0;
        QTest::newRow("part without whole words") << "targ" << false << 3;
        QTest::newRow("empty") << "" << false << 0;
        QTest::newRow("very long") << QString(20000, 'x') << false << 0;
        QTest::newRow("not in GBK") << QString::fromUtf8("\xF0\x9F\x98\x80") << false << 0;
    }

    void wholeWordsAndBadTexts()
    {
        QFETCH(QString, text);
        QFETCH(bool, wholeWords);
        QFETCH(int, page);
        SearchFixture f;
        f.preview().SetCurrentPage(2);
        answerSearchForm({text, false, wholeWords});
        f.preview().Find();
        QCOMPARE(f.preview().Search.Found, page != 0);
        QCOMPARE(f.preview().CurrentPage(), page != 0 ? page : 2);
    }

    // A find low on a page at 200 % is scrolled up into the view; one on
    // the right of a page wider than the view is scrolled in from the right.
    void findIsScrolledIntoView()
    {
        SearchFixture f;
        f.preview().SetZoomPercent(200);
        answerSearchForm({"two"});
        f.preview().Find();
        QCOMPARE(f.preview().CurrentPage(), 3);
        const QRect mark = f.foundOnScreen();
        QVERIFY(mark.top() >= 0);
        QVERIFY(mark.bottom() < f.host.ph());
        QVERIFY(mark.left() >= 0);
        QVERIFY(mark.right() < f.host.pw());
        QCOMPARE(mark.bottom() + 1, f.host.ph());  // brought to the bottom edge
        QCOMPARE(mark.right() + 1, f.host.pw());   // and to the right edge
        const graphics::Rect drawn = *f.host.panel().LastMark();
        QCOMPARE(QRect(drawn.left, drawn.top, drawn.width(), drawn.height()), mark);
    }
};

QTEST_MAIN(PreviewSearchTest)
#include "gui_preview_search.moc"
