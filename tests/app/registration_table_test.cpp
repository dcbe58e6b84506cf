// The registration table of the global registry after start-up, next to the
// vocabulary the script language is meant to offer. Constant lists, records,
// the external routine and host units must match name for name; the other
// rows are printed with their differences, which are all counted, not missing:
// - class names +4: the data classes TCsvDataSet and TSqlQuery, the barcode
//   object TKSBarCodeView, and TScanLine, the row of bytes TBitmap.ScanLine
//   answers (its Size, +1 getter, and its default index read and written, +1
//   each).
// - indexed getters +1: TBitmap.ScanLine[y] next to the listed ScanLine(y).
// - getters and methods +2: TKSBarCodeView.Create and TScanLine.Size, and
//   otherwise 0 in sum, made of -8 and +8. One class serves both names of
//   TCustomEdit/TEdit, TCustomLabel/TLabel, TCustomMemo/TMemo,
//   TCustomComboBox/TComboBox, TCustomCheckBox/TCheckBox,
//   TCustomListBox/TListBox, TCustomStaticText/TStaticText and
//   TScrollingWinControl/TScrollBox, so each pair has one Create where the
//   vocabulary counts two. Counted in addition: the Create of TImage,
//   TCsvDataSet and TSqlQuery, TMemo.Clear (the memo is no edit here),
//   TIcon.LoadFromFile / SaveToFile and TMetafile.LoadFromFile (they are no
//   TGraphic here) and TScreen.Width.
// - constants +53: the vocabulary's total (697) is short of its own lists,
//   which name 737 (43 colours among them); fmCreate, which TFileStream.Create
//   takes, is one constant added; the barcode object's symbologies
//   (ksbcQRCode ... ksbcPDF417, 8) and QR levels (ksqlL ... ksqlH, 4) are 12 more.
#include "core/engine_init.h"
#include "script/adapter.h"
#include "script/registry_counts.h"
#include "script/symbols.h"
#include "scriptforms/scriptforms.h"
#include "scriptlib/bindings.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <iostream>
#include <iterator>
#include <set>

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
    // Each row is what the comment above accounts for.
    const int accountedFor[] = {158 + 4, 877 + 2, 274, 15 + 1, 7, 5 + 1, 4 + 1, 236, 5, 4, 4, 697 + 41 + 12, 1, 28, 2};
    for (std::size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(rows[i].registered, accountedFor[i]) << rows[i].what;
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
