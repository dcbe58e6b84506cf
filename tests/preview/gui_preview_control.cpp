// The preview control driven offscreen: layout numbers at the zoom modes,
// scrolling and the current page, the 2000-pixel limit, pages released off
// screen, hyperlinks and object clicks, the outline, and the pixels painted.
#include "preview_support.h"

#include "preview/report_windows_impl.h"
#include "preview/shellopen.h"
#include "streams/units.h"
#include "widgets/ruler.h"

#include "platform/gbk.h"

#include <QTreeWidget>

using namespace preview_test;

namespace {

// Expectations are written as UTF-8 literals, while the preview's status texts come back as GBK
// bytes, so each literal is converted before it is compared.
std::string gbk(const char* utf8) { return platform::utf8ToGbk(utf8); }

// Builds an opaque colour, so pixel checks against a grabbed image compare with three plain
// numbers.
QRgb rgb(int r, int g, int b) { return qRgb(r, g, b); }

// The on-screen rectangle of a page in the drawing panel.
QRect onScreen(const TKSPreview& preview, int index)
{
    // PageLayoutRect gives the page in layout coordinates, with scrolling ignored. OffsetX and
    // OffsetY hold the negated scroll positions (see statusFollowsTheLineBelowTheTop). With the
    // view scrolled down 100 pixels, a page whose layout top is 10 lands at panel y −90.
    const graphics::Rect r = preview.PageLayoutRect(index);
    return QRect(r.left + preview.OffsetX(), r.top + preview.OffsetY(), r.width(), r.height());
}

// The panel point over a point of a page, in page pixels at 100 % inside
// its margins.
QPoint pointOnPage(const TKSPreview& preview, int index, int x, int y, int margin)
{
    const QRect page = onScreen(preview, index);
    // The margin is given in thousandths of a millimetre and is converted to pixels at 100 %. The
    // margin plus the point is then scaled by the zoom and rounded half-even. At zoom 1, the point
    // (100, 100) lands at page.left + m + 100, page.top + m + 100.
    const int m = toScreenPixels(margin, ksutMMThousandths);
    return {page.left() + roundHalfEven((m + x) * preview.ZoomFactor()),
            page.top() + roundHalfEven((m + y) * preview.ZoomFactor())};
}

} // namespace

