// Published-property reflection and components: kinds and conversions, lookups,
// dotted paths, event properties, ownership and the list of open windows.
#include "objectmodel/component.h"
#include "objectmodel/reflection.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace values;
using namespace objectmodel;

namespace {

// The order of names gives the ordinals that Align's enumerators map to: alTop is 1.
const EnumType kAlignType("TAlign", {"alNone", "alTop", "alBottom"});
const EnumType kIconType("TBorderIcon", {"biSystemMenu", "biMinimize", "biMaximize"});
// The elements of kIconType are bit positions: Icons 0b101 is biSystemMenu plus biMaximize.
const SetType kIconsType{"TBorderIcons", &kIconType};

// Enumerator order matches kAlignType, so Align::Top reads as ordinal 1.
enum class Align { None, Top, Bottom };

class Pen : public Persistent {
public:
    TK_CLASS_INFO
    std::string style = "psSolid";
    int width = 1;
    // Copies the two fields from another Pen. Gadget::setPen relies on this, so setting the Pen
    // property changes the pen's contents and never the object itself.
    void assign(const Persistent& source) override
    {
        const auto* pen = dynamic_cast<const Pen*>(&source);
        if (!pen)
            Persistent::assign(source);
        style = pen->style;
        width = pen->width;
    }
};

const ClassInfo& Pen::staticClassInfo()
{
    static const ClassInfo info = ClassInfo::define<Pen>("TTestPen", &Persistent::staticClassInfo())
        .prop("Style", &Pen::style)
        .prop("Width", &Pen::width);
    return info;
}

// One property of every kind.
class Gadget : public Component {
public:
    TK_CLASS_INFO
    using Component::Component;

    // These initial values are what ReadsEveryKindAsItsVariant expects to read back.
    int count = 3;
    bool enabled = true;
    char letter = 'k';
    double ratio = 0.5;
    std::string caption = "cap";
    Align align = Align::Top;
    unsigned icons = 0b101;
    long long big = 1LL << 40;
    Variant anything = Variant("any");
    std::uint8_t charset = 134;
    Pen pen;
    Component* link = nullptr;
    MethodValue onKey;

