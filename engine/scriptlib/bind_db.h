// Shared parts of the Db binding group: the EDatabaseError class scripts
// catch, the guard that turns data-source failures into it, and the
// registration routines of the group's files.
#pragma once

#include "script/hostexception.h"
#include "scriptlib/bind_util.h"

#include "data/field.h"

class EDatabaseError : public Exception {
public:
    TK_CLASS_INFO
    using Exception::Exception;
};

namespace dbbind {

inline constexpr const char* kUnit = "Db";

// Runs a data operation; its failures reach the script as EDatabaseError.
template <class F> decltype(auto) guarded(F&& operation)
{
    try {
        return operation();
    } catch (const data::DataSetError& e) {
        throw EDatabaseError(e.what());
    }
}

// The mask of a set argument: a set value, an array of element ordinals
// ([loCaseInsensitive, loPartialKey]) or a number.
std::uint32_t setArg(const Variant& value);

// A field type ordinal (ftUnknown ... ftGraphic); EDatabaseError for others.
data::FieldType fieldTypeArg(const Variant& value);

void registerFields(TKSInterpreterAdapter& registry);
void registerDescriptions(TKSInterpreterAdapter& registry);
void registerLinks(TKSInterpreterAdapter& registry);

} // namespace dbbind
