// Window description format: reading values of every kind into components,
// writing them back (round trip), and clear errors for malformed texts.
#include "objectmodel/formtext.h"

#include "graphics/colors.h"
#include "objectmodel/reflection_font.h"
#include "objectmodel/reflection_strings.h"
#include "platform/gbk.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace values;
using namespace graphics;
using namespace objectmodel;

namespace {

// Element order fixes each name's ordinal: alNone 0, alTop 1, alBottom 2, so "Align = alBottom"
// reads as 2.
const EnumType kAlign("TTestAlign", {"alNone", "alTop", "alBottom"});
// Anchor element ordinals are bit positions in the set value: akLeft is bit 0, akRight bit 2, so
// [akLeft, akRight] is 0b101.
const EnumType kAnchor("TTestAnchorKind", {"akLeft", "akTop", "akRight", "akBottom"});
const SetType kAnchors{"TTestAnchors", &kAnchor};

// A control-like component: nested components in the text become its children.
class Widget : public Component {
public:
    TK_CLASS_INFO
    using Component::Component;

    int left = 0;
    std::string caption;
    double ratio = 0;
    char letter = 'a';
    long long big = 0;
    bool flag = true;
    int align = 0;
    // 0b11 is akLeft plus akTop, the same value the Anchors property names as its default (3).
    unsigned anchors = 0b11;
    Color color = clBtnFace;
    int cursor = 0;
    FontObject font;
    StringList lines;
    // Filled from "Buddy = Name" by looking the name up among the root's components, so it can
    // refer to an object that appears later in the text.
    Component* buddy = nullptr;
    MethodValue onClick;
    std::string data;
    Widget* parent = nullptr;
    int loadedCalls = 0;
    // Set in loaded() to show whether Buddy had already been resolved when the reader called it.
    bool buddyKnownWhenLoaded = false;

    Component* parentComponent() const override { return parent; }
    // The reader passes the enclosing object here; dynamic_cast turns any parent that is not a
    // Widget into nullptr.
    void setParentComponent(Component* p) override { parent = dynamic_cast<Widget*>(p); }
    // Counts calls so tests can check that the reader calls loaded() exactly once per component.
    void loaded() override
    {
        Component::loaded();
        ++loadedCalls;
        buddyKnownWhenLoaded = buddy != nullptr;
    }
};

// The order of the prop calls is the order the writer uses, which kForm follows. Properties given
// byDefault are left out of the written text when they hold that value. Left and Data have none,
// so even Button1 and Plain get "Left = 0" and "Data = {}".
const ClassInfo& Widget::staticClassInfo()
{
    static const ClassInfo info = ClassInfo::define<Widget>("TTestWidget", &Component::staticClassInfo())
        .prop("Left", &Widget::left)
        .prop("Caption", &Widget::caption)
        .prop("Ratio", &Widget::ratio)
        .prop("Letter", &Widget::letter).byDefault(Variant("a"))
        .prop("Big", &Widget::big).byDefault(Variant(0LL))
        .prop("Flag", &Widget::flag).byDefault(true)
        .enumeration("Align", kAlign, &Widget::align).byDefault(0)
        .set("Anchors", kAnchors, &Widget::anchors).byDefault(3)
        .prop("Color", &Widget::color).type("TColor").byDefault(clBtnFace)
        .prop("Cursor", &Widget::cursor).type("TCursor").byDefault(0)
        .object("Font", FontObject::staticClassInfo(), [](const Widget& w) { return const_cast<FontObject*>(&w.font); })
        .object("Lines", Strings::staticClassInfo(), [](const Widget& w) { return const_cast<StringList*>(&w.lines); })
        .object("Buddy", Component::staticClassInfo(), &Widget::buddy, [](Widget& w, Component* c) { w.buddy = c; })
        .event("OnClick", "TNotifyEvent", &Widget::onClick)
        .binary("Data", &Widget::data, &Widget::data);
    return info;
}

// A separate registered class, so the header class can be checked against the target: reading a
// "TFont" header into it fails, and readNewForm can recreate it by name.
class TestForm : public Widget {
public:
    TK_CLASS_INFO
    using Widget::Widget;
};

const ClassInfo& TestForm::staticClassInfo()
{
    static const ClassInfo info = ClassInfo::define<TestForm>("TTestForm", &Widget::staticClassInfo());
    return info;
}

// Resolves the handler names the tests use.
std::optional<MethodValue> handlers(std::string_view name)
{
    // Only these two names resolve; any other handler name gives nullopt, which the reader reports
    // as "Event handler Missing not found".
    if (name == "FormClick" || name == "ButtonClick")
        return MethodValue{[](Object*, EventArgs&) {}, nullptr, {}};
    return std::nullopt;
}

// In the writer's canonical order, so that writing gives the same text back.
const char* const kForm = R"(object Form1: TTestForm
  Left = 224
  Caption = 'It''s'#13#10'联系电话'
  Ratio = 1.5
  Letter = 'x'
  Big = 1099511627776
  Flag = False
  Align = alBottom
  Anchors = [akLeft, akRight]
  Color = clBlue
  Cursor = crHandPoint
  Font.Charset = 134
  Font.Height = -13
  Font.Name = '宋体'
  Font.Style = [fsBold, fsUnderline]
  Lines.Strings = (
    'first'
    ''
    'third')
  Buddy = Button1
  OnClick = FormClick
  Data = {
    000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F
    FF}
  object Group1: TTestWidget
    Left = -8
    Data = {}
    object Button1: TTestWidget
      Left = 0
      Caption = '打印'
      OnClick = ButtonClick
      Data = {}
    end
  end
  object Plain: TTestWidget
    Left = 0
    Data = {}
  end
end
)";

