// CsvDataSet ("TCsvDataSet"): the rows of a comma-separated file whose first
// record names the fields, streamed from the file with typed values.
#pragma once

#include "data/csvreader.h"
#include "data/dataset.h"

#include <memory>
#include <string>

namespace data {

class CsvDataSet : public DataSet {
public:
    TK_CLASS_INFO
    explicit CsvDataSet(objectmodel::Component* owner = nullptr) : DataSet(owner) {}
    ~CsvDataSet() override;

    // GBK path of the file.
    std::string FileName;
    // "auto" (byte-order mark, else UTF-8 when the text is valid UTF-8, else
    // GBK), "utf-8" or "gbk".
    std::string Encoding = "auto";
    // One character; "," when empty.
    std::string Delimiter = ",";

    std::string sourceText() const override { return FileName; }

protected:
    std::vector<Column> openSource() override;
    // An unquoted empty field is Null, a quoted one an empty text; numbers
    // and ISO dates are typed, quoted or not (spreadsheets quote everything). Records shorter than the header read
    // Null for the missing fields; longer ones may only add empty fields.
    bool fetchRow(std::vector<values::Variant>& row) override;
    void rewindSource() override;
    void closeSource() override { reader_.reset(); }

private:
    std::unique_ptr<CsvReader> reader_;
    std::vector<CsvReader::Field> record_;
    std::size_t fieldCount_ = 0;
};

} // namespace data
