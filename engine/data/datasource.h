// Links to data ("TDataSource", "TDataLink"): a data source names a dataset
// for whatever shows or follows it; a data link follows one data source.
#pragma once

#include "objectmodel/component.h"
#include "objectmodel/componentref.h"

#include <vector>

namespace data {

class DataSet;
class DataLink;

// Ordinals as dsInactive, dsBrowse (the read-only sources never edit).
enum class DataSetState { Inactive, Browse };

DataSetState stateOf(const DataSet* dataSet);

class DataSource : public objectmodel::Component {
public:
    TK_CLASS_INFO
    explicit DataSource(objectmodel::Component* owner = nullptr) : objectmodel::Component(owner) {}
    ~DataSource() override;

    DataSet* dataSet() const { return dataSet_; }
    // Forgotten when the dataset goes.
    void setDataSet(DataSet* dataSet) { dataSet_.set(dataSet); }
    bool enabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }
    // Inactive when disabled or without an open dataset, else the dataset's.
    DataSetState state() const;
    // This source's dataset is `dataSet`, or a master it follows.
    bool isLinkedTo(const DataSet* dataSet) const;
    // What editing through this source would do: with AutoEdit on an open
    // dataset, the dataset's refusal to change (DataSetError).
    void edit() const;

    bool AutoEdit = true;

protected:
    void notification(objectmodel::Component* component, Operation operation) override;

private:
    friend class DataLink;
    objectmodel::ComponentRef<DataSet> dataSet_{*this};
    bool enabled_ = true;
    std::vector<DataLink*> links_;
};

class DataLink : public objectmodel::Persistent {
public:
    TK_CLASS_INFO
    DataLink() = default;
    ~DataLink() override;
    DataLink(const DataLink&) = delete;
    DataLink& operator=(const DataLink&) = delete;

    DataSource* dataSource() const { return source_; }
    // DataSetError when DataSourceFixed is set; forgotten when the source goes.
    void setDataSource(DataSource* source);
    DataSet* dataSet() const;
    // A source, enabled, with an open dataset.
    bool active() const;
    // The records the link sees: the current one (0 or 1), as it buffers one.
    int recordCount() const;
    // Editing through a read-only link is refused quietly (false); otherwise
    // the source's edit decides (a read-only dataset refuses with an error).
    bool edit();
    int activeRecord() const { return activeRecord_; }
    // RangeError outside 0 .. BufferCount - 1.
    void setActiveRecord(int record);
    int bufferCount() const { return bufferCount_; }
    // RangeError below 1.
    void setBufferCount(int count);

    bool ReadOnly = false, DataSourceFixed = false;

private:
    friend class DataSource;
    DataSource* source_ = nullptr;
    int activeRecord_ = 0;
    int bufferCount_ = 1;
};

} // namespace data
