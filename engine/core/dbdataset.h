// TKSDBDataset: a report dataset over a platform data source (a CSV file or
// an SQL query), and the field link that binds a report object to one of its fields.
#pragma once

#include "core/reportdataset.h"
#include "data/dataset.h"
#include "objectmodel/componentref.h"
#include "objects/reportcontext.h"

class TKSDBDataset : public TKSDataset {
public:
    TK_CLASS_INFO
    explicit TKSDBDataset(objectmodel::Component* owner = nullptr);
    ~TKSDBDataset() override;

    // Published "DataSet": the data source (not owned).
    data::DataSet* DataSet() const { return source_; }
    void SetDataSet(data::DataSet* source) { source_.set(source); }

    // Opens the source; data::DataSetError when it does not open.
    void Init() override;
    void Open() override;
    void First() override;
    void Next() override;
    void Prior() override;
    void Last() override;
    bool Eof() override;
    bool Active() override { return source_ && source_->active(); }
    // DataSetError naming the dataset and its source for a field it does not have.
    values::Variant GetFieldValue(std::string_view field) override;
    std::vector<std::string> GetFieldList() override;

protected:
    void notification(objectmodel::Component* component, Operation operation) override;

private:
    data::DataSet& source();
    objectmodel::ComponentRef<data::DataSet> source_{*this};
};

// One field of a platform data source as a report object's whole text.
class TKSDBFieldLink : public TKSDataFieldLink {
public:
    TKSDBFieldLink(data::DataSet& source, int field) : source_(&source), field_(field) {}
    bool IsBinary() const override;
    bool IsNull() const override;
    std::string Bytes() const override;
    std::string Text() const override;

private:
    data::DataSet* source_;
    int field_;
};
