// TKSPersistent: names, event bindings and the reflective named-value fallback.
#include "objects/persistent.h"

#include "streams/streamio.h"
#include "values/textutil.h"

using objectmodel::ClassInfo;
using values::Variant;

const ClassInfo& TKSPersistent::staticClassInfo()
{
    // Name is published with SetName as its setter, so a reflective assignment goes through the
    // virtual SetName.
    static const ClassInfo info = ClassInfo::define<TKSPersistent>("TKSPersistent", &objectmodel::Persistent::staticClassInfo())
        .prop("Name", &TKSPersistent::Name, &TKSPersistent::SetName);
    return info;
}

TK_DEFINE_PLAIN_CLASS_INFO(TKSCustomView, "TKSCustomView", TKSPersistent)

bool TKSPersistent::GetPropValue(std::string_view name, const TKSPropArgs&, Variant& value)
{
    // The property arguments are ignored here; on a miss, value is left untouched and false is
    // returned.
    auto found = objectmodel::getPropertyPath(*this, name);
    if (!found)
        return false;
    value = std::move(*found);
    return true;
}

// The base never handles writes, so callers fall back to their own handling.
bool TKSPersistent::SetPropValue(std::string_view, const Variant&) { return false; }

objectmodel::Object* TKSPersistent::GetPropObject(std::string_view name)
{
    return objectmodel::findObjectPath(*this, name);
}

void TKSPersistent::SetEventBinding(std::string_view event, std::string routine)
{
    // Events are matched with namesEqual, so writes through here keep at most one binding per
    // event; after erase the loop returns at once, so the invalidated iterator is never used.
    for (auto it = bindings_.begin(); it != bindings_.end(); ++it) {
        if (!namesEqual(it->first, event))
            continue;
        if (routine.empty())
            bindings_.erase(it);
        else
            it->second = std::move(routine);
        return;
    }
    // An unbound event is appended only when the routine is non-empty; removing an event that is
    // not bound does nothing.
    if (!routine.empty())
        bindings_.emplace_back(std::string(event), std::move(routine));
}

std::string TKSPersistent::EventBinding(std::string_view event) const
{
    for (const auto& [e, routine] : bindings_)
        if (namesEqual(e, event))
            return routine;
    return {};
}

void TKSPersistent::ReadEventBindings(streams::Stream& s)
{
    // The stored bindings replace the current ones; each pair goes through SetEventBinding, so a
    // repeated event keeps the last routine and empty routines are dropped.
    bindings_.clear();
    unsigned count = readWord(s);
    for (unsigned i = 0; i < count; ++i) {
        std::string event = readString(s);
        std::string routine = readString(s);
        SetEventBinding(event, std::move(routine));
    }
}

void TKSPersistent::WriteEventBindings(streams::Stream& s) const
{
    // The count must fit the word, so bindings past 0xFFFF are not written.
    auto count = static_cast<std::uint16_t>(std::min<std::size_t>(bindings_.size(), 0xFFFF));
    writeWord(s, count);
    for (std::size_t i = 0; i < count; ++i) {
        writeString(s, bindings_[i].first);
        writeString(s, bindings_[i].second);
    }
}

void TKSPersistent::BindEvents(const std::function<objectmodel::MethodValue(const std::string&)>& handlerFor)
{
    for (const auto& [event, routine] : bindings_) {
        // Only properties of method kind are assigned; handlerFor is not called for the others.
        const objectmodel::PropInfo* prop = objectmodel::findProperty(*this, event);
        if (prop && prop->kind() == objectmodel::PropKind::Method)
            prop->setMethod(*this, handlerFor(routine));
    }
}
