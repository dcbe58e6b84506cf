// The page setup dialog driven as a user would: papers and bins of the chosen
// printer, the custom size, orientation, the page picture, OK and Cancel, and
// the margin check against a printer whose left strip is 4.2 mm wide.
#include "platform/dialogs.h"
#include "platform/gbk.h"
#include "platform/uitext_ids.h"
#include "platform/uitexts.h"
#include "print/dialogs/pageimage.h"
#include "print/dialogs/pagesetupform.h"
#include "print/printer.h"
#include "print/printerlist.h"
#include "support/printsystem_fixed.h"

#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

#include <functional>

namespace {

constexpr int kOffice = 2;  // printer-list entries: default, virtual, office, narrow
constexpr int kNarrow = 3;

print::PrintMedia media(const char* keyword, int width, int height, int marginLeft = 0)
{
    print::PrintMedia m;
    m.keyword = m.name = keyword;
    m.width = width;
    m.height = height;
    m.marginLeft = marginLeft;
    return m;
}

// A4 with a 4.2 mm strip on the left that the printer cannot mark, A5, two bins.
print::FixedPrintSystem::Queue office()
{
    print::FixedPrintSystem::Queue q;
    q.id = "office";
    q.capabilities.media = {media("A4", 2100, 2970, 42), media("A5", 1480, 2100, 42)};
    q.capabilities.slots = {{"Upper", "Upper tray", 1}, {"Manual", "Manual feed", 4}};
    q.capabilities.dpiX = q.capabilities.dpiY = 600;
    q.capabilities.defaultMedia = "A4";
    return q;
}

// A printer without any 210 x 297 mm paper.
print::FixedPrintSystem::Queue narrow()
{
    print::FixedPrintSystem::Queue q;
    q.id = "narrow";
    q.capabilities.media = {media("Letter", 2159, 2794)};
    q.capabilities.dpiX = q.capabilities.dpiY = 600;
    return q;
}

QString text(int id)
{
    return QString::fromStdString(platform::gbkToUtf8(platform::loadText(id)));
}

// The dialog loaded as Execute loads it, shown without a modal loop.
struct Shown {
    TKSPageSetupForm form;
    explicit Shown(int printer = kOffice, int margin = 15)
    {
        TKSPageSetting& s = form.PageSetting;
        s.Title = "Sales";
        for (int side = ksmsLeft; side <= ksmsBottom; ++side)
            s.SetMargin(TKSMarginSide(side), margin);
        KSPrinter().SetPrinterIndex(printer);
        form.LoadControls();
        form.LoadPrinters();
        form.show();
    }
    TKSPageSetting& setting() { return form.PageSetting; }
    QString paper() const { return form.cmbPaperNames->currentText(); }
};

// Runs `act` once the modal dialog is up.
void whenShown(TKSPageSetupForm& form, std::function<void(TKSPageSetupForm&)> act)
{
    QTimer::singleShot(0, [&form, act] { act(form); });
}

} // namespace

class PageSetupDialogTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        previous_ = print::setPrintSystem(std::make_unique<print::FixedPrintSystem>(
            std::vector<print::FixedPrintSystem::Queue>{office(), narrow()}, "office"));
        PrinterList().Refresh();
    }

    void cleanupTestCase()
    {
        print::setPrintSystem(std::move(previous_));
        PrinterList().Refresh();
    }

    void showsThePrintersPapersAndBins()
    {
        Shown shown;
        TKSPageSetupForm& f = shown.form;
        QCOMPARE(f.cmbPrinterNames->count(), 4);
        QCOMPARE(f.cmbPrinterNames->currentIndex(), kOffice);
        QCOMPARE(f.cmbPaperNames->count(), 8);  // A4, A5, five engine papers, the custom size
        QCOMPARE(shown.paper(), QString("A4 210 x 297 mm"));
        QCOMPARE(f.cmbPaperNames->itemText(7), text(47482));
        QCOMPARE(f.lstBinNames->count(), 3);
        QCOMPARE(f.lstBinNames->item(0)->text(), text(47435));
        QCOMPARE(f.lstBinNames->currentRow(), 0);  // the default bin
        QCOMPARE(f.edtTitle->text(), QString("Sales"));
        QCOMPARE(f.edtMarginLeft->value(), 1.5);
        QCOMPARE(f.PageControl1->count(), 4);
        QCOMPARE(f.widget()->windowTitle(), text(uitext::SetupCaption));

        f.lstBinNames->setCurrentRow(2);
        QCOMPARE(shown.setting().PageBin, 4);
    }

    // A label without a buddy shows its caption's "&" as it is: every
    // label with an accelerator mark leads to the box beside it.
    void labelsShowNoLiteralAmpersand()
    {
        Shown shown;
        int marked = 0;
        for (QLabel* label : shown.form.widget()->findChildren<QLabel*>()) {
            const QString caption = label->text();
            if (!QString(caption).remove(QStringLiteral("&&")).contains('&'))
                continue;
            ++marked;
            QVERIFY2(label->buddy(), qPrintable(label->objectName() + ": " + caption));
        }
        QVERIFY(marked > 0);
        QCOMPARE(shown.form.Label7->buddy(), static_cast<QWidget*>(shown.form.edtColumnCount));
    }

    // Choosing the custom size enables the size boxes; any other paper
    // disables them and shows its size in centimetres.
    void customSizeEnablesTheSizeBoxes()
    {
        Shown shown;
        TKSPageSetupForm& f = shown.form;
        QVERIFY(!f.edtPaperWidth->isEnabled());
        QVERIFY(!f.Label1->isEnabled());
        QCOMPARE(f.edtPaperWidth->value(), 21.0);
        QCOMPARE(f.edtPaperHeight->value(), 29.7);

        f.cmbPaperNames->setCurrentIndex(7);
        QVERIFY(f.CustomSizeSelected());
        QVERIFY(f.edtPaperWidth->isEnabled());
        QVERIFY(f.edtPaperHeight->isEnabled());
        QVERIFY(f.Label2->isEnabled());
        f.edtPaperWidth->setValue(12.5);
        QCOMPARE(shown.setting().PageWidth, 1250);
        QCOMPARE(shown.setting().PageSize, f.PageSetting.PageSize);

        f.cmbPaperNames->setCurrentIndex(1);
        QCOMPARE(shown.paper(), QString("A5 148 x 210 mm"));
        QVERIFY(!f.edtPaperWidth->isEnabled());
        QCOMPARE(f.edtPaperWidth->value(), 14.8);
        QCOMPARE(f.edtPaperHeight->value(), 21.0);
        QCOMPARE(shown.setting().PageWidth, 1480);
        QCOMPARE(shown.setting().PageHeight, 2100);
    }

    void landscapeExchangesWidthAndHeight()
    {
        Shown shown;
        TKSPageSetupForm& f = shown.form;
        QVERIFY(f.rdbPortrait->isChecked());
        QVERIFY(f.imgPortrait->isVisible());
        f.rdbLandscape->click();
        QCOMPARE(shown.setting().PageOrientation(), kspoLandscape);
        QCOMPARE(f.edtPaperWidth->value(), 29.7);
        QCOMPARE(f.edtPaperHeight->value(), 21.0);
        QCOMPARE(shown.paper(), QString("A4 210 x 297 mm"));
        QVERIFY(f.imgLandScape->isVisible());
        QVERIFY(!f.imgPortrait->isVisible());
        QVERIFY(f.PageImage->Layout()->Width > f.PageImage->Layout()->Height);
        // A paper chosen in landscape lies too.
        f.cmbPaperNames->setCurrentIndex(1);
        QCOMPARE(shown.setting().PageWidth, 2100);
        QCOMPARE(shown.setting().PageHeight, 1480);
    }

    // Another printer: the paper of the same size, else the custom size.
    void printerChangeChoosesThePaperBySize()
    {
        Shown shown;
        TKSPageSetupForm& f = shown.form;
        f.cmbPrinterNames->setCurrentIndex(kNarrow);
        QCOMPARE(f.cmbPaperNames->count(), 7);
        QVERIFY(f.CustomSizeSelected());
        QVERIFY(f.edtPaperWidth->isEnabled());
        QCOMPARE(shown.setting().PageWidth, 2100);
        QCOMPARE(f.lstBinNames->count(), 1);
        f.cmbPrinterNames->setCurrentIndex(kOffice);
        QCOMPARE(shown.paper(), QString("A4 210 x 297 mm"));
        QCOMPARE(shown.setting().PageSize, 9);
    }

    // A page 2100 x 2970 in a picture of 187 x 126 pixels: 89 x 126.
    void pagePicture()
    {
        Shown shown;
        TKSPageImage& image = *shown.form.PageImage;
        QCOMPARE(image.size(), QSize(187, 126));
        const TKSPageImageLayout layout = *image.Layout();
        QCOMPARE(layout.Width, 89);
        QCOMPARE(layout.Height, 126);
        const QImage bitmap = image.Bitmap();
        const QRgb face = bitmap.pixel(2, 2);
        QCOMPARE(bitmap.pixel(layout.X0, 60), qRgb(0, 0, 0));          // the sheet's left edge
        QCOMPARE(bitmap.pixel(layout.X1 - 2, layout.Y1 - 2), qRgb(128, 128, 128));  // shadow
        QCOMPARE(bitmap.pixel(layout.X0 + 3, layout.Y1 - 1), face);    // the shadow starts 6 in
        QVERIFY(bitmap.pixel(layout.X0 + 2, 60) != face);               // sheet inside the frame
        // The printable area's dotted left edge lies 1.5 cm in: 6 pixels.
        int dots = 0;
        for (int y = layout.Y0 + 8; y < layout.Y1 - 12; ++y)
            dots += bitmap.pixel(layout.X0 + 7, y) == qRgb(0, 0, 0);
        QVERIFY(dots > 20);
        QVERIFY(dots < layout.Height - 20);

        shown.form.edtMarginLeft->setValue(3);
        const QImage wider = image.Bitmap();
        QVERIFY(wider.pixel(layout.X0 + 7, 60) != qRgb(0, 0, 0) || wider.pixel(layout.X0 + 7, 61) != qRgb(0, 0, 0));
    }

    void okStoresOptionsAndMargins()
    {
        std::vector<platform::DialogRequest> asked;
        platform::ScopedDialogHook hook([&](const platform::DialogRequest& r) {
            asked.push_back(r);
            return platform::DialogAnswer{platform::IDNO, {}};
        });
        TKSPageSetupForm form;
        form.PageSetting.SetMargin(ksmsLeft, 15);
        KSPrinter().SetPrinterIndex(kOffice);
        whenShown(form, [](TKSPageSetupForm& f) {
            QVERIFY(!f.edtColumnCount->isEnabled());
            QVERIFY(!f.edtColumnGap->isEnabled());
            QVERIFY(!f.chkUnlimitedHeight->isVisible());
            QCOMPARE(f.PageControl1->currentIndex(), 0);
            f.chkDoublePass->setChecked(true);
            f.chkTaoda->setChecked(true);
            f.chkColorPrint->setChecked(true);
            f.chkNewPage->setChecked(true);
            f.edtMarginLeft->setValue(2.25);
            f.edtMarginTop->setValue(1.2345);
            f.edtMarginRight->setValue(1);
            f.edtMarginBottom->setValue(0.8);
            f.edtTitle->setText("Monthly");
            f.btnOK->press();
        });
        QVERIFY(form.Execute());
        const TKSPageSetting& s = form.PageSetting;
        QVERIFY(s.DoublePass && s.Taoda && s.ColorPrint && s.AutoPageLength);
        QVERIFY(!s.PrintToPrevPage && !s.ConvertNulls);
        QCOMPARE(s.MarginLeft(), 22.5);
        QCOMPARE(s.MarginTop(), 12.345);
        QCOMPARE(s.MarginRight(), 10.0);
        QCOMPARE(s.MarginBottom(), 8.0);
        QCOMPARE(s.Title, std::string("Monthly"));
        QVERIFY(asked.empty());
    }

    void cancelLeavesTheSettingAndAsksNothing()
    {
        std::vector<platform::DialogRequest> asked;
        platform::ScopedDialogHook hook([&](const platform::DialogRequest& r) {
            asked.push_back(r);
            return platform::DialogAnswer{platform::IDYES, {}};
        });
        TKSPageSetupForm form;
        whenShown(form, [](TKSPageSetupForm& f) {
            f.edtMarginLeft->setValue(0.1);
            f.rdbLandscape->click();
            f.btnCancel->press();
        });
        QVERIFY(!form.Execute());
        QVERIFY(asked.empty());
        QCOMPARE(form.PageSetting.MarginLeft(), 0.0);
    }

    // The printer's left strip is 4.2 mm: a 3 mm margin raises the question,
    // and Yes moves it to 6.7 mm; margins outside the strips stay.
    void marginCheck_data()
    {
        QTest::addColumn<double>("leftCm");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<double>("leftMm");
        QTest::newRow("3 mm, Yes") << 0.3 << platform::IDYES << true << 6.7;
        QTest::newRow("3 mm, No") << 0.3 << platform::IDNO << true << 3.0;
        QTest::newRow("the printer's own 4.2 mm") << 0.42 << platform::IDYES << false << 4.2;
        QTest::newRow("5 mm") << 0.5 << platform::IDYES << false << 5.0;
    }

    void marginCheck()
    {
        QFETCH(double, leftCm);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(double, leftMm);
        std::vector<platform::DialogRequest> requests;
        platform::ScopedDialogHook hook([&](const platform::DialogRequest& r) {
            requests.push_back(r);
            return platform::DialogAnswer{answer, {}};
        });
        TKSPageSetupForm form;
        for (int side = ksmsLeft; side <= ksmsBottom; ++side)
            form.PageSetting.SetMargin(TKSMarginSide(side), 10);
        KSPrinter().SetPrinterIndex(kOffice);
        whenShown(form, [leftCm](TKSPageSetupForm& f) {
            f.edtMarginLeft->setValue(leftCm);
            f.btnOK->press();
        });
        QVERIFY(form.Execute());
        QCOMPARE(requests.size(), std::size_t(asked ? 1 : 0));
        if (asked) {
            QCOMPARE(requests[0].text, platform::loadText(uitext::SetupMarginQuestion));
            QCOMPARE(requests[0].caption, platform::loadText(uitext::WarningCaption));
            QCOMPARE(requests[0].flags, platform::MB_YESNO | platform::MB_ICONWARNING);
        }
        QVERIFY(std::abs(form.PageSetting.MarginLeft() - leftMm) < 1e-9);
        QVERIFY(std::abs(form.edtMarginLeft->value() * 10 - leftMm) < 1e-9);
        QCOMPARE(form.PageSetting.MarginTop(), 10.0);  // no strip at the top
    }

    // Margins that leave nothing of the paper are refused with a message; the
    // dialog stays open until they fit.
    void marginsLargerThanThePaperAreRefused()
    {
        std::vector<platform::DialogRequest> requests;
        platform::ScopedDialogHook hook([&](const platform::DialogRequest& r) {
            requests.push_back(r);
            return platform::DialogAnswer{platform::IDNO, {}};
        });
        TKSPageSetupForm form;
        KSPrinter().SetPrinterIndex(kOffice);
        bool stayedOpen = false;
        whenShown(form, [&stayedOpen, &requests](TKSPageSetupForm& f) {
            f.edtMarginLeft->setValue(15);
            f.edtMarginRight->setValue(8);
            f.btnOK->press();
            stayedOpen = f.widget()->isVisible() && f.modalResult() == hostui::mrNone;
            QCOMPARE(requests.back().text, platform::loadText(uitext::SetupPageTooSmall));
            f.edtMarginLeft->setValue(2);
            f.btnOK->press();
        });
        QVERIFY(form.Execute());
        QVERIFY(stayedOpen);
        QCOMPARE(form.PageSetting.MarginLeft(), 20.0);
        QCOMPARE(form.PageSetting.MarginRight(), 80.0);
    }

    // The boxes hold their values inside the ranges a sheet of paper can have.
    void outOfRangeValuesAreClamped()
    {
        Shown shown;
        TKSPageSetupForm& f = shown.form;
        f.edtMarginTop->setValue(-3);
        QCOMPARE(f.edtMarginTop->value(), 0.0);
        f.cmbPaperNames->setCurrentIndex(7);
        f.edtPaperHeight->setValue(0);
        QCOMPARE(shown.setting().PageHeight, 10);
        f.edtPaperWidth->setValue(-50);
        QCOMPARE(shown.setting().PageWidth, 10);
        f.edtPaperWidth->setValue(1e12);
        QCOMPARE(shown.setting().PageWidth, print::kMaxPaperTenths);
        QVERIFY(!f.PageImage->Layout());  // 10 m by 1 mm: no sheet fits the picture, nothing is drawn

        // A setting of zero height on the custom size reads back clamped.
        TKSPageSetupForm second;
        second.PageSetting.PageSize = kCustomPaperSize;
        second.PageSetting.PageWidth = 3000;
        second.PageSetting.PageHeight = 0;
        second.LoadControls();
        second.LoadPrinters();
        QVERIFY(second.CustomSizeSelected());
        QCOMPARE(second.PageSetting.PageHeight, 10);
    }

    // Leaving a box by clicking Cancel changes nothing.
    void eventsAreIgnoredWhileCancelHasTheFocus()
    {
        Shown shown;
        TKSPageSetupForm& f = shown.form;
        QVERIFY(QTest::qWaitForWindowActive(f.widget()));
        f.btnCancel->widget()->setFocus();
        QTRY_VERIFY(f.btnCancel->widget()->hasFocus());
        f.cmbPaperNames->setCurrentIndex(1);
        QCOMPARE(shown.setting().PageSize, 9);
        QCOMPARE(shown.setting().PageWidth, 2100);
    }

private:
    std::unique_ptr<print::PrintSystem> previous_;
};

QTEST_MAIN(PageSetupDialogTest)
#include "gui_pagesetup.moc"
