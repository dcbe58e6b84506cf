#include "designer/document.h"

#include "core/report.h"
#include "core/reportpage.h"
#include "objectmodel/component.h"
#include "platform/dialogs.h"
#include "platform/outputfile.h"
#include "platform/qtext.h"
#include "platform/uitexts.h"
#include "designer/texts.h"
#include "platform/gbk.h"
#include "streams/stream.h"
#include "templatetext/templatetext.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>

#include <algorithm>

namespace designer {

namespace {

// Positions of views on their page, for finding them again after a reload.
std::vector<int> positionsOf(const TKSCustomPage* page, const std::vector<TKSView*>& views)
{
    std::vector<int> positions;
    if (!page)
        return positions;
    const auto& objects = page->Objects();
    for (TKSView* view : views)
        if (auto it = std::find(objects.begin(), objects.end(), view); it != objects.end())
            positions.push_back(int(it - objects.begin()));
    return positions;
}

// Files named *.kst hold the template as text.
bool isTemplateTextName(const std::string& path)
{
    return QFileInfo(platform::toQString(path)).suffix().compare(QStringLiteral("kst"), Qt::CaseInsensitive) == 0;
}

// Reads the file's bytes; false when it cannot be read (or is absurdly large).
bool readFile(const std::string& path, std::string& bytes, std::string& error)
{
    QFile file(platform::toQString(path));
    // Templates are small: even 10 000 objects take a few megabytes.
    constexpr qint64 kMaxTemplateBytes = qint64(256) << 20;
    if (!file.open(QIODevice::ReadOnly)) {
        error = platform::fromQString(file.errorString());
        return false;
    }
    if (file.size() > kMaxTemplateBytes) {
        error = "file too large for a template";
        return false;
    }
    const QByteArray data = file.readAll();
    bytes.assign(data.constData(), std::size_t(data.size()));
    return true;
}

const std::string& dictionaryMagic()
{
    static const std::string magic = std::string("Tabellomatics Dictionary File 30") + '\x1A';
    return magic;
}

} // namespace

std::string templateBytes(const TKSReport& report)
{
    streams::MemoryStream stream;
    report.SaveToStream(stream);
    return stream.toString();
}

DesignDocument::DesignDocument() : host_(std::make_unique<objectmodel::Component>())
{
    // Owned by the host, whose components also hold the datasets the
    // report finds by name when the designer previews it.
    report_ = new TKSReport(host_.get());
    auto page = std::make_unique<TKSReportPage>();
    page->ParentReport = report_;
    page->SetName("Page1");
    report_->Pages.Add(std::move(page));
    report_->SetDesignerOn(true);
    history_.reset(templateBytes(*report_));
}

DesignDocument::DesignDocument(TKSReport& borrowed) : report_(&borrowed)
{
    report_->SetDesignerOn(true);
    report_->SetDocMode(ksdmDesigning);
    history_.reset(templateBytes(*report_));
}

DesignDocument::~DesignDocument()
{
    report_->SetDesignerOn(false);
}

TKSCustomPage* DesignDocument::page() const
{
    return report_->Pages.Page(page_);
}

void DesignDocument::select(std::vector<TKSView*> views)
{
    selection_ = std::move(views);
}

bool DesignDocument::isSelected(const TKSView* view) const
{
    return std::find(selection_.begin(), selection_.end(), view) != selection_.end();
}

void DesignDocument::load(const std::string& bytes)
{
    const std::vector<int> positions = positionsOf(page(), selection_);
    selection_.clear();
    streams::MemoryStream stream(bytes);
    report_->LoadFromStream(stream);
    report_->SetDocMode(ksdmDesigning);
    page_ = std::clamp(page_, 0, std::max(0, report_->Pages.Count() - 1));
    if (TKSCustomPage* current = page())
        for (int position : positions)
            if (position < int(current->Objects().size()))
                selection_.push_back(current->Objects()[std::size_t(position)]);
    if (onReloaded)
        onReloaded();
}

bool DesignDocument::open(const std::string& path, std::string& error)
{
    std::string bytes;
    if (!readFile(path, bytes, error))
        return false;
    // A template text is read into the stream it describes; saved again
    // under its own name, it is written back as text.
    if (templatetext::looksLikeTemplateText(bytes)) {
        try {
            bytes = templatetext::textToTemplate(bytes);
        } catch (const templatetext::TemplateTextError& fault) {
            error = fault.located(QFileInfo(platform::toQString(path)).fileName().toStdString());
            error = platform::utf8ToGbk(error);
            return false;
        }
    }
    // Tried on a report of its own first: a damaged file must not take the
    // document's template with it.
    TKSReport trial;
    try {
        streams::MemoryStream stream(bytes);
        if (!TKSReport::IsTemplateStream(stream)) {
            error = platform::loadText(47499);
            return false;
        }
        trial.LoadFromStream(stream);
    } catch (const std::exception& failure) {
        error = failure.what();
        return false;
    }
    if (trial.ErrorFlag) {
        error = trial.ErrorText;
        return false;
    }
    // Every template ends with its dictionary block; the loader takes a file
    // cut short without a word, keeping the objects it could read.
    if (bytes.find(dictionaryMagic()) == std::string::npos) {
        error = platform::fromQString(uiText(text::Truncated, "文件不完整：缺少结尾的数据字典"));
        return false;
    }
    path_ = path;
    page_ = 0;
    selection_.clear();
    load(bytes);
    // The file's own bytes are the first state: saved again unchanged, the
    // file stays the same byte for byte.
    history_.reset(bytes);
    notifyState();
    return true;
}

void DesignDocument::setPath(std::string path)
{
    path_ = std::move(path);
    notifyState();
}

bool DesignDocument::save(const std::string& path, std::string& error)
{
    platform::OutputFile out(path);
    std::string bytes = history_.current();
    if (isTemplateTextName(path)) {
        try {
            bytes = templatetext::templateToText(bytes);
        } catch (const templatetext::TemplateTextError& fault) {
            error = platform::utf8ToGbk(fault.message());
            return false;
        }
    }
    if (!out.writeWhole(bytes)) {
        error = out.error();
        return false;
    }
    path_ = path;
    history_.markSaved();
    notifyState();
    return true;
}

bool DesignDocument::commit()
{
    std::string bytes = templateBytes(*report_);
    if (bytes == history_.current())
        return false;
    history_.push(std::move(bytes));
    notifyState();
    return true;
}

bool DesignDocument::undo()
{
    if (!history_.canUndo())
        return false;
    load(history_.undo());
    notifyState();
    return true;
}

bool DesignDocument::redo()
{
    if (!history_.canRedo())
        return false;
    load(history_.redo());
    notifyState();
    return true;
}

void DesignDocument::revert()
{
    load(history_.current());
}

void DesignDocument::notifyState()
{
    if (onStateChanged)
        onStateChanged();
}

} // namespace designer
