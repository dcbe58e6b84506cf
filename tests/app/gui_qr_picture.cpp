// A shop's existing QR code read from a picture, through the real main
// window: opened from a file or pasted, the field gets the code's text and
// the printed sheet carries a code that reads back the same; pictures that
// hold no single code of text are refused with a message, the field kept.
#include "mainform.h"
#include "qrpicture.h"
#include "sheet_drawing.h"
#include "startup.h"

#include "graphics/image_canvas.h"
#include "objects/barcode_symbol.h"
#include "platform/gbk.h"
#include "platform/qtext.h"
#include "support/barcode_reader.h"
#include "support/captured_boxes.h"
#include "support/preview_windows.h"
#include "support/test_settings.h"
#include "widgets/filedialog.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QPainter>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace sheet_drawing;

namespace {

// Turns a QString into GBK bytes through platform::fromQString, so field texts and encoder input
// match what the main window stores.
std::string gbk(const QString& text) { return platform::fromQString(text); }

// The code as a phone's screenshot shows it: modules of `scale` pixels on
// white, at an angle when asked.
QImage codePicture(const std::string& gbkText, int scale = 6, double angle = 0, int level = ksqlM)
{
    TKSBarOptions options;
    options.symbology = ksbcQRCode;
    options.qrLevel = level;
    const TKSBarSymbol symbol = EncodeBarCode(options, gbkText);
    const int side = int(std::ceil(symbol.width)) * scale;
    QImage picture(side + 40, side + 40, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    // Rotates about the picture's centre: move to the centre, turn by angle degrees, then step
    // back half a side, so the code stays centred at any angle.
    painter.translate(picture.width() / 2.0, picture.height() / 2.0);
    painter.rotate(angle);
    painter.translate(-side / 2.0, -side / 2.0);
    // Bars come in module units and each one is scaled to pixels; only the black bars are drawn
    // over the white fill.
    for (const TKSBarRect& bar : symbol.bars)
        painter.fillRect(QRectF(bar.x * scale, bar.y * scale, bar.width * scale, bar.height * scale), Qt::black);
    return picture;
}

QImage sideBySide(const QImage& a, const QImage& b)
{
    // Width is the sum of the two widths and height the larger of the two; the white fill pads the
    // shorter picture.
    QImage both(a.width() + b.width(), std::max(a.height(), b.height()), QImage::Format_RGB32);
    both.fill(Qt::white);
    QPainter painter(&both);
    painter.drawImage(0, 0, a);
    painter.drawImage(a.width(), 0, b);
    return both;
}

// Turns GBK bytes back into a QString by way of UTF-8, so results compare with the QString
// expectations.
QString utf8(const std::string& gbkText) { return QString::fromStdString(platform::gbkToUtf8(gbkText)); }

} // namespace

class QrPictureTest : public QObject {
    Q_OBJECT

private:
    TearvelloWindows windows_;
    std::unique_ptr<CapturedBoxes> boxes_;
    // Holds the saved pictures and test files; every path the tests use comes from inside it.
    QTemporaryDir dir_;

    TForm1& form() { return *windows_.Form1; }

    // Returns an empty path when saving fails, so callers can check it. QImage::save picks the
    // format from the name's suffix.
    QString saved(const QImage& image, const QString& name)
    {
        const QString path = dir_.filePath(name);
        return image.save(path) ? path : QString();
    }

    // Chooses the file in the open dialog the button's menu shows.
    bool openThrough(const QString& path)
    {
        // Stands in for the user: the hook fills in the chosen path as the dialog's FileName. It
        // is cleared straight after, so no later open dialog gets this answer.
        SetFileDialogHook([path](TKSFileDialog& dialog) {
            dialog.FileName = gbk(path);
            return true;
        });
        const bool read = form().OpenQrPicture();
        SetFileDialogHook({});
        return read;
    }

