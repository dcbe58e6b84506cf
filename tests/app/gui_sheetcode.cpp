// The optional QR code on the sheet, through the real main window: it reads
// back (zbar) from the drawn sheet and from the live picture, stands inside
// the upper frame at the size the reading distance asks for with the texts
// fitted beside it, an empty field gives the sheet of before, and a text the
// code cannot carry is refused naming the field.
#include "mainform.h"
#include "sheet_drawing.h"
#include "sheetpicture.h"
#include "startup.h"
#include "stickerfit.h"

#include "graphics/image_canvas.h"
#include "objects/barcode.h"
#include "platform/gbk.h"
#include "platform/qtext.h"
#include "streams/stream.h"
#include "support/barcode_reader.h"
#include "support/captured_boxes.h"
#include "support/preview_windows.h"
#include "support/test_settings.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

using namespace sheet_drawing;

namespace {

std::string gbk(const char* utf8) { return platform::utf8ToGbk(utf8); }

// 84 bytes: the most a code of the frame's height carries as a link.
const QString kLongestLink = "https://example.com/" + QString(64, 'a');
// Thirty characters take two lines beside the largest code; sixty would have
// fitted the whole width.
const QString kThirtyCharacters = "开业大酬宾全场五折欢迎光临本店新品上市买一送一会员积分翻倍";
const QString kRefusal = "二维码内容太长：要在一米外用手机扫得出，框里最多放约 80 个字母或 27 个汉字，请删减一些文字。";

} // namespace

class SheetCodeTest : public QObject {
    Q_OBJECT

private:
    TearvelloWindows windows_;
    std::unique_ptr<CapturedBoxes> boxes_;
    QTemporaryDir dir_;
    int prepares_ = 0;

    TForm1& form() { return *windows_.Form1; }
    TKSReport& report() { return *form().KSReport1; }

    void type(const QString& ad, const QString& qr)
    {
        form().Edit1->setText(platform::fromQString(ad));
        form().Edit2->setText(gbk("人民路88号"));
        form().Edit3->setText("13912345678");
        form().Edit6->setText(platform::fromQString(qr));
    }

    // Presses print as the user does; the preview closes once shown.
    void print()
    {
        QApplication::setActiveWindow(form().widget());
        boxes_->shown.clear();
        preview_windows::closeWhenShown();
        QTest::mouseClick(form().BitBtn1->widget(), Qt::LeftButton);
    }

    std::string preparedBytes()
    {
        streams::MemoryStream s;
        report().SavePreparedToStream(s);
        return s.toString();
    }

    QString savedPng(const QImage& image, const char* name)
    {
        const QString path = dir_.filePath(QString::fromUtf8(name));
        return image.save(path) ? path : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        isolateSettings();
        boxes_ = std::make_unique<CapturedBoxes>();
        windows_ = StartTearvello();
        report().OnBeginDoc.code = [this](objectmodel::Object*, objectmodel::EventArgs&) { ++prepares_; };
        form().show();
        QApplication::setActiveWindow(form().widget());
        QVERIFY(QTest::qWaitForWindowActive(form().widget()));
    }

    void codeReadsBackWithTheTextsBesideIt_data()
    {
        QTest::addColumn<QString>("ad");
        QTest::addColumn<QString>("qr");
        QTest::addColumn<QString>("decoded");
        QTest::newRow("link") << "开业大酬宾" << "https://example.com/shop/88" << "https://example.com/shop/88";
        QTest::newRow("longest link beside sixty characters")
            << kThirtyCharacters << kLongestLink << kLongestLink;
        QTest::newRow("Chinese text") << "开业大酬宾" << "欢迎光临，扫码关注本店" << "欢迎光临，扫码关注本店";
        QTest::newRow("twenty-seven Chinese characters, the most the refusal names")
            << "开业大酬宾" << QString(27, QChar(0x5E97)) << QString(27, QChar(0x5E97));
        // Spaces around a pasted link are dropped; brackets are data, not expressions.
        QTest::newRow("brackets, spaces around")
            << "Sale" << "  https://example.com/?a[1]=2&b=[x]  " << "https://example.com/?a[1]=2&b=[x]";
    }

