// TKSFileDialog: the common open and save dialogs with filters written as
// "description|mask|description|mask" and a 1-based filter index.
#pragma once

#include <functional>
#include <string>
#include <vector>

class QWidget;

class TKSFileDialog {
public:
    enum class Kind { Open, Save };
    explicit TKSFileDialog(Kind kind) : kind_(kind) {}

    Kind DialogKind() const { return kind_; }
    // Texts are GBK.
    std::string Filter;
    int FilterIndex = 1;
    std::string InitialDir;
    std::string Title;
    std::string FileName;            // the first chosen file
    std::vector<std::string> Files;  // every chosen file (open with MultiSelect)
    bool MultiSelect = false;
    bool FileMustExist = false;
    bool OverwritePrompt = false;

    // Shows the dialog; true when the user confirmed (FileName, Files and
    // FilterIndex then hold the choice).
    bool Execute(QWidget* parent = nullptr);

    // (description, mask) pairs of Filter; a trailing description without a
    // mask is dropped.
    std::vector<std::pair<std::string, std::string>> FilterPairs() const;

private:
    Kind kind_;
};

// Answers every dialog instead of showing it (tests, scripted runs); the
// hook fills in the choice and returns whether it was confirmed. An empty
// hook shows real dialogs again.
using TKSFileDialogHook = std::function<bool(TKSFileDialog&)>;
void SetFileDialogHook(TKSFileDialogHook hook);
