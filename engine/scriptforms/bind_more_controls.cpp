// Bindings of the scroll bar, scroll box and its bars, the plain graphic and
// windowed controls, the data module and the image list (which has no
// counterpart here: its members answer that they are not available).
#include "scriptforms/scriptforms.h"

#include "platform/component.h"
#include "script/bind_util.h"
#include "scriptforms/custom_controls.h"
#include "scriptforms/scroll_controls.h"

void registerMoreControlsBindings(TKSInterpreterAdapter& registry);
void registerMoreStdCtrlsBindings(TKSInterpreterAdapter& registry);
void registerMoreFormsBindings(TKSInterpreterAdapter& registry);

namespace {

using namespace bind;

constexpr const char* kControls = "Controls";
constexpr const char* kStdCtrls = "StdCtrls";
constexpr const char* kForms = "Forms";

// Keeps the size it was made with; images themselves are not kept.
class ImageListObject : public platform::Component {
public:
    TK_CLASS_INFO
    using Component::Component;
    int imageWidth() const { return width; }
    int imageHeight() const { return height; }
    int width = 16;
    int height = 16;
};

} // namespace

const platform::ClassInfo& ImageListObject::staticClassInfo()
{
    static const platform::ClassInfo info =
        platform::ClassInfo::define<ImageListObject>("TCustomImageList", &platform::Component::staticClassInfo())
            .prop("Width", &ImageListObject::imageWidth)
            .prop("Height", &ImageListObject::imageHeight);
    return info;
}

