// TKSDictionary: names that resolve to dataset fields: references
// "Dataset.Field" through the aliases with one retry, variables that hold a
// reference, fields of the current band's dataset, and their cache.
#include "core/dictionary.h"

#include "core/dbdataset.h"
#include "core/report.h"
#include "objects/band.h"
#include "platform/gbk.h"

namespace {

// Cache key for fields_, notFields_ and bandFields_, so names that differ only in letter case
// share one entry.
std::string key(std::string_view name) { return platform::upperCase(name); }

// Splits at the last "." outside double quotes; B loses its surrounding quotes.
bool splitReference(std::string_view text, std::string& dataset, std::string& field)
{
    std::size_t dot = std::string_view::npos;
    bool quoted = false;
    // The index advances by platform::charLength, so bytes inside a multi-byte character are never
    // tested as a quote or a dot. Example: in Orders."Ship.Date" the dot inside the quotes is
    // skipped, the last outside dot is at 6, the dataset is Orders and the field is Ship.Date.
    for (std::size_t i = 0; i < text.size(); i += platform::charLength(text, i)) {
        if (text[i] == '"')
            quoted = !quoted;
        else if (text[i] == '.' && !quoted)
            dot = i;
    }
    // Rejects text with no unquoted dot, an empty dataset part (".Name") and an empty field part
    // ("Orders.").
    if (dot == std::string_view::npos || dot == 0 || dot + 1 >= text.size())
        return false;
    dataset = std::string(text.substr(0, dot));
    std::string_view f = text.substr(dot + 1);
    if (f.size() >= 2 && f.front() == '"' && f.back() == '"')
        f = f.substr(1, f.size() - 2);
    field = std::string(f);
    // A field written as "" loses its quotes and becomes empty, so it fails here.
    return !field.empty();
}

// Case-insensitive linear scan, used for datasets that list their fields but have no data source.
bool listsField(const std::vector<std::string>& names, std::string_view field)
{
    for (const std::string& n : names)
        if (platform::sameName(n, field))
            return true;
    return false;
}

} // namespace

// ---------------------------------------------------------------- TKSFieldRef

values::Variant TKSFieldRef::Value() const
{
    if (Source) {
        // A closed source is opened before it is read by position.
        if (!Source->active())
            Source->open();
        return Source->value(Index);
    }
    // Without a source, the dataset's event supplies the value by name; with neither, the result
    // is null.
    return Dataset ? Dataset->GetFieldValue(Field) : values::Variant::null();
}

bool TKSFieldRef::IsNull() const
{
    const values::Variant v = Value();
    // Null and empty values both count as null.
    return v.isNull() || v.isEmpty();
}

values::Variant TKSFieldRef::BlankValue() const
{
    using data::FieldType;
    // Fields with no source have no type, so they are blanked as text.
    const FieldType type = Source ? Source->columnField(Index).dataType() : FieldType::String;
    switch (type) {
    case FieldType::String: case FieldType::Memo: case FieldType::Unknown:
        return values::Variant(std::string());
    case FieldType::Boolean:
        return values::Variant(false);
    default:
        return values::Variant(0);
    }
}

// ---------------------------------------------------------------- resolution

std::string TKSDictionary::TranslateAlias(std::string_view name) const
{
    // Only dataset aliases count: a non-empty value with no dot. The first match wins. Example:
    // Cust -> Customers gives Customers, while Total -> Orders.Amount is skipped and Total comes
    // back as written.
    for (const Entry& e : FieldAliases)
        if (platform::sameName(e.Name, name) && e.Value.find('.') == std::string::npos && !e.Value.empty())
            return e.Value;
    return std::string(name);
}

// A component of the report's owner (or a dotted path through an open
// window) named `dataset` that has the field.
bool TKSDictionary::lookupField(std::string_view dataset, std::string_view field, TKSFieldRef& ref) const
{
    // With no report set, no reference resolves.
    if (!report_)
        return false;
    objectmodel::Component* component = report_->FindComponentPath(dataset);
    data::DataSet* source = nullptr;
    // reportDataset is kept even when the data comes from a TKSDBDataset, so a ref can carry both
    // the dataset and its source.
    TKSDataset* reportDataset = dynamic_cast<TKSDataset*>(component);
    if (auto* db = dynamic_cast<TKSDBDataset*>(component)) {
        db->Open();
        source = db->DataSet();
    } else {
        source = dynamic_cast<data::DataSet*>(component);
    }
    // Any source found gives true. The field goes through fieldByName, not the fieldIndex test
    // used for band fields, so a field the source lacks is not turned into false here.
    if (source) {
        if (!source->active())
            source->open();
        ref = {reportDataset, source, source->fieldByName(field).index(), std::string(field)};
        return true;
    }
    // A dataset without a source resolves only the fields its list names.
    if (reportDataset && listsField(reportDataset->GetFieldList(), field)) {
        ref = {reportDataset, nullptr, -1, std::string(field)};
        return true;
    }
    return false;
}