TEST(FormText, ReadsEveryKindOfValue)
{
    TestForm form;
    readForm(kForm, form, handlers);
    EXPECT_EQ(form.name(), "Form1");
    EXPECT_EQ(form.left, 224);
    // In a quoted string '' stands for one apostrophe and #13#10 for CR LF. The Chinese text sits
    // in the UTF-8 source but is stored as GBK bytes.
    EXPECT_EQ(form.caption, "It's\r\n" + utf8ToGbk("联系电话"));
    EXPECT_EQ(form.ratio, 1.5);
    EXPECT_EQ(form.letter, 'x');
    // 1099511627776 is 2^40, which does not fit in 32 bits and so checks the Int64 path.
    EXPECT_EQ(form.big, 1LL << 40);
    EXPECT_FALSE(form.flag);
    EXPECT_EQ(form.align, 2);
    // akLeft is bit 0 and akRight is bit 2, so the set reads as 1 + 4 = 5.
    EXPECT_EQ(form.anchors, 0b101u);
    EXPECT_EQ(form.color, clBlue);
    // crHandPoint is the TCursor constant for -21, as integerConstantName confirms further down.
    EXPECT_EQ(form.cursor, -21);
    EXPECT_EQ(form.font.font().charset(), 134);
    EXPECT_EQ(form.font.font().height(), -13);
    EXPECT_EQ(form.font.font().name(), utf8ToGbk("宋体"));
    EXPECT_EQ(form.font.font().style(), fsBold | fsUnderline);
    EXPECT_EQ(form.lines.lines(), (std::vector<std::string>{"first", "", "third"}));
    ASSERT_TRUE(form.onClick);
    EXPECT_EQ(form.onClick.name, "FormClick");
    // The first hex line holds 64 digits, which is 32 bytes, and "FF" adds a 33rd. Byte 10 is
    // therefore 0x0A and byte 32 is 0xFF.
    ASSERT_EQ(form.data.size(), 33u);
    EXPECT_EQ(form.data[10], '\x0A');
    EXPECT_EQ(form.data[32], '\xFF');

    // Nested components: owned by the root, parent = the enclosing object.
    auto* group = dynamic_cast<Widget*>(form.findComponent("Group1"));
    auto* button = dynamic_cast<Widget*>(form.findComponent("Button1"));
    auto* plain = dynamic_cast<Widget*>(form.findComponent("Plain"));
    ASSERT_TRUE(group && button && plain);
    // Button1 is nested inside Group1 but is still owned by the form, so the count is 3.
    EXPECT_EQ(form.componentCount(), 3);
    EXPECT_EQ(group->parent, &form);
    EXPECT_EQ(button->parent, group);
    EXPECT_EQ(plain->parent, &form);
    EXPECT_EQ(group->left, -8);
    EXPECT_EQ(button->caption, utf8ToGbk("打印"));
    // Button1 appears in the text after the Buddy line that names it, so references are resolved
    // only after the whole text has been read.
    EXPECT_EQ(form.buddy, button);

    // loaded() once per component, after references are resolved.
    EXPECT_EQ(form.loadedCalls, 1);
    EXPECT_EQ(button->loadedCalls, 1);
    // True shows that loaded() ran after reference resolution, not while each object was being
    // parsed.
    EXPECT_TRUE(form.buddyKnownWhenLoaded);
    EXPECT_FALSE(form.isLoading());
    EXPECT_FALSE(button->isLoading());
}

