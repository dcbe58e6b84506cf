// The registry of export filters and the extension helpers file dialogs use.
#include "core/exportfilter.h"

#include <algorithm>
#include <cctype>

namespace {

// Built on first use and kept for the process; the vector owns every registered filter.
std::vector<std::unique_ptr<TKSExportFilter>>& registry()
{
    static std::vector<std::unique_ptr<TKSExportFilter>> filters;
    return filters;
}

// Walks both strings backwards, comparing each byte lower-cased through unsigned char, so
// "Report.PDF" ends with ".pdf".
bool endsWithNoCase(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size()
           && std::equal(suffix.rbegin(), suffix.rend(), text.rbegin(), [](char a, char b) {
                  return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
              });
}

} // namespace

// Takes the mask from its first dot onwards: "*.pdf" gives ".pdf"; a mask without a dot gives an
// empty string.
std::string TKSExportFilter::Extension() const
{
    const std::string mask = ExtensionMask();
    const std::size_t dot = mask.find('.');
    return dot == std::string::npos ? std::string() : mask.substr(dot);
}

// A null filter is dropped without error.
void RegisterExportFilter(std::unique_ptr<TKSExportFilter> filter)
{
    if (filter)
        registry().push_back(std::move(filter));
}

// Finds the filter by pointer identity; erasing keeps the other filters in their registered order.
std::unique_ptr<TKSExportFilter> UnregisterExportFilter(TKSExportFilter* filter)
{
    auto& filters = registry();
    auto it = std::find_if(filters.begin(), filters.end(), [filter](const auto& f) { return f.get() == filter; });
    if (it == filters.end())
        return nullptr;
    std::unique_ptr<TKSExportFilter> released = std::move(*it);
    filters.erase(it);
    return released;
}

std::vector<TKSExportFilter*> ExportFilters()
{
    std::vector<TKSExportFilter*> filters;
    for (const auto& filter : registry())
        filters.push_back(filter.get());
    return filters;
}

TKSExportFilter* SpreadsheetExporter()
{
    for (const auto& filter : registry())
        if (filter->IsSpreadsheetExporter())
            return filter.get();
    return nullptr;
}

// The first registered filter that matches wins; filters with an empty extension never match.
TKSExportFilter* ExportFilterForFile(const std::string& fileName)
{
    for (const auto& filter : registry()) {
        const std::string extension = filter->Extension();
        if (!extension.empty() && endsWithNoCase(fileName, extension))
            return filter.get();
    }
    return nullptr;
}
