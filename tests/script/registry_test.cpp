// Tests of the host registry with a small host class: published properties,
// registered members, indexed and default properties, functions, constants,
// records, constructors, argument checks and events calling back into scripts.
#include "support.h"

#include "platform/gbk.h"
#include "script/record.h"
#include "script/symbols.h"

#include <cstring>

namespace {

// The enum and the set type back the Style property. The set is kept as bits in the unsigned field
// `style`, and scripts write it as ordinals, such as [0, 2].
const objectmodel::EnumType kStyleEnum("TTestStyle", {"tsA", "tsB", "tsC"});
const objectmodel::SetType kStyleSet{"TTestStyles", &kStyleEnum};

// A host class whose fields reach scripts through the ClassInfo built in staticClassInfo, not
// through methods. secret and lines are left out of that ClassInfo and are reached only through
// the getters and setters registered in registerTestHost.
class TTestItem : public objectmodel::Object {
public:
    TK_CLASS_INFO
    std::string caption = "cap";
    int count = 0;
    bool enabled = false;
    unsigned style = 0;
    TTestItem* link = nullptr;
    int secret = 0;  // public but not published: reached through a registered getter
    std::vector<std::string> lines{"a", "z"};
    // Filled in when a script assigns one of its routines to OnChange. fireChange calls it with
    // this item as the sender.
    objectmodel::MethodValue onChange;
    objectmodel::MethodValue onOther;
    // Shared by every instance and never reset, so tests compare a before/after difference rather
    // than an absolute count.
    static inline int destroyed = 0;

    TTestItem() = default;
    TTestItem(const TTestItem&) = default;
    // `item = TTestItem()` resets the fixture through this copy assignment. The user-declared copy
    // operations and destructor suppress the implicit move ones, and the copy includes the event
    // slots.
    TTestItem& operator=(const TTestItem&) = default;
    ~TTestItem() override { ++destroyed; }

