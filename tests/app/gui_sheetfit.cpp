// What the shop owner types is printed whole: texts too long for their place
// are fitted inside it (measured on the drawn ink), a text too long even at
// the smallest legible size is refused, and a sheet that fits is the sheet
// the template always printed.
#include "mainform.h"
#include "sheet_drawing.h"
#include "sheetpicture.h"
#include "startup.h"
#include "stickerfit.h"

#include "core/endpages.h"
#include "core/reportpage.h"
#include "graphics/image_canvas.h"
#include "graphics/text_recording_canvas.h"
#include "objects/memo.h"
#include "platform/gbk.h"
#include "platform/qtext.h"
#include "streams/units.h"
#include "support/captured_boxes.h"
#include "support/preview_windows.h"
#include "support/test_settings.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QtTest>

#include <cmath>

using namespace sheet_drawing;

namespace {

std::string gbk(const char* utf8) { return platform::utf8ToGbk(utf8); }

std::string repeated(const char* utf8, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += utf8;
    return text;
}

// Pixels of the live picture's red marking (the sheet itself is black on white).
int markedPixels(const QImage& image)
{
    int marked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            marked += c.red() > 180 && c.green() < 90 && c.blue() < 90;
        }
    return marked;
}

// The sixty characters of the advertisement a shop owner tried first.
const std::string kSixtyCharacters = repeated("开业大酬宾全场五折欢迎光临本店新品上市买一送一会员积分翻倍", 2);

} // namespace

class SheetFitTest : public QObject {
    Q_OBJECT

private:
    TearvelloWindows windows_;
    std::unique_ptr<CapturedBoxes> boxes_;
    int prepares_ = 0;

    TForm1& form() { return *windows_.Form1; }
    TKSReport& report() { return *form().KSReport1; }

    void type(const std::string& ad, const std::string& address, const std::string& phone)
    {
        form().Edit1->setText(ad);
        form().Edit2->setText(address);
        form().Edit3->setText(phone);
    }

    // Presses print as the user does; the preview closes once shown.
    void print()
    {
        // A preview closed before leaves no window active.
        QApplication::setActiveWindow(form().widget());
        boxes_->shown.clear();
        preview_windows::closeWhenShown();
        QTest::mouseClick(form().BitBtn1->widget(), Qt::LeftButton);
    }

private Q_SLOTS:
    void initTestCase()
    {
        isolateSettings();
        boxes_ = std::make_unique<CapturedBoxes>();
        windows_ = StartTearvello();
        report().OnBeginDoc.code = [this](objectmodel::Object*, objectmodel::EventArgs&) { ++prepares_; };
        form().show();
        QApplication::setActiveWindow(form().widget());
        QVERIFY(QTest::qWaitForWindowActive(form().widget()));
    }

    void longTextsStandWholeInsideTheirObjects_data()
    {
        QTest::addColumn<QString>("ad");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QStringList>("fitted");  // the objects whose text no longer fits at the template's size
        const QStringList strips = [] {
            QStringList names;
            for (int i = 4; i <= 31; ++i)
                names << QStringLiteral("Memo%1").arg(i);
            return names;
        }();
        QTest::newRow("sixty-character advertisement")
            << QString::fromStdString(kSixtyCharacters) << "人民路88号" << "13912345678" << QStringList{"Memo1"};
        QTest::newRow("landline with extension")
            << "开业大酬宾" << "人民路88号" << "0571-88886666转123" << strips;
        QTest::newRow("long address") << "开业大酬宾" << "浙江省杭州市西湖区文三路一百二十三号华星科技大厦十八楼"
                                      << "13912345678" << QStringList{"Memo2"};
        QTest::newRow("latin words") << "Grand opening sale: everything in the shop half price this weekend only"
                                     << "1 Main Street" << "555 0100" << QStringList{"Memo1"};
        QTest::newRow("advertisement of two lines")
            << "两行\n广告" << "人民路88号" << "13912345678" << QStringList{"Memo1"};
    }

    void longTextsStandWholeInsideTheirObjects()
    {
        QFETCH(QString, ad);
        QFETCH(QString, address);
        QFETCH(QString, phone);
        QFETCH(QStringList, fitted);
        type(platform::fromQString(ad), platform::fromQString(address), platform::fromQString(phone));
        print();
        QVERIFY2(boxes_->shown.empty(), boxes_->shown.empty() ? "" : boxes_->shown[0].text.c_str());
        QCOMPARE(report().EndPages.Count(), 1);

        const StickerFit fit = PlanStickerFit(report(), form().TypedTexts());
        QStringList changed;
        for (const StickerObjectFit& change : fit.changes)
            changed << QString::fromStdString(change.object);
        QCOMPARE(changed, fitted);

        // Four times the screen's size: a pixel at the clip is a quarter of one.
        DrawnPage drawn(report().EndPages, 4.0);
        graphics::ImageCanvas ink(drawn.width, drawn.height);
        report().EndPages.DrawPage(0, ink, {0, 0, drawn.width, drawn.height});
        const QImage image = ink.image();
        DrawnPage recorded(report().EndPages, 1.0);
        graphics::TextRecordingCanvas texts(recorded.width, recorded.height);
        report().EndPages.DrawPage(0, texts, {0, 0, recorded.width, recorded.height});

        TKSReportPage& page = *report().EndPages.LoadPage(0, false);
        for (const QString& name : fitted) {
            const auto* memo = dynamic_cast<const TKSCustomMemoView*>(page.FindObject(name.toStdString()));
            QVERIFY(memo);
            // The strips' one-pixel frame lines take 2 of the gap's 8 pixels
            // inside the edge (3 with the rounding of the object's place);
            // their numbers run along them, and a neighbour lays its frame
            // line over a strip's side.
            const bool framed = memo->LeftFrame.Visible;
            const QString cut = inkAtTheEdges(image, drawn.place(*memo), framed ? 3 : 0, framed ? 5 : 2, !framed);
            QVERIFY2(cut.isEmpty(), qPrintable(name + ": " + cut));
            const QString typed = name == "Memo1" ? ad : name == "Memo2" ? "地址：" + address : phone;
            QCOMPARE(drawnText(texts.texts(), recorded.place(*memo)), withoutLineBreaks(platform::fromQString(typed)));
            QVERIFY(memo->Font.size() < 72);
        }
        // A fitted text is no mistake: the live picture marks nothing.
        form().UpdateLiveSheet();
        QVERIFY(!form().SheetPicture->image().isNull());
        QCOMPARE(markedPixels(form().SheetPicture->image()), 0);
    }

