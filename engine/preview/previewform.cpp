// TKSPreviewForm: creation (preview, dock, toolbar, menu, localisation),
// showing a report, and closing.
#include "preview/previewform.h"

#include "core/report.h"
#include "preview/localise.h"
#include "preview/preview.h"
#include "preview/printers.h"
#include "widgets/colorpicker.h"
#include "widgets/toolbar.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

using objectmodel::ClassInfo;

// The window sees every key before its controls do.
class TKSPreviewForm::KeyFilter : public QObject {
public:
    KeyFilter(TKSPreviewForm& form) : QObject(form.widget()), form_(form) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* target = qobject_cast<QWidget*>(watched);
        QWidget* window = form_.widget();
        if (!target || !window || (target != window && !window->isAncestorOf(target)))
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        return form_.HandleKey(hostui::virtualKeyOf(key->key()), hostui::shiftStateOf(key->modifiers()));
    }

private:
    TKSPreviewForm& form_;
};

TKSPreviewLastZoom& PreviewLastZoom()
{
    static TKSPreviewLastZoom last;
    return last;
}

TK_DEFINE_PLAIN_CLASS_INFO(TKSPreviewForm, "TKSPreviewForm", hostui::Form)

TKSPreviewForm::TKSPreviewForm(objectmodel::Component* owner) : hostui::Form(owner)
{
    auto* column = new QVBoxLayout(widget());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    Preview = new TKSPreview(this);
    Preview->setParent(this);
    Preview->widget()->setContextMenuPolicy(Qt::CustomContextMenu);

    Dock971 = new TKSDock(widget());
    column->addWidget(Dock971);
    column->addWidget(Preview->widget(), 1);
    buildToolbar();
    buildMenu();
    LocaliseFont(*this);
    // The boxes and buttons exist now: keep them in step with the preview.
    Preview->OnStatusChange.code = [this](objectmodel::Object*, objectmodel::EventArgs&) { syncZoom(); };
    Preview->OnPageChanged.code = [this](objectmodel::Object*, objectmodel::EventArgs&) { syncPageBox(); };

    keyFilter_ = new KeyFilter(*this);
    qApp->installEventFilter(keyFilter_);
    onClose.code = [this](objectmodel::Object*, objectmodel::EventArgs& args) {
        formClose();
        // A modal window is freed by whoever showed it, once its loop ended.
        if (!args.empty())
            args[0] = values::Variant(isModal() ? hostui::caHide : hostui::caFree);
    };

    // Maximized at start: the maximized size is the screen at (0, 0).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setBounds(0, 0, screen->geometry().width(), screen->geometry().height());
    widget()->setWindowState(Qt::WindowMaximized);
}

TKSPreviewForm::~TKSPreviewForm() = default;

TKSReport* TKSPreviewForm::Report() const
{
    return Preview ? Preview->Report() : nullptr;
}

bool TKSPreviewForm::designing() const
{
    return Report() && Report()->DocMode() == ksdmDesigning;
}

bool TKSPreviewForm::ShownModally() const
{
    const TKSReport* report = Report();
    return report && report->ModalPreview && !report->MDIPreview;
}

void TKSPreviewForm::ShowReport(TKSReport* report)
{
    Preview->Connect(report);
    if (!report)
        return;
    // The report's own folder, else the one a dialog was last confirmed in.
    const std::string folder = Preview->InitialDir.empty() ? RememberedFolder() : Preview->InitialDir;
    OpenDialog.InitialDir = folder;
    SaveDialog.InitialDir = folder;
    // No report designer exists, so pages cannot be edited here.
    for (QAction* action : {N4, itmNewPage, itmDeletePage, itmEditPage})
        action->setVisible(false);
    if (!designing()) {
        applyButtonRules();
        refreshOutlineButton();
    }
    if (report->InitialZoom == pzPageWidth) {
        btnPageWidth->SetDown(true);
    } else if (report->InitialZoom == pzOnePage) {
        btnOnePage->SetDown(true);
    } else {
        Preview->SavedZoom = PreviewLastZoom().Factor;
        Preview->SetZoomMode(PreviewLastZoom().Mode);
    }
    btnPrint->setEnabled(PreviewPrinterCount() > 2);
    setZoomBoxFromButtons();

    formShow();
    if (!ShownModally()) {
        show();
        return;
    }
    showModal();
    // Closing through the modal result does not pass the close event.
    formClose();
}

void TKSPreviewForm::formShow()
{
    ReadSettings();
    btnBorder->SetDown(Preview->Options()->DrawBorder);
    BorderColorPicker->SetColor(Preview->Options()->BorderPen()->color);
    ToolbarPreviewStand->show();
}

void TKSPreviewForm::formClose()
{
    if (closed_)
        return;
    closed_ = true;
    WriteSettings();
}

void TKSPreviewForm::ExitClick()
{
    if (isModal())
        setModalResult(hostui::mrOk);
    else
        close();
}