    void codeReadsBackWithTheTextsBesideIt()
    {
        QFETCH(QString, ad);
        QFETCH(QString, qr);
        QFETCH(QString, decoded);
        type(ad, qr);
        print();
        QVERIFY2(boxes_->shown.empty(), boxes_->shown.empty() ? "" : boxes_->shown[0].text.c_str());
        QCOMPARE(report().EndPages.Count(), 1);
        const StickerFit fit = PlanStickerFit(report(), form().TypedTexts());
        QVERIFY(fit.code.Present());

        TKSReportPage& page = *report().EndPages.LoadPage(0, false);
        auto* code = dynamic_cast<TKSBarCodeView*>(page.FindObject(kCodeObjectName));
        QVERIFY(code);
        const TKSView* frameTop = page.FindObject("Shape1");
        const TKSView* frameBottom = page.FindObject("Shape2");
        const TKSView* frameRight = page.FindObject("Shape4");
        QVERIFY(frameTop && frameBottom && frameRight);
        QVERIFY(code->umTop >= frameTop->umTop + frameTop->umHeight);
        QVERIFY(code->umTop + code->umHeight <= frameBottom->umTop);
        QVERIFY(code->umLeft + code->umWidth <= frameRight->umLeft);
        for (const char* name : {"Memo1", "Memo2", "Memo3"}) {
            const TKSView* text = page.FindObject(name);
            QVERIFY(text);
            QVERIFY2(text->umLeft + text->umWidth <= code->umLeft, name);
        }

        // Twice the screen's size: 192 pixels an inch, 15 pixels a module.
        DrawnPage drawn(report().EndPages, 2.0);
        graphics::ImageCanvas ink(drawn.width, drawn.height);
        report().EndPages.DrawPage(0, ink, {0, 0, drawn.width, drawn.height});
        const QImage image = ink.image();
        DrawnPage recorded(report().EndPages, 1.0);
        graphics::TextRecordingCanvas texts(recorded.width, recorded.height);
        report().EndPages.DrawPage(0, texts, {0, 0, recorded.width, recorded.height});
        TKSReportPage& drawnPage = *report().EndPages.LoadPage(0, false);

        // The advertisement stands whole inside its narrowed place: a text
        // cut at its sides would leave ink in the columns at its edges.
        const TKSView& memo1 = *drawnPage.FindObject("Memo1");
        const QRect place = drawn.place(memo1);
        for (int y = place.top(); y <= place.bottom(); ++y)
            for (int x : {place.left(), place.left() + 1, place.right() - 1, place.right()})
                QVERIFY2(!isInk(image.pixel(x, y)), qPrintable(QStringLiteral("ink at %1,%2").arg(x).arg(y)));
        QCOMPARE(QString::fromStdString(platform::gbkToUtf8(drawnText(texts.texts(), recorded.place(memo1)))), ad);

        // The quiet zone is blank and the symbol is 2 mm a module.
        const QRect square = drawn.place(*drawnPage.FindObject(kCodeObjectName));
        const double pixelsPerMm = 96 * 2.0 / 25.4;
        const int quiet = int(kCodeQuietModules * 2 * pixelsPerMm);
        const QString inQuietZone = inkAtTheEdges(image, square, 1, quiet - 2, true);
        QVERIFY2(inQuietZone.isEmpty(), qPrintable(inQuietZone));
        int left = square.right(), right = square.left();
        for (int y = square.top(); y <= square.bottom(); ++y)
            for (int x = square.left(); x <= square.right(); ++x)
                if (isInk(image.pixel(x, y)))
                    left = std::min(left, x), right = std::max(right, x);
        const double symbolMm = (right - left + 1) / pixelsPerMm;
        QVERIFY2(std::abs(symbolMm - fit.code.modules * 2.0) < 0.5, qPrintable(QString::number(symbolMm)));

        const std::vector<barcodes::Decoded> found = barcodes::zbar(savedPng(image, "sheet.png"));
        QCOMPARE(found.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(found[0].format), QStringLiteral("QR-Code"));
        QCOMPARE(QString::fromStdString(found[0].text), decoded);
    }

