// TKSDataDictionary: the optional dictionary component that gives dataset
// fields display names from a table of (table name, field name, alias) rows.
#pragma once

#include "core/report.h"
#include "data/dataset.h"
#include "objectmodel/componentref.h"

#include <string>
#include <string_view>

// The column names of the alias table.
class TKSFieldFieldNames : public objectmodel::Persistent {
public:
    TK_CLASS_INFO
    std::string TableName = "TableName";
    std::string FieldName = "FieldName";
    std::string FieldAlias = "FieldAlias";

    void assign(const objectmodel::Persistent& source) override;
};

class TKSDataDictionary : public TKSComponent {
public:
    TK_CLASS_INFO
    explicit TKSDataDictionary(objectmodel::Component* owner = nullptr);
    ~TKSDataDictionary() override;

    TKSFieldFieldNames FieldFieldNames;
    data::DataSet* DataSet() const { return source_; }
    void SetDataSet(data::DataSet* source) { source_.set(source); }

    // The FieldAlias text of the row whose TableName and FieldName (joined as
    // "%s;%s", compared without regard to case) are the dataset's and the
    // field's; empty when there is no such row or no table.
    std::string FieldAlias(std::string_view dataset, std::string_view field);

protected:
    void notification(objectmodel::Component* component, Operation operation) override;

private:
    objectmodel::ComponentRef<data::DataSet> source_{*this};
};
