// The registration table of the global registry after start-up: every name
// the script vocabulary refuses on this platform says why when it is called,
// each class has each member once, and the classes answer by name.
#include "core/engine_init.h"
#include "script/adapter.h"
#include "script/error.h"
#include "script/symbols.h"
#include "scriptforms/scriptforms.h"
#include "scriptlib/bindings.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The wrapper a stand-in was registered with: "Class.Member" among the
// getters and setters, a plain name among the unit functions.
std::vector<const TKSWrapper*> wrappersOf(const std::string& name)
{
    const TKSInterpreterAdapter& registry = TKSInterpreterAdapter::global();
    std::vector<const TKSWrapper*> found;
    const std::size_t dot = name.find('.');
    if (dot == std::string::npos) {
        for (const TKSFunctionEntry* e : registry.functions())
            if (e->name == name)
                found.push_back(&e->wrapper);
        return found;
    }
    const std::string cls = name.substr(0, dot), member = name.substr(dot + 1);
    using Kind = TKSInterpreterAdapter::MemberKind;
    for (Kind kind : {Kind::Getter, Kind::Setter, Kind::IndexedGetter, Kind::IndexedSetter})
        for (const TKSMemberEntry* e : registry.members(kind))
            if (e->classInfo->name() == cls && e->name == member)
                found.push_back(&e->wrapper);
    return found;
}

// Each refused name is registered, and calling it raises the host error that
// names it and gives its reason; it touches neither object nor arguments.
TEST(RegistrationTable, EveryRefusedNameSaysWhyWhenCalled)
{
    InstallScriptWindows();
    InitTabellomatics();
    ASSERT_FALSE(StandIns().empty());
    for (const TKSStandIn& s : StandIns()) {
        SCOPED_TRACE(s.name);
        EXPECT_FALSE(s.behaviour.empty()) << "a refusal without a reason";
        const std::vector<const TKSWrapper*> wrappers = wrappersOf(s.name);
        ASSERT_FALSE(wrappers.empty()) << "noted as refused but not registered";
        for (const TKSWrapper* wrapper : wrappers) {
            values::Variant result;
            TKSInterpreterArgs args;
            try {
                (*wrapper)(result, args);
                ADD_FAILURE() << "answered instead of refusing";
            } catch (const EKSHostError& e) {
                EXPECT_EQ(std::string(e.what()), s.name + " is not available on this platform: " + s.behaviour);
            }
        }
    }
}

// A member registered twice on one class is never reached the second time
// (the first entry answers): each class has each member once per kind.
TEST(RegistrationTable, NoClassHasAMemberTwice)
{
    InstallScriptWindows();
    InitTabellomatics();
    using Kind = TKSInterpreterAdapter::MemberKind;
    for (Kind kind : {Kind::Getter, Kind::Setter, Kind::IndexedGetter, Kind::IndexedSetter, Kind::DefaultGetter,
                      Kind::DefaultSetter}) {
        std::set<std::pair<const objectmodel::ClassInfo*, int>> seen;
        for (const TKSMemberEntry* e : TKSInterpreterAdapter::global().members(kind))
            EXPECT_TRUE(seen.emplace(e->classInfo, e->symbol).second)
                << e->classInfo->name() << "." << e->name << " (kind " << int(kind) << ")";
    }
}

// The collection, scroll, custom-control, data-module, image-list and dialog
// classes answer by name; the drag image list lends its members only.
TEST(RegistrationTable, PlatformClassesAnswerByName)
{
    InstallScriptWindows();
    InitTabellomatics();
    const TKSInterpreterAdapter& registry = TKSInterpreterAdapter::global();
    for (const char* name :
         {"TInterfacedObject", "TCollection", "TCollectionItem", "TStrings", "TStringList", "TGraphicControl",
          "TCustomControl", "THackCustomControl", "TCustomImageList", "TImageList", "TScrollBar",
          "TControlScrollBar", "TScrollingWinControl", "TScrollBox", "TDataModule", "TFontDialog",
          "TPrintDialog", "TPrinterSetupDialog", "TFindDialog", "TReplaceDialog"})
        EXPECT_NE(registry.findClass(internSymbol(name)), nullptr) << name;
    EXPECT_EQ(registry.findClass(internSymbol("TDragImageList")), nullptr);
}

// Group Db's classes answer by name, each as itself (the field classes are
// the ones a dataset's columns are made of).
TEST(RegistrationTable, DataClassesAnswerByName)
{
    InstallScriptWindows();
    InitTabellomatics();
    const TKSInterpreterAdapter& registry = TKSInterpreterAdapter::global();
    for (const char* name :
         {"TFieldDef", "TFieldDefs", "TField", "TStringField", "TNumericField", "TIntegerField", "TSmallintField",
          "TWordField", "TAutoIncField", "TFloatField", "TCurrencyField", "TBooleanField", "TDateTimeField",
          "TDateField", "TTimeField", "TBinaryField", "TBytesField", "TVarBytesField", "TBCDField", "TBlobField",
          "TMemoField", "TGraphicField", "TIndexDef", "TIndexDefs", "TDataLink", "TDataSource", "TCheckConstraint",
          "TCheckConstraints", "TDataSet", "EDatabaseError"}) {
        const objectmodel::ClassInfo* c = registry.findClass(internSymbol(name));
        ASSERT_NE(c, nullptr) << name;
        EXPECT_EQ(c->name(), name);
    }
}

} // namespace