    // The field left empty, or holding spaces only, prints the sheet of
    // before, also right after a sheet with a code; the template is never
    // left changed.
    void emptyFieldGivesTheSheetOfBefore()
    {
        streams::MemoryStream templateBefore;
        report().SaveToStream(templateBefore);
        type("开业大酬宾", "");
        QVERIFY(form().PrepareSheet());
        const std::string empty = preparedBytes();
        QVERIFY(!report().EndPages.LoadPage(0, false)->FindObject(kCodeObjectName));

        type("开业大酬宾", "https://example.com/shop/88");
        QVERIFY(form().PrepareSheet());
        QVERIFY(preparedBytes() != empty);

        type("开业大酬宾", "   ");
        QVERIFY(!PlanStickerFit(report(), form().TypedTexts()).code.Present());
        QVERIFY(form().PrepareSheet());
        QVERIFY(preparedBytes() == empty);
        streams::MemoryStream templateAfter;
        report().SaveToStream(templateAfter);
        QVERIFY(templateBefore.toString() == templateAfter.toString());
    }

    void tooLongIsRefusedNamingTheField_data()
    {
        QTest::addColumn<QString>("ad");
        QTest::addColumn<QString>("qr");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("field");
        QTest::newRow("one byte more than the frame holds") << "开业大酬宾" << kLongestLink + "b" << kRefusal << 3;
        QTest::newRow("twenty-eight Chinese characters") << "开业大酬宾" << QString(28, QChar(0x5E97)) << kRefusal << 3;
        QTest::newRow("five hundred characters pasted") << "开业大酬宾" << QString(500, 'x') << kRefusal << 3;
        // Sixty characters fill the sheet's width at the smallest size: beside a code they do not
        // fit, and the refusal says how many do.
        QTest::newRow("advertisement too long beside the code")
            << kThirtyCharacters.repeated(2) << "https://example.com/shop/88"
            << "广告内容太长：有二维码时广告最多约 42 个字，请删减一些文字，或不要二维码。" << 0;
    }

    void tooLongIsRefusedNamingTheField()
    {
        QFETCH(QString, ad);
        QFETCH(QString, qr);
        QFETCH(QString, message);
        QFETCH(int, field);
        type(ad, "");
        QVERIFY(!PlanStickerFit(report(), form().TypedTexts()).Refused());
        type(ad, qr);
        // Checked first: a sheet let through would open the preview and wait.
        QVERIFY(PlanStickerFit(report(), form().TypedTexts()).Refused());
        const int before = prepares_;
        boxes_->shown.clear();
        QApplication::setActiveWindow(form().widget());
        form().BitBtn1->press();
        QCOMPARE(boxes_->shown.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(platform::gbkToUtf8(boxes_->shown[0].text)), message);
        QCOMPARE(prepares_, before);
        hostui::Edit* const fields[] = {form().Edit1, form().Edit2, form().Edit3, form().Edit6};
        QTRY_VERIFY(fields[field]->focused());
        form().UpdateLiveSheet();
        QVERIFY(form().Label5->caption().find(platform::fromQString(message)) != std::string::npos);
        QVERIFY(!form().PrepareSheet());
    }

    // The small picture beside the fields carries the code, readable as it is shown.
    void livePictureShowsTheCode()
    {
        type("开业大酬宾", "");
        form().UpdateLiveSheet();
        const QImage without = form().SheetPicture->image();
        QVERIFY(barcodes::zbar(savedPng(without, "without.png")).empty());
        form().Edit6->setText("https://example.com/shop/88");
        QVERIFY(form().LiveSheetPending());
        QTRY_VERIFY(!form().LiveSheetPending());
        const QImage with = form().SheetPicture->image();
        QVERIFY(with != without);
        const std::vector<barcodes::Decoded> found = barcodes::zbar(savedPng(with, "with.png"));
        QCOMPARE(found.size(), std::size_t(1));
        QCOMPARE(found[0].text, std::string("https://example.com/shop/88"));
    }

    void cleanupTestCase()
    {
        windows_ = {};
        boxes_.reset();
    }
};

QTEST_MAIN(SheetCodeTest)
#include "gui_sheetcode.moc"
