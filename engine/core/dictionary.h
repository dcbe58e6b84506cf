// TKSDictionary: the report's stored name lists (variables and field aliases)
// with their block in the template stream, and how names used in expressions
// resolve through them to dataset fields, fixed values and expressions.
#pragma once

#include "expr/variables.h"
#include "streams/stream.h"
#include "values/variant.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class TKSReport;
class TKSDataset;
namespace objectmodel {
class Component;
}
namespace data {
class DataSet;
}

// A dataset field a name resolved to. Fields of a data source are read by
// position; fields of an event-driven dataset by name through its event.
struct TKSFieldRef {
    TKSDataset* Dataset = nullptr;        // null when the name is a data source's own
    data::DataSet* Source = nullptr;  // the data source, when there is one
    int Index = -1;                       // position of the field in Source
    std::string Field;                    // the field's name

    // The current record's value (the source is opened first when closed).
    values::Variant Value() const;
    bool IsNull() const;
    // What the field reads while blank rows are appended: an empty text for
    // text fields, false for Booleans, 0 for the others.
    values::Variant BlankValue() const;
};

class TKSDictionary {
public:
    // One stored entry; the value stays the stored text with its type word
    // so that what is read is written back unchanged.
    struct Entry {
        std::string Name;
        std::uint16_t ValueType = 256;  // a string
        std::string Value;
        bool operator==(const Entry&) const = default;
    };

    std::vector<Entry> Variables;
    // Alias name -> "Dataset.Field" (a field alias) or "Dataset" (a dataset alias).
    std::vector<Entry> FieldAliases;

    // The report whose datasets, parser and switches name resolution uses.
    void SetReport(TKSReport* report) { report_ = report; }

    // Empties both lists and both caches (template load, destruction).
    void Clear();
    // Empties the caches (start of each pass).
    void ResetPass();
    bool Empty() const { return Variables.empty() && FieldAliases.empty(); }

    // The block behind the byte 254. Returns false (dictionary left empty)
    // when the magic is wrong; StreamError for a truncated block.
    bool LoadFromStream(streams::Stream& s);
    void SaveToStream(streams::Stream& s) const;

    static constexpr std::uint16_t kVersion = 62;

    // --- Names (the report's lookups)
    // A cached field, a variable (whose text, when it holds a ".", is tried as
    // a field reference), a field reference "Dataset.Field", or a field of the
    // current band's dataset. DataSetError for a reference to a data source
    // that has no such field (a misspelt field is a mistake, not a blank).
    bool IsNameKnown(std::string_view name);
    // The field a name resolves to; null when none.
    const TKSFieldRef* FindField(std::string_view name);
    // The value of a field or variable (expression variables evaluated);
    // false when the name is neither.
    bool GetValue(std::string_view name, values::Variant& value);
    // A variable's value; false when there is no such variable.
    bool GetVariable(std::string_view name, values::Variant& value);
    // Gives an existing variable a value (it stops being an expression);
    // with `create`, a missing one is added. False when missing.
    bool SetVariable(std::string_view name, const values::Variant& value, bool create = false);
    // The null test of the field the name resolves to (false for others).
    bool IsNull(std::string_view name);
    // Expression aliases: a name's converted expression form.
    void AddExpressionAlias(std::string name, std::string expression);
    const std::string* FindExpressionAlias(std::string_view name) const;
    // A band's dataset name through the dataset aliases.
    std::string TranslateAlias(std::string_view name) const;
    // The variables whose values are expressions, as the aggregate scan reads them.
    TKSVariables ExpressionVariables() const;

private:
    const Entry* findVariable(std::string_view name) const;
    bool isExpression(const Entry& entry) const;
    values::Variant evaluateExpression(const Entry& entry);
    bool resolveReference(std::string_view reference, TKSFieldRef& ref);
    bool lookupField(std::string_view dataset, std::string_view field, TKSFieldRef& ref) const;
    const TKSFieldRef* bandField(std::string_view name);

    TKSReport* report_ = nullptr;
    // Field cache (upper-case reference -> field) and the references known
    // to name no field, both for one pass.
    std::map<std::string, TKSFieldRef> fields_;
    std::set<std::string> notFields_;
    // Plain names resolved in the current band's dataset.
    std::map<std::string, TKSFieldRef> bandFields_;
    std::map<std::string, std::string> expressions_;
    // Variables a script assigned: their values, no longer expressions.
    std::map<std::string, values::Variant> assigned_;
    std::vector<std::string> evaluating_;  // expression variables being evaluated
};