    void tooLongEvenAtTheSmallestSizeIsRefused_data()
    {
        QTest::addColumn<QString>("ad");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("field");
        const QString tooLong = "太长，字号缩到最小也印不下，请删减一些文字。";
        QTest::newRow("five hundred characters pasted")
            << QString::fromStdString(repeated("开业大酬宾", 100)) << "人民路88号" << "13912345678"
            << "广告内容" + tooLong << 0;
        QTest::newRow("address of a page") << "Sale" << QString::fromStdString(repeated("人民路88号", 30))
                                           << "555" << "地址" + tooLong << 1;
        QTest::newRow("phone number of sixty digits")
            << "Sale" << "Street" << QString(60, '8') << "联系电话" + tooLong << 2;
    }

    void tooLongEvenAtTheSmallestSizeIsRefused()
    {
        QFETCH(QString, ad);
        QFETCH(QString, address);
        QFETCH(QString, phone);
        QFETCH(QString, message);
        QFETCH(int, field);
        type(platform::fromQString(ad), platform::fromQString(address), platform::fromQString(phone));
        const int before = prepares_;
        boxes_->shown.clear();
        QApplication::setActiveWindow(form().widget());
        form().BitBtn1->press();
        QCOMPARE(boxes_->shown.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(platform::gbkToUtf8(boxes_->shown[0].text)), message);
        QCOMPARE(prepares_, before);  // no preview, not even a prepared sheet
        hostui::Edit* const fields[] = {form().Edit1, form().Edit2, form().Edit3};
        QTRY_VERIFY(fields[field]->focused());
        // The window says so under the fields while the text stays.
        form().UpdateLiveSheet();
        QVERIFY(form().Label5->caption().find(platform::fromQString(message)) != std::string::npos);
        // The live picture marks the refused line where it stops: in red, in
        // the upper frame where the three lines stand.
        const QImage picture = form().SheetPicture->image();
        QVERIFY(markedPixels(picture) > 20);
        QCOMPARE(markedPixels(picture.copy(0, picture.height() / 2, picture.width(), picture.height() / 2)), 0);
        QVERIFY(!form().PrepareSheet());
    }

    // Text objects that fit are left as the template has them, and the
    // stored template is the same after a fitted sheet as before it.
    void templateStaysAsStoredAroundAFittedSheet()
    {
        streams::MemoryStream before;
        report().SaveToStream(before);
        type(gbk(kSixtyCharacters.c_str()), gbk(repeated("长", 40).c_str()), gbk("0571-88886666转123"));
        QVERIFY(form().PrepareSheet());
        streams::MemoryStream after;
        report().SaveToStream(after);
        QVERIFY(before.toString() == after.toString());

        type(gbk("开业大酬宾"), gbk("人民路88号"), "13912345678");
        QVERIFY(PlanStickerFit(report(), form().TypedTexts()).changes.empty());
    }

    // Spaces, line breaks and long pastes are fitted or refused without
    // the window getting stuck.
    void oddInputKeepsTheWindowUsable_data()
    {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<bool>("prints");
        QTest::newRow("only spaces") << QString(30, ' ') << true;
        QTest::newRow("line breaks") << "第一行\r\n第二行" << true;
        QTest::newRow("more lines than fit") << "第一行\n第二行\n第三行" << false;
        QTest::newRow("five hundred characters") << QString(500, QChar(0x5E97)) << false;
        QTest::newRow("a page, cut to what a field takes") << QString(5000, '8') << false;
        // Cut at 500 UTF-16 units, the emoji's pair would be split.
        QTest::newRow("cut inside a character beyond the BMP") << QString(499, '8') + QString::fromUtf8("😀😀") << false;
    }

    void oddInputKeepsTheWindowUsable()
    {
        QFETCH(QString, pasted);
        QFETCH(bool, prints);
        type(gbk("开业大酬宾"), gbk("人民路88号"), "13912345678");
        auto* edit = qobject_cast<QLineEdit*>(form().Edit1->widget());
        QVERIFY(edit);
        QGuiApplication::clipboard()->setText(pasted);
        edit->selectAll();
        edit->paste();
        QVERIFY(edit->text().size() <= 500);
        for (qsizetype i = 0; i < edit->text().size(); ++i)
            QVERIFY2(!edit->text()[i].isSurrogate() || (edit->text()[i].isHighSurrogate() && i + 1 < edit->text().size()
                                                         && edit->text()[++i].isLowSurrogate()),
                     "a half of a character is left in the field");
        QTRY_VERIFY(!form().LiveSheetPending());
        boxes_->shown.clear();
        QCOMPARE(form().PrepareSheet(), prints);
        QCOMPARE(boxes_->shown.size(), std::size_t(prints ? 0 : 1));
    }

    void cleanupTestCase()
    {
        windows_ = {};
        boxes_.reset();
    }
};

QTEST_MAIN(SheetFitTest)
#include "gui_sheetfit.moc"
