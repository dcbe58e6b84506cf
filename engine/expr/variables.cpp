// TKSVariables: an ordered name -> value list. Names keep insertion order and
// are found with the engine name rule (equal length, any letter case).
#include "expr/variables.h"

#include "platform/gbk.h"

void TKSVariables::Clear()
{
    entries_.clear();
}

void TKSVariables::Assign(const TKSVariables& other)
{
    // Copying the whole vector carries over every entry's name, value and assigned flag in their
    // current order.
    if (&other != this)
        entries_ = other.entries_;
}

void TKSVariables::SetValue(std::string_view name, values::Variant value)
{
    int index = IndexOf(name);
    // A missing name is appended at the end, so the positions of existing entries never change
    // here and a name never appears twice.
    if (index < 0) {
        entries_.push_back({std::string(name), std::move(value), true});
        return;
    }
    entries_[index].value = std::move(value);
    entries_[index].assigned = true;
}

values::Variant TKSVariables::GetValue(std::string_view name) const
{
    const values::Variant* value = Find(name);
    // A missing name reads as Null here, while an out-of-range position in GetValueByIndex reads
    // as Integer 0.
    return value ? *value : values::Variant::null();
}

const values::Variant* TKSVariables::Find(std::string_view name) const
{
    int index = IndexOf(name);
    // The pointer refers into the vector, so a later SetValue that appends, or a Delete or Clear,
    // can leave it dangling.
    return index < 0 ? nullptr : &entries_[index].value;
}

int TKSVariables::IndexOf(std::string_view name) const
{
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        // The linear scan returns the first match, and a name only matches when its length is
        // equal as well.
        if (entries_[i].name.size() == name.size() && platform::sameName(entries_[i].name, name))
            return static_cast<int>(i);
    }
    return -1;
}

std::string TKSVariables::Name(int index) const
{
    return inRange(index) ? entries_[index].name : std::string();
}

values::Variant TKSVariables::GetValueByIndex(int index) const
{
    return inRange(index) ? entries_[index].value : values::Variant(0);
}

void TKSVariables::SetValueByIndex(int index, values::Variant value)
{
    if (!inRange(index))
        return;
    entries_[index].value = std::move(value);
    entries_[index].assigned = true;
}

bool TKSVariables::IsAssigned(int index) const
{
    return inRange(index) && entries_[index].assigned;
}

void TKSVariables::Delete(int index)
{
    // Erasing moves every later entry down by one, so their positions change.
    if (inRange(index))
        entries_.erase(entries_.begin() + index);
}
