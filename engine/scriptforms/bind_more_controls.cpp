// Bindings of the scroll bar, scroll box and its bars, the plain graphic and
// windowed controls and the data module (the image lists are in
// bind_image_lists.cpp).
#include "scriptforms/scriptforms.h"

#include "objectmodel/component.h"
#include "scriptforms/custom_controls.h"
#include "scriptforms/scroll_controls.h"
#include "scriptforms/windows_only.h"
#include "scriptlib/bind_util.h"

// The group entry points defined at the end are declared here first; registerImageListBindings is
// only declared, and registerMoreControlsBindings calls it.
void registerMoreControlsBindings(TKSInterpreterAdapter& registry);
void registerImageListBindings(TKSInterpreterAdapter& registry);
void registerMoreStdCtrlsBindings(TKSInterpreterAdapter& registry);
void registerMoreFormsBindings(TKSInterpreterAdapter& registry);

namespace {

using namespace bind;

// These are the group names passed to RegisterHostClass. Each register function below files its
// classes under one of them.
constexpr const char* kControls = "Controls";
constexpr const char* kStdCtrls = "StdCtrls";
constexpr const char* kForms = "Forms";

// Binds a one-argument script constructor that creates a T with new, passing the first script
// argument as the owner component. The default name is Create. registerDataModule also binds it
// under CreateNew, so both names build the object the same way.
template <class T> void ownedConstructor(ClassBinder& b, const char* name = "Create")
{
    b.get(name, 1, [](Variant& v, TKSInterpreterArgs& a) {
        v = makeObjectValue(new T(objectArg<objectmodel::Component>(a, 0, true)));
    });
}

void registerScrollBar(TKSInterpreterAdapter& r)
{
    ClassBinder b(r, TKSScriptScrollBar::staticClassInfo());
    r.RegisterHostClass(kStdCtrls, &b.classInfo());
    ownedConstructor<TKSScriptScrollBar>(b);
    // The three integers go to setParams in the order position, min, max. setParams throws
    // ComponentError when max < min and otherwise clamps the position, so SetParams(150, 0, 100)
    // leaves the position at 100.
    b.get("SetParams", 3, [](Variant&, TKSInterpreterArgs& a) {
        self<TKSScriptScrollBar>(a).setParams(integer(a, 0), integer(a, 1), integer(a, 2));
    });
}

void registerCustomControls(TKSInterpreterAdapter& r)
{
    // The graphic control gets only its class registration and a constructor.
    ClassBinder graphic(r, TKSGraphicControl::staticClassInfo());
    r.RegisterHostClass(kControls, &graphic.classInfo());
    ownedConstructor<TKSGraphicControl>(graphic);

    ClassBinder custom(r, TKSCustomControl::staticClassInfo());
    r.RegisterHostClass(kControls, &custom.classInfo());
    // The class the platform library opens up for its protected members.
    r.RegisterHostClass(kControls, &custom.classInfo(), "THackCustomControl");
    ownedConstructor<TKSCustomControl>(custom);
    custom.get("Paint", 0, [](Variant&, TKSInterpreterArgs& a) { self<TKSCustomControl>(a).paint(); });
    // PaintWindow and Canvas are bound through windowsOnly, together with the reason text that it
    // receives. The text for PaintWindow points scripts to Paint.
    windowsOnly(custom, "PaintWindow", 1, "it paints on a device context, a Windows handle; call Paint");
    windowsOnly(custom, "Canvas", 0, kOwnPaint);
}

// The getter follows the member-function pointer and wraps the box's bar object. A setter is bound
// only when setBar is non-null, so passing nullptr makes the member read-only to scripts.
void scrollBarMember(ClassBinder& b, const char* name, TKSControlScrollBar* (TKSScriptScrollBox::*bar)() const,
                     void (TKSScriptScrollBox::*setBar)(TKSControlScrollBar*))
{
    b.get(name, 0, [bar](Variant& v, TKSInterpreterArgs& a) { v = makeObjectValue((self<TKSScriptScrollBox>(a).*bar)()); });
    if (setBar)
        b.set(name, [setBar](Variant& v, TKSInterpreterArgs& a) {
            // The assigned value must be a TKSControlScrollBar; any other object or value ends in
            // invalidCast before the box's setter is reached.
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
    // Assign hands the argument to TKSControlScrollBar::assign. That copies the bar settings when
    // the source is another control scroll bar and otherwise defers to Persistent::assign.
    bar.get("Assign", 1, [](Variant&, TKSInterpreterArgs& a) {
        self<TKSControlScrollBar>(a).assign(*objectArg<objectmodel::Persistent>(a, 0));
    });
    bar.get("Kind", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<TKSControlScrollBar>(a).kind()); });
    bar.get("ScrollPos", 0, [](Variant& v, TKSInterpreterArgs& a) {
        v = Variant(self<TKSControlScrollBar>(a).scrollPos());
    });
    // Each name matches a property declared in TKSControlScrollBar's class table.
    for (const char* name : {"Margin", "Increment", "Range", "Position", "Tracking", "Visible"})
        bar.published(name);

    // Every scrolling control here is a scroll box: the ancestor's name
    // answers with the same class.
    ClassBinder box(r, TKSScriptScrollBox::staticClassInfo());
    r.RegisterHostClass(kForms, &box.classInfo(), "TScrollingWinControl");
    r.RegisterHostClass(kForms, &box.classInfo());
    ownedConstructor<TKSScriptScrollBox>(box);
    // Disabling and enabling nest. EnableAutoRange recomputes the ranges only when its lock
    // counter drops to zero, and a call while the counter is already zero does nothing.
    box.get("DisableAutoRange", 0, [](Variant&, TKSInterpreterArgs& a) { self<TKSScriptScrollBox>(a).disableAutoRange(); });
    box.get("EnableAutoRange", 0, [](Variant&, TKSInterpreterArgs& a) { self<TKSScriptScrollBox>(a).enableAutoRange(); });
    scrollBarMember(box, "HorzScrollBar", &TKSScriptScrollBox::horzScrollBar, &TKSScriptScrollBox::setHorzScrollBar);
    // VertScrollBar is passed no setter, so scripts can read it but not assign it here, unlike
    // HorzScrollBar.
    scrollBarMember(box, "VertScrollBar", &TKSScriptScrollBox::vertScrollBar, nullptr);
    box.published("BorderStyle");
}

void registerDataModule(TKSInterpreterAdapter& r)
{
    ClassBinder b(r, TKSDataModule::staticClassInfo());
    r.RegisterHostClass(kForms, &b.classInfo());
    ownedConstructor<TKSDataModule>(b);
    // CreateNew builds exactly like Create: a data module with the given owner.
    ownedConstructor<TKSDataModule>(b, "CreateNew");
}

} // namespace

// Both calls register into the same registry: the custom controls first, then the image lists.
void registerMoreControlsBindings(TKSInterpreterAdapter& registry)
{
    registerCustomControls(registry);
    registerImageListBindings(registry);
}

void registerMoreStdCtrlsBindings(TKSInterpreterAdapter& registry) { registerScrollBar(registry); }

void registerMoreFormsBindings(TKSInterpreterAdapter& registry)
{
    registerScrollBox(registry);
    registerDataModule(registry);
}
