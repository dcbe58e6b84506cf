// The shop's own sheet with its logo: a picture placed in the designer and
// loaded from a file there, kept on closing, then the sheet printed through
// the test print server's PDF queue: the logo's ink is on the printed page,
// where the built-in sheet has none of its colour.
#include "mainform.h"
#include "ownsheet.h"
#include "printed_sheet.h"
#include "startup.h"

#include "core/report.h"
#include "designer/designerwindow.h"
#include "designer/pictureeditor.h"
#include "objects/band.h"
#include "objects/picture.h"
#include "platform/dialogs.h"
#include "platform/gbk.h"
#include "platform/qtext.h"
#include "preview/preview.h"
#include "preview/previewform.h"
#include "print/dialogs/printdialog.h"
#include "support/barcode_reader.h"
#include "support/preview_windows.h"
#include "support/shown_print_dialog.h"
#include "support/test_settings.h"
#include "widgets/filedialog.h"
#include "widgets/toolbar.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <cstdlib>

namespace {

// The logo's colour: no part of the built-in sheet is printed in it.
const QColor kLogo(0, 150, 60);

bool isLogoInk(QRgb pixel)
{
    return qRed(pixel) < 70 && qGreen(pixel) > 110 && qBlue(pixel) < 110 && qGreen(pixel) - qRed(pixel) > 70;
}

// Pixels of the logo's colour on the printed page (as a picture at 100 dpi).
int logoInk(const std::string& pdf, QTemporaryDir& pictures, const QString& name)
{
    if (!barcodes::pdfToPngs(QString::fromStdString(pdf), pictures.filePath(name), 100))
        return -1;
    const QImage page(pictures.filePath(name + "-1.png"));
    if (page.isNull())
        return -1;
    int count = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            count += isLogoInk(page.pixel(x, y)) ? 1 : 0;
    return count;
}

// Message boxes answered yes ("keep the changes?"), and remembered.
struct YesBoxes {
    std::vector<platform::DialogRequest> shown;
    platform::ScopedDialogHook hook{[this](const platform::DialogRequest& request) {
        shown.push_back(request);
        return platform::DialogAnswer{platform::IDYES, {}};
    }};
};

designer::DesignerWindow* shownDesigner()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<designer::DesignerWindow*>(widget); window && window->isVisible())
            return window;
    return nullptr;
}

} // namespace

class OwnSheetLogoTest : public QObject {
    Q_OBJECT

private:
    TearvelloWindows windows_;
    std::unique_ptr<YesBoxes> boxes_;
    QTemporaryDir dir_;

    TForm1& form() { return *windows_.Form1; }

    // The PDF the queue wrote for the sheet printed as the user does; the
    // boxes shown on the way are said when no job was sent.
    std::string printSheet()
    {
        const std::string pdf = printSheetToQueue(form());
        if (pdf.empty())
            for (const auto& box : boxes_->shown)
                qWarning("box: %s", platform::gbkToUtf8(box.text).c_str());
        return pdf;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!std::getenv("CUPS_SERVER"))
            QSKIP("CUPS_SERVER is not set (./test.sh starts the test print server)");
        QVERIFY(dir_.isValid());
        isolateSettings();
        QFile::remove(platform::toQString(OwnSheetPath()));
        boxes_ = std::make_unique<YesBoxes>();
        windows_ = StartTearvello();
        form().show();
        QVERIFY(QTest::qWaitForWindowExposed(form().widget()));
    }

    void cleanupTestCase() { QFile::remove(platform::toQString(OwnSheetPath())); }

    void theDesignedLogoIsPrinted()
    {
        form().Edit1->setText(platform::utf8ToGbk("开业大酬宾"));
        form().Edit2->setText(platform::utf8ToGbk("人民路88号"));
        form().Edit3->setText("13912345678");
        QTemporaryDir pictures;
        const std::string before = printSheet();
        QVERIFY(!before.empty());
        QCOMPARE(logoInk(before, pictures, "before"), 0);

        QImage logo(120, 120, QImage::Format_RGB32);
        logo.fill(kLogo);
        const QString logoFile = dir_.filePath("logo.bmp");
        QVERIFY(logo.save(logoFile, "BMP"));

        // In the designer: a picture drawn on the sheet's first band, its
        // file loaded through the picture's editor, kept on closing.
        bool placed = false;
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY(shownDesigner());
            designer::DesignerWindow& window = *shownDesigner();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            designer::PageCanvas* canvas = window.canvas();
            TKSView* band = nullptr;
            for (TKSView* view : canvas->page()->Objects())
                if (view->IsBand && !band)
                    band = view;
            QVERIFY(band);
            window.objectTool(designer::ObjectKind::Picture)->trigger();
            const QRectF strip = canvas->widgetRect(*band);
            const QPoint from = (strip.topRight() + QPointF(-70, 6)).toPoint();
            QTest::mousePress(canvas, Qt::LeftButton, {}, from);
            QTest::mouseMove(canvas, from + QPoint(20, 20));
            QTest::mouseMove(canvas, from + QPoint(40, 40));
            QTest::mouseRelease(canvas, Qt::LeftButton, {}, from + QPoint(40, 40));
            auto* picture = dynamic_cast<TKSPictureView*>(window.document().selection().front());
            QVERIFY(picture);
            QTest::mouseDClick(canvas, Qt::LeftButton, {}, canvas->widgetRect(*picture).center().toPoint());
            auto* editor = qobject_cast<designer::PictureEditor*>(window.objectEditor());
            QVERIFY(editor);
            SetFileDialogHook([&](TKSFileDialog& dialog) {
                dialog.FileName = platform::fromQString(logoFile);
                return true;
            });
            QTest::mouseClick(editor->findChild<QPushButton*>("load"), Qt::LeftButton);
            SetFileDialogHook({});
            editor->accept();
            placed = picture->Picture && !picture->Picture->empty();
            window.close();
        });
        form().DesignSheetAction->trigger();
        QVERIFY(placed);
        QVERIFY(form().UsesOwnSheet());

        const std::string after = printSheet();
        QVERIFY(!after.empty());
        // A 40-pixel square at 100 dpi is some 1600 pixels of ink.
        const int ink = logoInk(after, pictures, "after");
        QVERIFY2(ink > 1000, qPrintable(QString::number(ink)));
    }
};

QTEST_MAIN(OwnSheetLogoTest)
#include "gui_ownsheet_logo.moc"