    // The text of the newest captured box, or an empty string when none was shown.
    QString lastBox() const { return boxes_->shown.empty() ? QString() : utf8(boxes_->shown.back().text); }

private Q_SLOTS:
    void initTestCase()
    {
        // The temporary directory is checked first, because every file test writes into it.
        QVERIFY(dir_.isValid());
        isolateSettings();
        boxes_ = std::make_unique<CapturedBoxes>();
        windows_ = StartTearvello();
        form().show();
        QApplication::setActiveWindow(form().widget());
        // Waits for activation, so that focus and clipboard actions later act on the main window.
        QVERIFY(QTest::qWaitForWindowActive(form().widget()));
    }

    // The button sits beside the field, inside the group, and the field gave
    // up the room it takes.
    void buttonBesideTheField()
    {
        QVERIFY(form().QrPictureButton);
        const QRect field = form().Edit6->widget()->geometry();
        const QRect button = form().QrPictureButton->geometry();
        // The button's left edge lies past the field's right edge, and its top is level with the
        // field's top.
        QVERIFY(button.left() > field.right());
        QCOMPARE(button.top(), field.top());
        // Its right edge stays inside the parent's width, so the button is not clipped by the
        // group.
        QVERIFY(button.right() < form().QrPictureButton->parentWidget()->width());
    }

    void picturesRead_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("angle");
        // The rows cover a plain link, a link turned 12 degrees, Chinese text, and characters
        // outside GBK. Each must read back unchanged through ReadQrPicture.
        QTest::newRow("payment link") << "https://qr.example.com/pay/shop8848?amount=0" << 0.0;
        QTest::newRow("messaging code, photographed at an angle") << "https://u.example.cn/g/Ab3dE9" << 12.0;
        QTest::newRow("Chinese text") << "欢迎光临，扫码关注本店" << 0.0;
        QTest::newRow("beyond GBK") << "𠮷野家 🍜" << 0.0;
    }

    void picturesRead()
    {
        QFETCH(QString, text);
        QFETCH(double, angle);
        // Scale 6 and the default level; only the angle changes from row to row.
        const QrPictureReading reading = ReadQrPicture(codePicture(gbk(text), 6, angle));
        QVERIFY2(reading.ok(), qPrintable(utf8(reading.error)));
        QCOMPARE(utf8(reading.text), text);
    }

    void picturesRefused_data()
    {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<QString>("message");
        QImage blank(400, 300, QImage::Format_RGB32);
        blank.fill(Qt::white);
        QImage words = blank;
        {
            QPainter painter(&words);
            painter.drawText(words.rect(), Qt::AlignCenter, QStringLiteral("欢迎光临"));
        }
        // A null QImage stands for input that is no picture at all.
        QTest::newRow("no picture") << QImage() << "这不是图片，读不出二维码。";
        QTest::newRow("no code") << words << "图片里找不到二维码。请用清楚、完整的二维码图片。";
        QTest::newRow("two codes")
            << sideBySide(codePicture("https://a.example.com"), codePicture("https://b.example.com"))
            << "图片里有不止一个二维码，请截取要印的那一个。";
        // The explicit length 9 keeps all the bytes: four control bytes, a space and "data". A
        // code holding them is refused as not text.
        QTest::newRow("control characters, no text")
            << codePicture(std::string("\x01\x02\x03\x04 data", 9)) << "这个二维码里存的不是文字，纸样上印不出同样的码。";
    }

    void picturesRefused()
    {
        QFETCH(QImage, picture);
        QFETCH(QString, message);
        const QrPictureReading reading = ReadQrPicture(picture);
        QVERIFY(!reading.ok());
        QCOMPARE(utf8(reading.error), message);
    }