// QtTest runs initTestCase once, then each private slot in declaration order, all in one process.
// State such as installed hooks lasts from one slot into the next.
class PreviewControlTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The engine and the report windows are set up once, before any test slot creates a report
        // or a preview.
        ensureEngine();
        InstallReportWindows();
    }

    void pageSizeMatchesTheEngineConversion()
    {
        // The layout numbers below use kA4Width and kA4Height as the page's size at 100 %. This
        // slot ties those constants to the engine's own conversion of page 0 and to the paper's
        // width.
        PagesReport pages({1});
        const graphics::Size size = TKSPreview::PagePixels(pages.report.EndPages, 0);
        QCOMPARE(size.cx, kA4Width);
        QCOMPARE(size.cy, kA4Height);
        QCOMPARE(size.cx, pages.paper->PaperWidthInPixels());
    }

    void layoutAtOneHundredPercent_data()
    {
        // Each row gives a drawing-panel width and the rectangles expected for three pages at 100
        // %. Pages are separated from each other and from the panel's edges by 10 pixels.
        QTest::addColumn<int>("panelWidth");
        QTest::addColumn<QList<QRect>>("expected");
        const int w = kA4Width, h = kA4Height;
        // Narrower than a page: one page per row at x = 10.
        QTest::newRow("narrow") << 700 << QList<QRect>{{10, 10, w, h}, {10, 20 + h, w, h}, {10, 30 + 2 * h, w, h}};
        // Wider than a page but not two: single pages are centred.
        const int centred = (1000 - w) / 2;
        QTest::newRow("centred") << 1000
                                 << QList<QRect>{{centred, 10, w, h}, {centred, 20 + h, w, h},
                                                 {centred, 30 + 2 * h, w, h}};
        // Two pages fit in a row; the third starts the next row.
        QTest::newRow("two per row") << 1700
                                     << QList<QRect>{{10, 10, w, h}, {20 + w, 10, w, h}, {10, 20 + h, w, h}};
    }

    void layoutAtOneHundredPercent()
    {
        QFETCH(int, panelWidth);
        QFETCH(QList<QRect>, expected);
        // Three pages are shown. The expectations treat the last size as the drawing panel's
        // (panelWidth by 600), and the window is 40 pixels wider.
        PreviewedPages host({3}, {panelWidth + 40, 700}, {panelWidth, 600});
        QCOMPARE(host.preview.Zoom(), 100.0);
        for (int i = 0; i < expected.size(); ++i) {
            const graphics::Rect r = host.preview.PageLayoutRect(i);
            QCOMPARE(QRect(r.left, r.top, r.width(), r.height()), expected[i]);
        }
        // Finds the farthest page edge. The scroll ranges must reach it plus one trailing 10-pixel
        // gap. In the narrow row the bottom is 30 + 3h, so the vertical maximum is 40 + 3h.
        int bottom = 0, right = 0;
        for (const QRect& r : expected) {
            bottom = std::max(bottom, r.y() + r.height());
            right = std::max(right, r.x() + r.width());
        }
        QCOMPARE(host.preview.VertScrollBar().Max(), bottom + 10);
        QCOMPARE(host.preview.HorzScrollBar().Max(), right + 10);
        // One large step scrolls by the panel's full height of 600.
        QCOMPARE(host.preview.VertScrollBar().LargeChange(), 600);
    }

    void fitModes()
    {
        // Four pages in a 600 × 500 drawing panel, so each fit mode's factor can be checked
        // against these sizes.
        PreviewedPages host({4}, {640, 540}, {600, 500});

        host.preview.ZoomPageWidth();
        // Page width leaves a 10-pixel gap on each side, giving a factor of (600 − 20) / kA4Width,
        // and the page starts at x = 10.
        QCOMPARE(host.preview.ZoomFactor(), (600.0 - 20) / kA4Width);
        QCOMPARE(host.preview.PageLayoutRect(0).left, 10);

        host.preview.ZoomOnePage();
        // One page fits the height the same way: (500 − 20) / kA4Height. That makes the scaled
        // page exactly 480 pixels tall.
        QCOMPARE(host.preview.ZoomFactor(), (500.0 - 20) / kA4Height);
        QCOMPARE(host.preview.PageLayoutRect(0).height(), 480);

        // Two pages share a row however narrow the panel: the factor makes them fit.
        host.preview.ZoomTwoPages();
        // Two pages in a row need three gaps, so the factor is (600 − 30) / (2·kA4Width). The
        // second page starts at 10 + w + 10, and the third starts the next row 10 pixels below the
        // first row.
        const double factor = (600.0 - 30) / (2 * kA4Width);
        QCOMPARE(host.preview.ZoomFactor(), factor);
        const int w = roundHalfEven(kA4Width * factor);
        QCOMPARE(host.preview.PageLayoutRect(0).left, 10);
        QCOMPARE(host.preview.PageLayoutRect(1).left, 20 + w);
        QCOMPARE(host.preview.PageLayoutRect(1).top, 10);
        QCOMPARE(host.preview.PageLayoutRect(2).top, 20 + roundHalfEven(kA4Height * factor));

        // Back to a percentage: the factor is the saved one.
        host.preview.SetZoomPercent(50);
        // Setting a percentage leaves the fit mode. The factor is kept in SavedZoom as 0.5, and
        // pages scale to half width, rounded half-even.
        QCOMPARE(host.preview.ZoomMode(), pzDefault);
        QCOMPARE(host.preview.SavedZoom, 0.5);
        QCOMPARE(host.preview.PageLayoutRect(0).width(), roundHalfEven(kA4Width * 0.5));
    }

    void nextPageAdvancesInTwoPageMode()
    {
        // Five pages in two-page mode. Each NextPage is expected to move one page, not a pair: 1 →
        // 2 → 3. The page counter follows.
        PreviewedPages host({5}, {640, 540});
        host.preview.ZoomTwoPages();
        host.preview.NextPage();
        QCOMPARE(host.preview.CurrentPage(), 2);
        host.preview.NextPage();
        QCOMPARE(host.preview.CurrentPage(), 3);
        QCOMPARE(host.preview.StatusText(0), gbk("页 3/5"));
    }

    void pagesBeyondTwoThousandPixelsAreNotDrawn()
    {
        // 150 pages at 10 % in a 2500-pixel-tall panel. Pages whose top lies below y = 2000 are
        // neither marked visible nor painted, although they are inside the panel. The loop stops
        // at pages below the panel.
        PreviewedPages host({150}, {540, 2600}, {500, 2500});
        host.preview.SetZoomPercent(10);
        const QImage image = host.grab();
        int drawn = 0;
        for (int i = 0; i < 150; ++i) {
            const QRect r = onScreen(host.preview, i);
            if (r.top() > 2500)
                break;
            const bool expected = r.top() <= 2000;
            QCOMPARE(host.panel().PageVisible(i), expected);
            // A drawn page shows white paper at its centre. An undrawn page shows the background.
            QCOMPARE(image.pixel(r.center()) == rgb(255, 255, 255), expected);
            drawn += expected;
        }
        // Pages are laid out in index order, so the drawn ones are the first `drawn` indices, and
        // the next index must not be visible.
        QVERIFY(drawn > 5);
        QVERIFY(!host.panel().PageVisible(drawn));
    }

    void statusFollowsTheLineBelowTheTop()
    {
        PreviewedPages host({10}, {900, 640});
        QCOMPARE(host.preview.StatusText(0), gbk("页 1/10"));
        int changes = 0;
        // Counts OnPageChanged notifications, to show that scrolling onto a new page raises the
        // event.
        host.preview.OnPageChanged.code = [&](objectmodel::Object*, objectmodel::EventArgs&) { ++changes; };
        // Worked numbers, taking the view's top as T. At T = top3 − 10 the test line is at top3 +
        // 1, inside page 3. At top3 − 11 it is exactly top3, the page's edge, so page 3 stays
        // current. At top3 − 25 it is top3 − 14, inside page 2, whose bottom is 10 pixels above
        // top3.
        const int top3 = host.preview.PageLayoutRect(2).top;
        // The line 11 pixels below the view's top must lie strictly inside a page.
        host.preview.VertScrollBar().SetPosition(top3 - 10);
        QCOMPARE(host.preview.CurrentPage(), 3);
        QCOMPARE(host.preview.StatusText(0), gbk("页 3/10"));
        QVERIFY(changes > 0);
        // In the gap between pages nothing changes.
        host.preview.VertScrollBar().SetPosition(top3 - 11);
        QCOMPARE(host.preview.CurrentPage(), 3);
        host.preview.VertScrollBar().SetPosition(top3 - 25);
        QCOMPARE(host.preview.CurrentPage(), 2);
        // Horizontal scrolling leaves the current page alone.
        host.preview.HorzScrollBar().SetPosition(50);
        QCOMPARE(host.preview.CurrentPage(), 2);
        // The horizontal offset is the negated scroll position, which is what onScreen relies on.
        QCOMPARE(host.preview.OffsetX(), -host.preview.HorzScrollBar().Position());
    }

    void currentPageIsClampedAndScrolledTo()
    {
        PreviewedPages host({10}, {900, 640});
        // Going to page 4 scrolls so that page index 3 sits 10 pixels below the view's top. Page
        // numbers are clamped to 1..10, and a clamped value still scrolls to that page.
        host.preview.SetCurrentPage(4);
        QCOMPARE(host.preview.VertScrollBar().Position(), host.preview.PageLayoutRect(3).top - 10);
        host.preview.SetCurrentPage(0);
        QCOMPARE(host.preview.CurrentPage(), 1);
        host.preview.SetCurrentPage(15);
        QCOMPARE(host.preview.CurrentPage(), 10);
        QCOMPARE(host.preview.VertScrollBar().Position(), host.preview.PageLayoutRect(9).top - 10);
        QCOMPARE(host.preview.StatusText(0), gbk("页 10/10"));
        // Page 1's layout top is 10, so scrolling to it the same way yields position 0.
        host.preview.FirstPage();
        QCOMPARE(host.preview.VertScrollBar().Position(), 0);
    }

    void onlyVisiblePagesKeepTheirObjects()
    {
        // Painting loads the objects of the pages it draws. After jumping to the last page and
        // painting again, exactly the visible pages keep loaded objects, and page 0's objects are
        // released.
        PreviewedPages host({8}, {900, 640});
        host.grab();
        QVERIFY(host.report.EndPages.Page(0)->LoadedPage());
        host.preview.LastPage();
        host.grab();
        for (int i = 0; i < 8; ++i)
            QCOMPARE(host.report.EndPages.Page(i)->LoadedPage() != nullptr, host.panel().PageVisible(i));
        QVERIFY(host.report.EndPages.Page(7)->LoadedPage());
        QVERIFY(!host.report.EndPages.Page(0)->LoadedPage());
    }

    void hyperlinks_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("opened");
        // A link starting with '@' is expected to jump to the page made of the digits it contains.
        // So "@ page 1,2." gives 12, and "@next" has no digits and stays on page 1. '#' anchors do
        // nothing. Any other link goes to the shell.
        QTest::newRow("jump") << "@12" << 12 << "";
        QTest::newRow("jump with text and separators") << "@ page 1,2." << 12 << "";
        QTest::newRow("not a number") << "@next" << 1 << "";
        QTest::newRow("anchor") << "#top" << 1 << "";
        QTest::newRow("address") << "http://example.com/a" << 1 << "http://example.com/a";
    }

    void hyperlinks()
    {
        QFETCH(QString, url);
        QFETCH(int, page);
        QFETCH(QString, opened);
        const std::string link = url.toStdString();
        std::string shell;
        // The hook records the shell target instead of opening it. It is cleared before the
        // comparisons, so a failing check cannot leave it installed for later slots.
        SetShellOpenHook([&](const std::string& target) { shell = target; });
        // Fifteen pages, so a jump to page 12 is possible. Only the first page carries the linked
        // object; the others are empty.
        PreviewedPages host({15, [&](int i) {
                                 return i == 0 ? std::vector<ObjectSpec>{{"Link", 20000, 20000, 40000, 10000, "link", link}}
                                               : std::vector<ObjectSpec>{};
                             }},
                            {900, 640});
        host.grab();
        // A point 100 pixels inside page 1's 10000 margin, expected to fall on the object.
        // Hovering sets the hover view, puts the link in status field 1 and shows the
        // pointing-hand cursor.
        const QPoint at = pointOnPage(host.preview, 0, 100, 100, 10000);
        QTest::mouseMove(&host.panel(), at);
        QCOMPARE(host.panel().HoverView() != nullptr, true);
        QCOMPARE(host.preview.StatusText(1), link);
        QCOMPARE(host.panel().cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseClick(&host.panel(), Qt::LeftButton, {}, at);
        SetShellOpenHook({});
        QCOMPARE(host.preview.CurrentPage(), page);
        QCOMPARE(QString::fromStdString(shell), opened);
        // Away from the object: no link, default cursor.
        host.preview.FirstPage();
        host.grab();
        QTest::mouseMove(&host.panel(), pointOnPage(host.preview, 0, 400, 400, 10000));
        QVERIFY(!host.panel().HoverView());
        QCOMPARE(host.preview.StatusText(1), std::string());
    }

    void objectClickHandlersAndModifiedWriteBack()
    {
        // Each of three pages carries a "Price" object whose text is "old". Only page 1's copy is
        // edited below, to tell a write-back apart from a shared change.
        PreviewedPages host(
            {3, [](int) { return std::vector<ObjectSpec>{{"Price", 20000, 20000, 40000, 10000, "old", {}}}; }},
            {900, 640});
        TKSReport& report = host.report;
        std::vector<int> buttons;
        // The handler records args[1], edits the hovered object's text and sets args[3] to true.
        // The checks below show the edited page stored back afterwards.
        report.OnObjectClick.code = [&](objectmodel::Object*, objectmodel::EventArgs& args) {
            buttons.push_back(args[1].toInteger());
            host.panel().HoverView()->Memo = {"new"};
            args[3] = values::Variant(true);
        };
        host.grab();
        const QPoint at = pointOnPage(host.preview, 0, 100, 100, 10000);
        QTest::mouseMove(&host.panel(), at);
        // The handler takes the press, so the panel must not enter drag mode.
        QTest::mousePress(&host.panel(), Qt::LeftButton, {}, at);
        // A handled click does not start dragging the pages.
        QVERIFY(!host.panel().Dragging());
        QTest::mouseRelease(&host.panel(), Qt::LeftButton, {}, at);
        // A single left click is reported once, with 0 in args[1].
        QCOMPARE(buttons, std::vector<int>{0});
        // FreePage drops the loaded copy, so LoadPage reads the stored page and shows whether the
        // edit was written back. Page 2 keeps "old".
        report.EndPages.FreePage(0);
        const TKSReportPage* stored = report.EndPages.LoadPage(0, false);
        QCOMPARE(stored->FindObject("Price")->Memo, std::vector<std::string>{"new"});
        QCOMPARE(report.EndPages.LoadPage(1, false)->FindObject("Price")->Memo, std::vector<std::string>{"old"});
    }

    void draggingMovesThePages()
    {
        PreviewedPages host({3}, {700, 500});
        host.grab();
        // Dragging from (300, 300) to (280, 200) moves the pages with the mouse. The scroll
        // positions grow by the distance moved: 100 down and 20 across.
        QTest::mousePress(&host.panel(), Qt::LeftButton, {}, QPoint(300, 300));
        QVERIFY(host.panel().Dragging());
        QTest::mouseMove(&host.panel(), QPoint(280, 200));
        QCOMPARE(host.preview.VertScrollBar().Position(), 100);
        QCOMPARE(host.preview.HorzScrollBar().Position(), 20);
        QTest::mouseRelease(&host.panel(), Qt::LeftButton, {}, QPoint(280, 200));
        QVERIFY(!host.panel().Dragging());
    }

    void outlineLevelsMakeATree()
    {
        PagesReport pages({4});
        TKSReport& report = pages.report;
        // An outline entry is caption, zero-based page, a third field and level, joined by '\x01'.
        // Levels 0, 1, 1, 2, 0 nest B and C under A and D under C, with E at the top level again.
        auto entry = [](const char* caption, int page, int level) {
            return std::string(caption) + '\x01' + std::to_string(page) + '\x01' + "0" + '\x01'
                   + std::to_string(level);
        };
        report.EndPages.Outline = {entry("A", 0, 0), entry("B", 1, 1), entry("C", 2, 1), entry("D", 2, 2),
                                   entry("E", 3, 0)};
        // Connecting builds the outline tree from the report's entries, and the tree is shown when
        // there are any.
        HostedPreview host(900, 640);
        host.preview.Connect(&report);
        QTreeWidget& tree = host.preview.OutlineTree();
        QVERIFY(host.preview.OutlineVisible());
        QCOMPARE(tree.topLevelItemCount(), 2);
        QTreeWidgetItem* a = tree.topLevelItem(0);
        QCOMPARE(a->text(0), QString("A"));
        QCOMPARE(a->childCount(), 2);
        QCOMPARE(a->child(0)->childCount(), 0);
        QCOMPARE(a->child(1)->text(0), QString("C"));
        QCOMPARE(a->child(1)->childCount(), 1);
        QCOMPARE(a->child(1)->child(0)->text(0), QString("D"));
        QCOMPARE(tree.topLevelItem(1)->text(0), QString("E"));
        QVERIFY(a->isExpanded() && a->child(1)->isExpanded());

        // C's page field is 2 (zero-based), so clicking it makes page 3 current.
        host.preview.OutlineClicked(a->child(1));
        QCOMPARE(host.preview.CurrentPage(), 3);
        // The page's top lands 10 pixels below the view's top; the entry's place
        // (its top margin at this zoom) a little further.
        const int top = host.preview.PageLayoutRect(2).top;
        // The position is the page top less 10, plus the 10000 margin in pixels, plus 5.
        QCOMPARE(host.preview.VertScrollBar().Position(), top - 10 + toScreenPixels(10000, ksutMMThousandths) + 5);

        // Without entries there is no outline to show.
        report.EndPages.Outline.clear();
        host.preview.Connect(&report);
        QVERIFY(!host.preview.OutlineVisible());
    }

    void paintedPixels()
    {
        // Two pages with no objects and 20000 margins, in a 900 × 600 panel. The pixels below come
        // from the frame, the shadow and the margin marks alone.
        PreviewedPages host({.count = 2, .objectsOf = [](int) { return std::vector<ObjectSpec>{}; }, .margin = 20000},
                            {900, 640}, {900, 600});
        const QImage image = host.grab();
        const QRect page = onScreen(host.preview, 0);
        const QRgb gray = rgb(128, 128, 128), white = rgb(255, 255, 255), black = rgb(0, 0, 0);
        // Outside the pages the panel shows grey background.
        QCOMPARE(image.pixel(3, 3), gray);
        // The page's left, right and top edges are drawn in black.
        QCOMPARE(image.pixel(page.left(), page.top() + 50), black);
        QCOMPARE(image.pixel(page.right(), page.top() + 50), black);
        QCOMPARE(image.pixel(page.left() + 50, page.top()), black);
        QCOMPARE(image.pixel(page.left() + 400, page.top() + 300), white);
        // One-pixel shadow along the bottom and right edges, then grey again.
        QCOMPARE(image.pixel(page.right() + 1, page.top() + 50), black);
        QCOMPARE(image.pixel(page.right() + 2, page.top() + 50), gray);
        QCOMPARE(image.pixel(page.right() + 1, page.top() + 1), gray);
        // Margin marks: 20 pixels pointing away from the printable area's corner.
        const int m = toScreenPixels(20000, ksutMMThousandths);
        const QPoint corner(page.left() + m, page.top() + m);
        QCOMPARE(image.pixel(corner.x(), corner.y() - 1), gray);
        QCOMPARE(image.pixel(corner.x(), corner.y() - 19), gray);
        QCOMPARE(image.pixel(corner.x(), corner.y() - 21), white);
        QCOMPARE(image.pixel(corner.x() - 19, corner.y()), gray);
        QCOMPARE(image.pixel(corner.x() + 1, corner.y() + 1), white);
        // The top-right corner lies m pixels in from the page's right edge. Its marks run right
        // and up.
        const int right = page.left() + kA4Width - m;
        QCOMPARE(image.pixel(right + 19, corner.y()), gray);
        QCOMPARE(image.pixel(right, corner.y() - 19), gray);

        // The border option draws the printable area in the border pen.
        host.preview.Options()->DrawBorder = true;
        host.preview.Options()->BorderPen()->style = graphics::PenStyle::Solid;
        host.preview.Options()->BorderPen()->color = graphics::clRed;
        host.preview.RedrawAll(false);
        const QImage bordered = host.grab();
        QCOMPARE(bordered.pixel(corner.x() + 30, corner.y()), rgb(255, 0, 0));
        QCOMPARE(bordered.pixel(right, corner.y() + 30), rgb(255, 0, 0));
        QCOMPARE(bordered.pixel(corner.x() + 30, corner.y() + 1), white);
    }

    void notReadyShowsOnlyTheBackground()
    {
        PreviewedPages host({1}, {900, 640});
        // Not ready: the page's area shows only background.
        host.preview.SetReady(false);
        const QImage image = host.grab();
        QCOMPARE(image.pixel(onScreen(host.preview, 0).center()), rgb(128, 128, 128));
        // The mouse is ignored as well.
        QTest::mousePress(&host.panel(), Qt::LeftButton, {}, QPoint(300, 300));
        QVERIFY(!host.panel().Dragging());
        // The release is sent to match the press, so the panel is not left with a button held.
        QTest::mouseRelease(&host.panel(), Qt::LeftButton, {}, QPoint(300, 300));
    }

    void reportDestroyedWhileShown()
    {
        // The report lives only in the inner scope and is destroyed while connected. Afterwards
        // the preview must have no report and no pages, and painting and NextPage must still run.
        HostedPreview host(900, 640);
        {
            PagesReport pages({2});
            host.preview.Connect(&pages.report);
            host.grab();
        }
        QVERIFY(!host.preview.Report());
        QCOMPARE(host.preview.PageCount(), 0);
        host.grab();
        host.preview.NextPage();
    }

    void reportShowsItsPagesInAnAssignedPreview()
    {
        HostedPreview host(900, 640);
        PagesReport pages({2});
        TKSReport& report = pages.report;
        report.ReportInfo.ReportTitle = "Original";
        // With a preview assigned, ShowPreparedReport shows the pages there, raising
        // OnBeforeShowReport exactly once.
        report.SetPreview(&host.preview);
        int before = 0;
        host.preview.OnBeforeShowReport.code = [&](objectmodel::Object*, objectmodel::EventArgs&) { ++before; };
        report.ShowPreparedReport();
        QCOMPARE(before, 1);
        QCOMPARE(host.preview.Report(), &report);
        QCOMPARE(host.preview.StatusText(0), gbk("页 1/2"));
        // The report information travels back when the preview lets go.
        report.ReportInfo.ReportTitle = "Loaded file";
        host.preview.Disconnect();
        QCOMPARE(report.ReportInfo.ReportTitle, std::string("Original"));
    }

    void rulersFollowTheCurrentPage()
    {
        PagesReport pages({2});
        HostedPreview host(900, 640);
        // The ruler options are set before Connect. QTRY_VERIFY then runs the event loop until the
        // rulers appear.
        host.preview.Options()->RulerVisible = true;
        host.preview.Options()->RulerUnit = ksutMillimeters;
        host.preview.Connect(&pages.report);
        QTRY_VERIFY(host.preview.RulersShown());
        host.grab();
        QCOMPARE(host.preview.HorzRuler().Unit(), int(ksruMillimeters));
        // The horizontal ruler starts at page 1's left edge, and the vertical one is a page's
        // height at 100 %.
        QCOMPARE(host.preview.HorzRuler().Origin(), onScreen(host.preview, 0).left());
        QCOMPARE(host.preview.VertRuler().Length(), kA4Height);
        // The marker is the mouse's distance from the ruler's origin, 40 pixels here.
        QTest::mouseMove(&host.panel(), QPoint(onScreen(host.preview, 0).left() + 40, 100));
        QCOMPARE(host.preview.HorzRuler().Marker(), 40);
    }
};

// Creates the application and runs the slots. The class is declared in this .cpp file, so its moc
// output is included here.
QTEST_MAIN(PreviewControlTest)
#include "gui_preview_control.moc"
