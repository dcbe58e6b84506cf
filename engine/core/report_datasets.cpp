// TKSReport: the datasets its bands see: named components of the report's
// owner or of an open window, its own master dataset, and record counts.
#include "core/report.h"
#include "core/reportdataset.h"
#include "objectmodel/component.h"

namespace {

// "Form1.Table1.Sub": the window named before the first dot, then each further
// part among the previous one's components.
objectmodel::Component* findDotted(std::string_view name)
{
    std::size_t dot = name.find('.');
    objectmodel::Component* found = objectmodel::screen::find(name.substr(0, dot));
    while (found && dot != std::string_view::npos) {
        const std::size_t next = name.find('.', dot + 1);
        found = found->findComponent(name.substr(dot + 1, next == std::string_view::npos ? next : next - dot - 1));
        dot = next;
    }
    return found;
}

} // namespace

objectmodel::Component* TKSReport::FindComponentPath(std::string_view name) const
{
    if (name.empty())
        return nullptr;
    if (name.find('.') != std::string_view::npos)
        return findDotted(name);
    return owner() ? owner()->findComponent(name) : nullptr;
}

TKSBandDataset* TKSReport::FindDataset(std::string_view name) const
{
    return dynamic_cast<TKSDataset*>(FindComponentPath(name));
}

std::string TKSReport::TranslateAlias(std::string_view name) const
{
    return Dictionary.TranslateAlias(name);
}

bool TKSReport::FieldIsNull(std::string_view fieldReference) { return Dictionary.IsNull(fieldReference); }

TKSBandDataset* TKSReport::ReportDataset() const { return dynamic_cast<TKSDataset*>(Dataset); }

std::unique_ptr<TKSBandDataset> TKSReport::CreateCountDataset()
{
    auto dataset = std::make_unique<TKSUserDataset>();
    dataset->RangeEnd = ksreCount;
    return dataset;
}
