// SqlQuery ("TSqlQuery"): the rows of one SELECT on an SQL database, read
// forward-only as the report asks for them. Parameters ":name" in the query
// take the values of the same-named fields of MasterSource's current row, so
// that a detail query follows its master.
#pragma once

#include "data/dataset.h"
#include "objectmodel/componentref.h"

#include <memory>
#include <string>
#include <vector>

namespace data {

class SqlQuery : public DataSet {
public:
    TK_CLASS_INFO
    explicit SqlQuery(objectmodel::Component* owner = nullptr);
    ~SqlQuery() override;

    // A connection text (data/sqlconnection.h), GBK.
    std::string Database;
    std::string SQL;
    DataSet* MasterSource() const { return master_; }
    // DataSetError when the master is this query, follows it (a loop), or
    // ends a chain of more than kMaxMasterChain masters.
    void SetMasterSource(DataSet* master);
    static constexpr int kMaxMasterChain = 32;
    // A query's master; null for any other dataset.
    static const DataSet* masterOf(const DataSet* dataSet);

    std::string sourceText() const override;
    // The parameter names of SQL in order of appearance, without ":" (quoted
    // texts, identifiers and "::" casts are skipped).
    static std::vector<std::string> parameterNames(std::string_view sql);

protected:
    std::vector<Column> openSource() override;
    bool fetchRow(std::vector<values::Variant>& row) override;
    void rewindSource() override;
    void closeSource() override;
    bool needsRequery() override;
    void notification(objectmodel::Component* component, Operation operation) override;

private:
    std::vector<values::Variant> parameterValues() const;
    void execute();

    struct Impl;
    std::unique_ptr<Impl> impl_;
    objectmodel::ComponentRef<DataSet> master_{*this};
};

} // namespace data
