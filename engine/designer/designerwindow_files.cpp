// The window's commands on files, data and the preview, and closing.
#include "designer/designerwindow.h"

#include "core/report.h"
#include "core/reportpage.h"
#include "designer/bandstack.h"
#include "designer/databinding.h"
#include "designer/scripteditor.h"
#include "designer/texts.h"
#include "objects/band.h"
#include "platform/dialogs.h"
#include "platform/qtext.h"
#include "streams/stream.h"
#include "widgets/filedialog.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>

namespace designer {

namespace {

std::string engineText(const QString& text) { return platform::fromQString(text); }

} // namespace

void DesignerWindow::showError(const QString& message)
{
    platform::messageBox(engineText(message), engineText(uiText(text::Title, "报表设计器")),
                         platform::MB_OK | platform::MB_ICONERROR);
}

bool DesignerWindow::openFile(const std::string& path)
{
    std::string error;
    if (!document_->open(path, error)) {
        showError(uiText(text::OpenFailed, "无法打开“%1”：%2")
                      .arg(platform::toQString(path), platform::toQString(error)));
        return false;
    }
    restoreBindings();
    dictionary_->refresh(document_->report(), document_->dataHost());
    rebuildTabs();
    refreshAll();
    updateTitle();
    return true;
}

bool DesignerWindow::save()
{
    if (document_->path().empty())
        return chooseSaveAs();
    return saveAs(document_->path());
}

bool DesignerWindow::saveAs(const std::string& path)
{
    applyScript();
    std::string error;
    if (!document_->save(path, error)) {
        showError(uiText(text::SaveFailed, "无法保存“%1”：%2").arg(platform::toQString(path), platform::toQString(error)));
        return false;
    }
    if (document_->dataHost())
        rememberBindings(path, boundData(*document_->dataHost()));
    status_->setText(uiText(text::Saved, "已保存"));
    return true;
}

void DesignerWindow::chooseOpen()
{
    if (document_->modified() && !askToKeepChanges())
        return;
    TKSFileDialog dialog(TKSFileDialog::Kind::Open);
    dialog.Filter = engineText(uiText(text::TemplateFilter, "报表模板 (*.ksf)|*.ksf|所有文件 (*)|*"));
    dialog.FileMustExist = true;
    if (dialog.Execute(this))
        openFile(dialog.FileName);
}

bool DesignerWindow::chooseSaveAs()
{
    TKSFileDialog dialog(TKSFileDialog::Kind::Save);
    dialog.Filter = engineText(uiText(text::TemplateFilter, "报表模板 (*.ksf)|*.ksf|所有文件 (*)|*"));
    dialog.OverwritePrompt = true;
    dialog.FileName = document_->path();
    if (!dialog.Execute(this))
        return false;
    std::string path = dialog.FileName;
    if (QFileInfo(platform::toQString(path)).suffix().isEmpty())
        path += ".ksf";
    return saveAs(path);
}

void DesignerWindow::undo()
{
    applyScript();
    document_->undo();
}

void DesignerWindow::redo()
{
    document_->redo();
}

void DesignerWindow::applyScript()
{
    std::vector<std::string> lines = script_->script();
    TKSReport& report = document_->report();
    if (lines == report.Script)
        return;
    report.Script = std::move(lines);
    document_->commit();
}

void DesignerWindow::insertBand(int bandType)
{
    PageCanvas* surface = canvas();
    auto* page = surface ? dynamic_cast<TKSReportPage*>(surface->page()) : nullptr;
    if (!page)
        return;
    const int printable = toMMThousandths(page->PaperWidthInPixels(), ksutScreenPixels) - page->MarginLeft -
                          page->MarginRight;
    TKSCustomBandView& band = designer::insertBand(*page, bandType, std::max(printable, 1000));
    document_->select(std::vector<TKSView*>{&band});
    document_->commit();
    refreshAll();
}

void DesignerWindow::chooseCsv()
{
    if (!document_->dataHost())
        return;
    TKSFileDialog dialog(TKSFileDialog::Kind::Open);
    dialog.Filter = engineText(uiText(text::CsvFilter, "CSV 文件 (*.csv *.txt)|*.csv;*.txt|所有文件 (*)|*"));
    dialog.FileMustExist = true;
    if (!dialog.Execute(this))
        return;
    std::string name = engineText(QFileInfo(platform::toQString(dialog.FileName)).completeBaseName());
    if (!platform::inputQuery(engineText(uiText(text::ActBindCsv, "绑定 CSV 文件").remove('&')),
                              engineText(uiText(text::DatasetPrompt, "数据集名称:")), name) ||
        name.empty())
        return;
    bindCsv(name, dialog.FileName);
}

void DesignerWindow::bindCsv(const std::string& name, const std::string& file)
{
    objectmodel::Component* host = document_->dataHost();
    if (!host)
        return;
    std::string error;
    if (!designer::bindCsv(*host, {name, file}, error)) {
        showError(uiText(text::OpenFailed, "无法打开“%1”：%2").arg(platform::toQString(file), platform::toQString(error)));
        return;
    }
    if (!document_->path().empty())
        rememberBindings(document_->path(), boundData(*host));
    dictionary_->refresh(document_->report(), host);
    status_->setText(uiText(text::DataBound, "已绑定数据集 %1").arg(platform::toQString(name)));
}

void DesignerWindow::restoreBindings()
{
    objectmodel::Component* host = document_->dataHost();
    if (!host || document_->path().empty())
        return;
    std::string ignored;
    for (const DataBinding& binding : rememberedBindings(document_->path()))
        designer::bindCsv(*host, binding, ignored);  // a file gone since is left out
}

void DesignerWindow::previewReport()
{
    applyScript();
    TKSReport& report = document_->report();
    objectmodel::Component* owner = document_->dataHost() ? document_->dataHost() : report.owner();
    preview_.reset();
    // A copy of the template: preparing reloads its template, and the
    // designer's own objects must stay as they are.
    preview_ = std::make_unique<TKSReport>(owner);
    streams::MemoryStream stream(templateBytes(report));
    preview_->LoadFromStream(stream);
    preview_->ModalPreview = false;
    preview_->PreviewButtons = report.PreviewButtons & ~(1u << pbDesign);
    if (preview_->PrepareReport())
        preview_->ShowPreparedReport();
    report.SetDocMode(ksdmDesigning);
}

bool DesignerWindow::askToKeepChanges()
{
    const QString name = document_->path().empty() ? uiText(text::Untitled, "未命名")
                                                   : QFileInfo(platform::toQString(document_->path())).fileName();
    const QString question = borrowed_ ? uiText(text::AskApply, "报表模板已修改。保留修改吗？")
                                       : uiText(text::AskSave, "模板“%1”已修改。保存修改吗？").arg(name);
    const int answer = platform::messageBox(engineText(question), engineText(uiText(text::Title, "报表设计器")),
                                            platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION);
    if (answer == platform::IDCANCEL)
        return false;
    if (answer == platform::IDNO) {
        if (borrowed_)
            while (document_->undo()) {
            }
        return true;
    }
    if (borrowed_)
        return true;
    return save();
}

void DesignerWindow::closeEvent(QCloseEvent* event)
{
    applyScript();
    if (document_->modified() && !askToKeepChanges()) {
        event->ignore();
        return;
    }
    if (borrowed_)
        changedOnClose_ = templateBytes(document_->report()) != initialBytes_;
    event->accept();
    Q_EMIT closed();
}

} // namespace designer
