// CsvDataSet: the header record as field names, records as typed rows.
#include "data/csvdataset.h"

#include "data/typedtext.h"

namespace data {

const objectmodel::ClassInfo& CsvDataSet::staticClassInfo()
{
    static const objectmodel::ClassInfo info = objectmodel::ClassInfo::define<CsvDataSet>("TCsvDataSet", &DataSet::staticClassInfo())
                                      .prop("FileName", &CsvDataSet::FileName)
                                      .prop("Encoding", &CsvDataSet::Encoding)
                                      .prop("Delimiter", &CsvDataSet::Delimiter);
    return info;
}

CsvDataSet::~CsvDataSet() { close(); }

std::vector<DataSet::Column> CsvDataSet::openSource()
{
    // Encoding names are matched case-insensitively by parseTextEncoding; an unknown one fails
    // before the file is opened.
    const std::optional<TextEncoding> encoding = parseTextEncoding(Encoding);
    if (!encoding)
        throw DataSetError(describe("unknown encoding \"" + Encoding + "\" (auto, utf-8 or gbk)"));
    // An empty Delimiter falls back to a comma below; more than one character cannot be passed to
    // the byte-level reader.
    if (Delimiter.size() > 1)
        throw DataSetError(describe("the delimiter must be one character"));
    std::vector<Column> fields;
    try {
        // Bytes that are no text are an error naming their line and field,
        // never a value of "?" or U+FFFD.
        reader_ = std::make_unique<CsvReader>(FileName, *encoding, Delimiter.empty() ? ',' : Delimiter[0], true);
        // The header record is consumed here, so the reader stands on the first data record when
        // fetchRow starts.
        if (!reader_->readRecord(record_))
            throw CsvError("the file is empty (no header record naming the fields)");
        for (std::size_t i = 0; i < record_.size(); ++i) {
            std::string name = record_[i].text;
            // An empty header name becomes Field plus its 1-based position, e.g. the third column
            // of the header a,b, is named Field3.
            if (name.empty())
                name = "Field" + std::to_string(i + 1);
            // Types are left Unknown here; DataSet::typeFromFirstRow assigns them from the first
            // data row.
            fields.push_back({std::move(name), FieldType::Unknown});
        }
    } catch (const platform::Error& error) {
        // Any platform error, a CsvError or a failed open, drops the half-built reader and is
        // rethrown as DataSetError naming the dataset and its file.
        reader_.reset();
        throw DataSetError(describe(error.what()));
    }
    // The header's width fixes the row width for every later record.
    fieldCount_ = fields.size();
    return fields;
}

bool CsvDataSet::fetchRow(std::vector<values::Variant>& row)
{
    try {
        if (!reader_->readRecord(record_))
            return false;
    } catch (const platform::Error& error) {
        throw DataSetError(describe(error.what()));
    }
    // Fields beyond the header are tolerated only while empty and unquoted, as after a trailing
    // comma; with a 2-field header the record 1,2,3 fails, naming its line, 3 fields and 2.
    for (std::size_t i = fieldCount_; i < record_.size(); ++i)
        if (record_[i].quoted || !record_[i].text.empty())
            throw DataSetError(describe("line " + std::to_string(reader_->recordLine()) + " has "
                                        + std::to_string(record_.size()) + " fields, the header names "
                                        + std::to_string(fieldCount_)));
    for (std::size_t i = 0; i < fieldCount_; ++i) {
        if (i >= record_.size()) {
            row.push_back(values::Variant::null());
            continue;
        }
        CsvReader::Field& f = record_[i];
        // The text is moved out of record_, which readRecord clears at the start of the next
        // record anyway.
        if (f.text.empty())
            row.push_back(f.quoted ? values::Variant(std::string()) : values::Variant::null());
        else
            row.push_back(typedTextValue(std::move(f.text)));
    }
    return true;
}

void CsvDataSet::rewindSource()
{
    reader_->rewind();
    // After rewind the header must be read and dropped again, or it would come back as the first
    // data row.
    reader_->readRecord(record_);  // the header
}

} // namespace data
