// TKSDBDataset: the report's record counter and range over a platform data
// source's navigation; TKSDBFieldLink: a bound field's null test and text.
#include "core/dbdataset.h"

using objectmodel::ClassInfo;
using values::Variant;

const ClassInfo& TKSDBDataset::staticClassInfo()
{
    using D = TKSDBDataset;
    static const ClassInfo info =
        ClassInfo::define<D>("TKSDBDataset", &TKSDataset::staticClassInfo())
            .object("DataSet", data::DataSet::staticClassInfo(), &D::DataSet, &D::SetDataSet)
            .event("OnInit", "TNotifyEvent", &D::OnInit)
            .event("OnFirst", "TNotifyEvent", &D::OnFirst)
            .event("OnNext", "TNotifyEvent", &D::OnNext)
            .event("OnPrior", "TNotifyEvent", &D::OnPrior)
            .event("OnCheckEOF", "TKSCheckEOFEvent", &D::OnCheckEOF);
    return info;
}

TKSDBDataset::TKSDBDataset(objectmodel::Component* owner) : TKSDataset(owner) {}

TKSDBDataset::~TKSDBDataset() { SetDataSet(nullptr); }

void TKSDBDataset::notification(objectmodel::Component* component, Operation operation)
{
    TKSDataset::notification(component, operation);
    source_.forget(component, operation);
}

// Every navigation goes through here: a source that is not set raises a DataSetError naming the
// dataset, and one that is not active is opened first.
data::DataSet& TKSDBDataset::source()
{
    if (!source_)
        throw data::DataSetError("Dataset " + name() + " has no data source (its DataSet is not set)");
    if (!source_->active())
        source_->open();
    return *source_;
}

void TKSDBDataset::Init()
{
    // The source is opened before the base class initializes.
    source();
    TKSDataset::Init();
}

void TKSDBDataset::Open() { source(); }

void TKSDBDataset::First()
{
    // A range that starts at the current record leaves the source where it is.
    if (RangeBegin != ksrbCurrent)
        source().first();
    TKSDataset::First();
}

void TKSDBDataset::Next()
{
    // The source moves first, then the base class does its own step.
    source().next();
    TKSDataset::Next();
}

void TKSDBDataset::Prior()
{
    source().prior();
    TKSDataset::Prior();
}

void TKSDBDataset::Last() { source().last(); }

// The range ends when there is no source, the source is inactive or at its end, or the range limit
// is reached: with ksreCount and a RangeEndCount of 5 it ends once RecordNo reaches 5, and with
// ksreCurrent after one record; checkEof then gives the final answer.
bool TKSDBDataset::Eof()
{
    const bool end = !source_ || !source_->active() || source_->eof() ||
                     (RangeEnd == ksreCount && RecordNo >= RangeEndCount) ||
                     (RangeEnd == ksreCurrent && RecordNo >= 1);
    return checkEof(end);
}

Variant TKSDBDataset::GetFieldValue(std::string_view field)
{
    data::DataSet& data = source();
    // fieldNo counts from 1 while value takes a 0-based index, hence the minus one.
    return data.value(data.fieldByName(field).fieldNo() - 1);
}

std::vector<std::string> TKSDBDataset::GetFieldList() { return source().fieldNames(); }

// All four link members read the given column of the source at the moment they are called; Bytes
// and Text both return the field's asString text.
bool TKSDBFieldLink::IsBinary() const { return source_->columnField(field_).isBlob(); }

bool TKSDBFieldLink::IsNull() const { return source_->columnField(field_).isNull(); }

std::string TKSDBFieldLink::Bytes() const { return source_->columnField(field_).asString(); }

std::string TKSDBFieldLink::Text() const { return source_->columnField(field_).asString(); }