    // Passes an empty EventArgs. If a script routine is bound, this call re-enters the interpreter
    // from plain C++.
    void fireChange()
    {
        objectmodel::EventArgs args;
        onChange(this, args);
    }
};

// Adds nothing of its own. It is a subclass whose own Describe getter should win over the base
// one, and which has no Create registered.
class TTestSpecial : public TTestItem {
public:
    TK_CLASS_INFO
};

// Publishes Caption, Count and Enabled directly, Style as a set over kStyleSet, and Link as an
// object property with a setter lambda. It also publishes two events with different type names.
// Only TNotifyEvent gets a handler in registerTestHost, which is why assigning to OnOther fails.
const objectmodel::ClassInfo& TTestItem::staticClassInfo()
{
    static const objectmodel::ClassInfo info =
        objectmodel::ClassInfo::define<TTestItem>("TTestItem", &objectmodel::Object::staticClassInfo())
            .prop("Caption", &TTestItem::caption)
            .prop("Count", &TTestItem::count)
            .prop("Enabled", &TTestItem::enabled)
            .set("Style", kStyleSet, &TTestItem::style)
            .object("Link", objectmodel::Object::staticClassInfo(), &TTestItem::link,
                    [](TTestItem& o, TTestItem* v) { o.link = v; })
            .event("OnChange", "TNotifyEvent", &TTestItem::onChange)
            .event("OnOther", "TOtherEvent", &TTestItem::onOther);
    return info;
}

const objectmodel::ClassInfo& TTestSpecial::staticClassInfo()
{
    // Only the parent link is given; every published member comes from TTestItem's ClassInfo.
    static const objectmodel::ClassInfo info =
        objectmodel::ClassInfo::define<TTestSpecial>("TTestSpecial", &TTestItem::staticClassInfo());
    return info;
}

// Recovers the host object that a registered member was called on. Every registration that uses it
// is on TTestItem, so TTestSpecial objects qualify as well.
TTestItem& self(TKSInterpreterArgs& a) { return *static_cast<TTestItem*>(objectOf(a.object)); }

void registerTestHost(TKSInterpreterAdapter& r)
{
    const objectmodel::ClassInfo* item = &TTestItem::staticClassInfo();
    const objectmodel::ClassInfo* special = &TTestSpecial::staticClassInfo();
    r.RegisterHostClass("Test", item);
    r.RegisterHostClass("Test", special);
    // Both classes register Describe. The cases expect Special.Describe, even through a TTestItem
    // cast, to give 'special', so the getter follows the object's actual class.
    r.RegisterGetter(item, "Describe", 0, {}, 256,
                     [](Variant& v, TKSInterpreterArgs& a) { v = Variant("item " + self(a).caption); });
    r.RegisterGetter(special, "Describe", 0, {}, 256, [](Variant& v, TKSInterpreterArgs&) { v = Variant("special"); });
    // Registered on TTestItem only, so `TTestSpecial.Create` is Undeclared. The object is made
    // with new, and it is the one the script's Free is expected to delete.
    r.RegisterGetter(item, "Create", 0, {}, 0, [](Variant& v, TKSInterpreterArgs&) {
        v = makeObjectValue(new TTestItem);
    });
    r.RegisterGetter(item, "Secret", 0, {}, 3, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self(a).secret); });
    // The setter stores ten times the value, so `Secret := 9` reads back as 90. That proves the
    // write went through this setter.
    r.RegisterSetter(item, "Secret", 0, {},
                     [](Variant& v, TKSInterpreterArgs& a) { self(a).secret = v.toInteger() * 10; });
    r.RegisterGetter(item, "Fail", 0, {}, 0,
                     [](Variant&, TKSInterpreterArgs&) { throw std::runtime_error("host failure"); });
    // The indexed property and the default property below share the lines vector, which starts as
    // {"a", "z"}. at() throws on an index outside 0..1 instead of reading past the end.
    r.RegisterIndexedGetter(item, "Lines", 1, {3}, [](Variant& v, TKSInterpreterArgs& a) {
        v = Variant(self(a).lines.at(std::size_t(a.arg(0).toInteger())));
    });
    r.RegisterIndexedSetter(item, "Lines", 1, {3}, [](Variant& v, TKSInterpreterArgs& a) {
        self(a).lines.at(std::size_t(a.arg(0).toInteger())) = v.toString();
    });
    // Makes `Item[0]` address the same element as `Item.Lines[0]`.
    r.RegisterDefaultIndexedGetter(item, 1, {3}, [](Variant& v, TKSInterpreterArgs& a) {
        v = Variant(self(a).lines.at(std::size_t(a.arg(0).toInteger())));
    });
    r.RegisterDefaultIndexedSetter(item, 1, {3}, [](Variant& v, TKSInterpreterArgs& a) {
        self(a).lines.at(std::size_t(a.arg(0).toInteger())) = v.toString();
    });
    r.RegisterFunction("Test", "Twice", 1, {3}, 3,
                       [](Variant& v, TKSInterpreterArgs& a) { v = Variant(a.arg(0).toInteger() * 2); });
    r.RegisterFunction("Test", "AddTwo", 1, {kstype::VarParam | 3}, 0,
                       [](Variant&, TKSInterpreterArgs& a) { a.values[0] = Variant(a.arg(0).toInteger() + 2); });
    // An argument count of -1 accepts any number of arguments. a.count reports how many came: 3
    // for Count(1, 2, 3).
    r.RegisterFunction("Test", "Count", -1, {}, 3, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(a.count); });
    r.RegisterConstant("Test", "cMagic", Variant(42));
    // TPoint is 8 bytes, with X at offset 0 and Y at offset 4. Point and Sum treat that memory as
    // two int32 values, which matches those offsets.
    r.RegisterRecord("Test", "TPoint", {{"X", -1, 0, 3, nullptr}, {"Y", -1, 4, 3, nullptr}}, 8);
    // Captures the adapter by reference to create the record when the function is called, so the
    // adapter must outlive every script that calls Point.
    r.RegisterFunction("Test", "Point", 2, {3, 3}, 0, [&r](Variant& v, TKSInterpreterArgs& a) {
        r.createRecord("TPoint", v);
        const int32_t xy[2] = {a.arg(0).toInteger(), a.arg(1).toInteger()};
        std::memcpy(recordOf(v)->memory(), xy, sizeof xy);
    });
    // Reads the record the method was called on. After P := Point(1, 2) and P.X := P.X + 10, Sum
    // gives 11 + 2 = 13.
    r.RegisterRecordGetter("Test", "TPoint", "Sum", 0, {}, [](Variant& v, TKSInterpreterArgs& a) {
        const auto* p = static_cast<const int32_t*>(recordOf(a.object)->memory());
        v = Variant(p[0] + p[1]);
    });
    // Only TNotifyEvent gets a handler, so assigning a routine to a TOtherEvent property fails
    // with EventNotRegistered.
    r.RegisterEventHandler("Test", "TNotifyEvent", &TKSInterpreterEvent::standardHandler);
}

// item and special are ordinary members, not heap objects, and are handed to scripts by name
// through OnGetValue. p is declared last, so it is destroyed before the objects it refers to.
struct HostFixture : ::testing::Test {
    TTestItem item;
    TTestSpecial special;
    TKSInterpreterProgram p;

