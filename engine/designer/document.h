// One template being designed: the report that holds it, the file it came
// from, its undo history and the objects selected on it.
#pragma once

#include "designer/history.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TKSReport;
class TKSView;
class TKSCustomPage;
namespace objectmodel {
class Component;
}

namespace designer {

// The template of a report as stored bytes.
std::string templateBytes(const TKSReport& report);

class DesignDocument {
public:
    // A new template of one empty page, in a report of the document's own.
    DesignDocument();
    // The template of a report someone else owns (the preview's Design
    // button); the document edits it in place.
    explicit DesignDocument(TKSReport& borrowed);
    ~DesignDocument();
    DesignDocument(const DesignDocument&) = delete;
    DesignDocument& operator=(const DesignDocument&) = delete;

    TKSReport& report() { return *report_; }
    // The component that owns the datasets bound for the designer's preview
    // (the report's owner); null for a borrowed report.
    objectmodel::Component* dataHost() { return host_.get(); }
    const std::string& path() const { return path_; }  // GBK; empty until saved
    // Where Save writes a new template (a file that does not exist yet).
    void setPath(std::string path);
    bool modified() const { return history_.modified(); }
    const UndoHistory& history() const { return history_; }

    // Reads a template file. A file that is no template, or a damaged one,
    // leaves the document as it was: false, with the reason in `error`.
    bool open(const std::string& path, std::string& error);
    // Writes the template whole or not at all; false, with the reason in
    // `error`, when it could not be written (the document stays modified).
    bool save(const std::string& path, std::string& error);

    // After a user action: the template as it is now becomes the next undo
    // step. Nothing is recorded (false) when the action changed nothing.
    bool commit();
    bool undo();
    bool redo();
    // Loads the stored template back into the report, throwing away what
    // was not committed (a drag cancelled half way).
    void revert();

    // The selection, kept across reloads by position (page, z-order index).
    int pageIndex() const { return page_; }
    void setPageIndex(int index) { page_ = index; }
    TKSCustomPage* page() const;
    const std::vector<TKSView*>& selection() const { return selection_; }
    void select(std::vector<TKSView*> views);
    bool isSelected(const TKSView* view) const;

    // Called whenever the views were re-created (undo, redo, open, revert):
    // every pointer to a view taken before is gone.
    std::function<void()> onReloaded;
    // Called when the modified state or the file name changed.
    std::function<void()> onStateChanged;

private:
    void load(const std::string& bytes);
    void notifyState();

    std::unique_ptr<objectmodel::Component> host_;
    TKSReport* report_ = nullptr;
    std::string path_;
    UndoHistory history_;
    int page_ = 0;
    std::vector<TKSView*> selection_;
};

} // namespace designer
