// The engine's toolbar widgets and scroll box: clamping and events of the
// scroll bars, platform scroll requests, toggle groups, the zoom combo box's
// typed text, file dialog filters, the colour picker.
#include "widgets/colorpicker.h"
#include "widgets/combobox97.h"
#include "widgets/filedialog.h"
#include "widgets/ruler.h"
#include "widgets/scrollbox.h"
#include "widgets/toolbar.h"

#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QtTest>

class WidgetsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row gives the bar's max, its page size (the large change), the position asked for and
    // the position expected; the upper bound is max less the large change, so 95 becomes 100 - 10
    // = 90 and 700 becomes 1000 - 600 = 400, while for max 5 and large 10 the bound 5 - 10 = -5
    // lies below 0 and the lower bound 0 wins.
    void positionIsClamped_data()
    {
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("large");
        QTest::addColumn<int>("set");
        QTest::addColumn<int>("position");
        QTest::newRow("inside") << 100 << 10 << 40 << 40;
        QTest::newRow("above max - large change") << 100 << 10 << 95 << 90;
        QTest::newRow("below min") << 100 << 10 << -5 << 0;
        QTest::newRow("empty range: the lower bound wins") << 5 << 10 << 3 << 0;
        QTest::newRow("page size as large change") << 1000 << 600 << 700 << 400;
    }

    // The page size also becomes the Qt slider's page step, and OnScroll reports only a change of
    // position, so a request that clamps back to the starting 0 raises no event.
    void positionIsClamped()
    {
        QFETCH(int, max);
        QFETCH(int, large);
        QFETCH(int, set);
        QFETCH(int, position);
        TKSScrollBox box;
        TKSScrollBar& bar = box.VertScrollBar();
        bar.SetMax(max);
        bar.SetPageSize(large);
        std::vector<TKSScrollBarKind> events;
        box.OnScroll = [&](TKSScrollBarKind kind) { events.push_back(kind); };
        bar.SetPosition(set);
        QCOMPARE(bar.Position(), position);
        QCOMPARE(bar.Bar()->value(), position);
        QCOMPARE(bar.Bar()->pageStep(), large);
        // The bar starts at 0, so exactly one event is expected when the clamped position differs
        // from 0 and none when it stays there.
        QCOMPARE(events.size(), std::size_t(position != 0));
        // Setting the same position again raises nothing.
        bar.SetPosition(set);
        QCOMPARE(events.size(), std::size_t(position != 0));
    }

    // Checks the bar defaults and that OnScroll names the bar that moved: the horizontal one
    // first, then the vertical one.
    void defaultsAndKinds()
    {
        TKSScrollBox box;
        TKSScrollBar& h = box.HorzScrollBar();
        QCOMPARE(h.Min(), 0);
        QCOMPARE(h.Max(), 100);
        QCOMPARE(h.Position(), 0);
        QCOMPARE(h.SmallChange(), 1);
        QCOMPARE(h.LargeChange(), 10);
        std::vector<TKSScrollBarKind> events;
        box.OnScroll = [&](TKSScrollBarKind kind) { events.push_back(kind); };
        h.SetPosition(5);
        box.VertScrollBar().SetPosition(7);
        QCOMPARE(events, (std::vector<TKSScrollBarKind>{kssbHorizontal, kssbVertical}));
    }

    // Starting at 50 with max 200, small change 3 and large change 20: a line step gives 53 or 47,
    // a page step gives 70 or 30, and the bottom is 180, which is 200 less the large change, the
    // same bound positionIsClamped checks.
    void platformRequests_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("position");
        QTest::newRow("line down") << int(QAbstractSlider::SliderSingleStepAdd) << 53;
        QTest::newRow("line up") << int(QAbstractSlider::SliderSingleStepSub) << 47;
        QTest::newRow("page down") << int(QAbstractSlider::SliderPageStepAdd) << 70;
        QTest::newRow("page up") << int(QAbstractSlider::SliderPageStepSub) << 30;
        QTest::newRow("top") << int(QAbstractSlider::SliderToMinimum) << 0;
        QTest::newRow("bottom") << int(QAbstractSlider::SliderToMaximum) << 180;
    }

    void platformRequests()
    {
        QFETCH(int, action);
        QFETCH(int, position);
        TKSScrollBox box;
        TKSScrollBar& bar = box.VertScrollBar();
        bar.SetMax(200);
        bar.SetSmallChange(3);
        bar.SetLargeChange(20);
        bar.SetPosition(50);
        int events = 0;
        box.OnScroll = [&](TKSScrollBarKind) { ++events; };
        // A Qt slider action stands for a platform scroll request; each action must move the
        // engine position and the Qt value together and raise one OnScroll.
        bar.Bar()->triggerAction(static_cast<QAbstractSlider::SliderAction>(action));
        QCOMPARE(bar.Position(), position);
        QCOMPARE(bar.Bar()->value(), position);
        QCOMPARE(events, 1);
    }

    // Dragging the thumb only moves the Qt slider position, so HandleAction(SliderMove) is called
    // to take it over; 250 lies inside 0..400 and stays unchanged.
    void trackingTheThumb()
    {
        TKSScrollBox box;
        TKSScrollBar& bar = box.HorzScrollBar();
        bar.SetMax(500);
        bar.SetPageSize(100);
        bar.Bar()->setSliderPosition(250);
        bar.HandleAction(QAbstractSlider::SliderMove);
        QCOMPARE(bar.Position(), 250);
    }

    // Buttons a and b share group 2 and may all be up, other is alone in group 3, sticky is in
    // group 4 and may not be all up, and plain is in group 0.
    void toggleGroups()
    {
        TKSToolbar bar;
        auto make = [&](int group, bool allowAllUp) {
            auto* b = new TKSToolbarButton(&bar);
            b->SetGroupIndex(group);
            b->SetAllowAllUp(allowAllUp);
            bar.AddControl(b);
            return b;
        };
        TKSToolbarButton* a = make(2, true);
        TKSToolbarButton* b = make(2, true);
        TKSToolbarButton* other = make(3, true);
        TKSToolbarButton* sticky = make(4, false);
        TKSToolbarButton* plain = make(0, false);
        int clicks = 0;
        a->OnClick = [&] { ++clicks; };
        // Pressing a button in group 2 must leave the down button of group 3 alone.
        other->SetDown(true);
        a->Press();
        QVERIFY(a->Down());
        b->Press();
        QVERIFY(b->Down() && !a->Down());
        QVERIFY(other->Down());
        // Clicking a down button puts it up only when the group allows it.
        b->Press();
        QVERIFY(!b->Down());
        // In a group without all-up, a second press leaves the button down.
        sticky->Press();
        sticky->Press();
        QVERIFY(sticky->Down());
        // SetDown on b releases a just as a press would, but it raises no OnClick: clicks reaches
        // 2 only from the presses of a.
        a->SetDown(true);
        b->SetDown(true);
        QVERIFY(!a->Down());
        a->Press();
        QCOMPARE(clicks, 2);
        // A group-0 button does not stay down after a press.
        plain->Press();
        QVERIFY(!plain->Down());
        // A disabled button does nothing.
        a->setEnabled(false);
        a->Press();
        QCOMPARE(clicks, 2);
    }

    // Text typed in the edit line and confirmed with Return raises OnEnter only; it adds no item
    // and selects none.
    void comboBoxTypedText()
    {
        TKSComboBox97 box;
        box.SetItems({"200%", "100%", "50%"});
        int enters = 0;
        std::vector<int> selected;
        box.OnEnter = [&] { ++enters; };
        box.OnSelect = [&](int i) { selected.push_back(i); };
        box.setEditText(QStringLiteral("33"));
        QTest::keyClick(box.lineEdit(), Qt::Key_Return);
        QCOMPARE(enters, 1);
        QCOMPARE(box.count(), 3);
        QVERIFY(selected.empty());
        // SetText selects the item with the same text; for text matching no item the index is -1
        // and the text is kept as given.
        box.SetText("50%");
        QCOMPARE(box.ItemIndex(), 2);
        box.SetText("33%");
        QCOMPARE(box.ItemIndex(), -1);
        QCOMPARE(box.Text(), std::string("33%"));
        box.SetItemIndex(0);
        QCOMPARE(box.Text(), std::string("200%"));
    }

    // The filter is read as description|pattern pairs, and the unpaired "dangling" at the end is
    // dropped.
    void fileDialogFilters()
    {
        TKSFileDialog dialog(TKSFileDialog::Kind::Open);
        dialog.Filter = "Report (*.ksp)|*.ksp|All|*.*|dangling";
        QCOMPARE(dialog.FilterPairs(), (std::vector<std::pair<std::string, std::string>>{
                                           {"Report (*.ksp)", "*.ksp"}, {"All", "*.*"}}));
        // The hook stands in for the platform dialog: on true the first of Files becomes FileName
        // and the FilterIndex it set is kept; on false Execute fails and Files is emptied.
        SetFileDialogHook([](TKSFileDialog& d) {
            d.Files = {"a.ksp", "b.ksp"};
            d.FilterIndex = 2;
            return true;
        });
        QVERIFY(dialog.Execute());
        QCOMPARE(dialog.FileName, std::string("a.ksp"));
        QCOMPARE(dialog.FilterIndex, 2);
        SetFileDialogHook([](TKSFileDialog&) { return false; });
        QVERIFY(!dialog.Execute());
        QVERIFY(dialog.Files.empty());
        // An empty hook is set again so that later tests get no hook.
        SetFileDialogHook({});
    }

    // SetColor changes the colour quietly, while PickColor and the menu's colour actions both
    // raise OnColorChange.
    void colorPicker()
    {
        TKSColorPickerButton picker(ksptLine);
        int changes = 0;
        picker.OnColorChange = [&] { ++changes; };
        picker.SetColor(graphics::clBlue);
        QCOMPARE(changes, 0);
        picker.PickColor(graphics::clRed);
        QCOMPARE(picker.Color(), graphics::clRed);
        QCOMPARE(changes, 1);
        QVERIFY(picker.menu() && picker.menu()->actions().size() > 16);
        picker.menu()->actions().at(12)->trigger();
        QCOMPARE(picker.Color(), graphics::clBlue);
        QCOMPARE(changes, 2);
    }

    // An out-of-range unit falls back to pixels and a zoom of 0 becomes 1.0; a negative marker is
    // kept, and the ruler must still paint.
    void ruler()
    {
        TKSDesignerRuler ruler(Qt::Horizontal);
        ruler.SetUnit(42);
        QCOMPARE(ruler.Unit(), int(ksruPixels));
        ruler.SetUnit(ksruInches);
        ruler.SetZoom(0);
        QCOMPARE(ruler.Zoom(), 1.0);
        ruler.SetPageExtent(30, 500);
        ruler.SetMarker(-12);
        QCOMPARE(ruler.Marker(), -12);
        ruler.resize(600, 29);
        QVERIFY(!ruler.grab().isNull());
    }
};

QTEST_MAIN(WidgetsTest)
#include "gui_widgets.moc"