    // With only a getter registered, the Fixed property is read-only.
    int readOnlyValue() const { return 99; }
    Align alignment() const { return align; }
    void setAlignment(Align a) { align = a; }
    // Object getters receive a const Gadget, so the const_cast is needed to hand out a mutable
    // pen.
    Pen* penObject() const { return const_cast<Pen*>(&pen); }
    void setPen(Pen* other) { pen.assign(*other); }
};

const ClassInfo& Gadget::staticClassInfo()
{
    // Charset is an 8-bit field but reads as an Integer property under the TFontCharset type name.
    // Link uses lambdas for both accessors, and Fixed has only a getter.
    static const ClassInfo info = ClassInfo::define<Gadget>("TTestGadget", &Component::staticClassInfo())
        .prop("Count", &Gadget::count)
        .prop("Enabled", &Gadget::enabled)
        .prop("Letter", &Gadget::letter)
        .prop("Ratio", &Gadget::ratio)
        .prop("Caption", &Gadget::caption)
        .enumeration("Align", kAlignType, &Gadget::alignment, &Gadget::setAlignment)
        .set("Icons", kIconsType, &Gadget::icons)
        .prop("Big", &Gadget::big)
        .prop("Anything", &Gadget::anything)
        .prop("Charset", &Gadget::charset).type("TFontCharset")
        .prop("Fixed", &Gadget::readOnlyValue)
        .object("Pen", Pen::staticClassInfo(), &Gadget::penObject, &Gadget::setPen)
        .object("Link", Component::staticClassInfo(), [](const Gadget& g) { return g.link; },
                [](Gadget& g, Component* c) { g.link = c; })
        .event("OnKeyDown", "TKeyEvent", &Gadget::onKey);
    return info;
}

// Redeclares Caption read-only and adds a property.
class SubGadget : public Gadget {
public:
    TK_CLASS_INFO
    using Gadget::Gadget;
    std::string extra;
};

const ClassInfo& SubGadget::staticClassInfo()
{
    static const ClassInfo info = ClassInfo::define<SubGadget>("TTestSubGadget", &Gadget::staticClassInfo())
        .prop("Caption", [](const SubGadget& g) { return g.caption + "!"; })
        .prop("Extra", &SubGadget::extra);
    return info;
}

// Pure virtual, so the class cannot be instantiated: canCreate is false and create returns
// nullptr.
class AbstractThing : public Object {
public:
    TK_CLASS_INFO
    virtual void run() = 0;
};

const ClassInfo& AbstractThing::staticClassInfo()
{
    static const ClassInfo info = ClassInfo::define<AbstractThing>("TTestAbstract", &Object::staticClassInfo());
    return info;
}

TEST(Reflection, ReadsEveryKindAsItsVariant)
{
    Gadget g;
    struct Case { const char* name; PropKind kind; const char* typeName; Variant expected; };
    const Case cases[] = {
        {"Count", PropKind::Integer, "Integer", Variant(3)},
        {"Enabled", PropKind::Enumeration, "Boolean", Variant(true)},
        {"Letter", PropKind::Char, "Char", Variant("k")},
        {"Ratio", PropKind::Float, "Double", Variant(0.5)},
        {"Caption", PropKind::String, "String", Variant("cap")},
        {"Align", PropKind::Enumeration, "TAlign", Variant(1)},
        {"Icons", PropKind::Set, "TBorderIcons", Variant(5)},
        {"Big", PropKind::Int64, "Int64", Variant(1LL << 40)},
        {"Anything", PropKind::Variant, "Variant", Variant("any")},
        {"Charset", PropKind::Integer, "TFontCharset", Variant(134)},
        {"Fixed", PropKind::Integer, "Integer", Variant(99)},
    };
    for (const Case& c : cases) {
        const PropInfo* p = findProperty(g, c.name);
        ASSERT_NE(p, nullptr) << c.name;
        EXPECT_EQ(p->kind(), c.kind) << c.name;
        EXPECT_EQ(p->typeName(), c.typeName) << c.name;
        std::optional<Variant> value = getProperty(g, c.name);
        ASSERT_TRUE(value) << c.name;
        // identicalTo is used instead of plain equality, so the read-back Variant must match the
        // expected one in type as well as value.
        EXPECT_TRUE(value->identicalTo(c.expected)) << c.name << ": " << value->typeName() << " " << value->toString();
    }
    EXPECT_TRUE(findProperty(g, "Enabled")->isBoolean());
    EXPECT_FALSE(findProperty(g, "Align")->isBoolean());
    // For a set property, enumType gives the enum of its elements.
    EXPECT_EQ(findProperty(g, "Icons")->enumType(), &kIconType);
}

TEST(Reflection, WritesConvertByKind)
{
    struct Case { const char* name; Variant value; Variant readBack; };
    Variant elements = Variant::arrayOf({Variant(0), Variant(2)});
    const Case cases[] = {
        {"Count", Variant("42"), Variant(42)},
        {"Count", Variant(2.5), Variant(2)},        // ties to even
        {"Enabled", Variant(0), Variant(false)},
        {"Enabled", Variant("True"), Variant(true)},
        {"Letter", Variant("xyz"), Variant("x")},
        {"Letter", Variant(""), Variant(std::string(1, '\0'))},
        {"Ratio", Variant("1.25"), Variant(1.25)},
        {"Caption", Variant(12), Variant("12")},
        {"Align", Variant(2), Variant(2)},
        {"Align", Variant("ALTOP"), Variant(1)},   // a value name
        {"Icons", Variant(6), Variant(6)},
        {"Icons", elements, Variant(5)},          // element ordinals
        {"Big", Variant("1099511627777"), Variant(1099511627777LL)},
        {"Anything", Variant::null(), Variant::null()},
    };
    for (const Case& c : cases) {
        // A fresh Gadget per case, so earlier writes cannot affect a later read-back.
        Gadget g;
        ASSERT_TRUE(setProperty(g, c.name, c.value)) << c.name;
        Variant got = *getProperty(g, c.name);
        EXPECT_TRUE(got.identicalTo(c.readBack)) << c.name << " <- " << c.value.toString() << ": got " << got.toString();
    }
}

TEST(Reflection, LookupsIgnoreCaseAndReportMissingNames)
{
    Gadget g;
    EXPECT_EQ(findProperty(g, "caption"), findProperty(g, "CAPTION"));
    EXPECT_EQ(findProperty(g, "Nope"), nullptr);
    EXPECT_FALSE(getProperty(g, "Nope"));
    EXPECT_FALSE(setProperty(g, "Nope", Variant(1)));
    // Objects and events are not values.
    EXPECT_FALSE(getProperty(g, "Pen"));
    EXPECT_FALSE(setProperty(g, "OnKeyDown", Variant(1)));
    // Read-only: setProperty declines, PropInfo::set raises.
    EXPECT_FALSE(setProperty(g, "Fixed", Variant(1)));
    EXPECT_TRUE(findProperty(g, "Fixed")->isReadOnly());
    EXPECT_THROW(findProperty(g, "Fixed")->set(g, Variant(1)), PropertyError);
    EXPECT_THROW(findProperty(g, "Pen")->set(g, Variant(1)), PropertyError);
    // A value that does not convert.
    EXPECT_THROW(setProperty(g, "Count", Variant("many")), VariantError);
    // A failed conversion leaves the old value in place.
    EXPECT_EQ(g.count, 3);
    // Form-only data is not a published property.
    EXPECT_EQ(findProperty(g, "Name")->kind(), PropKind::String);
    EXPECT_FALSE(findProperty(g, "Name")->isStored());
}

TEST(Reflection, ClassesInheritRegisterAndCreate)
{
    const ClassInfo& sub = SubGadget::staticClassInfo();
    EXPECT_TRUE(sub.inheritsFrom("ttestgadget"));
    EXPECT_TRUE(sub.inheritsFrom("TComponent"));
    EXPECT_TRUE(sub.inheritsFrom(Persistent::staticClassInfo()));
    // Inheritance only runs upwards: a base class does not inherit from its subclass.
    EXPECT_FALSE(Gadget::staticClassInfo().inheritsFrom(sub));

    // The redeclared Caption replaces the inherited one in place.
    SubGadget s;
    EXPECT_EQ(getProperty(s, "Caption")->toString(), "cap!");
    EXPECT_TRUE(findProperty(s, "Caption")->isReadOnly());
    EXPECT_EQ(getProperty(s, "Count")->toInteger(), 3);
    // Properties are listed base class first. Name is first, one inherited property comes before
    // Count, and the redeclared Caption keeps its old slot, so it appears only once and Extra is
    // last.
    std::vector<std::string> names;
    for (const PropInfo* p : sub.properties())
        names.push_back(p->name());
    ASSERT_GE(names.size(), 5u);
    EXPECT_EQ(names[0], "Name");
    EXPECT_EQ(names[2], "Count");
    EXPECT_EQ(std::count(names.begin(), names.end(), "Caption"), 1);
    EXPECT_EQ(names.back(), "Extra");

    // The class registry is searched by name regardless of case.
    EXPECT_EQ(findClass("TTESTSUBGADGET"), &sub);
    EXPECT_EQ(findClass("TNoSuchClass"), nullptr);
    std::unique_ptr<Object> made = findClass("TTestSubGadget")->create();
    ASSERT_TRUE(made);
    EXPECT_EQ(&made->classInfo(), &sub);
    EXPECT_EQ(made->className(), "TTestSubGadget");
    EXPECT_FALSE(AbstractThing::staticClassInfo().canCreate());
    EXPECT_EQ(AbstractThing::staticClassInfo().create(), nullptr);
}

TEST(Reflection, ObjectPropertiesAssignAndCheckTheirClass)
{
    Gadget g, other;
    other.pen.width = 7;
    const PropInfo* pen = findProperty(g, "Pen");
    EXPECT_EQ(pen->classType(), &Pen::staticClassInfo());
    EXPECT_EQ(pen->getObject(g), &g.pen);
    // Goes through setPen, so g.pen keeps its own address and only receives the other pen's width.
    pen->setObject(g, &other.pen);
    EXPECT_EQ(g.pen.width, 7);
    // The argument's class must be Pen or derive from it; a Gadget is refused.
    EXPECT_THROW(pen->setObject(g, &other), PropertyError);  // a gadget is not a pen

    const PropInfo* link = findProperty(g, "Link");
    link->setObject(g, &other);
    EXPECT_EQ(g.link, &other);
    // A null component clears the link.
    link->setObject(g, nullptr);
    EXPECT_EQ(g.link, nullptr);
    EXPECT_THROW(g.pen.assign(Persistent()), PropertyError);
}

TEST(Reflection, EventPropertiesStoreMethodValuesWithVarArguments)
{
    Gadget g, handlerObject;
    const PropInfo* event = findProperty(g, "onkeydown");
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->kind(), PropKind::Method);
    EXPECT_EQ(event->typeName(), "TKeyEvent");
    EXPECT_FALSE(event->getMethod(g));