    // Opened from a file: the field takes the text, and the sheet printed
    // from it carries a code that reads back the same.
    void openedCodePrintsTheSameCode()
    {
        const QString link = QStringLiteral("https://qr.example.com/pay/shop8848");
        form().Edit1->setText(gbk(QStringLiteral("开业大酬宾")));
        form().Edit2->setText(gbk(QStringLiteral("人民路88号")));
        form().Edit3->setText("13912345678");
        form().Edit6->setText("");
        // Scale 4 and a 5-degree turn. openThrough must report success, and the field must then
        // hold the link exactly.
        QVERIFY(openThrough(saved(codePicture(gbk(link), 4, 5), QStringLiteral("pay.png"))));
        QCOMPARE(utf8(form().Edit6->text()), link);

        // Earlier boxes are cleared, so the check after the click sees only boxes from this print.
        boxes_->shown.clear();
        QApplication::setActiveWindow(form().widget());
        // Closes the preview as soon as it shows, so the click returns without anything to inspect
        // in the preview.
        preview_windows::closeWhenShown();
        QTest::mouseClick(form().BitBtn1->widget(), Qt::LeftButton);
        QVERIFY2(boxes_->shown.empty(), qPrintable(lastBox()));
        TKSReport& report = *form().KSReport1;
        // The sheet must fit on one page, because only page 0 is drawn and scanned.
        QCOMPARE(report.EndPages.Count(), 1);
        // The ink canvas takes the pixel size that DrawnPage works out for the page. DrawPage
        // fills the whole canvas with the page.
        DrawnPage drawn(report.EndPages, 2.0);
        graphics::ImageCanvas ink(drawn.width, drawn.height);
        report.EndPages.DrawPage(0, ink, {0, 0, drawn.width, drawn.height});
        // zbar reads from a file, so the drawn page is saved to the directory first.
        const std::vector<barcodes::Decoded> found =
            barcodes::zbar(saved(ink.image(), QStringLiteral("printed.png")));
        QCOMPARE(found.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(found[0].text), link);
    }

    void pastedCodeFillsTheField()
    {
        const QString link = QStringLiteral("https://u.example.cn/g/Pasted1");
        QApplication::clipboard()->setImage(codePicture(gbk(link)));
        form().Edit6->setText("");
        // Reads the clipboard picture and must report success.
        QVERIFY(form().PasteQrPicture());
        QCOMPARE(utf8(form().Edit6->text()), link);
        // The live picture follows the field as it does for typing.
        QVERIFY(form().LiveSheetPending());

        // Nothing to paste: said, the field kept.
        QApplication::clipboard()->setText(QStringLiteral("just text"));
        boxes_->shown.clear();
        QVERIFY(!form().PasteQrPicture());
        QCOMPARE(lastBox(), QStringLiteral("剪贴板里没有图片。请先复制二维码的图片。"));
        QCOMPARE(utf8(form().Edit6->text()), link);
    }

    void badFilesRefusedAndTheFieldKept_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << "missing.png" << "找不到这个图片文件。";
        QTest::newRow("not a picture") << "words.png" << "这个文件不是能读的图片，读不出二维码。";
        // The file is one byte over 100 MB and is made with resize, so no picture data is ever
        // written.
        QTest::newRow("over 100 MB") << "huge.png" << "图片文件太大（超过 100 MB），请截取二维码所在的部分。";
        QTest::newRow("code longer than the field")
            << "long.png" << "这个二维码里的文字太长（2000 个字），二维码一栏最多 500 个字。";
    }

    void badFilesRefusedAndTheFieldKept()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        const QString path = dir_.filePath(name);
        // Each row builds its own file. missing.png is never written, so the open finds no file.
        if (name == "words.png") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a picture at all");
        } else if (name == "huge.png") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // (100LL << 20) + 1 = 104857601 bytes, one past 100 × 2^20. The 64-bit literal keeps
            // the shift from overflowing int.
            QVERIFY(file.resize((100LL << 20) + 1));  // sparse: nothing is written
        } else if (name == "long.png") {
            // 2000 characters, against the 500 the message names for the field. Scale 2 keeps the
            // picture small, and saving must succeed for the row to test the length.
            QVERIFY(!saved(codePicture(std::string(2000, 'a'), 2, 0, ksqlL), name).isEmpty());
        }
        // Set before each open, so a refused file must leave exactly "kept" in the field.
        form().Edit6->setText("kept");
        boxes_->shown.clear();
        // The open must fail; the box it showed and the kept field are checked next.
        QVERIFY(!openThrough(path));
        QCOMPARE(lastBox(), message);
        QCOMPARE(form().Edit6->text(), std::string("kept"));
    }
};

// Creates the QApplication and runs the private slots in declaration order.
QTEST_MAIN(QrPictureTest)
#include "gui_qr_picture.moc"
