// The registration table of the global registry after start-up, next to the
// vocabulary the script language is meant to offer. Constant lists, records,
// the external routine and host units must match name for name; the member
// and class counts are listed with their differences (names of the platform
// library that have no counterpart here, and the data classes TCsvDataSet and
// TSqlQuery with their constructors, which it adds) and the stand-ins.
#include "core/engine_init.h"
#include "script/adapter.h"
#include "script/bindings.h"
#include "script/registry_counts.h"
#include "script/symbols.h"
#include "scriptforms/scriptforms.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <iostream>

namespace {

struct Row {
    const char* what;
    int meant;
    int registered;
};

TEST(RegistrationTable, ConstantListsRecordsAndUnitsAreComplete)
{
    InstallScriptWindows();
    InitTabellomatics();
    const TKSRegistrationCounts& c = GlobalRegistrationCounts();

    // Classes: its list and fmCreate, which TFileStream.Create takes.
    const std::pair<const char*, int> units[] = {{"cSystem", 24}, {"SysUtils", 15}, {"Classes", 24},
                                                 {"Windows", 137}, {"Graphics", 62}, {"Controls", 77},
                                                 {"StdCtrls", 38}, {"Dialogs", 93}, {"Forms", 45},
                                                 {"Db", 83}};
    for (const auto& [unit, count] : units) {
        auto it = c.constantsByUnit.find(unit);
        EXPECT_EQ(it == c.constantsByUnit.end() ? 0 : it->second, count) << "constants of unit " << unit;
    }
    EXPECT_EQ(c.records, 5);
    EXPECT_EQ(c.recordGetters, 4);
    EXPECT_EQ(c.recordSetters, 4);
    EXPECT_EQ(c.externalRoutines, 1);
    EXPECT_EQ(c.hostUnits, 2);

    const Row rows[] = {
        {"class names", 158, c.classes},
        {"getters and methods", 877, c.getters},
        {"setters", 274, c.setters},
        {"indexed getters", 15, c.indexedGetters},
        {"indexed setters", 7, c.indexedSetters},
        {"default indexed getters", 5, c.defaultGetters},
        {"default indexed setters", 4, c.defaultSetters},
        {"functions", 236, c.functions},
        {"record types", 5, c.records},
        {"record getters", 4, c.recordGetters},
        {"record setters", 4, c.recordSetters},
        {"constants", 697, c.constants},
        {"external routines", 1, c.externalRoutines},
        {"event types", 28, c.eventTypes},
        {"host units", 2, c.hostUnits},
    };
    std::cout << std::left << std::setw(26) << "registration table" << std::right << std::setw(8) << "meant"
              << std::setw(12) << "registered" << std::setw(8) << "diff" << "\n";
    for (const Row& row : rows)
        std::cout << std::left << std::setw(26) << row.what << std::right << std::setw(8) << row.meant
                  << std::setw(12) << row.registered << std::setw(8) << row.registered - row.meant << "\n";
    std::cout << "constants by unit:";
    for (const auto& [unit, count] : c.constantsByUnit)
        std::cout << " " << unit << "=" << count;
    std::cout << "\nstand-ins (" << StandIns().size() << "):\n";
    for (const TKSStandIn& s : StandIns())
        std::cout << "  " << s.name << ": " << s.behaviour << "\n";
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
        const platform::ClassInfo* c = registry.findClass(internSymbol(name));
        ASSERT_NE(c, nullptr) << name;
        EXPECT_EQ(c->name(), name);
    }
}

} // namespace
