// The window's editing commands that open an editor or take a drop.
#include "designer/designerwindow.h"

#include "core/report.h"
#include "designer/clipboard.h"
#include "designer/databinding.h"
#include "designer/memoeditor.h"
#include "designer/pagesetup.h"
#include "core/reportpage.h"
#include "designer/restrictions.h"
#include "designer/texts.h"
#include "objects/memo.h"
#include "objects/picture.h"
#include "platform/dialogs.h"
#include "platform/qtext.h"
#include "widgets/filedialog.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>

namespace designer {

void DesignerWindow::copySelection()
{
    std::vector<TKSView*> objects;
    for (TKSView* view : document_->selection())
        if (!view->IsBand)
            objects.push_back(view);
    if (objects.empty())
        return;
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(kObjectsMimeType), QByteArray::fromStdString(objectRecords(objects)));
    QGuiApplication::clipboard()->setMimeData(mime);
}

void DesignerWindow::cutSelection()
{
    copySelection();
    if (PageCanvas* c = canvas())
        c->deleteSelection();
}

void DesignerWindow::pasteClipboard()
{
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (mime && mime->hasFormat(QString::fromLatin1(kObjectsMimeType)))
        pasteObjects(mime->data(QString::fromLatin1(kObjectsMimeType)).toStdString());
}

int DesignerWindow::pasteObjects(const std::string& records)
{
    TKSCustomPage* page = canvas() ? canvas()->page() : nullptr;
    if (!page)
        return 0;
    const std::vector<TKSView*> pasted = pasteRecords(*page, records, surface_.gridUm, surface_.gridUm);
    if (pasted.empty())
        return 0;
    document_->select(pasted);
    document_->commit();
    refreshAll();
    return int(pasted.size());
}

void DesignerWindow::pageSetup()
{
    PageCanvas* surface = canvas();
    auto* page = surface ? dynamic_cast<TKSReportPage*>(surface->page()) : nullptr;
    if (!page || !editPageSetup(document_->report(), *page))
        return;
    document_->commit();
    refreshAll();
    updateTitle();
}

std::vector<std::string> DesignerWindow::fieldReferences() const
{
    std::vector<std::string> references;
    if (const objectmodel::Component* host = document_->dataHost())
        for (const DataBinding& binding : boundData(*host))
            for (const std::string& field : datasetFields(*host, binding.name))
                references.push_back(binding.name + ".\"" + field + "\"");
    return references;
}

void DesignerWindow::editObject(TKSView* view)
{
    if (!view || !mayEditText(*view))
        return;
    if (dynamic_cast<TKSCustomMemoView*>(view)) {
        delete memoEditor_;
        memoEditor_ = new MemoEditor(*view, document_->report(), fieldReferences(), this);
        memoEditor_->setAttribute(Qt::WA_DeleteOnClose);
        connect(memoEditor_, &MemoEditor::applied, this, [this] {
            document_->commit();
            refreshAll();
        });
        connect(memoEditor_, &QObject::destroyed, this, [this] { memoEditor_ = nullptr; });
        // Window-modal without blocking: the designer keeps running under it.
        memoEditor_->open();
        return;
    }
    if (auto* picture = dynamic_cast<TKSPictureView*>(view)) {
        TKSFileDialog dialog(TKSFileDialog::Kind::Open);
        dialog.Filter = platform::fromQString(
            uiText(text::PictureFilter, "图片 (*.bmp *.jpg *.jpeg *.png)|*.bmp;*.jpg;*.jpeg;*.png|所有文件 (*)|*"));
        dialog.FileMustExist = true;
        if (!dialog.Execute(this))
            return;
        try {
            picture->PictureObject()->loadFromFile(dialog.FileName);
        } catch (const std::exception&) {
            showError(uiText(text::PictureFailed, "无法载入图片“%1”。").arg(platform::toQString(dialog.FileName)));
            return;
        }
        document_->commit();
        refreshAll();
        return;
    }
    view->ShowEditor();
}

void DesignerWindow::fieldDropped(DictionaryTree::Kind kind, const std::string& dataset, const std::string& field,
                                  QPoint global)
{
    PageCanvas* surface = canvas();
    if (!surface)
        return;
    const QPoint at = surface->mapFromGlobal(global);
    if (!surface->rect().contains(at))
        return;
    const bool placed = kind == DictionaryTree::Kind::Field ? surface->dropField(dataset, field, at)
                                                            : surface->dropDataset(dataset, at);
    if (!placed)
        status_->setText(uiText(text::NoBandHere, "这里没有栏：字段只能放在栏上。"));
    refreshSelection();
}

} // namespace designer
