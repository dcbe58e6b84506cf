// The preview's Design button of a report that offers it: the designer
// opens on the report's template, a text changed there and kept, and the
// preview then shows the pages prepared again from the changed template.
#include "designer/designer_fixture.h"

#include "hostui/controls_base.h"
#include "platform/qtext.h"
#include "preview/pagesearch.h"
#include "preview/preview.h"
#include "preview/previewform.h"
#include "support/title_memo_report.h"
#include "widgets/toolbar.h"

using namespace designer;
using namespace designer_tests;

namespace {

TKSPreviewForm* shownPreview()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* form = dynamic_cast<TKSPreviewForm*>(hostui::controlOfWidget(widget)); form && widget->isVisible())
            return form;
    return nullptr;
}

DesignerWindow* shownDesigner()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<DesignerWindow*>(widget); window && window->isVisible())
            return window;
    return nullptr;
}

// The texts drawn on the first prepared page, as the preview draws them.
QString firstPageText(TKSReport& report)
{
    QString all;
    for (const graphics::RecordedText& text : RecordPageTexts(report.EndPages, 0))
        all += platform::toQString(text.text);
    return all;
}

} // namespace

class PreviewDesignTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<print::ScopedFixedPrintSystem> printers_;

private Q_SLOTS:
    void initTestCase()
    {
        printers_ = startDesignerWithPreviews();
    }

    void cleanupTestCase() { printers_.reset(); }

    void theDesignButtonShowsThePagesPreparedAgain()
    {
        TKSReport report;
        TKSMemoView& memo = addTitleMemoPage(report);
        memo.Memo = {"Before"};
        report.PreviewButtons |= 1u << pbDesign;
        report.ModalPreview = false;
        QVERIFY(report.PrepareReport());
        report.ShowPreparedReport();
        QTRY_VERIFY(shownPreview());
        TKSPreviewForm* form = shownPreview();
        QVERIFY(firstPageText(report).contains("Before"));
        QVERIFY(!form->btnDesign->isHidden());

        // The designer runs its own loop while open: it is driven from a timer.
        bool edited = false;
        QTimer driver;
        driver.setInterval(50);
        connect(&driver, &QTimer::timeout, this, [&] {
            DesignerWindow* window = shownDesigner();
            if (!window || edited)
                return;
            edited = true;
            PageCanvas* canvas = window->canvas();
            TKSView* designed = window->document().report().FindObject("Memo1");
            if (!canvas || !designed)
                return;
            QTest::mouseDClick(canvas, Qt::LeftButton, {}, canvas->widgetRect(*designed).center().toPoint());
            MemoEditor* editor = window->memoEditor();
            if (!editor)
                return;
            QTest::keyClick(editor->textEdit(), Qt::Key_A, Qt::ControlModifier);
            typeText(editor->textEdit(), "After");
            QTest::mouseClick(editor->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
            window->close();  // keeping the change: the box below says yes
        });
        BoxAnswers keep;
        keep.answers = {{platform::IDYES, {}}};
        driver.start();
        QTest::mouseClick(form->btnDesign, Qt::LeftButton);
        driver.stop();

        QVERIFY(edited);
        QVERIFY(!shownDesigner());
        // The template kept the change (its objects are made anew from it).
        TKSView* kept = report.FindObject("Memo1");
        QVERIFY(kept);
        QCOMPARE(kept->Memo, std::vector<std::string>{"After"});
        QCOMPARE(form->Preview->Report(), &report);
        QTRY_VERIFY(firstPageText(report).contains("After"));
        QVERIFY(!firstPageText(report).contains("Before"));
        form->widget()->close();
    }
};

QTEST_MAIN(PreviewDesignTest)
#include "gui_preview_design.moc"
