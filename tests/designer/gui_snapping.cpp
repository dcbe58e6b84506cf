// Dragging and sizing objects on the designer's page: the moving objects
// meet the edges and centres of the others and the band edges near them,
// guide lines show while the mouse is down and go when it is let go, and
// each drag stays one undo step. Alt or the switched-off option leaves
// only the grid.
#include "designer/designer_fixture.h"

#include <QMouseEvent>

using namespace designer;
using namespace designer_tests;

namespace {

// A mouse move with the left button down and the modifiers given.
void moveHeld(QWidget* widget, QPoint to, Qt::KeyboardModifiers modifiers = {})
{
    QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(widget->mapToGlobal(to)), Qt::NoButton,
                     Qt::LeftButton, modifiers);
    QApplication::sendEvent(widget, &move);
}

int pixels(int um) { return int(std::lround(um * 96.0 / 25400.0)); }

} // namespace

class SnappingTest : public QObject {
    Q_OBJECT

private:
    // A master-data band 170 px high with memo A (200 px wide, 30 px below
    // the band's top) and memo B (80 px wide, lower and to the right).
    struct Page {
        Shown shown;
        TKSCustomBandView* band = nullptr;
        TKSView* a = nullptr;
        TKSView* b = nullptr;

        Page()
        {
            // Room for the objects without scrolling: the mouse reaches what is shown.
            shown.window->resize(1400, 900);
            shown.clickBand(ksbtMasterData);
            band = &shown.band(ksbtMasterData);
            const QRectF strip = shown.canvas().widgetRect(*band);
            shown.drag(QPointF(strip.center().x(), strip.bottom()).toPoint(),
                       QPointF(strip.center().x(), strip.top() + 170).toPoint());
            a = &shown.drawIn(*band, ObjectKind::Memo, 100, 200, 30, 40);
            b = &shown.drawIn(*band, ObjectKind::Memo, 380, 80, 100, 40);
            // Without the grid a drag moves by whole pixels; the object lines do the rest.
            shown.window->action("snap")->trigger();
            QVERIFY(!shown.window->surface().snapToGrid);
        }
    };

private Q_SLOTS:
    void initTestCase()
    {
        startDesigner();
    }

    void movingMeetsTheLinesNearIt_data()
    {
        QTest::addColumn<QString>("line");  // which line of B should meet which target
        QTest::addColumn<int>("offset");    // pixels B lands away from it without the pull
        QTest::addColumn<bool>("pulled");
        QTest::newRow("left to left") << "left" << 3 << true;
        QTest::newRow("left to left, from the other side") << "left" << -4 << true;
        QTest::newRow("centre to centre") << "centre" << -2 << true;
        QTest::newRow("right to left") << "rightToLeft" << 4 << true;
        QTest::newRow("top to the band's top") << "bandTop" << 3 << true;
        QTest::newRow("too far to pull") << "left" << 30 << false;
    }

