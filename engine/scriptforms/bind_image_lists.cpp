// Bindings of the image lists (TCustomImageList, TImageList) and the drag
// members every image list has (TDragImageList, whose name scripts cannot
// use). Images themselves are not kept: the lists stay empty, so the members
// that need an image answer that they are not available or that nothing
// was done.
#include "scriptforms/scriptforms.h"

#include "platform/component.h"
#include "script/bind_util.h"

void registerImageListBindings(TKSInterpreterAdapter& registry);

namespace {

using namespace bind;

constexpr const char* kControls = "Controls";

// Keeps the size it was made with.
class ImageListObject : public platform::Component {
public:
    TK_CLASS_INFO
    using Component::Component;
    int imageWidth() const { return width; }
    int imageHeight() const { return height; }
    int count() const { return 0; }
    int width = 16;
    int height = 16;
};

// A drag follows BeginDrag ... EndDrag with the image SetDragImage chose;
// with no images kept none can be chosen, so no drag starts.
class DragImageList : public ImageListObject {
public:
    TK_CLASS_INFO
    using ImageListObject::ImageListObject;

    bool setDragImage(int index)
    {
        if (index < 0 || index >= count())
            return false;
        dragIndex_ = index;
        return true;
    }
    bool beginDrag()
    {
        dragging_ = dragIndex_ >= 0;
        shown_ = dragging_;
        return dragging_;
    }
    bool endDrag()
    {
        const bool was = dragging_;
        dragging_ = shown_ = locked_ = false;
        return was;
    }
    bool lock()
    {
        locked_ = dragging_;
        return locked_;
    }
    void unlock() { locked_ = false; }
    void show(bool on) { shown_ = dragging_ && on; }
    bool dragging() const { return dragging_; }
    int DragCursor = -12;  // crDrag

private:
    int dragIndex_ = -1;
    bool dragging_ = false, shown_ = false, locked_ = false;
};

// What TImageList.Create and TCustomImageList.Create make.
class ImageList : public DragImageList {
public:
    TK_CLASS_INFO
    using DragImageList::DragImageList;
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

const platform::ClassInfo& DragImageList::staticClassInfo()
{
    static const platform::ClassInfo info =
        platform::ClassInfo::define<DragImageList>("TDragImageList", &ImageListObject::staticClassInfo());
    return info;
}

const platform::ClassInfo& ImageList::staticClassInfo()
{
    static const platform::ClassInfo info =
        platform::ClassInfo::define<ImageList>("TImageList", &DragImageList::staticClassInfo());
    return info;
}

namespace {

void registerCustomImageList(TKSInterpreterAdapter& r)
{
    ClassBinder b(r, ImageListObject::staticClassInfo());
    r.RegisterHostClass(kControls, &b.classInfo());
    r.RegisterHostClass(kControls, &b.classInfo(), "TImageList");
    b.get("Create", 1, [](Variant& v, TKSInterpreterArgs& a) {
        v = makeObjectValue(new ImageList(objectArg<platform::Component>(a, 0, true)));
    });
    b.get("CreateSize", 2, [](Variant& v, TKSInterpreterArgs& a) {
        auto* list = new ImageList;
        list->width = integer(a, 0);
        list->height = integer(a, 1);
        v = makeObjectValue(list);
    });
    b.get("Count", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<ImageListObject>(a).count()); });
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

// Members only: the class is reached through the image lists that are one.
void registerDragImageList(TKSInterpreterAdapter& r)
{
    ClassBinder b(r, DragImageList::staticClassInfo());
    auto answer = [](bool (*act)(DragImageList&, TKSInterpreterArgs&)) {
        return [act](Variant& v, TKSInterpreterArgs& a) { v = Variant(act(self<DragImageList>(a), a)); };
    };
    b.get("SetDragImage", 3, answer([](DragImageList& l, TKSInterpreterArgs& a) { return l.setDragImage(integer(a, 0)); }))
        .get("BeginDrag", 3, answer([](DragImageList& l, TKSInterpreterArgs&) { return l.beginDrag(); }))
        .get("DragLock", 3, answer([](DragImageList& l, TKSInterpreterArgs&) { return l.lock(); }))
        .get("DragMove", 2, answer([](DragImageList& l, TKSInterpreterArgs&) { return l.dragging(); }))
        .get("EndDrag", 0, answer([](DragImageList& l, TKSInterpreterArgs&) { return l.endDrag(); }))
        .get("Dragging", 0, answer([](DragImageList& l, TKSInterpreterArgs&) { return l.dragging(); }))
        .get("DragUnlock", 0, [](Variant&, TKSInterpreterArgs& a) { self<DragImageList>(a).unlock(); })
        .get("ShowDragImage", 0, [](Variant&, TKSInterpreterArgs& a) { self<DragImageList>(a).show(true); })
        .get("HideDragImage", 0, [](Variant&, TKSInterpreterArgs& a) { self<DragImageList>(a).show(false); })
        .get("DragCursor", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<DragImageList>(a).DragCursor); })
        .set("DragCursor", [](Variant& v, TKSInterpreterArgs& a) { self<DragImageList>(a).DragCursor = v.toInteger(); });
}

} // namespace

void registerImageListBindings(TKSInterpreterAdapter& registry)
{
    registerCustomImageList(registry);
    registerDragImageList(registry);
}