    Object* seenSender = nullptr;
    // The handler may change its arguments: here an incoming 13 in the first argument is replaced
    // by 0, and the caller sees the change afterwards.
    event->setMethod(g, MethodValue{[&](Object* sender, EventArgs& args) {
                                        seenSender = sender;
                                        if (args[0].toInteger() == 13)
                                            args[0] = Variant(0);
                                    },
                                    &handlerObject});
    MethodValue stored = event->getMethod(g);
    ASSERT_TRUE(stored);
    // The data pointer given with the handler is stored and returned unchanged.
    EXPECT_EQ(stored.data, &handlerObject);
    EventArgs args{Variant(13), Variant(0)};
    g.onKey(&g, args);
    EXPECT_EQ(seenSender, &g);
    EXPECT_EQ(args[0].toInteger(), 0);

    // An empty MethodValue removes the handler.
    event->setMethod(g, MethodValue{});
    EXPECT_FALSE(g.onKey);
    EventArgs none;
    g.onKey(&g, none);  // no handler: nothing happens
}

// Form1 owning Edit1 (with a pen) and GroupBox1 owning Label1.
class PathTest : public testing::Test {
protected:
    // Members are built before this body runs: form first, then edit and group owned by the form,
    // and label owned by group.
    PathTest()
    {
        form.setName("Form1");
        edit->setName("Edit1");
        edit->caption = "typed";
        group->setName("GroupBox1");
        label->setName("Label1");
        // Points Link at Edit1 so that paths can also pass through an object property.
        form.link = edit;
    }
    Gadget form;
    Gadget* edit = new Gadget(&form);
    Gadget* group = new Gadget(&form);
    Gadget* label = new Gadget(group);
};

