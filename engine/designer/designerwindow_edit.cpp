// The window's editing commands that open an editor or take a drop.
#include "designer/designerwindow.h"

#include "core/report.h"
#include "designer/barcodeeditor.h"
#include "designer/clipboard.h"
#include "designer/databinding.h"
#include "designer/expressioneditor.h"
#include "designer/memoeditor.h"
#include "designer/pictureeditor.h"
#include "designer/pagesetup.h"
#include "core/reportpage.h"
#include "designer/restrictions.h"
#include "designer/scripteditor.h"
#include "designer/scriptroutines.h"
#include "designer/texts.h"
#include "objects/barcode.h"
#include "objects/memo.h"
#include "objects/picture.h"
#include "platform/dialogs.h"
#include "platform/qtext.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>

namespace designer {

// Carries the designer window's clipboard, paste, page setup, object editors, event procedures and
// dictionary drops. Each change that reaches the template goes through document_->commit() and
// then refreshAll(), so one edit is one undo step and the window shows it. Editors open
// window-modal without blocking, delete themselves when closed, and are held in QPointer fields,
// so a closed editor reads as null. Opening an editor of a kind deletes any editor of that kind
// still open. fieldReferences lists each field of each bound dataset as dataset."field", and the
// memo and expression editors are given that list.
void DesignerWindow::copySelection()
{
    // Bands are left out, so a selection of bands only leaves the clipboard as it was.
    std::vector<TKSView*> objects;
    for (TKSView* view : document_->selection())
        if (!view->IsBand)
            objects.push_back(view);
    if (objects.empty())
        return;
    // QClipboard::setMimeData takes ownership of the mime data.
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(kObjectsMimeType), QByteArray::fromStdString(objectRecords(objects)));
    QGuiApplication::clipboard()->setMimeData(mime);
}

void DesignerWindow::cutSelection()
{
    copySelection();
    // Copied first so the deleted objects can be pasted back; on the script tab there is no canvas
    // and nothing is deleted.
    if (PageCanvas* c = canvas())
        c->deleteSelection();
}

void DesignerWindow::pasteClipboard()
{
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    // Any other clipboard content, such as plain text, is ignored.
    if (mime && mime->hasFormat(QString::fromLatin1(kObjectsMimeType)))
        pasteObjects(mime->data(QString::fromLatin1(kObjectsMimeType)).toStdString());
}

int DesignerWindow::pasteObjects(const std::string& records)
{
    TKSCustomPage* page = canvas() ? canvas()->page() : nullptr;
    if (!page)
        return 0;
    // The copies are offset by one grid step both across and down from the recorded positions.
    const std::vector<TKSView*> pasted = pasteRecords(*page, records, surface_.gridUm, surface_.gridUm);
    if (pasted.empty())
        return 0;
    // The pasted objects become the selection, so a following copy or arrangement acts on them.
    document_->select(pasted);
    document_->commit();
    refreshAll();
    return int(pasted.size());
}

void DesignerWindow::pageSetup()
{
    PageCanvas* surface = canvas();
    // Only report pages have a page setup; any other page kind, or the script tab, does nothing.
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
    // Views whose text may not be edited open no editor.
    if (!view || !mayEditText(*view))
        return;
    if (dynamic_cast<TKSCustomMemoView*>(view)) {
        delete memoEditor_;
        memoEditor_ = new MemoEditor(*view, document_->report(), fieldReferences(), this);
        memoEditor_->setAttribute(Qt::WA_DeleteOnClose);
        // The editor may apply more than once; each apply is its own undo step.
        connect(memoEditor_, &MemoEditor::applied, this, [this] {
            document_->commit();
            refreshAll();
        });
        // Window-modal without blocking: the designer keeps running under it.
        memoEditor_->open();
        return;
    }
    QDialog* editor = nullptr;
    if (auto* picture = dynamic_cast<TKSPictureView*>(view)) {
        auto* pictureEditor = new PictureEditor(*picture, this);
        connect(pictureEditor, &PictureEditor::applied, this, [this] {
            document_->commit();
            refreshAll();
        });
        editor = pictureEditor;
    } else if (auto* barcode = dynamic_cast<TKSBarCodeView*>(view)) {
        auto* barcodeEditor = new BarCodeEditor(*barcode, this);
        connect(barcodeEditor, &BarCodeEditor::applied, this, [this] {
            document_->commit();
            refreshAll();
        });
        editor = barcodeEditor;
    }
    if (editor) {
        delete objectEditor_;
        objectEditor_ = editor;
        editor->setAttribute(Qt::WA_DeleteOnClose);
        editor->open();
        return;
    }
    // Views with no editor of the designer's own use their own editor.
    view->ShowEditor();
}

std::string DesignerWindow::addEventProcedure(objectmodel::Object& object, const std::string& event,
                                             const std::string& parameters)
{
    // The editor's text is taken in first, so the procedure is added to the script as shown and
    // not to an older one.
    applyScript();
    auto* named = dynamic_cast<TKSPersistent*>(&object);
    // "OnClick" becomes "Click", so a view named Memo1 gives Memo1Click; an event without the On
    // prefix is used whole, and an object without a name gives the event part alone.
    const std::string what = event.rfind("On", 0) == 0 ? event.substr(2) : event;
    TKSReport& report = document_->report();
    const std::string name = freeRoutineName(report.Script, (named ? named->Name() : std::string()) + what);
    AddedProcedure added = addProcedure(report.Script, name, parameters);
    // Recorded with the binding the inspector makes next: one undo step.
    report.Script = std::move(added.lines);
    // The editor now holds the same lines as the template, so the next applyScript finds no
    // difference and commits nothing.
    script_->setScript(report.Script);
    tabs_->setCurrentIndex(scriptTab_);
    script_->placeCursor(added.bodyLine);
    return name;
}

void DesignerWindow::openExpressionEditor(const QString& expression, std::function<void(const QString&)> done)
{
    delete expressionEditor_;
    expressionEditor_ = new ExpressionEditor(expression, document_->report(), fieldReferences(), this);
    expressionEditor_->setAttribute(Qt::WA_DeleteOnClose);
    // done is moved into the lambda; the editor is checked again in case it has already gone.
    connect(expressionEditor_, &QDialog::accepted, this, [this, done = std::move(done)] {
        if (expressionEditor_)
            done(expressionEditor_->expression());
    });
    expressionEditor_->open();
}

void DesignerWindow::fieldDropped(DictionaryTree::Kind kind, const std::string& dataset, const std::string& field,
                                  QPoint global)
{
    PageCanvas* surface = canvas();
    if (!surface)
        return;
    // The drop point is global; one outside the canvas shown is ignored.
    const QPoint at = surface->mapFromGlobal(global);
    if (!surface->rect().contains(at))
        return;
    const bool placed = kind == DictionaryTree::Kind::Field ? surface->dropField(dataset, field, at)
                                                            : surface->dropDataset(dataset, at);
    if (!placed)
        status_->setText(uiText(text::NoBandHere, "这里没有栏：字段只能放在栏上。"));
    // Run whether or not the drop placed anything.
    refreshSelection();
}

} // namespace designer