namespace {

template <class T> void ownedConstructor(ClassBinder& b, const char* name = "Create")
{
    b.get(name, 1, [](Variant& v, TKSInterpreterArgs& a) {
        v = makeObjectValue(new T(objectArg<platform::Component>(a, 0, true)));
    });
}

void registerScrollBar(TKSInterpreterAdapter& r)
{
    ClassBinder b(r, TKSScriptScrollBar::staticClassInfo());
    r.RegisterHostClass(kStdCtrls, &b.classInfo());
    ownedConstructor<TKSScriptScrollBar>(b);
    b.get("SetParams", 3, [](Variant&, TKSInterpreterArgs& a) {
        self<TKSScriptScrollBar>(a).setParams(integer(a, 0), integer(a, 1), integer(a, 2));
    });
}

void registerCustomControls(TKSInterpreterAdapter& r)
{
    ClassBinder graphic(r, TKSGraphicControl::staticClassInfo());
    r.RegisterHostClass(kControls, &graphic.classInfo());
    ownedConstructor<TKSGraphicControl>(graphic);

    ClassBinder custom(r, TKSCustomControl::staticClassInfo());
    r.RegisterHostClass(kControls, &custom.classInfo());
    // The class the platform library opens up for its protected members.
    r.RegisterHostClass(kControls, &custom.classInfo(), "THackCustomControl");
    ownedConstructor<TKSCustomControl>(custom);
    custom.get("Paint", 0, [](Variant&, TKSInterpreterArgs& a) { self<TKSCustomControl>(a).paint(); });
    custom.noOp("PaintWindow", 1);
    custom.standIn("Canvas", 0, {}, false, true);
}

void registerImageList(TKSInterpreterAdapter& r)
{
    ClassBinder b(r, ImageListObject::staticClassInfo());
    r.RegisterHostClass(kControls, &b.classInfo());
    r.RegisterHostClass(kControls, &b.classInfo(), "TImageList");
    ownedConstructor<ImageListObject>(b);
    b.get("CreateSize", 2, [](Variant& v, TKSInterpreterArgs& a) {
        auto* list = new ImageListObject;
        list->width = integer(a, 0);
        list->height = integer(a, 1);
        v = makeObjectValue(list);
    });
    b.get("Count", 0, [](Variant& v, TKSInterpreterArgs&) { v = Variant(0); });
    b.noOp("Clear", 0);
    b.standIn("Handle", 0, Variant(0), true);
    b.standIn("HandleAllocated", 0, Variant(false));
    const std::pair<const char*, int> unavailable[] = {
        {"Assign", 1}, {"Add", 2}, {"AddIcon", 1}, {"AddImages", 1}, {"AddMasked", 2}, {"Delete", 1},
        {"Draw", 4}, {"DrawOverlay", 5}, {"FileLoad", 3}, {"GetBitmap", 2}, {"GetHotSpot", 0}, {"GetIcon", 2},
        {"GetImageBitmap", 0}, {"GetMaskBitmap", 0}, {"GetResource", 5}, {"GetInstRes", 6}, {"Insert", 3},
        {"InsertIcon", 2}, {"InsertMasked", 3}, {"Move", 2}, {"Overlay", 2}, {"RegisterChanges", 1},
        {"ResourceLoad", 3}, {"ResInstLoad", 4}, {"Replace", 3}, {"ReplaceIcon", 2}, {"ReplaceMasked", 3},
        {"UnRegisterChanges", 1}};
    for (const auto& [name, params] : unavailable)
        b.standIn(name, params, {}, false, true);
}

void scrollBarMember(ClassBinder& b, const char* name, TKSControlScrollBar* (TKSScriptScrollBox::*bar)() const,
                     void (TKSScriptScrollBox::*setBar)(TKSControlScrollBar*))
{
    b.get(name, 0, [bar](Variant& v, TKSInterpreterArgs& a) { v = makeObjectValue((self<TKSScriptScrollBox>(a).*bar)()); });
    if (setBar)
        b.set(name, [setBar](Variant& v, TKSInterpreterArgs& a) {
            auto* source = dynamic_cast<TKSControlScrollBar*>(objectOf(v));
            if (!source)
                invalidCast();
            (self<TKSScriptScrollBox>(a).*setBar)(source);
        });
}

void registerScrollBox(TKSInterpreterAdapter& r)
{
    ClassBinder bar(r, TKSControlScrollBar::staticClassInfo());
    r.RegisterHostClass(kForms, &bar.classInfo());
    bar.get("Assign", 1, [](Variant&, TKSInterpreterArgs& a) {
        self<TKSControlScrollBar>(a).assign(*objectArg<platform::Persistent>(a, 0));
    });
    bar.get("Kind", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<TKSControlScrollBar>(a).kind()); });
    bar.get("ScrollPos", 0, [](Variant& v, TKSInterpreterArgs& a) {
        v = Variant(self<TKSControlScrollBar>(a).scrollPos());
    });
    for (const char* name : {"Margin", "Increment", "Range", "Position", "Tracking", "Visible"})
        bar.published(name);

    // Every scrolling control here is a scroll box: the ancestor's name
    // answers with the same class.
    ClassBinder box(r, TKSScriptScrollBox::staticClassInfo());
    r.RegisterHostClass(kForms, &box.classInfo(), "TScrollingWinControl");
    r.RegisterHostClass(kForms, &box.classInfo());
    ownedConstructor<TKSScriptScrollBox>(box);
    box.noOp("DisableAutoRange", 0);
    box.noOp("EnableAutoRange", 0);
    scrollBarMember(box, "HorzScrollBar", &TKSScriptScrollBox::horzScrollBar, &TKSScriptScrollBox::setHorzScrollBar);
    scrollBarMember(box, "VertScrollBar", &TKSScriptScrollBox::vertScrollBar, nullptr);
    box.published("BorderStyle");
}

void registerDataModule(TKSInterpreterAdapter& r)
{
    ClassBinder b(r, TKSDataModule::staticClassInfo());
    r.RegisterHostClass(kForms, &b.classInfo());
    ownedConstructor<TKSDataModule>(b);
    ownedConstructor<TKSDataModule>(b, "CreateNew");
}

} // namespace

void registerMoreControlsBindings(TKSInterpreterAdapter& registry)
{
    registerCustomControls(registry);
    registerImageList(registry);
}

void registerMoreStdCtrlsBindings(TKSInterpreterAdapter& registry) { registerScrollBar(registry); }

void registerMoreFormsBindings(TKSInterpreterAdapter& registry)
{
    registerScrollBox(registry);
    registerDataModule(registry);
}