    void SetUp() override
    {
        registerTestHost(p.adapter());
        // The hook declines any lookup made on an object, such as Item.Caption, so member names go
        // to the registry. It also declines unknown names, which then end as Undeclared.
        p.OnGetValue = [this](TKSInterpreterExpression&, const std::string& name, Variant& v, TKSInterpreterArgs& a) {
            if (a.hasObject())
                return false;
            if (platform::sameName(name, "Item"))
                v = makeObjectValue(&item);
            else if (platform::sameName(name, "Special"))
                v = makeObjectValue(&special);
            else
                return false;
            return true;
        };
    }
};

// Some cases show the rules at work. Count := '5' converts the string to 5. Set equality ignores
// element order. Q := P copies a record, so changing Q.X leaves P.X at 1. TTestItem.Create gives a
// script-owned object that L.Free deletes.
TEST_F(HostFixture, ReachesHostObjectsThroughTheRegistry)
{
    const struct {
        const char* body;
        Variant expected;
    } cases[] = {
        {"begin Result := Item.Caption end", Variant("cap")},
        {"begin Item.Count := '5'; Result := Item.Count end", Variant(5)},
        {"begin Item.Enabled := true; Result := Item.Enabled end", Variant(true)},
        {"begin Item.Style := [0, 2]; Result := Item.Style = [2, 0] end", Variant(true)},
        {"begin Result := Item.Describe end", Variant("item cap")},
        {"begin Result := Special.Describe end", Variant("special")},
        {"begin Result := TTestItem(Special).Describe end", Variant("special")},
        {"begin Item.Secret := 9; Result := Item.Secret end", Variant(90)},
        {"begin Item.Lines[1] := 'b'; Result := Item.Lines[1] + Item.Lines[0] end", Variant("ba")},
        {"begin Item[0] := 'q'; Result := Item[0] end", Variant("q")},
        {"begin Result := Twice(21) + cMagic end", Variant(84)},
        {"var I: Integer; begin I := 1; AddTwo(I); Result := I end", Variant(3)},
        {"begin Result := Count(1, 2, 3) end", Variant(3)},
        {"var P: TPoint; begin P := Point(1, 2); P.X := P.X + 10; Result := P.Sum end", Variant(13)},
        {"var P, Q: TPoint; begin P := Point(1, 2); Q := P; Q.X := 5; Result := P.X end", Variant(1)},
        {"var L: TObject; begin L := TTestItem.Create; L.Caption := 'new'; Result := L.Caption; L.Free end",
         Variant("new")},
        {"begin Item.Link := Special; Result := Item.Link.Describe end", Variant("special")},
        {"begin Result := Item.Link = nil end", Variant(true)},
        {"begin Result := TTestItem = TTestItem end", Variant(true)},
    };
    for (const auto& c : cases) {
        // Resets the item between cases. Without it, `Item.Link := Special` in one case would make
        // the next case's `Item.Link = nil` false.
        item = TTestItem();
        try {
            const Variant v = runScript(c.body, &p);
            EXPECT_TRUE(v.identicalTo(c.expected)) << c.body << " gave " << v.toString() << " of " << v.typeName();
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.body << ": " << e.what();
        }
    }
}

TEST_F(HostFixture, FreeDeletesOnlyWhatTheScriptCreated)
{
    // Item belongs to the host (it is not even on the heap): the script's Free
    // must leave it alone, while an object the script constructed goes.
    const int before = TTestItem::destroyed;
    // A.Free runs the one destructor. Item and Special must survive their Free calls, since both
    // are still read for Result afterwards.
    const Variant v = runScript("var A: TTestItem; begin A := TTestItem.Create; A.Free; Item.Free; Special.Free; "
                                "Result := Item.Caption + Special.Describe end",
                                &p);
    EXPECT_EQ(v.toString(), "capspecial");
    // Only the object the script constructed was destroyed, so the counter moved by exactly 1.
    EXPECT_EQ(TTestItem::destroyed - before, 1);
}

// `TTestItem(Item, 1)` fails because a typecast takes one argument. `Item.Caption.X` asks for a
// member of a string, which needs a record, object or class. The last row calls a function
// registered nowhere.
TEST_F(HostFixture, RegistryErrors)
{
    const struct {
        const char* body;
        int code;
    } cases[] = {
        {"begin Result := Twice(1, 2) end", kserr::TooManyParams},
        {"begin Result := Twice end", kserr::NotEnoughParams},
        {"begin Result := TTestItem(Item, 1) end", kserr::TooManyParams},
        {"begin Result := TTestSpecial.Create end", kserr::Undeclared},  // constructors only on their own class
        {"begin Result := Item.Nothing end", kserr::Undeclared},
        {"begin Result := Item.Describe[1] end", kserr::Undeclared},      // a plain getter is no indexed property
        {"begin Result := Item.Caption.X end", kserr::RecordObjectClassRequired},
        {"begin Item.OnOther := Item end", kserr::Undeclared},
        {"begin Result := CreateOleObject('Word.Application') end", kserr::Undeclared},
    };
    for (const auto& c : cases) {
        auto error = scriptError(c.body, &p);
        ASSERT_TRUE(error) << c.body;
        EXPECT_EQ(error->code, c.code) << c.body << ": " << error->message;
    }
}