TEST(FormText, WritesTheSameTextBack)
{
    TestForm form;
    readForm(kForm, form, handlers);
    std::string written = writeForm(form);
    // Byte-for-byte equality only holds because kForm already follows the writer's property order,
    // indentation and line breaks.
    EXPECT_EQ(written, kForm);

    // readNewForm builds the root from the header class name, so the result must come back as a
    // TTestForm.
    std::unique_ptr<Component> again = readNewForm(written, handlers);
    EXPECT_EQ(again->className(), "TTestForm");
    EXPECT_EQ(writeForm(*again), written);
}

TEST(FormText, WritesDefaultsAsNothingAndOddBytesAsCodes)
{
    TestForm form;
    form.setName("F");
    // The value is a tab, GBK 中, the bytes 0x81 0x7F, an apostrophe and a lone 0x81. 0x7F is not a
    // valid GBK trail byte, so 0x81 and 0x7F are written as #129 and #127. 中 is written as UTF-8
    // text and the apostrophe is doubled inside quotes.
    form.caption = "a\tb" + utf8ToGbk("中") + "\x81\x7F'\x81";
    // 1e22 is written as 1e+22, and the read-back below must return exactly the same double.
    form.ratio = 1e22;
    EXPECT_EQ(writeForm(form), "object F: TTestForm\n"
                               "  Left = 0\n"
                               "  Caption = 'a'#9'b中'#129#127''''#129\n"
                               "  Ratio = 1e+22\n"
                               "  Data = {}\n"
                               "end\n");
    TestForm back;
    readForm(writeForm(form), back);
    EXPECT_EQ(back.caption, form.caption);
    EXPECT_EQ(back.ratio, 1e22);
}

// Characters beyond GBK are written as UTF-8 text and read back; a pair of
// UTF-16 codes, as other writers put them, is one character.
TEST(FormText, CharactersBeyondGbk)
{
    TestForm form;
    form.setName("F");
    // 𠮷 and 😀 have no GBK code, so the writer has to emit them as UTF-8 inside the quotes for the
    // round trip to work.
    form.caption = utf8ToGbk("𠮷野家 😀 Æ");
    const std::string text = writeForm(form);
    EXPECT_NE(text.find("Caption = '𠮷野家 😀 Æ'"), std::string::npos) << text;
    TestForm back;
    readForm(text, back);
    EXPECT_EQ(back.caption, form.caption);

    TestForm coded;
    // The header has a class but no name. #55362#57271 is one surrogate pair in decimal and
    // #$D83D#$DE00 is another in hex; each pair becomes a single character.
    readForm("object TTestForm\n  Caption = #55362#57271'x'#$D83D#$DE00\nend", coded);
    EXPECT_EQ(coded.caption, utf8ToGbk("𠮷x😀"));
}

TEST(FormText, ReadsAlternativeNotations)
{
    // Several properties can share a line. '+' joins strings across lines, and $ marks hex: $FF is
    // 255, #$41 is 'A'. Boolean and enum names match in any case, binary data may contain spaces
    // and line breaks, and a nested object can close with end on its own line.
    const char* text = "object TTestForm\n"
                       "  Left = $FF  Caption = 'one' +\n"
                       "    'two'#$41#20013\n"
                       "  Ratio = -2   Big = -9223372036854775808\n"
                       "  Flag = true  Align = ALTOP  Anchors = []\n"
                       "  Data = { 0a 0B\n 0c }\n"
                       "  object Form1Other: TTestWidget end\n"
                       "end";
    TestForm form;
    readForm(text, form);
    // A header without a name leaves the form's name empty.
    EXPECT_EQ(form.name(), "");
    EXPECT_EQ(form.left, 255);
    EXPECT_EQ(form.caption, "onetwoA" + utf8ToGbk("中"));
    EXPECT_EQ(form.ratio, -2.0);
    // The smallest Int64 must read without overflow even though its magnitude alone is out of
    // range.
    EXPECT_EQ(form.big, INT64_MIN);
    EXPECT_TRUE(form.flag);
    EXPECT_EQ(form.align, 1);
    EXPECT_EQ(form.anchors, 0u);
    EXPECT_EQ(form.data, "\x0A\x0B\x0C");
    EXPECT_NE(form.findComponent("Form1Other"), nullptr);
}

