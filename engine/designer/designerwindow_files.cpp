// The window's commands on files, data and the preview, and closing.
#include "designer/designerwindow.h"

#include "core/report.h"
#include "core/reportpage.h"
#include "designer/bandstack.h"
#include "designer/databinding.h"
#include "designer/filewatch.h"
#include "designer/recentfiles.h"
#include "designer/scripteditor.h"
#include "designer/texts.h"
#include "objects/band.h"
#include "platform/dialogs.h"
#include "platform/qtext.h"
#include "streams/stream.h"
#include "widgets/filedialog.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>

namespace designer {

namespace {

// Handles opening and saving templates, the recent-files menu, watching the open file, CSV data
// binding, the preview and closing. openFile is the one path that loads a template, and after it
// the window restores remembered CSV bindings, refreshes the dictionary, rebuilds the tabs,
// updates the title, adds the recent entry and watches the file. Saving, undo, preview and closing
// first call applyScript, so text typed in the script editor is in the template before it is
// written, copied or compared. askToKeepChanges decides whether work may go on: for a borrowed
// report No undoes back to the opening state instead of saving, and closeEvent then records
// whether the template differs from its bytes at open.
std::string engineText(const QString& text) { return platform::fromQString(text); }

} // namespace

void DesignerWindow::showError(const QString& message)
{
    platform::messageBox(engineText(message), engineText(uiText(text::Title, "报表设计器")),
                         platform::MB_OK | platform::MB_ICONERROR);
}

bool DesignerWindow::openFile(const std::string& given)
{
    const std::string path = given;  // the document's own path may be what was given
    std::string error;
    if (!document_->open(path, error)) {
        showError(uiText(text::OpenFailed, "无法打开“%1”：%2")
                      .arg(platform::toQString(path), platform::toQString(error)));
        return false;
    }
    // Bindings come back before the dictionary refresh, so the dictionary lists the remembered
    // datasets.
    restoreBindings();
    dictionary_->refresh(document_->report(), document_->dataHost());
    rebuildTabs();
    refreshAll();
    updateTitle();
    RecentFiles::add(path);
    watchFile();
    return true;
}

bool DesignerWindow::openRecent(const std::string& path)
{
    const QString shown = platform::toQString(path);
    // A vanished file is dropped from the list and the menu rebuilt; the open template is left as
    // it is.
    if (!QFileInfo::exists(shown)) {
        RecentFiles::remove(path);
        fillRecentMenu();
        platform::messageBox(engineText(uiText(text::RecentGone, "“%1”已不存在，已从最近的文件中去掉。").arg(shown)),
                             engineText(uiText(text::Title, "报表设计器")), platform::MB_OK | platform::MB_ICONWARNING);
        return false;
    }
    // Asked only once the file is known to exist; Cancel keeps the current template.
    if (document_->modified() && !askToKeepChanges())
        return false;
    return openFile(path);
}

void DesignerWindow::fillRecentMenu()
{
    recentMenu_->clear();
    const std::vector<std::string> paths = RecentFiles::load();
    int number = 0;
    for (const std::string& path : paths) {
        const QString shown = platform::toQString(path);
        QAction* entry = recentMenu_->addAction(
            QString("&%1 %2").arg(++number).arg(QFileInfo(shown).fileName().replace('&', "&&")));
        entry->setObjectName(QString("recent_%1").arg(number));
        entry->setToolTip(QDir::toNativeSeparators(shown));
        entry->setStatusTip(entry->toolTip());
        connect(entry, &QAction::triggered, this, [this, path] { openRecent(path); });
    }
    // Disabled when the list is empty.
    recentMenu_->setEnabled(!paths.empty());
}

void DesignerWindow::watchFile()
{
    // An untitled template has no file, so any watch is stopped.
    if (document_->path().empty())
        watch_->stop();
    else
        watch_->watch(platform::toQString(document_->path()));
}

void DesignerWindow::fileChangedOnDisk()
{
    // The message box runs its own event loop; a second notification that comes while it is open
    // is dropped instead of asking twice.
    if (askingAboutDisk_ || document_->path().empty())
        return;
    const std::string path = document_->path();
    const QString name = QFileInfo(platform::toQString(path)).fileName();
    // Changes made here are lost by a reload: then No is the default.
    const bool changedHere = document_->modified();
    const QString question =
        changedHere ? uiText(text::ChangedOnDiskAndHere,
                             "“%1”已在磁盘上被修改，而设计器中的修改尚未保存。\n重新载入并放弃设计器中的修改吗？")
                          .arg(name)
                    : uiText(text::ChangedOnDisk, "“%1”已在磁盘上被修改。重新载入吗？").arg(name);
    askingAboutDisk_ = true;
    const int answer = platform::messageBox(engineText(question), engineText(uiText(text::Title, "报表设计器")),
                                            platform::MB_YESNO | platform::MB_ICONQUESTION |
                                                (changedHere ? platform::MB_DEFBUTTON2 : 0));
    askingAboutDisk_ = false;
    // Yes reloads through openFile, which replaces the changes here without asking again.
    if (answer == platform::IDYES)
        openFile(path);
}

void DesignerWindow::fileRemovedFromDisk()
{
    // The template stays open and can be saved again; only the user is told.
    const QString name = QFileInfo(watch_->path()).fileName();
    status_->setText(uiText(text::RemovedFromDisk, "“%1”已从磁盘上删除。").arg(name));
    platform::messageBox(engineText(uiText(text::RemovedFromDiskKept,
                                           "“%1”已从磁盘上删除。设计器中的模板仍在，保存即可重新写出。").arg(name)),
                         engineText(uiText(text::Title, "报表设计器")), platform::MB_OK | platform::MB_ICONWARNING);
}

bool DesignerWindow::save()
{
    // An untitled template asks for a path first.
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
    // The bindings are remembered under the new path, so restoreBindings rebinds them when that
    // path is opened again.
    if (document_->dataHost())
        rememberBindings(path, boundData(*document_->dataHost()));
    RecentFiles::add(path);
    watchFile();
    status_->setText(uiText(text::Saved, "已保存"));
    return true;
}

void DesignerWindow::chooseOpen()
{
    if (document_->modified() && !askToKeepChanges())
        return;
    TKSFileDialog dialog(TKSFileDialog::Kind::Open);
    dialog.Filter = engineText(uiText(text::TemplateFilter, "报表模板 (*.ksf *.kst)|*.ksf;*.kst|模板文本 (*.kst)|*.kst|所有文件 (*)|*"));
    dialog.FileMustExist = true;
    if (dialog.Execute(this))
        openFile(dialog.FileName);
}

bool DesignerWindow::chooseSaveAs()
{
    TKSFileDialog dialog(TKSFileDialog::Kind::Save);
    dialog.Filter = engineText(uiText(text::TemplateFilter, "报表模板 (*.ksf *.kst)|*.ksf;*.kst|模板文本 (*.kst)|*.kst|所有文件 (*)|*"));
    dialog.OverwritePrompt = true;
    dialog.FileName = document_->path();
    if (!dialog.Execute(this))
        return false;
    std::string path = dialog.FileName;
    // A suffix is added only when the name has none: report with the second filter chosen becomes
    // report.kst, and with any other filter report.ksf.
    if (QFileInfo(platform::toQString(path)).suffix().isEmpty())
        path += dialog.FilterIndex == 2 ? ".kst" : ".ksf";  // the text filter chosen: a template text
    return saveAs(path);
}

void DesignerWindow::undo()
{
    // A pending script edit is committed as a step first, so undo takes back that edit before
    // older ones.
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
    // An unchanged script commits nothing, so no empty undo step is recorded.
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
    // The printable width in thousandths of a millimetre: the paper width converted from screen
    // pixels, less both margins; 210000 wide with 10000 margins gives 190000, and the band is
    // never narrower than 1000.
    const int printable = toMMThousandths(page->PaperWidthInPixels(), ksutScreenPixels) - page->MarginLeft -
                          page->MarginRight;
    TKSCustomBandView& band = designer::insertBand(*page, bandType, std::max(printable, 1000));
    document_->select(std::vector<TKSView*>{&band});
    document_->commit();
    refreshAll();
}

void DesignerWindow::chooseCsv()
{
    // Without a data host there is nothing to bind to.
    if (!document_->dataHost())
        return;
    TKSFileDialog dialog(TKSFileDialog::Kind::Open);
    dialog.Filter = engineText(uiText(text::CsvFilter, "CSV 文件 (*.csv *.txt)|*.csv;*.txt|所有文件 (*)|*"));
    dialog.FileMustExist = true;
    if (!dialog.Execute(this))
        return;
    // The default dataset name is the file name without its last suffix: a.b.csv gives a.b.
    std::string name = engineText(QFileInfo(platform::toQString(dialog.FileName)).completeBaseName());
    // Cancelling, or an empty name, abandons the binding.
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
    // An untitled template keeps the binding only while the window is open.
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
    // Failures are ignored, so the remaining bindings are still restored.
    for (const DataBinding& binding : rememberedBindings(document_->path()))
        designer::bindCsv(*host, binding, ignored);  // a file gone since is left out
}

void DesignerWindow::previewReport()
{
    applyScript();
    TKSReport& report = document_->report();
    // With a data host, the preview is owned by it, so the preview can see the bound datasets.
    objectmodel::Component* owner = document_->dataHost() ? document_->dataHost() : report.owner();
    // The previous preview report is destroyed before the new one is made.
    preview_.reset();
    // A copy of the template: preparing reloads its template, and the
    // designer's own objects must stay as they are.
    preview_ = std::make_unique<TKSReport>(owner);
    streams::MemoryStream stream(templateBytes(report));
    preview_->LoadFromStream(stream);
    preview_->ModalPreview = false;
    // The preview's design button is removed, leaving the others the template chose.
    preview_->PreviewButtons = report.PreviewButtons & ~(1u << pbDesign);
    // The preview is shown only when preparing succeeded.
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
        // A borrowed report: No undoes every step, back to the state it had when the window
        // opened.
        if (borrowed_)
            while (document_->undo()) {
            }
        return true;
    }
    // A borrowed report: Yes keeps the changes in the report itself and writes no file.
    if (borrowed_)
        return true;
    // A failed or cancelled save answers false, and the caller does not go on.
    return save();
}

void DesignerWindow::closeEvent(QCloseEvent* event)
{
    // Taken in first, so text typed in the script editor counts as a change.
    applyScript();
    if (document_->modified() && !askToKeepChanges()) {
        event->ignore();
        return;
    }
    if (borrowed_)
        changedOnClose_ = templateBytes(document_->report()) != initialBytes_;
    event->accept();
    // Emitted only when the close is accepted.
    Q_EMIT closed();
}

} // namespace designer
