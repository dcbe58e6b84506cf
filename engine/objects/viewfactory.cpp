// The object factory and its registries of text-object and add-in classes.
#include "objects/viewfactory.h"

#include "objects/band.h"
#include "objects/outline.h"
#include "objects/picture.h"
#include "objects/shape.h"
#include "objects/subreport.h"
#include "values/textutil.h"

#include <map>
#include <vector>

namespace {

// The map is a function-local static, created on its first call, so registrations made while other
// files are statically initialised still find it ready.
std::map<int, TKSViewCreator>& typeCreators()
{
    static std::map<int, TKSViewCreator> creators;
    return creators;
}

// Add-in classes are kept in registration order and searched linearly with the engine name rule,
// so the first matching name wins.
std::vector<std::pair<std::string, TKSViewCreator>>& addIns()
{
    static std::vector<std::pair<std::string, TKSViewCreator>> classes;
    return classes;
}

// Band type of a band object type code (50..66); -1 otherwise.
int bandTypeOfCode(int code)
{
    // Each band type from ksbtReportTitle up to ksbtNone is asked for its object code, and the
    // first one that matches is returned.
    for (int type = ksbtReportTitle; type < ksbtNone; ++type)
        if (BandObjectType(type) == code)
            return type;
    return -1;
}

// A registered creator of a text-object class, or its class by name in the reflection registry.
std::unique_ptr<TKSView> createRegistered(int type, const char* className)
{
    // A registered creator takes precedence over the reflection registry, but an entry holding an
    // empty function is passed over and the class is then looked up by name.
    if (auto it = typeCreators().find(type); it != typeCreators().end() && it->second)
        return it->second();
    if (const objectmodel::ClassInfo* info = objectmodel::findClass(className); info && info->canCreate()) {
        std::unique_ptr<objectmodel::Object> object = info->create();
        // Ownership leaves the unique_ptr only once the object is known to be a TKSView; any other
        // created object is destroyed here and null is returned.
        if (auto* view = dynamic_cast<TKSView*>(object.get())) {
            (void)object.release();
            return std::unique_ptr<TKSView>(view);
        }
    }
    return nullptr;
}

} // namespace

// Registering the same type code again replaces the earlier creator.
void RegisterViewType(int objectType, TKSViewCreator create) { typeCreators()[objectType] = std::move(create); }

void RegisterAddInObject(std::string className, TKSViewCreator create)
{
    // A name already present under namesEqual keeps its place and first spelling, and only its
    // creator is replaced.
    for (auto& [name, creator] : addIns())
        if (namesEqual(name, className)) {
            creator = std::move(create);
            return;
        }
    addIns().emplace_back(std::move(className), std::move(create));
}

std::unique_ptr<TKSView> CreateView(int objectType, std::string_view className)
{
    switch (objectType) {
    // If no creator is registered and no class of that name is found, the result is null rather
    // than an exception.
    case ksgtMemo: return createRegistered(ksgtMemo, "TKSMemoView");
    case ksgtCalcMemo: return createRegistered(ksgtCalcMemo, "TKSCalcMemoView");
    case ksgtPicture: return std::make_unique<TKSPictureView>();
    case ksgtSubReport: return std::make_unique<TKSSubReportView>();
    case gtShape: return std::make_unique<TKSShapeView>();
    case ksgtOutline: return std::make_unique<TKSOutlineView>();
    case ksgtAddIn:
        for (auto& [name, creator] : addIns())
            if (namesEqual(name, className))
                return creator();
        throw EKSClassNotFound(std::string(className) + "\r");
    default:
        break;
    }
    // Codes the switch does not handle are tried as band object codes; any other code yields null.
    if (int bandType = bandTypeOfCode(objectType); bandType >= 0)
        return CreateBand(bandType);
    return nullptr;
}