TEST_F(PathTest, DottedPathsWalkPropertiesAndOwnedComponents)
{
    struct Case { const char* path; std::optional<std::string> expected; };
    const Case cases[] = {
        {"Caption", "cap"},
        {"Edit1.Caption", "typed"},
        {"edit1.caption", "typed"},
        {"Pen.Style", "psSolid"},
        {"Edit1.Pen.Width", "1"},
        {"Link.Caption", "typed"},          // through an object property
        {"GroupBox1.Label1.Count", "3"},
        {"Label1.Count", std::nullopt},     // owned by the group, not the form
        {"Edit1.Nope", std::nullopt},
        {"Nope.Caption", std::nullopt},
        {"Edit1.Pen", std::nullopt},        // an object, not a value
        {"Edit1..Caption", std::nullopt},
        {"", std::nullopt},
    };
    // A path fails if any part is missing, empty or not a value; each part looks only at the
    // current object's properties and its directly owned components.
    for (const Case& c : cases) {
        std::optional<Variant> value = getPropertyPath(form, c.path);
        EXPECT_EQ(value.has_value(), c.expected.has_value()) << c.path;
        if (value && c.expected) {
            EXPECT_EQ(value->toString(), *c.expected) << c.path;
        }
    }
    EXPECT_EQ(findObjectPath(form, "GroupBox1.Label1"), label);
    EXPECT_EQ(findObjectPath(form, "Edit1.Pen"), &edit->pen);
    // Caption is a value, not an object, so findObjectPath returns nullptr.
    EXPECT_EQ(findObjectPath(form, "Edit1.Caption"), nullptr);
}

TEST_F(PathTest, DottedPathsWrite)
{
    EXPECT_TRUE(setPropertyPath(form, "GroupBox1.Label1.Caption", Variant("set")));
    EXPECT_EQ(label->caption, "set");
    EXPECT_TRUE(setPropertyPath(form, "Edit1.Pen.Width", Variant(4)));
    EXPECT_EQ(edit->pen.width, 4);
    EXPECT_FALSE(setPropertyPath(form, "Missing.Caption", Variant("x")));
    // Fixed is read-only, so the write through a path is refused.
    EXPECT_FALSE(setPropertyPath(form, "Edit1.Fixed", Variant(1)));
}