// The getter's std::runtime_error leaves Run with its own type and text. The program still records
// it in lastError as ExternalInUnit, with the bare message.
TEST_F(HostFixture, HostExceptionsPropagateAndAreRecordedAsError6)
{
    p.setSource("begin\r\n  Result := 1;\r\n  Result := Item.Fail\r\nend");
    try {
        p.Run();
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "host failure");
    }
    EXPECT_EQ(p.lastError().code, kserr::ExternalInUnit);
    EXPECT_EQ(p.lastError().messageWithoutPosition, "host failure");
}

// Assigning the script routine Changed to Item.OnChange stores a MethodValue in the host item.
// Each fireChange from C++ then re-enters the script, which counts in the unit variable Hits and
// appends '!'. Two calls give 'cap!!' and Hits 2. Hits is read back through GetValue by its
// interned symbol.
TEST_F(HostFixture, EventsCallBackIntoTheScript)
{
    p.setSource("unit Report;\n"
                "var Hits: Integer;\n"
                "procedure Changed(Sender: TObject);\n"
                "begin\n"
                "  Hits := Hits + 1;\n"
                "  TTestItem(Sender).Caption := TTestItem(Sender).Caption + '!';\n"
                "end;\n"
                "procedure Main;\n"
                "begin\n"
                "  Item.OnChange := Changed;\n"
                "end;\n"
                "end.");
    p.Run();
    ASSERT_TRUE(item.onChange);
    item.fireChange();
    item.fireChange();
    EXPECT_EQ(item.caption, "cap!!");
    Variant hits;
    TKSInterpreterArgs args;
    ASSERT_TRUE(p.GetValue(internSymbol("Hits"), "Hits", hits, args));
    EXPECT_EQ(hits.toInteger(), 2);

    p.setSource("unit Report; procedure Other(Sender: TObject); begin end; "
                "procedure Main; begin Item.OnOther := Other; end; end.");
    // The second source assigns to a TOtherEvent property. That type has no registered handler, so
    // compiling or running it fails.
    auto error = scriptError(p.source(), &p);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, kserr::EventNotRegistered);
    EXPECT_NE(error->message.find("Event 'TOtherEvent' not registered"), std::string::npos);
}

// The item still holds the handler after its interpreter is gone. Firing it must return without
// running script code, which leaves the caption unchanged. owner borrows p's hook so that Item
// names the fixture's item.
TEST_F(HostFixture, EventsOfADestroyedInterpreterDoNothing)
{
    auto owner = std::make_unique<TKSInterpreterProgram>();
    registerTestHost(owner->adapter());
    owner->OnGetValue = p.OnGetValue;
    owner->setSource("unit Report; procedure Changed(Sender: TObject); begin TTestItem(Sender).Caption := 'x' end; "
                     "procedure Main; begin Item.OnChange := Changed end; end.");
    owner->Run();
    owner.reset();
    item.fireChange();
    EXPECT_EQ(item.caption, "cap");
}

// Names are looked up in this order: the program's own adapter, then the adapter set by
// setGlobalAdapter, then OnGetValue. The hook here claims every name, which hides the script's own
// routine Other until the hook is cleared. callRoutine works on the already compiled unit.
TEST(ScriptRegistry, LookupOrderPrivateThenGlobalThenHook)
{
    TKSInterpreterAdapter global;
    global.RegisterConstant("G", "Shared", Variant("global"));
    global.RegisterConstant("G", "OnlyGlobal", Variant(1));
    TKSInterpreterProgram p;
    p.setGlobalAdapter(&global);
    p.adapter().RegisterConstant("P", "Shared", Variant("private"));
    p.OnGetValue = [](TKSInterpreterExpression&, const std::string& name, Variant& v, TKSInterpreterArgs&) {
        v = Variant("hook " + name);
        return true;
    };
    EXPECT_EQ(runScript("Shared", &p).toString(), "private");
    EXPECT_EQ(runScript("OnlyGlobal", &p).toInteger(), 1);
    EXPECT_EQ(runScript("Other", &p).toString(), "hook Other");
    // A routine of the script is reached only when nobody else claims the name.
    p.setSource("unit U; function Other: string; begin Result := 'routine' end; "
                "function Go: string; begin Result := Other end; procedure Main; begin end; end.");
    p.Compile();
    EXPECT_EQ(p.callRoutine("Go", {}).toString(), "hook Other");
    p.OnGetValue = nullptr;
    EXPECT_EQ(p.callRoutine("Go", {}).toString(), "routine");
}

} // namespace
