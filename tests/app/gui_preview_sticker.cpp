// The sticker program end to end: typing the three texts and pressing the
// print button opens the maximized preview, which shows the sheet with the
// typed phone number on the strips, drawn where render draws it.
#include "aboutform.h"
#include "mainform.h"
#include "startup.h"

#include "core/endpages.h"
#include "core/report.h"
#include "graphics/image_canvas.h"
#include "objects/view.h"
#include "platform/gbk.h"
#include "preview/drawpanel.h"
#include "preview/preview.h"
#include "preview/previewform.h"
#include "preview/printers.h"
#include "support/captured_boxes.h"
#include "support/preview_windows.h"
#include "support/test_settings.h"
#include "widgets/combobox97.h"
#include "widgets/toolbar.h"

#include <QApplication>
#include <QtTest>

namespace {

// Converts a UTF-8 literal into the GBK bytes that the form's fields and captions hold, so typed
// texts and the expected caption compare byte for byte.
std::string gbk(const char* utf8) { return platform::utf8ToGbk(utf8); }

// Joins the view's Memo lines with a newline only between them: the lines "a" and "b" give "a\nb",
// and an empty Memo gives an empty string.
std::string textOf(const TKSView& view)
{
    std::string text;
    for (const std::string& line : view.Memo)
        text += (text.empty() ? "" : "\n") + line;
    return text;
}

// The page drawn alone at 100 %, as the render command draws it.
QImage rendered(TKSReport& report)
{
    // Page 0's size in pixels at 100 %. The canvas and the drawing rectangle both take this size,
    // so the page starts at the canvas origin. Panel pixel (x, y) then maps to (x - page.left, y -
    // page.top) here.
    const graphics::Size size = TKSPreview::PagePixels(report.EndPages, 0);
    graphics::ImageCanvas canvas(size.cx, size.cy);
    report.EndPages.DrawPage(0, canvas, {0, 0, size.cx, size.cy});
    // Converted to RGB32 like the grabbed panel, so QRgb values from the two images compare
    // directly.
    return canvas.image().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class PreviewStickerTest : public QObject {
    Q_OBJECT

private:
    TearvelloWindows windows_;
    // Made before the windows start; the print test expects its shown list to stay empty through
    // the whole print.
    std::unique_ptr<CapturedBoxes> boxes_;
    TForm1& form() { return *windows_.Form1; }

private Q_SLOTS:
    void initTestCase()
    {
        isolateSettings();
        boxes_ = std::make_unique<CapturedBoxes>();
        windows_ = StartTearvello();
        // Set after startup and before any preview opens; the print test expects the print button
        // to be enabled under this count.
        SetPreviewPrinterCount(3);
        form().show();
    }

    void printOpensTheMaximizedPreviewOfTheSheet()
    {
        form().Edit1->setText(gbk("开业大酬宾"));
        form().Edit2->setText(gbk("人民路88号"));
        form().Edit3->setText("13912345678");
        bool inspected = false;
        QImage shown;
        graphics::Rect page;
        std::vector<int> visible;
        // Runs while the modal preview is open; everything it copies out is checked only after the
        // click returns.
        preview_windows::whenShown([&](TKSPreviewForm& preview) {
            // Waits for the preview to be ready before looking. inspected is set only after this
            // wait, so a timeout leaves it false and the check after the click fails.
            QTRY_VERIFY(preview.Preview->Ready());
            inspected = true;
            QVERIFY(preview.isModal());
            QVERIFY(preview.widget()->isMaximized());
            QCOMPARE(preview.caption(), gbk("预览") + " - Tearvello");
            QCOMPARE(preview.Report(), form().KSReport1);
            QCOMPARE(preview.Preview->Zoom(), 100.0);
            QVERIFY(preview.btn100->Down());
            QCOMPARE(preview.CmbZoom->ItemIndex(), 2);
            QVERIFY(preview.btnPrint->isEnabled());
            // The grab is what the panel actually shows, including the frame and margin marks that
            // the page drawn alone lacks.
            shown = preview.Preview->DrawPanel().grab().toImage().convertToFormat(QImage::Format_RGB32);
            visible = preview.Preview->DrawPanel().VisiblePages();
            page = preview.Preview->PageLayoutRect(0);
            // PageLayoutRect is not in panel pixels; adding the preview's offsets moves it into
            // the panel's own pixels, the ones in the grab.
            page.left += preview.Preview->OffsetX();
            page.top += preview.Preview->OffsetY();
            // The page's objects are loaded while it is on screen.
            const TKSReportPage* loaded = form().KSReport1->EndPages.Page(0)->LoadedPage();
            QVERIFY(loaded);
            // Memo4 through Memo31 are 28 objects, and each must hold exactly the typed phone
            // number as a single line.
            for (int i = 4; i <= 31; ++i)
                QCOMPARE(textOf(*loaded->FindObject("Memo" + std::to_string(i))), std::string("13912345678"));
        });
        // A real mouse click on the button widget. The preview is modal, so the click returns only
        // after the callback has run.
        QTest::mouseClick(form().BitBtn1->widget(), Qt::LeftButton);
        QVERIFY(inspected);
        // Once the click has returned, no preview is left showing.
        QVERIFY(!preview_windows::shownPreview());
        QCOMPARE(visible, std::vector<int>{0});
        QVERIFY(boxes_->shown.empty());

        // Every pixel of the page that the panel shows is render's pixel, but
        // for the page frame and the grey margin marks the preview adds.
        const QImage alone = rendered(*form().KSReport1);
        int compared = 0, differing = 0, dark = 0;
        // The bounds skip one pixel inside each edge of the page rectangle, where the frame lies.
        // They are also clamped to the grab, so a page partly off screen compares only the part
        // that is visible.
        for (int y = std::max(page.top + 1, 0); y < std::min(page.bottom - 1, shown.height()); ++y) {
            for (int x = std::max(page.left + 1, 0); x < std::min(page.right - 1, shown.width()); ++x) {
                const QRgb p = shown.pixel(x, y);
                // Mid grey is treated as the preview's margin marks; those pixels are neither
                // compared nor counted.
                if (p == qRgb(128, 128, 128))
                    continue;
                ++compared;
                // The bool adds 0 or 1. With page.left at 20, panel pixel x = 25 is compared with
                // x = 5 of the page drawn alone.
                differing += p != alone.pixel(x - page.left, y - page.top);
                dark += qGray(p) < 64;
            }
        }
        // More than 100000 compared pixels, for example a 400 × 250 area, rules out a pass where
        // the page is nearly all off screen or grey.
        QVERIFY(compared > 100000);
        QVERIFY(dark > 1000);  // frame lines and texts are there
        QCOMPARE(differing, 0);
    }

    void withoutPrintersThePrintButtonIsDisabled()
    {
        // Lowers the count for this test only; the end of the test puts back the value that
        // initTestCase set.
        SetPreviewPrinterCount(2);
        bool inspected = false;
        preview_windows::whenShown([&](TKSPreviewForm& preview) {
            inspected = true;
            QVERIFY(!preview.btnPrint->isEnabled());
            QVERIFY(!preview.btnPrint->isHidden());
        });
        // Calls the click handler directly. The fields still hold the texts typed in the previous
        // test, because the slots run in declaration order.
        form().BitBtn1Click();
        QVERIFY(inspected);
        SetPreviewPrinterCount(3);
    }

    void cleanupTestCase()
    {
        // The forms go first, Form2 before Form1, and the box catcher only after them; the printer
        // count is given nullopt last.
        windows_.Form2.reset();
        windows_.Form1.reset();
        boxes_.reset();
        SetPreviewPrinterCount(std::nullopt);
    }
};

// Creates the QApplication and runs the private slots in declaration order.
QTEST_MAIN(PreviewStickerTest)
#include "gui_preview_sticker.moc"