    void movingMeetsTheLinesNearIt()
    {
        QFETCH(QString, line);
        QFETCH(int, offset);
        QFETCH(bool, pulled);
        Page p;
        TKSView& a = *p.a;
        TKSView& b = *p.b;
        const int bLeft = b.umLeft, bTop = b.umTop;
        const int aRight = a.umLeft + a.umWidth, aCentre = a.umLeft + a.umWidth / 2;

        // Where B's line is to go (um) and how far the mouse moves for it (pixels).
        QPoint by;
        int target = 0;
        bool vertical = true;
        if (line == "left") {
            target = a.umLeft;
            by = QPoint(pixels(a.umLeft - bLeft) + offset, 0);
        } else if (line == "centre") {
            target = aCentre;
            by = QPoint(pixels(aCentre - (bLeft + b.umWidth / 2)) + offset, 0);
        } else if (line == "rightToLeft") {
            target = a.umLeft;
            by = QPoint(pixels(a.umLeft - (bLeft + b.umWidth)) - offset, 0);
        } else {
            vertical = false;
            target = p.band->umTop;
            // Sideways too, well clear of A's lines.
            by = QPoint(pixels(aRight - bLeft) + 60, pixels(p.band->umTop - bTop) + offset);
        }
        const QPoint from = p.shown.at(b);
        QTest::mousePress(&p.shown.canvas(), Qt::LeftButton, {}, from);
        moveHeld(&p.shown.canvas(), from + by / 2);
        moveHeld(&p.shown.canvas(), from + by);

        const auto& guides = p.shown.canvas().guides();
        bool guideOnTarget = false;
        for (const SnapGuide& g : guides)
            guideOnTarget = guideOnTarget || (g.vertical == vertical && g.position == target);
        QCOMPARE(guideOnTarget, pulled);
        if (!pulled)
            QVERIFY(guides.empty());

        QTest::mouseRelease(&p.shown.canvas(), Qt::LeftButton, {}, from + by);
        QVERIFY(p.shown.canvas().guides().empty());
        if (line == "left")
            QCOMPARE(b.umLeft == target, pulled);
        else if (line == "centre")
            QCOMPARE(b.umLeft + b.umWidth / 2, target);
        else if (line == "rightToLeft")
            QCOMPARE(b.umLeft + b.umWidth, target);
        else
            QCOMPARE(b.umTop, target);
        if (!pulled)
            QVERIFY(std::abs(b.umLeft - (a.umLeft + toMMThousandths(offset, ksutScreenPixels))) <
                    toMMThousandths(1, ksutScreenPixels));

        // One drag, one undo step (the objects are made again from the step).
        const std::string name = b.Name();
        p.shown.window->undo();
        TKSView* again = p.shown.document().report().FindObject(name);
        QVERIFY(again);
        QCOMPARE(again->umLeft, bLeft);
        QCOMPARE(again->umTop, bTop);
    }

    void sizingMeetsTheLinesNearTheDraggedEdge()
    {
        Page p;
        TKSView& a = *p.a;
        TKSView& b = *p.b;
        const int aRight = a.umLeft + a.umWidth;
        // B moved under A first, its right edge well short of A's.
        p.shown.drag(p.shown.at(b), p.shown.at(b) + QPoint(pixels(a.umLeft - b.umLeft) + 1, 0));
        QCOMPARE(b.umLeft, a.umLeft);
        const int left = b.umLeft;

        const QRectF r = p.shown.canvas().widgetRect(b);
        const QPoint handle = QPointF(r.right(), r.center().y()).toPoint();
        const QPoint to = handle + QPoint(pixels(aRight - (b.umLeft + b.umWidth)) - 3, 0);
        QTest::mousePress(&p.shown.canvas(), Qt::LeftButton, {}, handle);
        moveHeld(&p.shown.canvas(), (handle + to) / 2);
        moveHeld(&p.shown.canvas(), to);
        QVERIFY(!p.shown.canvas().guides().empty());
        QCOMPARE(b.umLeft + b.umWidth, aRight);
        QTest::mouseRelease(&p.shown.canvas(), Qt::LeftButton, {}, to);
        QVERIFY(p.shown.canvas().guides().empty());
        QCOMPARE(b.umLeft, left);  // the other edge stays
        QCOMPARE(b.umLeft + b.umWidth, aRight);
    }

    void altOrTheOptionOffLeavesOnlyTheGrid()
    {
        for (bool byOption : {false, true}) {
            Page p;
            TKSView& a = *p.a;
            TKSView& b = *p.b;
            if (byOption)
                p.shown.window->action("snapObjects")->trigger();
            QCOMPARE(p.shown.window->surface().snapToObjects, !byOption);
            const Qt::KeyboardModifiers modifiers = byOption ? Qt::NoModifier : Qt::AltModifier;
            const QPoint from = p.shown.at(b);
            const QPoint to = from + QPoint(pixels(a.umLeft - b.umLeft) + 3, 0);
            QTest::mousePress(&p.shown.canvas(), Qt::LeftButton, {}, from);
            moveHeld(&p.shown.canvas(), to, modifiers);
            QVERIFY(p.shown.canvas().guides().empty());
            QTest::mouseRelease(&p.shown.canvas(), Qt::LeftButton, modifiers, to);
            QVERIFY(b.umLeft != a.umLeft);
        }
    }
};

QTEST_MAIN(SnappingTest)
#include "gui_snapping.moc"
