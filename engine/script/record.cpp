// Record holders: native fields live in the record's memory at their offsets,
// all other fields as dynamic values beside it.
#include "script/record.h"

#include "script/datatype.h"
#include "script/error.h"
#include "script/value_cycles.h"

#include <cstring>

// Searches the fields in declaration order for the interned symbol, so when two fields share a
// symbol the first one wins. index is optional and is written only on a match. The result is
// nullptr when no field has the symbol.
const TKSRecordField* TKSRecordType::field(int wanted, int* index) const
{
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].symbol == wanted) {
            if (index)
                *index = int(i);
            return &fields[i];
        }
    }
    return nullptr;
}

// Only these three codes live in the record's raw memory. The constructor demands four bytes at
// each native offset, even for a Smallint, which reads and writes two.
bool TKSInterpreterRecHolder::isNative(int code)
{
    return code == values::varSmallint || code == values::varInteger || code == values::varBoolean;
}

TKSInterpreterRecHolder::TKSInterpreterRecHolder(std::shared_ptr<const TKSRecordType> type)
    : type_(std::move(type)), memory_(type_->size), values_(type_->fields.size())
{
    // Native offsets are checked before create runs, which lets field() and setField() copy at
    // f.offset without checking bounds again. Every other field starts at its data type's initial
    // value, or at the zero value of its code when it has no data type.
    for (std::size_t i = 0; i < type_->fields.size(); ++i) {
        const TKSRecordField& f = type_->fields[i];
        if (isNative(f.typeCode) && std::size_t(f.offset) + 4 > memory_.size())
            throw EKSInterpreterError(kserr::Internal, -1, "record field '" + f.name + "' lies outside its record");
        if (!isNative(f.typeCode))
            values_[i] = f.dataType ? f.dataType->initialValue() : zeroValueOf(f.typeCode);
    }
    if (type_->create)
        type_->create(memory_.data());
}

TKSInterpreterRecHolder::~TKSInterpreterRecHolder()
{
    // free receives the same buffer that create received.
    if (type_->free)
        type_->free(memory_.data());
}

Variant TKSInterpreterRecHolder::field(std::size_t index) const
{
    const TKSRecordField& f = type_->fields.at(index);
    const std::byte* at = memory_.data() + f.offset;
    // Non-native codes become 0 here, so they fall to default and read the dynamic value.
    switch (isNative(f.typeCode) ? f.typeCode : 0) {
    case values::varSmallint: {
        int16_t v;
        std::memcpy(&v, at, sizeof v);
        return Variant::fromSmallint(v);
    }
    case values::varInteger: {
        int32_t v;
        std::memcpy(&v, at, sizeof v);
        return Variant(int(v));
    }
    case values::varBoolean: {
        int32_t v;
        std::memcpy(&v, at, sizeof v);
        // A Boolean is stored as a 32-bit integer, and any non-zero value reads as true.
        return Variant(v != 0);
    }
    default:
        return values_[index];
    }
}

void TKSInterpreterRecHolder::setField(std::size_t index, const Variant& value)
{
    const TKSRecordField& f = type_->fields.at(index);
    std::byte* at = memory_.data() + f.offset;
    switch (isNative(f.typeCode) ? f.typeCode : 0) {
    case values::varSmallint: {
        // A Smallint converts through Integer and then truncates to 16 bits: 70000 is stored as
        // 4464.
        const int16_t v = int16_t(convertToType(value, values::varInteger).toInteger());
        std::memcpy(at, &v, sizeof v);
        break;
    }
    case values::varInteger:
    case values::varBoolean: {
        const Variant c = convertToType(value, f.typeCode);
        const int32_t v = f.typeCode == values::varBoolean ? int32_t(c.toBool()) : c.toInteger();
        std::memcpy(at, &v, sizeof v);
        break;
    }
    default:
        // The error is raised when holdsContainer finds this record within the value.
        if (holdsContainer(value, this))
            throw EKSHostError("A record cannot hold itself");
        // Code 0 keeps the value as given, and every other code converts it first.
        values_[index] = f.typeCode == 0 ? value : convertToType(value, f.typeCode);
    }
}

void TKSInterpreterRecHolder::assignFrom(const TKSInterpreterRecHolder& source)
{
    if (&source == this)
        return;
    // Two record types match if they are the same object or have equal names.
    if (source.type_.get() != type_.get() && source.type_->name != type_->name)
        throw EKSInterpreterError(kserr::TypeMismatch);
    // The type's copy callback replaces the raw byte copy. Without it, only the shorter of the two
    // buffers' sizes is copied.
    if (type_->copy)
        type_->copy(memory_.data(), source.memory_.data());
    else if (!memory_.empty() && !source.memory_.empty())
        std::memcpy(memory_.data(), source.memory_.data(), std::min(memory_.size(), source.memory_.size()));
    // Every shared field then goes through setField. This converts native fields again and checks
    // the self-holding rule. The loop stops at the smaller field count.
    for (std::size_t i = 0; i < type_->fields.size() && i < source.type_->fields.size(); ++i)
        setField(i, source.field(i));
}

std::shared_ptr<TKSInterpreterRecHolder> TKSInterpreterRecHolder::clone() const
{
    // The new holder runs the type's create first, and only then takes this record's contents.
    auto copy = std::make_shared<TKSInterpreterRecHolder>(type_);
    copy->assignFrom(*this);
    return copy;
}
