// TKSDataset and TKSUserDataset: the record counter, the count range and the
// events through which a host or script delivers records and fields.
#include "core/reportdataset.h"

using objectmodel::ClassInfo;
using objectmodel::EnumType;
using values::Variant;

namespace {

// Built once and shared; these are the names the RangeBegin property shows for its stored values.
const EnumType& rangeBeginEnum()
{
    static const EnumType t("TKSRangeBegin", {"ksrbFirst", "ksrbCurrent", "ksrbDefault"});
    return t;
}

// These are the names shown for RangeEnd. Only ksreCount makes navigation stop at RangeEndCount.
const EnumType& rangeEndEnum()
{
    static const EnumType t("TKSRangeEnd", {"ksreLast", "ksreCurrent", "ksreCount", "ksreDefault"});
    return t;
}

} // namespace

const ClassInfo& TKSDataset::staticClassInfo()
{
    using D = TKSDataset;
    // TKSDataset is registered without a factory because Active, GetFieldValue and GetFieldList
    // are pure virtual. Both range fields hold a byte and pass through the enumerations as int.
    static const ClassInfo info = [] {
        auto b = ClassInfo::define<D>("TKSDataset", &TKSComponent::staticClassInfo()).noFactory();
        b.prop("DictionaryKey", &D::DictionaryKey)
            .enumeration("RangeBegin", rangeBeginEnum(), [](const D& d) { return int(d.RangeBegin); },
                         [](D& d, int v) { d.RangeBegin = std::uint8_t(v); })
            .enumeration("RangeEnd", rangeEndEnum(), [](const D& d) { return int(d.RangeEnd); },
                         [](D& d, int v) { d.RangeEnd = std::uint8_t(v); })
            .prop("RangeEndCount", [](const D& d) { return d.RangeEndCount; },
                  [](D& d, int v) { d.RangeEndCount = v; });
        return b;
    }();
    return info;
}

TKSDataset::TKSDataset(objectmodel::Component* owner) : TKSComponent(owner)
{
    // By default the range runs from the first record to the last, so RangeEndCount has no effect
    // until RangeEnd is ksreCount.
    RangeBegin = ksrbFirst;
    RangeEnd = ksreLast;
    RangeEndCount = 0;
}

void TKSDataset::fire(const objectmodel::MethodValue& handler)
{
    // Every navigation event gets the dataset as sender and no further arguments.
    objectmodel::EventArgs none;
    handler(this, none);
}

void TKSDataset::Init() { fire(OnInit); }

void TKSDataset::First()
{
    RecordNo = 0;
    fire(OnFirst);
}

void TKSDataset::Next()
{
    // With RangeEnd at ksreCount and RangeEndCount 3, First sets RecordNo to 0. Two Next calls
    // fire OnNext for 1 and 2, and the third reaches 3 without firing, which Eof then reports as
    // the end.
    ++RecordNo;
    if (!(RangeEnd == ksreCount && RecordNo >= RangeEndCount))
        fire(OnNext);
}

void TKSDataset::Prior()
{
    --RecordNo;
    fire(OnPrior);
}

bool TKSDataset::Eof() { return checkEof(RangeEnd == ksreCount && RecordNo >= RangeEndCount); }

bool TKSDataset::checkEof(bool eof)
{
    // Without OnCheckEOF the range decides alone. Otherwise the handler receives that answer and
    // may replace it.
    if (OnCheckEOF) {
        objectmodel::EventArgs args{Variant(eof)};
        OnCheckEOF(this, args);
        eof = args.at(0).toBool();
    }
    return eof;
}

const ClassInfo& TKSUserDataset::staticClassInfo()
{
    using D = TKSUserDataset;
    static const ClassInfo info = ClassInfo::define<D>("TKSUserDataset", &TKSDataset::staticClassInfo())
                                      .event("OnInit", "TNotifyEvent", &D::OnInit)
                                      .event("OnFirst", "TNotifyEvent", &D::OnFirst)
                                      .event("OnNext", "TNotifyEvent", &D::OnNext)
                                      .event("OnPrior", "TNotifyEvent", &D::OnPrior)
                                      .event("OnCheckEOF", "TKSCheckEOFEvent", &D::OnCheckEOF)
                                      .event("OnGetFieldValue", "TKSGetFieldValueEvent", &D::OnGetFieldValue)
                                      .event("OnGetFieldsList", "TKSGetFieldsListEvent", &D::OnGetFieldsList);
    return info;
}

Variant TKSUserDataset::GetFieldValue(std::string_view field)
{
    // The handler gets the field name and an empty value to fill, and whatever it leaves in the
    // second argument is returned.
    objectmodel::EventArgs args{Variant(std::string(field)), Variant()};
    OnGetFieldValue(this, args);
    return args.at(1);
}

std::vector<std::string> TKSUserDataset::GetFieldList()
{
    objectmodel::EventArgs args{Variant()};
    OnGetFieldsList(this, args);
    std::vector<std::string> names;
    const Variant& list = args.at(0);
    // Only a one-dimensional array is read, starting from its lower bound: bounds 1 to 3 give
    // elements 1, 2 and 3. Any other value gives an empty list.
    if (list.isArray() && list.dimCount() == 1) {
        const int low = list.bounds(1).low;
        for (int i = 0; i < int(list.elementCount()); ++i) {
            const int index[] = {low + i};
            names.push_back(list.at(index).toString());
        }
    }
    return names;
}