TEST_F(PathTest, OwnersDeleteOwnedComponentsAndLoseDeletedOnes)
{
    EXPECT_EQ(form.componentCount(), 2);
    EXPECT_EQ(form.findComponent("EDIT1"), edit);
    // An empty name never matches, even though unnamed components exist.
    EXPECT_EQ(form.findComponent(""), nullptr);
    delete edit;  // leaves the owner's list
    EXPECT_EQ(form.componentCount(), 1);
    EXPECT_EQ(form.findComponent("Edit1"), nullptr);

    // Names are unique per owner, case-insensitively; empty names may repeat.
    auto* second = new Gadget(&form);
    // The clash is found without regard to case, and the failed rename leaves the name empty.
    EXPECT_THROW(second->setName("groupbox1"), ComponentError);
    EXPECT_TRUE(second->name().empty());
    new Gadget(&form);
    // Only the form's own list is checked, so reusing a name held one level down is allowed.
    second->setName("Label1");  // Label1 lives one level down
    EXPECT_EQ(form.findComponent("label1"), second);

    // Moving a component between owners needs a free name; cycles are refused.
    EXPECT_THROW(form.insertComponent(label), ComponentError);
    EXPECT_EQ(label->owner(), group);
    // Renaming second frees "Label1", so the move below succeeds and group's list becomes empty.
    second->setName("Second");
    form.insertComponent(label);
    EXPECT_EQ(label->owner(), &form);
    EXPECT_EQ(group->componentCount(), 0);
    // label is owned by form, so making form its child would create a cycle.
    EXPECT_THROW(label->insertComponent(&form), ComponentError);
    EXPECT_THROW(form.insertComponent(&form), ComponentError);
    // The form's destructor deletes the rest (checked by the leak-free run).
}

// Records the notifications it receives.
class Watcher : public Component {
public:
    using Component::Component;
    // Each notification is recorded in arrival order as a component and operation pair.
    std::vector<std::pair<Component*, Operation>> seen;

protected:
    void notification(Component* component, Operation operation) override
    {
        seen.emplace_back(component, operation);
    }
};

TEST(Components, FreeNotificationsAndOwnedListChanges)
{
    Watcher watcher;
    auto* child = new Component(&watcher);
    // Creating a component with the watcher as owner sends one Insert at once.
    ASSERT_EQ(watcher.seen.size(), 1u);
    EXPECT_EQ(watcher.seen[0].second, Component::Operation::Insert);

    auto* referenced = new Component;
    // Links the watcher to a component it does not own, so the watcher is told of Remove when that
    // component is deleted.
    referenced->freeNotification(&watcher);
    delete referenced;
    ASSERT_EQ(watcher.seen.size(), 2u);
    EXPECT_EQ(watcher.seen[1], std::make_pair(referenced, Component::Operation::Remove));

    // The link goes both ways: deleting the watcher first leaves no dangling peer.
    auto* peer = new Component;
    {
        Watcher shortLived;
        peer->freeNotification(&shortLived);
    }
    // shortLived is already gone, so deleting peer must not try to notify it.
    delete peer;

    delete child;
    // Deleting an owned child sends Remove to its owner.
    EXPECT_EQ(watcher.seen.back(), std::make_pair(child, Component::Operation::Remove));
}

TEST(Components, ScreenListFindsWindowsByNameUntilDeleted)
{
    auto* window = new Component;
    window->setName("Form1");
    Component module;
    module.setName("DataModule1");
    objectmodel::screen::add(window);
    // The second add of the same window does not create a second entry, as the count below shows.
    objectmodel::screen::add(window);
    objectmodel::screen::add(&module);
    EXPECT_EQ(objectmodel::screen::find("FORM1"), window);
    EXPECT_EQ(objectmodel::screen::find("DataModule1"), &module);
    EXPECT_EQ(objectmodel::screen::find(""), nullptr);
    EXPECT_EQ(std::count(objectmodel::screen::components().begin(), objectmodel::screen::components().end(), window), 1);
    delete window;
    // Deleting a component removes it from the screen list without a call to remove.
    EXPECT_EQ(objectmodel::screen::find("Form1"), nullptr);
    // module lives on the stack, so it is taken off the list explicitly.
    objectmodel::screen::remove(&module);
    EXPECT_EQ(objectmodel::screen::find("DataModule1"), nullptr);
}

} // namespace
