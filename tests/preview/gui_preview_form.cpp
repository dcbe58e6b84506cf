// The preview window driven offscreen: the toolbar a report's PreviewButtons
// show, print commands without printers, page and zoom boxes (with text that
// is no number), the remembered zoom, the key table, opening good, damaged,
// foreign and missing files, saving and exporting, settings, and the modal window.
#include "preview_support.h"

#include "core/exportfilter.h"
#include "platform/gbk.h"
#include "platform/settings.h"
#include "preview/previewform.h"
#include "preview/printers.h"
#include "preview/report_windows_impl.h"
#include "support/captured_boxes.h"
#include "support/preview_windows.h"
#include "support/test_settings.h"
#include "widgets/colorpicker.h"
#include "widgets/combobox97.h"
#include "widgets/edit.h"
#include "widgets/toolbar.h"

#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace preview_test;

namespace {

// Expected window texts are written in UTF-8 and compared with the GBK bytes the window returns.
std::string gbk(const char* utf8) { return platform::utf8ToGbk(utf8); }

// Each TKSPreviewButton value is a bit position, so a list such as {pbZoom, pbExit} becomes (1 <<
// pbZoom) | (1 << pbExit).
unsigned buttons(std::initializer_list<TKSPreviewButton> list)
{
    unsigned set = 0;
    for (TKSPreviewButton b : list)
        set |= 1u << b;
    return set;
}

// A report of a few A4 pages shown in its preview window without waiting.
struct Shown : PagesReport {
    // Set by showModeless in the constructor. windowShowsTheReport checks it before anything else
    // uses it.
    TKSPreviewForm* form = nullptr;

    // The title, buttons and starting zoom are set before the window is shown, because the tests
    // expect the window to start from them. Example: pzOnePage gives a window opened in one-page
    // mode.
    explicit Shown(int pages = 10, unsigned previewButtons = ksPreviewButtonsDefault,
                   TKSPreviewZoom zoom = pzDefault)
        : PagesReport({pages})
    {
        report.ReportInfo.ReportTitle = "Sales";
        report.PreviewButtons = previewButtons;
        report.InitialZoom = zoom;
        form = preview_windows::showModeless(report);
    }
    // Dereferences form, so it needs a window that was shown.
    TKSPreview& preview() { return *form->Preview; }
    void key(int qtKey, Qt::KeyboardModifiers modifiers = {})
    {
        // Keys go to the drawing panel, where the window's key table handles them.
        QTest::keyClick(&preview().DrawPanel(), static_cast<Qt::Key>(qtKey), modifiers);
    }
};

// The toolbar's controls that are not hidden, left to right.
std::vector<QWidget*> shownControls(TKSPreviewForm& form)
{
    // Layout items without a widget, and hidden widgets, are skipped. What remains is what a user
    // sees, in toolbar order.
    std::vector<QWidget*> shown;
    QLayout* row = form.ToolbarPreviewStand->layout();
    for (int i = 0; i < row->count(); ++i)
        if (QWidget* w = row->itemAt(i)->widget(); w && !w->isHidden())
            shown.push_back(w);
    return shown;
}

// Saves a prepared report with `count` pages and the given title, and returns the path in the form
// the file-dialog hook hands back.
std::string writePreparedFile(const QString& path, int count, const char* title)
{
    PagesReport pages({count});
    pages.report.ReportInfo.ReportTitle = title;
    const std::string name = path.toStdString();
    pages.report.SavePreparedReport(name);
    return name;
}

} // namespace

// The temporary folder lasts for the whole run and holds the files that openingFiles, savingFiles
// and the dialog tests write.
class PreviewFormTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString file(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }

private Q_SLOTS:
    void initTestCase()
    {
        // The settings store is isolated before any window reads or writes it. Three printers are
        // the default; by the row names of printCommandsNeedPrinters, that gives one real printer.
        QVERIFY(dir_.isValid());
        isolateSettings();
        ensureEngine();
        InstallReportWindows();
        SetPreviewPrinterCount(3);
    }

    // Runs after each slot, so hooks, command handlers, the remembered zoom and the printer count
    // set by one test do not reach the next.
    void cleanup()
    {
        SetFileDialogHook({});
        PreviewCommandHandlers() = {};
        PreviewLastZoom() = {};
        SetPreviewPrinterCount(3);
    }

    void windowShowsTheReport()
    {
        // Ten pages titled "Sales". The caption joins the window's name and the title with " - ".
        // The window opens maximized and not modal, and the page box starts at "1".
        Shown shown(10);
        QVERIFY(shown.form);
        QCOMPARE(shown.form->Report(), &shown.report);
        QCOMPARE(shown.form->caption(), gbk("预览") + " - Sales");
        QVERIFY(shown.form->widget()->isMaximized());
        QVERIFY(!shown.form->isModal());
        QCOMPARE(shown.form->ToolbarPreviewStand->Caption(), gbk("预览工具栏"));
        QCOMPARE(shown.form->PageBox->Text(), std::string("1"));
        // The zoom box lists ten items, with page width at index 7.
        QCOMPARE(shown.form->CmbZoom->count(), 10);
        QCOMPARE(shown.form->CmbZoom->itemText(7), QString::fromUtf8("页面宽度"));
        QCOMPARE(shown.form->btnFind->toolTip(), QString::fromUtf8("查找文本"));
        QCOMPARE(shown.form->font()->font().name(), gbk("宋体"));
        QCOMPARE(shown.form->font()->font().size(), 9);
        // The window font is expected to be 9-point with charset 134.
        QCOMPARE(shown.form->font()->font().charset(), 134);
    }

    void toolbarFollowsPreviewButtons()
    {
        // Default buttons. A nullptr entry stands for an unnamed separator, which is checked only
        // by its type.
        Shown shown(2, ksPreviewButtonsDefault);
        TKSPreviewForm& f = *shown.form;
        const std::vector<QWidget*> expected{
            f.CmbZoom, f.ZoomSeparator, f.btnOnePage, f.btn100, f.btnPageWidth, nullptr, f.btnTop, f.btnPrev,
            f.PageBox, f.btnNext, f.btnLast, f.FindSeparator, f.btnFind, f.FileSeparator, f.btnOpen, f.btnSave,
            f.btnSaveToXLS, f.btnPrint, nullptr, f.btnPageSetup, f.ExitSeparator, f.btnBorder, f.BorderColorPicker,
            nullptr, f.BtnExit};
        const std::vector<QWidget*> actual = shownControls(f);
        QCOMPARE(actual.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            if (expected[i])
                QCOMPARE(actual[i], expected[i]);
            else
                QVERIFY(dynamic_cast<TKSToolbarSep*>(actual[i]));
        }
        // The design button is off by default. The outline button appears only when the report has
        // outline entries (see outlineButton).
        QVERIFY(f.btnDesign->isHidden());
        QVERIFY(f.btnShowOutline->isHidden());
    }

    // Installing the report windows (as the program and the tool's preview
    // do) puts Qt's own buttons into Chinese.
    void qtButtonsSpeakChinese()
    {
        // The box's standard buttons take these texts because initTestCase installed the report
        // windows.
        QMessageBox box;
        QCOMPARE(box.addButton(QMessageBox::Ok)->text(), QStringLiteral("确定"));
        QCOMPARE(box.addButton(QMessageBox::Cancel)->text(), QStringLiteral("取消"));
    }

    void everyToolbarButtonHasATooltip()
    {
        // Counts every button in the toolbar row and requires each to have a tooltip.
        Shown shown(2);
        QLayout* row = shown.form->ToolbarPreviewStand->layout();
        int buttons = 0;
        for (int i = 0; i < row->count(); ++i) {
            auto* button = qobject_cast<QAbstractButton*>(row->itemAt(i)->widget());
            if (!button)
                continue;
            ++buttons;
            QVERIFY2(!button->toolTip().isEmpty(), qPrintable(QString("button %1").arg(i)));
        }
        QCOMPARE(buttons, 18);  // the 17 toolbar buttons and the colour picker
        QCOMPARE(shown.form->btnBorder->toolTip(), QStringLiteral("显示页面边框"));
    }

    // The export button needs pbSaveToXLS and a registered spreadsheet exporter.
    void exportButtonNeedsASpreadsheetExporter()
    {
        {
            // Clearing only the pbSaveToXLS bit hides the export button.
            Shown without(2, ksPreviewButtonsDefault & ~(1u << pbSaveToXLS));
            QVERIFY(without.form->btnSaveToXLS->isHidden());
        }
        // The spreadsheet exporter is unregistered, with ownership handed back, and registered
        // again at the end, so later slots still have it.
        TKSExportFilter* exporter = SpreadsheetExporter();
        QVERIFY(exporter);
        std::unique_ptr<TKSExportFilter> kept = UnregisterExportFilter(exporter);
        {
            // With no exporter the button stays hidden, even with pbSaveToXLS set. Calling its
            // handler directly opens no dialog either. The hook counts calls and returns false, a
            // cancelled dialog.
            Shown noExporter(2);
            QVERIFY(noExporter.form->btnSaveToXLS->isHidden());
            int dialogs = 0;
            SetFileDialogHook([&](TKSFileDialog&) { return ++dialogs, false; });
            noExporter.form->SaveToXLSClick();
            QCOMPARE(dialogs, 0);
        }
        RegisterExportFilter(std::move(kept));
    }

    void toolbarWithFewButtons()
    {
        // Only zoom and exit: the find, file and print controls and their separators are hidden.
        // The zoom separator still exists.
        Shown zoomAndExit(2, buttons({pbZoom, pbExit}));
        TKSPreviewForm& f = *zoomAndExit.form;
        for (QWidget* hidden : std::initializer_list<QWidget*>{f.btnFind, f.FindSeparator, f.btnOpen, f.btnSave,
                                                               f.btnPrint, f.btnPageSetup, f.FileSeparator})
            QVERIFY(hidden->isHidden());
        QVERIFY(f.ZoomSeparator);
        QVERIFY(!f.BtnExit->isHidden());

        // With no buttons, the zoom box and exit button are hidden, and the zoom separator is
        // never created (null).
        Shown none(2, 0);
        QVERIFY(none.form->CmbZoom->isHidden());
        QVERIFY(!none.form->ZoomSeparator);
        QVERIFY(none.form->BtnExit->isHidden());
        QVERIFY(none.form->ExitSeparator->isHidden());
        // Hidden buttons' commands do nothing, also from the keyboard.
        int dialogs = 0;
        SetFileDialogHook([&](TKSFileDialog&) { return ++dialogs, false; });
        none.key(Qt::Key_O, Qt::ControlModifier);
        none.key(Qt::Key_S, Qt::ControlModifier);
        none.form->OpenClick();
        QCOMPARE(dialogs, 0);

        // The design button brings its separator with it.
        Shown design(2, buttons({pbDesign}));
        QVERIFY(!design.form->btnDesign->isHidden());
        QVERIFY(!design.form->DesignSeparator->isHidden());
    }

    void printCommandsNeedPrinters_data()
    {
        QTest::addColumn<int>("printers");
        QTest::addColumn<bool>("enabled");
        // By the row names, a count of 2 holds only the engine's own entries. The print commands
        // need the third entry, a real printer.
        QTest::newRow("engine entries only") << 2 << false;
        QTest::newRow("none at all") << 0 << false;
        QTest::newRow("one real printer") << 3 << true;
    }

    void printCommandsNeedPrinters()
    {
        QFETCH(int, printers);
        QFETCH(bool, enabled);
        SetPreviewPrinterCount(printers);
        int prints = 0, currentPagePrints = 0;
        // Ctrl+P prints the report and Ctrl+Alt+P the current page. When printing is disabled the
        // keys reach neither handler.
        PreviewCommandHandlers().Print = [&](TKSPreview&) { ++prints; };
        PreviewCommandHandlers().PrintCurrentPage = [&](TKSPreview&) { ++currentPagePrints; };
        Shown shown(3);
        QCOMPARE(shown.form->btnPrint->isEnabled(), enabled);
        shown.form->PreparePopup();
        QCOMPARE(shown.form->itmPrint->isEnabled(), enabled);
        QCOMPARE(shown.form->itmPrintCurrentPage->isEnabled(), enabled);
        shown.key(Qt::Key_P, Qt::ControlModifier);
        shown.key(Qt::Key_P, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(prints, enabled ? 1 : 0);
        QCOMPARE(currentPagePrints, enabled ? 1 : 0);
    }

    void laterCommandsReachTheirHandlers()
    {
        std::vector<std::string> called;
        auto& handlers = PreviewCommandHandlers();
        // Records which commands reach their handlers and, for FindNext, the search's page.
        handlers.Find = [&](TKSPreview&) { called.push_back("Find"); };
        handlers.FindNext = [&](TKSPreview& p) {
            called.push_back("FindNext page " + std::to_string(p.Search.Page));
        };
        handlers.PageSetup = [&](TKSPreview&) { called.push_back("PageSetup"); };
        Shown shown(5);
        shown.key(Qt::Key_F, Qt::ControlModifier);
        shown.form->btnPageSetup->Press();
        // F3 does nothing while the search text is empty. With text set and page 4 current,
        // FindNext sees Search.Page 3, one less than the page number.
        shown.key(Qt::Key_F3);  // no search text yet: nothing
        shown.preview().Search.Text = "X";
        shown.preview().SetCurrentPage(4);
        shown.key(Qt::Key_F3);
        QCOMPARE(called, (std::vector<std::string>{"Find", "PageSetup", "FindNext page 3"}));
    }

    void pageBox_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("page");
        // Typed text is trimmed and clamped to the last page. Text that is not a number, is empty
        // or overflows leaves page 2, and the box shows it again.
        QTest::newRow("a page") << "7" << 7;
        QTest::newRow("blanks around") << " 7 " << 7;
        QTest::newRow("beyond the last") << "99" << 10;
        QTest::newRow("not a number") << "x" << 2;
        QTest::newRow("empty") << "" << 2;
        QTest::newRow("huge") << "99999999999999999999" << 2;
    }

    void pageBox()
    {
        QFETCH(QString, typed);
        QFETCH(int, page);
        Shown shown(10);
        // Starting on page 2 makes rejected input visible, since it keeps 2 rather than going to
        // page 1.
        shown.preview().SetCurrentPage(2);
        QCOMPARE(shown.form->PageBox->Text(), std::string("2"));
        shown.form->PageBox->setText(typed);
        QTest::keyClick(shown.form->PageBox, Qt::Key_Return);
        QCOMPARE(shown.preview().CurrentPage(), page);
        QCOMPARE(shown.form->PageBox->Text(), std::to_string(page));
    }

    void zoomBox_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<int>("item");
        // A listed percentage selects its item, and one not listed selects none (−1). Text that is
        // not a plain number, "50%" included, gives 100 % and its item, index 2. Typed values are
        // never added, so ten items remain.
        QTest::newRow("a listed percentage") << "75" << 75.0 << 3;
        QTest::newRow("another percentage") << "60" << 60.0 << -1;
        QTest::newRow("with a percent sign") << "50%" << 100.0 << 2;
        QTest::newRow("not a number") << "big" << 100.0 << 2;
    }

    void zoomBox()
    {
        QFETCH(QString, typed);
        QFETCH(double, zoom);
        QFETCH(int, item);
        Shown shown(3);
        // Item 4 is 50 %, and choosing it records 0.5 as the last zoom. Each typed value then
        // starts from 50 %.
        Q_EMIT shown.form->CmbZoom->activated(4);
        QCOMPARE(shown.preview().Zoom(), 50.0);
        QCOMPARE(PreviewLastZoom().Factor, 0.5);
        shown.form->CmbZoom->setEditText(typed);
        QTest::keyClick(shown.form->CmbZoom->lineEdit(), Qt::Key_Return);
        QCOMPARE(shown.preview().Zoom(), zoom);
        QCOMPARE(shown.form->CmbZoom->ItemIndex(), item);
        QCOMPARE(shown.form->CmbZoom->count(), 10);
        // The 100 % button is down only at exactly 100 %.
        QCOMPARE(shown.form->btn100->Down(), zoom == 100.0);
        // The menu's check mark follows the box (100 % when no item is selected).
        shown.form->PreparePopup();
        QVERIFY(shown.form->ZoomItems[static_cast<std::size_t>(item < 0 ? 2 : item)]->isChecked());
    }

    void zoomModesFromTheBoxAndButtons()
    {
        Shown shown(3);
        // Items 7, 8 and 9 are page width, one page and two pages. Mode buttons and box selection
        // follow each other. Menu item 0 is 200 %, and choosing it also updates the box and the
        // remembered factor.
        Q_EMIT shown.form->CmbZoom->activated(7);
        QCOMPARE(shown.preview().ZoomMode(), pzPageWidth);
        QVERIFY(shown.form->btnPageWidth->Down());
        Q_EMIT shown.form->CmbZoom->activated(9);
        QCOMPARE(shown.preview().ZoomMode(), pzTwoPages);
        QCOMPARE(shown.form->CmbZoom->ItemIndex(), 9);
        QVERIFY(!shown.form->btnPageWidth->Down());
        shown.form->btnOnePage->Press();
        QCOMPARE(shown.preview().ZoomMode(), pzOnePage);
        QCOMPARE(shown.form->CmbZoom->ItemIndex(), 8);
        shown.form->ZoomItems[0]->trigger();
        QCOMPARE(shown.preview().Zoom(), 200.0);
        QCOMPARE(shown.form->CmbZoom->ItemIndex(), 0);
        QCOMPARE(PreviewLastZoom().Factor, 2.0);
    }

    void secondWindowStartsWithTheLastZoom()
    {
        {
            // The first window's page-width choice is remembered when the zoom changes, before the
            // window closes.
            Shown first(3);
            first.form->btnPageWidth->Press();
            QCOMPARE(PreviewLastZoom().Mode, pzPageWidth);
            first.form->ExitClick();
        }
        // The second window starts in that mode once ready. Its factor comes from its own panel:
        // (width − 20) / kA4Width.
        Shown second(3);
        QTRY_VERIFY(second.preview().Ready());
        QCOMPARE(second.preview().ZoomMode(), pzPageWidth);
        QVERIFY(second.form->btnPageWidth->Down());
        QCOMPARE(second.form->CmbZoom->ItemIndex(), 7);
        const int pw = second.preview().DrawPanel().width();
        QCOMPARE(second.preview().ZoomFactor(), (pw - 20.0) / kA4Width);

        // A report that asks for its own zoom keeps it.
        Shown onePage(3, ksPreviewButtonsDefault, pzOnePage);
        QCOMPARE(onePage.preview().ZoomMode(), pzOnePage);
        QVERIFY(onePage.form->btnOnePage->Down());
    }

    void keyTable()
    {
        Shown shown(10);
        TKSPreview& p = shown.preview();
        TKSScrollBar& v = p.VertScrollBar();
        TKSScrollBar& h = p.HorzScrollBar();
        // Arrow keys scroll 30 pixels, and Page Up/Down scroll by LargeChange. Zooming to 200 %
        // first gives the horizontal bar a range.
        shown.key(Qt::Key_Down);
        QCOMPARE(v.Position(), 30);
        shown.key(Qt::Key_Up);
        QCOMPARE(v.Position(), 0);
        shown.key(Qt::Key_PageDown);
        QCOMPARE(v.Position(), v.LargeChange());
        shown.key(Qt::Key_PageUp);
        QCOMPARE(v.Position(), 0);
        p.SetZoomPercent(200);
        shown.key(Qt::Key_Right);
        QCOMPARE(h.Position(), 30);
        shown.key(Qt::Key_Left);
        QCOMPARE(h.Position(), 0);
        // Ctrl with Page Down, End, Page Up and Home moves next, last, previous and first.
        // Ctrl+Home leaves the view at the top.
        shown.key(Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(p.CurrentPage(), 2);
        shown.key(Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(p.CurrentPage(), 10);
        shown.key(Qt::Key_PageUp, Qt::ControlModifier);
        QCOMPARE(p.CurrentPage(), 9);
        shown.key(Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(v.Position(), 0);
        // Home and End without Ctrl are not the window's.
        shown.key(Qt::Key_End);
        QCOMPARE(p.CurrentPage(), 1);
        // Escape closes the window.
        shown.key(Qt::Key_Escape);
        QTRY_VERIFY(!preview_windows::shownPreview());
    }

    void ctrlKeysAreSwallowedPlainKeysReachTheFocus()
    {
        Shown shown(10);
        // The window must be active and the box focused before keys reach it.
        QApplication::setActiveWindow(shown.form->widget());
        TKSEdit& box = *shown.form->PageBox;
        box.setFocus();
        QTRY_VERIFY(box.hasFocus());
        // Ctrl+C must not copy the selection, so the clipboard keeps "before". Ctrl+A must not
        // select.
        QApplication::clipboard()->setText(QStringLiteral("before"));
        box.selectAll();
        QTest::keyClick(&box, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
        box.deselect();
        box.end(false);
        QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
        QVERIFY(box.selectedText().isEmpty());
        // With the cursor after "1", plain keys are typed: "1" + "x" + "5" gives "1x5".
        QTest::keyClick(&box, Qt::Key_X);
        QTest::keyClick(&box, Qt::Key_5);
        QCOMPARE(box.Text(), std::string("1x5"));
    }

    void openingFiles()
    {
        CapturedBoxes boxes;
        // A good three-page file titled "Other" and a two-page one. The foreign file holds bytes
        // of another format. The damaged file is the good one without its last 40 bytes.
        const std::string good = writePreparedFile(file("three.ksp"), 3, "Other");
        const std::string two = writePreparedFile(file("two.ksp"), 2, "Two");
        QFile foreign(file("foreign.ksp"));
        QVERIFY(foreign.open(QIODevice::WriteOnly));
        foreign.write("PK\x03\x04 not a report at all, just some bytes of another kind");
        foreign.close();
        QFile whole(QString::fromStdString(good));
        QVERIFY(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        QFile damaged(file("damaged.ksp"));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write(bytes.left(bytes.size() - 40));
        damaged.close();

        Shown shown(10);
        std::vector<std::string> choice;
        std::string filter;
        SetFileDialogHook([&](TKSFileDialog& dialog) {
            filter = dialog.Filter;
            dialog.Files = choice;
            return true;
        });
        // After each failed open, the report must still hold its own ten pages, the same first
        // page and its title, and the preview must be ready.
        const std::string before = shown.report.EndPages.Page(0)->DecompressedBytes();
        auto unchanged = [&] {
            QCOMPARE(shown.report.EndPages.Count(), 10);
            QCOMPARE(shown.report.EndPages.Page(0)->DecompressedBytes(), before);
            QCOMPARE(shown.report.ReportInfo.ReportTitle, std::string("Sales"));
            QVERIFY(shown.preview().Ready());
        };

        // A missing file shows no box and changes nothing. The dialog's filter offers only
        // prepared reports.
        choice = {file("missing.ksp").toStdString()};
        shown.key(Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(filter, gbk("Report 文件") + " (*.ksp)|*.ksp");
        QVERIFY(boxes.shown.empty());
        unchanged();

        // The foreign file shows one not-a-report box under the error caption.
        choice = {file("foreign.ksp").toStdString()};
        shown.form->OpenClick();
        QCOMPARE(boxes.shown.size(), std::size_t(1));
        QCOMPARE(boxes.shown[0].text, gbk("不是Tabellomatics报表文件!"));
        QCOMPARE(boxes.shown[0].caption, gbk("错误"));
        unchanged();

        // The damaged file shows a second error box. The pages loaded so far replace nothing.
        choice = {file("damaged.ksp").toStdString()};
        shown.form->OpenClick();
        QCOMPARE(boxes.shown.size(), std::size_t(2));
        QCOMPARE(boxes.shown[1].caption, gbk("错误"));
        QVERIFY(!boxes.shown[1].text.empty());
        unchanged();

        // Two files chosen together are loaded one after the other: 3 + 2 = 5 pages. The caption
        // takes the first file's title, and PagesFromFile is set.
        choice = {good, two};
        shown.form->OpenClick();
        QCOMPARE(boxes.shown.size(), std::size_t(2));
        QCOMPARE(shown.report.EndPages.Count(), 5);
        QCOMPARE(shown.preview().StatusText(0), gbk("页 1/5"));
        QCOMPARE(shown.form->caption(), gbk("预览") + " - Other");
        QVERIFY(shown.preview().PagesFromFile);
        QVERIFY(shown.preview().Ready());

        // The report gets its own information back when the window goes.
        shown.form->ExitClick();
        QTRY_VERIFY(!preview_windows::shownPreview());
        QTRY_COMPARE(shown.report.ReportInfo.ReportTitle, std::string("Sales"));
    }

    void savingFiles()
    {
        Shown shown(4);
        std::string saveAs = file("saved.txt").toStdString();
        // The dialog returns "saved.txt" without changing the filter index. The expected file is
        // "saved.ksp": the name gets the prepared-report extension, and no .txt file is created.
        SetFileDialogHook([&](TKSFileDialog& dialog) {
            dialog.FileName = saveAs;
            return true;
        });
        shown.key(Qt::Key_S, Qt::ControlModifier);
        QVERIFY(shown.preview().Ready());
        TKSReport reread;
        QVERIFY(reread.LoadPreparedReport(file("saved.ksp").toStdString()));
        QCOMPARE(reread.EndPages.Count(), 4);
        QCOMPARE(reread.ReportInfo.ReportTitle, std::string("Sales"));
        // The filter index used is remembered for later save dialogs.
        QCOMPARE(PreviewLastZoom().SaveFilterIndex, 1);
        QVERIFY(!QFile::exists(file("saved.txt")));
    }

    // The save dialog offers the export filters after prepared reports; an
    // index above 1 exports through the filter under its own extension.
    void exportingFiles()
    {
        Shown shown(3);
        std::string filters;
        int index = 2;
        // Index 2 is the PDF filter, the second entry after prepared reports. The name's extension
        // is replaced by .pdf, and the file starts with "%PDF-".
        SetFileDialogHook([&](TKSFileDialog& dialog) {
            filters = dialog.Filter;
            dialog.FileName = file("pages.txt").toStdString();
            dialog.FilterIndex = index;
            return true;
        });
        shown.form->SaveClick();
        QCOMPARE(filters, gbk("Report 文件 (*.ksp)|*.ksp|PDF 文件 (*.pdf)|*.pdf|Excel 文件 (*.xlsx)|*.xlsx"));
        QVERIFY(shown.preview().Ready());
        QCOMPARE(PreviewLastZoom().SaveFilterIndex, 2);
        QFile pdf(file("pages.pdf"));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.read(5) == "%PDF-");
        QVERIFY(!QFile::exists(file("pages.txt")));

        // Index 3 exports a spreadsheet to "pages.xlsx".
        index = 3;
        shown.form->SaveClick();
        QVERIFY(QFile::exists(file("pages.xlsx")));

        // The export button asks for the spreadsheet's name only.
        SetFileDialogHook([&](TKSFileDialog& dialog) {
            filters = dialog.Filter;
            dialog.FileName = file("button").toStdString();
            return true;
        });
        shown.form->btnSaveToXLS->click();
        QCOMPARE(filters, gbk("Excel 文件 (*.xlsx)|*.xlsx"));
        QVERIFY(QFile::exists(file("button.xlsx")));

        // A failed export shows its message; the preview stays usable.
        CapturedBoxes boxes;
        // The folder does not exist, so the PDF export fails. One message box appears and the
        // preview stays ready.
        SetFileDialogHook([&](TKSFileDialog& dialog) {
            dialog.FileName = file("missing/folder/x.pdf").toStdString();
            dialog.FilterIndex = 2;
            return true;
        });
        shown.form->SaveClick();
        QCOMPARE(boxes.shown.size(), std::size_t(1));
        QVERIFY(shown.preview().Ready());
    }

    // Open and save dialogs start in the folder a file was last opened or
    // saved in, also in a later window; a report's own folder comes first.
    void dialogsStartInTheFolderUsedLast()
    {
        // Clears the stored settings, so the first dialog starts with no folder.
        platform::Settings::userStore().deleteKey("Software\\Marrowind\\Tabellomatics");
        QVERIFY(QDir(dir_.path()).mkpath("kept"));
        const std::string kept = file("kept").toStdString();
        std::string startedIn;
        // Records where each dialog started, and returns a file inside "kept" so that folder
        // becomes the last one used.
        SetFileDialogHook([&](TKSFileDialog& dialog) {
            startedIn = dialog.InitialDir;
            dialog.FileName = kept + "/sheet.ksp";
            return true;
        });
        {
            // The first save starts with no folder. After it, open starts in "kept", and a new
            // window does too.
            Shown first(2);
            first.form->SaveClick();
            QCOMPARE(startedIn, std::string());
            first.form->OpenClick();
            QCOMPARE(startedIn, kept);
            first.form->ExitClick();
            QTRY_VERIFY(!preview_windows::shownPreview());
        }
        {
            Shown second(2);
            second.form->OpenClick();
            QCOMPARE(startedIn, kept);
            second.form->ExitClick();
            QTRY_VERIFY(!preview_windows::shownPreview());
        }
        // The report's PreviewInitialDir is used instead of the remembered folder.
        PagesReport own({1});
        own.report.PreviewInitialDir = dir_.path().toStdString();
        TKSPreviewForm* form = preview_windows::showModeless(own.report);
        QVERIFY(form);
        form->SaveClick();
        QCOMPARE(startedIn, dir_.path().toStdString());
        form->ExitClick();
        QTRY_VERIFY(!preview_windows::shownPreview());
    }

    void settingsAreKeptBetweenWindows()
    {
        // With the stored settings cleared, the border starts off.
        platform::Settings::userStore().deleteKey("Software\\Marrowind\\Tabellomatics");
        {
            Shown first(2);
            QVERIFY(!first.form->btnBorder->Down());
            // Pressing the border button and picking red change the preview's options at once.
            first.form->btnBorder->Press();
            QVERIFY(first.preview().Options()->DrawBorder);
            first.form->BorderColorPicker->PickColor(graphics::clRed);
            QCOMPARE(first.preview().Options()->BorderPen()->color, graphics::clRed);
            first.form->ExitClick();
            QTRY_VERIFY(!preview_windows::shownPreview());
        }
        // Closing wrote the border option and the maximized state to the store.
        platform::Settings store = platform::Settings::userStore();
        QVERIFY(store.readBool("Software\\Marrowind\\Tabellomatics\\DefaultPreviewForm", "DrawBorder", false));
        QVERIFY(store.readBool("Software\\Marrowind\\Tabellomatics\\Form\\TKSPreviewForm", "Maximized", false));
        // The second window restores the border and its colour.
        Shown second(2);
        QVERIFY(second.preview().Options()->DrawBorder);
        QVERIFY(second.form->btnBorder->Down());
        QCOMPARE(second.form->BorderColorPicker->Color(), graphics::clRed);
        // Turns the border off again before closing, so the value written on exit is off.
        second.form->btnBorder->Press();
        second.form->ExitClick();
        QTRY_VERIFY(!preview_windows::shownPreview());
    }

    void outlineButton()
    {
        PagesReport pages({2});
        TKSReport& report = pages.report;
        // One entry, "Top", at page field 1, level 0, which is enough for the outline button to
        // appear, pressed, with the outline shown.
        report.EndPages.Outline = {std::string("Top") + '\x01' + "1" + '\x01' + "0" + '\x01' + "0"};
        TKSPreviewForm* form = preview_windows::showModeless(report);
        QVERIFY(form);
        QVERIFY(!form->btnShowOutline->isHidden());
        QVERIFY(form->btnShowOutline->Down());
        QVERIFY(form->Preview->OutlineVisible());
        // Each press of the button toggles the outline.
        form->btnShowOutline->Press();
        QVERIFY(!form->Preview->OutlineVisible());
        form->btnShowOutline->Press();
        QVERIFY(form->Preview->OutlineVisible());
    }

    void modalWindowReturnsWhenClosed()
    {
        PagesReport pages({2});
        TKSReport& report = pages.report;
        bool sawModal = false;
        // The callback runs while the modal window is shown. It notes modality and closes the
        // window with Escape, so ShowPreparedReport returns.
        preview_windows::whenShown([&](TKSPreviewForm& form) {
            sawModal = form.isModal();
            QTest::keyClick(&form.Preview->DrawPanel(), Qt::Key_Escape);
        });
        report.ShowPreparedReport();
        QVERIFY(sawModal);
        QVERIFY(!preview_windows::shownPreview());
        // Freed once closed: the report owns nothing any more.
        QCOMPARE(report.componentCount(), 0);
    }
};

// Creates the application and runs the slots. The class is declared in this .cpp file, so its moc
// output is included here.
QTEST_MAIN(PreviewFormTest)
#include "gui_preview_form.moc"