TEST(FormText, ReusesComponentsTheRootAlreadyOwns)
{
    TestForm form;
    auto* edit = new Widget(&form);
    edit->setName("Edit1");
    auto* label = new Widget(&form);
    label->setName("Label1");
    // Edit1 and Label1 already belong to the form, so both the object and the inherited entries
    // update those components instead of creating new ones.
    readForm("object Form1: TTestForm\n"
             "  object Edit1: TTestWidget\n    Left = 80\n  end\n"
             "  inherited Label1: TTestWidget\n    Caption = 'x'\n  end\n"
             "end\n",
             form);
    EXPECT_EQ(form.componentCount(), 2);
    EXPECT_EQ(edit->left, 80);
    EXPECT_EQ(edit->parent, &form);
    EXPECT_EQ(label->caption, "x");
    EXPECT_EQ(label->loadedCalls, 1);
    // A name owned by a component of another class is a clash.
    EXPECT_THROW(readForm("object Form1: TTestForm\n  object Edit1: TTestForm\n  end\nend\n", form), FormTextError);
}

TEST(FormText, ErrorsNameTheLineAndLeaveNothingBehind)
{
    struct Case { const char* text; int line; const char* message; };
    const Case cases[] = {
        {"", 1, "'object' expected"},
        {"object Form1: TTestForm\n  Left = 1\n", 3, "'end' expected"},
        {"object Form1: TTestForm\nend\nend", 3, "End of text expected"},
        {"object Form1: TTestWidget2\nend", 1, ""},  // unregistered header class: accepted
        {"object Form1: TTestForm\n  Nope = 1\nend", 2, "TTestForm.Nope does not exist"},
        {"object Form1: TTestForm\n  Font.Nope = 1\nend", 2, "TFont.Nope does not exist"},
        {"object Form1: TTestForm\n  Left.X = 1\nend", 2, "Left does not exist"},
        {"object Form1: TTestForm\n  Left = 'x'\nend", 2, "Invalid property value for Left"},
        {"object Form1: TTestForm\n  Left = 99999999999\nend", 2, "Error reading Left"},
        {"object Form1: TTestForm\n  Left = 99999999999999999999\nend", 2, "Invalid number"},
        {"object Form1: TTestForm\n  Caption = 12\nend", 2, "Invalid property value for Caption"},
        {"object Form1: TTestForm\n  Caption = 'open\nend", 2, "Unterminated string"},
        {"object Form1: TTestForm\n  Caption = #\nend", 2, "Invalid character code"},
        {"object Form1: TTestForm\n  Caption = #1114112\nend", 2, "Invalid character code"},
        {"object Form1: TTestForm\n  Caption = #55362'x'\nend", 2, "Unpaired surrogate #55362 in a string"},
        {"object Form1: TTestForm\n  Caption = #55362#55362\nend", 2, "Unpaired surrogate #55362 in a string"},
        {"object Form1: TTestForm\n  Caption = 'a'#57271\nend", 2, "Unpaired surrogate #57271 in a string"},
        {"object Form1: TTestForm\n  Caption = 'a' +\nend", 3, "String expected"},
        {"object Form1: TTestForm\n  Align = alLeft\nend", 2, "Invalid property value for Align"},
        {"object Form1: TTestForm\n  Anchors = [akLeft, akNope]\nend", 2, "Invalid set element akNope"},
        {"object Form1: TTestForm\n  Anchors = [akLeft akTop]\nend", 2, "',' expected"},
        {"object Form1: TTestForm\n  Color = clNoSuchColour\nend", 2, "Invalid property value for Color"},
        {"object Form1: TTestForm\n  OnClick = Missing\nend", 2, "Event handler Missing not found"},
        {"object Form1: TTestForm\n  Buddy = Missing\nend", 2, "Component Missing not found"},
        {"object Form1: TTestForm\n  Data = {0A0}\nend", 2, "odd number of hex digits"},
        {"object Form1: TTestForm\n  Data = {0A\n  0G}\nend", 3, "Invalid binary data"},
        {"object Form1: TTestForm\n  Data = {0A", 2, "Unterminated binary data"},
        {"object Form1: TTestForm\n  Data = 'x'\nend", 2, "Invalid property value for Data"},
        {"object Form1: TTestForm\n  Lines.Strings = ('a' 1)\nend", 2, "String expected"},
        {"object Form1: TTestForm\n  Items = <\n  >\nend", 2, "Collections are not supported"},
        {"object Form1: TTestForm\n  Left = ?\nend", 2, "Unexpected character '?'"},
        {"object Form1: TTestForm\n  Left = 12ab\nend", 2, "Invalid number"},
        {"object Form1: TTestForm\n  Left\nend", 3, "'=' expected"},
        {"object Form1: TTestForm\n  object A: TNoSuchClass\n  end\nend", 2, "Class TNoSuchClass not found"},
        {"object Form1: TTestForm\n  object A: TFont\n  end\nend", 2, "cannot be created as a component"},
        {"object Form1: TTestForm\n  object A: TTestWidget\n  end\n  object a: TTestWidget\n  end\nend", 4,
         "A component named a already exists"},
        {"object Form1: TTestForm\n  inherited B: TTestWidget\n  end\nend", 2, "Cannot find inherited component B"},
        {"object Form1: TTestForm\n  object A: TTestWidget\n    Left = 1\n    Nope = 2\n  end\nend", 4,
         "TTestWidget.Nope does not exist"},
        {"object Form1: TFont\nend", 1, "The form is a TFont, not a TTestForm"},
    };
    for (const Case& c : cases) {
        TestForm form;
        try {
            readForm(c.text, form, handlers);
            // Reached only when reading succeeded, so this fails for every case that expected an
            // error.
            EXPECT_STREQ(c.message, "") << c.text;
        } catch (const FormTextError& e) {
            EXPECT_EQ(e.line(), c.line) << c.text << "\n" << e.what();
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.text << "\n" << e.what();
            // After any error the form must own no components and be out of the loading state, so
            // a partial read is undone.
            EXPECT_EQ(form.componentCount(), 0) << c.text;
            EXPECT_FALSE(form.isLoading()) << c.text;
        }
    }
}

