// TKSFileDialog over QFileDialog: the engine's filter notation becomes Qt's
// name filters, the chosen filter comes back as its 1-based index.
#include "widgets/filedialog.h"

#include "platform/qtext.h"

#include <QFileDialog>

namespace {

// The hook lives in a function-local static, so every TKSFileDialog shares the one hook, and it
// exists from first use; it stays empty until SetFileDialogHook gives it a function.
TKSFileDialogHook& dialogHook()
{
    static TKSFileDialogHook hook;
    return hook;
}

// Qt wants the masks in parentheses ("Report (*.ksp)"); a description that
// already ends with them is taken as it is.
QString nameFilter(const std::string& description, const std::string& mask)
{
    // Example: description "Report" with mask "*.ksp;*.ksr" gives "Report (*.ksp *.ksr)", while a
    // description already written as "Report (*.ksp *.ksr)" comes back unchanged.
    QString text = platform::toQString(description);
    QString masks = platform::toQString(mask);
    masks.replace(QLatin1Char(';'), QLatin1Char(' '));
    if (!text.contains(QLatin1Char('(') + masks + QLatin1Char(')')))
        text += QStringLiteral(" (") + masks + QLatin1Char(')');
    return text;
}

} // namespace

void SetFileDialogHook(TKSFileDialogHook hook)
{
    dialogHook() = std::move(hook);
}

std::vector<std::pair<std::string, std::string>> TKSFileDialog::FilterPairs() const
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Splits Filter at each '|'; a trailing bar leaves start equal to size(), so the loop takes
    // one more, empty part, and an empty Filter gives no parts at all.
    while (start <= Filter.size() && !Filter.empty()) {
        const std::size_t bar = Filter.find('|', start);
        parts.push_back(Filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    std::vector<std::pair<std::string, std::string>> pairs;
    // Parts are paired two at a time: "Report|*.ksp|All" gives parts Report, *.ksp, All, and the
    // lone "All" is left unpaired and dropped.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2)
        pairs.emplace_back(parts[i], parts[i + 1]);
    return pairs;
}

bool TKSFileDialog::Execute(QWidget* parent)
{
    // Both results are cleared first, so a cancelled or refused dialog never leaves an earlier
    // choice behind.
    FileName.clear();
    Files.clear();
    if (dialogHook()) {
        const bool confirmed = dialogHook()(*this);
        // A hook may fill in only FileName or only Files; each is copied into the other so callers
        // see both, and a confirmation without a file name still counts as cancelled.
        if (confirmed && FileName.empty() && !Files.empty())
            FileName = Files.front();
        if (confirmed && Files.empty() && !FileName.empty())
            Files.push_back(FileName);
        return confirmed && !FileName.empty();
    }

    QFileDialog dialog(parent, platform::toQString(Title), platform::toQString(InitialDir));
    QStringList filters;
    for (const auto& [description, mask] : FilterPairs())
        filters << nameFilter(description, mask);
    dialog.setNameFilters(filters);
    // FilterIndex is 1-based; a value outside 1..count leaves Qt's own first filter selected.
    if (FilterIndex >= 1 && FilterIndex <= filters.size())
        dialog.selectNameFilter(filters[FilterIndex - 1]);
    if (kind_ == Kind::Open) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        // MultiSelect takes precedence over FileMustExist, and ExistingFiles already requires
        // every chosen file to exist.
        dialog.setFileMode(MultiSelect ? QFileDialog::ExistingFiles
                                       : (FileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile));
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        if (!OverwritePrompt)
            dialog.setOption(QFileDialog::DontConfirmOverwrite);
    }
    if (dialog.exec() != QDialog::Accepted)
        return false;
    for (const QString& file : dialog.selectedFiles())
        Files.push_back(platform::fromQString(file));
    if (Files.empty())
        return false;
    FileName = Files.front();
    // indexOf gives -1 when the chosen filter is not in the list, for example with no filters at
    // all, and FilterIndex then keeps its old value.
    const int chosen = static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
    if (chosen >= 0)
        FilterIndex = chosen + 1;
    return true;
}
