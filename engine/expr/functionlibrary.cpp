// Function libraries and their process-wide registry (one instance per class
// name, in registration order; user-interface thread only).
#include "expr/functionlibrary.h"

#include "platform/gbk.h"

#include <algorithm>

bool TKSCustomFunctionLibrary::OnFunction(TKSParser& parser, std::string_view name, TKSArguments& arguments,
                                          values::Variant& result)
{
    int number = IndexOf(name);
    if (number < 0)
        return false;
    DoFunction(parser, number, arguments, result);
    return true;
}

// Function numbers are positions in the name list, the numbers DoFunction receives.
int TKSCustomFunctionLibrary::IndexOf(std::string_view name) const
{
    for (std::size_t i = 0; i < names_.size(); ++i) {
        if (platform::sameName(names_[i], name))
            return static_cast<int>(i);
    }
    return -1;
}

void TKSCustomFunctionLibrary::AddFunctionDesc(std::string name, std::string category, std::string parameters,
                                               std::string description)
{
    // TKSFunctionDesc holds the description before the parameters, so the two are given to it in
    // that order.
    descs_.push_back({std::move(name), std::move(category), std::move(description), std::move(parameters)});
}

namespace {

struct Registration {
    std::string className;
    const TKSFunctionLibraryClass* libraryClass;
    std::unique_ptr<TKSCustomFunctionLibrary> instance;
};

// The registry is created on first use and lives for the rest of the process.
std::vector<Registration>& registry()
{
    static std::vector<Registration> registrations;
    return registrations;
}

std::vector<Registration>::iterator findRegistration(std::string_view className)
{
    auto& registrations = registry();
    return std::find_if(registrations.begin(), registrations.end(),
                        [&](const Registration& r) { return r.className == className; });
}

} // namespace

void RegisterFunctionLibrary(const TKSFunctionLibraryClass& libraryClass)
{
    // A class name already registered is ignored, and Create is not called for it.
    if (findRegistration(libraryClass.ClassName) != registry().end())
        return;
    registry().push_back({std::string(libraryClass.ClassName), &libraryClass, libraryClass.Create()});
}

void UnRegisterFunctionLibrary(const TKSFunctionLibraryClass& libraryClass)
{
    auto found = findRegistration(libraryClass.ClassName);
    // Erasing the entry destroys its instance through the unique_ptr.
    if (found != registry().end())
        registry().erase(found);
}

void RefreshFunctionLibraries()
{
    std::size_t count = registry().size();
    // Each pass takes the front entry, removes it and appends a new instance, so after count
    // passes the order is as before; e.g. A,B,C becomes B,C,A', then C,A',B', then A',B',C'.
    for (std::size_t i = 0; i < count && !registry().empty(); ++i) {
        // The reference is to the class record, not to the registry entry, so it stays valid after
        // the entry is erased.
        const TKSFunctionLibraryClass& libraryClass = *registry().front().libraryClass;
        UnRegisterFunctionLibrary(libraryClass);
        RegisterFunctionLibrary(libraryClass);
    }
}

// The pointers are owned by the registry and are freed when their class is unregistered or
// refreshed.
std::vector<TKSCustomFunctionLibrary*> FunctionLibraries()
{
    std::vector<TKSCustomFunctionLibrary*> libraries;
    for (const Registration& registration : registry())
        libraries.push_back(registration.instance.get());
    return libraries;
}

bool CallFunctionLibraries(TKSParser& parser, std::string_view name, TKSArguments& arguments,
                           values::Variant& result)
{
    // Index-based: a function may (un)register libraries while it runs.
    for (std::size_t i = 0; i < registry().size(); ++i) {
        // The first library that takes the name gives the result; later ones are not asked.
        if (registry()[i].instance->OnFunction(parser, name, arguments, result))
            return true;
    }
    return false;
}