TEST(FormText, DeepNestingAndEveryTruncationFailCleanly)
{
    std::string deep = "object Form1: TTestForm\n";
    // 200 nested openings with no end at all, so the depth limit must trigger before any
    // truncation error could.
    for (int i = 0; i < 200; ++i)
        deep += "object W" + std::to_string(i) + ": TTestWidget\n";
    TestForm form;
    try {
        readForm(deep, form);
        ADD_FAILURE() << "deep nesting was accepted";
    } catch (const FormTextError& e) {
        EXPECT_NE(std::string(e.what()).find("nested too deeply"), std::string::npos) << e.what();
    }
    EXPECT_EQ(form.componentCount(), 0);

    // Every prefix of a valid text, and texts with single bytes replaced,
    // either read or fail with FormTextError.
    std::string text = kForm;
    // Any exception other than FormTextError, or a crash, fails the test; ordinary read errors are
    // allowed.
    auto attempt = [](const std::string& candidate) {
        TestForm partial;
        try {
            readForm(candidate, partial, handlers);
        } catch (const FormTextError&) {
        }
    };
    // Every proper prefix of kForm, from the empty text upwards, is tried.
    for (std::size_t n = 0; n < text.size(); ++n)
        attempt(text.substr(0, n));
    // The replacement bytes are characters that start or end tokens, plus NUL, 0xFF and a digit.
    // The brace initialiser adds no terminator, so sizeof gives the 15 listed bytes.
    const char replacements[] = {'\'', '#', '{', '}', '[', '(', '=', '.', '\n', '\0', '\xFF', '9', '$', '+', '<'};
    for (std::size_t pos = 0; pos < text.size(); pos += 3) {
        std::string mutated = text;
        // Every third position gets a byte chosen in turn by position modulo 15, so the
        // replacements vary along the text.
        mutated[pos] = replacements[pos % sizeof replacements];
        attempt(mutated);
    }
}