bool TKSDictionary::resolveReference(std::string_view reference, TKSFieldRef& ref)
{
    std::string dataset, field;
    if (!splitReference(reference, dataset, field))
        return false;
    // An alias names the dataset, or the whole reference.
    int used = -1;
    // The whole-reference alias is tried first, then a dataset alias for the part before the dot.
    // Example: with Cust -> Customers, Cust.Name becomes Customers.Name.
    std::string realDataset = dataset, realField = field;
    for (std::size_t i = 0; i < FieldAliases.size(); ++i) {
        const Entry& e = FieldAliases[i];
        if (platform::sameName(e.Name, reference) && splitReference(e.Value, realDataset, realField)) {
            used = static_cast<int>(i);
            break;
        }
    }
    if (used < 0)
        for (std::size_t i = 0; i < FieldAliases.size(); ++i)
            if (platform::sameName(FieldAliases[i].Name, dataset) &&
                FieldAliases[i].Value.find('.') == std::string::npos && !FieldAliases[i].Value.empty()) {
                realDataset = FieldAliases[i].Value;
                used = static_cast<int>(i);
                break;
            }
    if (lookupField(realDataset, realField, ref))
        return true;
    // With no alias used, a failed lookup is final. Otherwise the alias is erased from
    // FieldAliases, and so from what SaveToStream writes. This happens even when the retry with
    // the written names also fails.
    if (used < 0)
        return false;
    // A stale alias is dropped and the names are tried as written.
    FieldAliases.erase(FieldAliases.begin() + used);
    return lookupField(dataset, field, ref);
}

// Plain names are looked up in the current band's dataset. Misses are not cached, so they are
// looked up again on each call.
const TKSFieldRef* TKSDictionary::bandField(std::string_view name)
{
    if (!report_)
        return nullptr;
    auto* band = dynamic_cast<TKSBand*>(report_->CurBand);
    auto* dataset = band ? dynamic_cast<TKSDataset*>(band->Dataset) : nullptr;
    if (!dataset)
        return nullptr;
    const std::string k = key(name);
    // A cached entry is reused only while it belongs to the current band's dataset. After the band
    // changes, the entry is resolved again and overwritten.
    if (auto it = bandFields_.find(k); it != bandFields_.end() && it->second.Dataset == dataset)
        return &it->second;
    TKSFieldRef ref;
    if (auto* db = dynamic_cast<TKSDBDataset*>(dataset)) {
        db->Open();
        data::DataSet* source = db->DataSet();
        // A negative index means no such field, and null is returned without an error. The
        // source's own spelling of the field name is stored.
        const int index = source->fieldIndex(name);
        if (index < 0)
            return nullptr;
        ref = {dataset, source, index, source->field(index).fieldName()};
    } else if (listsField(dataset->GetFieldList(), name)) {
        ref = {dataset, nullptr, -1, std::string(name)};
    } else {
        return nullptr;
    }
    // Pointers into std::map nodes stay valid across later insertions, until ResetPass or Clear
    // empties the caches.
    return &(bandFields_[k] = std::move(ref));
}

const TKSFieldRef* TKSDictionary::FindField(std::string_view name)
{
    // An empty name never resolves.
    if (name.empty())
        return nullptr;
    const std::string k = key(name);
    if (auto it = fields_.find(k); it != fields_.end())
        return &it->second;
    // A name that failed as a variable or dotted reference is not resolved again this pass. It
    // still goes on to the band-field check below.
    if (!notFields_.count(k)) {
        TKSFieldRef ref;
        bool found = false;
        // A variable takes precedence. Only an expression variable whose text holds a dot is read
        // as a reference, and a variable's own name is never split.
        if (const Entry* variable = findVariable(name)) {
            // A variable whose text is a field reference stands for that field.
            if (isExpression(*variable) && variable->Value.find('.') != std::string::npos)
                found = resolveReference(variable->Value, ref);
        } else if (name.find('.') != std::string_view::npos) {
            found = resolveReference(name, ref);
        }
        if (found)
            return &(fields_[k] = std::move(ref));
        notFields_.insert(k);
    }
    // Dotted names and variable names never fall back to the band's dataset. A variable named like
    // a band field hides that field, and GetValue then reads the variable.
    if (name.find('.') != std::string_view::npos || findVariable(name))
        return nullptr;
    return bandField(name);
}

bool TKSDictionary::IsNameKnown(std::string_view name)
{
    // A variable counts as known even when its text is not a field reference.
    return FindField(name) != nullptr || findVariable(name) != nullptr;
}

bool TKSDictionary::GetValue(std::string_view name, values::Variant& value)
{
    if (const TKSFieldRef* ref = FindField(name)) {
        // While blank rows are appended, fields give their blank instead of the record's value,
        // for example 0 for an integer field and "" for text.
        value = report_ && report_->AppendBlanking() ? ref->BlankValue() : ref->Value();
        return true;
    }
    return GetVariable(name, value);
}

bool TKSDictionary::IsNull(std::string_view name)
{
    // Names that resolve to no field, including plain variables, test as not null.
    const TKSFieldRef* ref = FindField(name);
    return ref && ref->IsNull();
}
