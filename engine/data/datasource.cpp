// Data sources and data links: following a dataset and forgetting it when
// it goes, the state they show and the refusal to edit read-only data.
#include "data/datasource.h"

#include "data/dataset.h"
#include "data/sqlquery.h"

#include <algorithm>

namespace data {

DataSetState stateOf(const DataSet* dataSet)
{
    return dataSet && dataSet->active() ? DataSetState::Browse : DataSetState::Inactive;
}

// ---------------------------------------------------------------- DataSource

TK_DEFINE_PLAIN_CLASS_INFO(DataSource, "TDataSource", objectmodel::Component)

DataSource::~DataSource()
{
    for (DataLink* link : links_)
        link->source_ = nullptr;
}

void DataSource::notification(objectmodel::Component* component, Operation operation)
{
    objectmodel::Component::notification(component, operation);
    dataSet_.forget(component, operation);
}

DataSetState DataSource::state() const { return enabled_ ? stateOf(dataSet_) : DataSetState::Inactive; }

bool DataSource::isLinkedTo(const DataSet* dataSet) const
{
    // Each query has at most one master; the walk ends at a dataset without
    // one, and the depth bound guards against a master loop.
    int depth = 0;
    for (const DataSet* d = dataSet_; d && depth < 1000; ++depth) {
        if (d == dataSet)
            return true;
        const auto* query = dynamic_cast<const SqlQuery*>(d);
        d = query ? query->MasterSource() : nullptr;
    }
    return false;
}

void DataSource::edit() const
{
    if (AutoEdit && state() == DataSetState::Browse)
        dataSet_->refuseChange();
}

// ---------------------------------------------------------------- DataLink

TK_DEFINE_PLAIN_CLASS_INFO(DataLink, "TDataLink", objectmodel::Persistent)

DataLink::~DataLink()
{
    if (source_)
        std::erase(source_->links_, this);
}

void DataLink::setDataSource(DataSource* source)
{
    if (source == source_)
        return;
    if (DataSourceFixed)
        throw DataSetError("The data source of this link is fixed");
    if (source_)
        std::erase(source_->links_, this);
    source_ = source;
    if (source_)
        source_->links_.push_back(this);
}

DataSet* DataLink::dataSet() const { return source_ ? source_->dataSet() : nullptr; }

bool DataLink::active() const { return source_ && source_->state() != DataSetState::Inactive; }

int DataLink::recordCount() const { return active() && !dataSet()->eof() ? 1 : 0; }

bool DataLink::edit()
{
    if (!ReadOnly && source_)
        source_->edit();
    return false;
}

void DataLink::setActiveRecord(int record)
{
    if (record < 0 || record >= bufferCount_)
        throw platform::RangeError("List index out of bounds (" + std::to_string(record) + ")");
    activeRecord_ = record;
}

void DataLink::setBufferCount(int count)
{
    if (count < 1)
        throw platform::RangeError("List index out of bounds (" + std::to_string(count) + ")");
    bufferCount_ = count;
    activeRecord_ = std::min(activeRecord_, count - 1);
}

} // namespace data