TEST(FormText, ReadNewFormNeedsARegisteredComponentClass)
{
    EXPECT_THROW(readNewForm("object X: TUnknownForm\nend"), FormTextError);
    EXPECT_THROW(readNewForm("object X: TFont\nend"), FormTextError);
    // "thing" lacks the object keyword, so it fails before any class lookup.
    EXPECT_THROW(readNewForm("thing"), FormTextError);
    std::unique_ptr<Component> form = readNewForm("object X: TTestWidget\n  Left = 3\nend");
    EXPECT_EQ(dynamic_cast<Widget&>(*form).left, 3);
}

TEST(FormText, IntegerConstantsByTypeName)
{
    registerIntegerConstants("TTestModal", {{"mrOk", 1}, {"mrCancel", 2}});
    // Both the type name and the constant name match regardless of case.
    EXPECT_EQ(integerConstant("ttestmodal", "MRCANCEL"), 2);
    EXPECT_EQ(integerConstant("TTestModal", "mrYes"), std::nullopt);
    EXPECT_EQ(integerConstant("TColor", "clBtnFace"), clBtnFace);
    EXPECT_EQ(integerConstantName("TColor", clWindowText), "clWindowText");
    EXPECT_EQ(integerConstantName("TColor", 0x123456), std::nullopt);
    EXPECT_EQ(integerConstantName("TCursor", -21), "crHandPoint");
    // Integer has no constant table, so even 0 has no name.
    EXPECT_EQ(integerConstantName("Integer", 0), std::nullopt);
}

} // namespace

// Many components: up to the limit they read, find each other by name and
// write back; beyond it the text is refused with nothing left behind. A
// parent chain deeper than the reader takes is not written either.
TEST(FormText, ManyComponentsAndDeepChainsHaveLimits)
{
    // Object W i gets Buddy = W(count-1-i). For count 4 that gives W0 to W3, W1 to W2, W2 to W1
    // and W3 to W0, so half the references point forward. The text has no indentation at all.
    auto flatForm = [](int count) {
        std::string text = "object Form1: TTestForm\n";
        for (int i = 0; i < count; ++i)
            text += "object W" + std::to_string(i) + ": TTestWidget\nBuddy = W" + std::to_string(count - 1 - i)
                  + "\nend\n";
        return text + "end\n";
    };
    {
        TestForm form;
        readForm(flatForm(kMaxFormComponents - 1), form);
        ASSERT_EQ(form.componentCount(), kMaxFormComponents - 1);
        // Looking up "w0" for W0 checks that component lookup ignores case even at this size.
        auto* first = dynamic_cast<Widget*>(form.findComponent("w0"));
        ASSERT_NE(first, nullptr);
        // W0's buddy is the last object, W(count-1) with count = kMaxFormComponents - 1.
        EXPECT_EQ(first->buddy, form.findComponent("W" + std::to_string(kMaxFormComponents - 2)));
        const std::string written = writeForm(form);
        TestForm again;
        readForm(written, again);
        EXPECT_EQ(again.componentCount(), form.componentCount());
        // Renaming keeps the name index right: the old name is free, the new one found.
        first->setName("Renamed");
        EXPECT_EQ(form.findComponent("W0"), nullptr);
        EXPECT_EQ(form.findComponent("RENAMED"), first);
        // W1 still exists under the same owner, so taking its name throws.
        EXPECT_THROW(first->setName("W1"), ComponentError);
        delete first;
        // Deleting the component must also drop its name from the owner's index.
        EXPECT_EQ(form.findComponent("Renamed"), nullptr);
    }
    {
        TestForm form;
        try {
            readForm(flatForm(kMaxFormComponents + 5), form);
            ADD_FAILURE() << "more components than the limit were read";
        } catch (const FormTextError& e) {
            EXPECT_NE(std::string(e.what()).find("objects in one form"), std::string::npos) << e.what();
        }
        // Refusal past the limit still undoes every object created before it.
        EXPECT_EQ(form.componentCount(), 0);
    }
    {
        TestForm form;
        Widget* parent = nullptr;
        // All widgets are owned by the form, but each has the previous one as parent, making a
        // parent chain longer than kMaxFormNesting.
        for (int i = 0; i < kMaxFormNesting + 10; ++i) {
            auto* w = new Widget(&form);
            w->setName("D" + std::to_string(i));
            w->parent = parent;
            parent = w;
        }
        // The writer refuses to write a nesting the reader would reject.
        EXPECT_THROW(writeForm(form), ComponentError);
    }
}
