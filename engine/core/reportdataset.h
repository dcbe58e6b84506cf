// Datasets the data bands iterate: TKSDataset (record counter, range, navigation
// events) and TKSUserDataset, whose records and fields come from event handlers.
#pragma once

#include "core/report.h"
#include "objects/band.h"

#include <string>
#include <vector>

class TKSDataset : public TKSComponent, public TKSBandDataset {
public:
    TK_CLASS_INFO
    explicit TKSDataset(objectmodel::Component* owner = nullptr);

    std::string DictionaryKey;
    int RecordNo = 0;  // 0-based
    objectmodel::MethodValue OnInit, OnFirst, OnNext, OnPrior;  // sender
    objectmodel::MethodValue OnCheckEOF;                        // sender, var EOF

    void Open() override {}
    void Init() override;
    void Exit() override {}
    void First() override;
    virtual void Last() {}
    void Next() override;
    void Prior() override;
    bool Eof() override;
    virtual bool Active() = 0;
    virtual values::Variant GetFieldValue(std::string_view field) = 0;
    virtual std::vector<std::string> GetFieldList() = 0;

protected:
    void fire(const objectmodel::MethodValue& handler);
    // OnCheckEOF's say on an end-of-data answer.
    bool checkEof(bool eof);
};

class TKSUserDataset : public TKSDataset {
public:
    TK_CLASS_INFO
    using TKSDataset::TKSDataset;

    objectmodel::MethodValue OnGetFieldValue;  // dataset, field name, var value
    objectmodel::MethodValue OnGetFieldsList;  // dataset, var list (array of names)

    bool Active() override { return true; }
    values::Variant GetFieldValue(std::string_view field) override;
    std::vector<std::string> GetFieldList() override;
};
