// Bindings of the image lists (TCustomImageList, TImageList) and the drag
// members every image list has (TDragImageList, whose name scripts cannot
// use). The lists keep their images (with transparency from a mask bitmap or
// a mask colour) and draw them on canvases; icons come in and go out as icon
// files; Windows resources have no counterpart here.
#include "scriptforms/scriptforms.h"

#include "graphics/colors.h"
#include "graphics/graphic.h"
#include "objectmodel/component.h"
#include "objectmodel/reflection_graphics.h"
#include "script/memory_budget.h"
#include "scriptlib/bind_geometry.h"
#include "scriptforms/windows_only.h"
#include "scriptlib/bind_util.h"
#include "scriptlib/graphic_files.h"

#include <QPainter>

#include <array>

// Exposes image lists to scripts by binding script members to an in-memory list of equal-sized
// ARGB images. Bitmaps, mask bitmaps and mask colours pass through the cut helpers, which slice a
// picture into list-sized pieces before ImageListObject stores them. Every stored byte is charged
// to the scripts' memory budget and given back as images go. DragImageList adds drag state flags
// on top of the list, and ImageList is the concrete class the constructors make.
// registerImageListBindings registers both the list members and the drag members.
void registerImageListBindings(TKSInterpreterAdapter& registry);

namespace {

using namespace bind;

// Unit name under which both image list class names are registered for scripts.
constexpr const char* kControls = "Controls";
// Upper bound for each side in setSize. At 4096 x 4096 one image alone is 64 MiB of ARGB data.
constexpr int kMaxImageSide = 4096;

// The images, each Width x Height with an alpha channel; up to four of them
// are also overlays. What they hold counts in the scripts' memory budget.
class ImageListObject : public objectmodel::Component {
public:
    TK_CLASS_INFO
    using Component::Component;
    // Hands back to the budget whatever recharge last charged, so a destroyed list leaves no bytes
    // counted.
    ~ImageListObject() override { scriptmemory::charge(-charged_); }

    int imageWidth() const { return width_; }
    int imageHeight() const { return height_; }
    // Any size change drops all images and overlays, because stored images keep their old
    // dimensions and would no longer fit the list.
    void setSize(int width, int height)
    {
        if (width < 1 || height < 1 || width > kMaxImageSide || height > kMaxImageSide)
            throw objectmodel::GraphicsError("Invalid image list size " + std::to_string(width) + " x " +
                                          std::to_string(height));
        width_ = width;
        height_ = height;
        clear();
    }
    int count() const { return int(images_.size()); }
    // Goes through checked, so an out-of-range index throws GraphicsError instead of reading past
    // the vector.
    const QImage& at(int index) const { return images_.at(std::size_t(checked(index))); }

    // Cuts a picture into list-sized images from left to right (a strip);
    // `transparent` tells the pixels that must not be drawn.
    template <class Test> std::vector<QImage> cut(const QImage& picture, Test transparent) const
    {
        std::vector<QImage> parts;
        // Only whole pieces count: a 40-pixel-wide picture in a 16-wide list gives 2 images, and
        // its last 8 columns are dropped. A picture narrower than one image still gives 1 piece.
        const int pieces = std::max(1, picture.width() / width_);
        const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
        for (int i = 0; i < pieces; ++i) {
            QImage part(width_, height_, QImage::Format_ARGB32);
            // Starts every piece fully transparent, so columns or rows the picture lacks stay
            // undrawn. For example, a 10-pixel picture leaves columns 10 to 15 empty.
            part.fill(Qt::transparent);
            for (int y = 0; y < std::min(height_, argb.height()); ++y) {
                const auto* from = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
                auto* to = reinterpret_cast<QRgb*>(part.scanLine(y));
                // The transparency test receives picture coordinates, not piece coordinates, so a
                // mask is matched against the whole strip. Kept pixels get full alpha, which
                // discards any partial transparency the picture had.
                for (int x = 0; x < width_ && i * width_ + x < argb.width(); ++x)
                    if (!transparent(i * width_ + x, y, from[i * width_ + x]))
                        to[x] = from[i * width_ + x] | 0xFF000000u;
            }
            parts.push_back(std::move(part));
        }
        return parts;
    }

    // Inserts images at `index` (count() appends); the first one's index.
    int insert(int index, std::vector<QImage> parts)
    {
        if (index < 0 || index > count())
            throw objectmodel::GraphicsError("Image index out of range (" + std::to_string(index) + ")");
        // Bytes are computed as images x width x height x 4. Three 16 x 16 images need 3072 bytes,
        // and require is asked for them before the vector grows.
        const std::int64_t bytes = std::int64_t(parts.size()) * width_ * height_ * 4;
        scriptmemory::require(bytes);
        images_.insert(images_.begin() + index, std::make_move_iterator(parts.begin()),
                       std::make_move_iterator(parts.end()));
        // Recomputes the charge from the new total rather than adding `bytes`, so the budget
        // always matches what images_ holds.
        recharge();
        return index;
    }
    // Only the first piece is used; cut never returns an empty vector, so front() always exists
    // for strips. Size and charge are unchanged.
    void replace(int index, std::vector<QImage> parts) { images_[std::size_t(checked(index))] = std::move(parts.front()); }
    void remove(int index)
    {
        // Overlay slots pointing at the removed image are cleared and higher ones shift down. For
        // example, {2, 5, -1, -1} after remove(2) becomes {-1, 4, -1, -1}.
        images_.erase(images_.begin() + checked(index));
        for (int& overlay : overlays_)
            overlay = overlay == index ? -1 : overlay > index ? overlay - 1 : overlay;
        recharge();
    }
    void move(int from, int to)
    {
        // `to` must already be a valid index. After the erase it is still a valid insert position,
        // because the vector is one shorter.
        checked(to);
        QImage image = images_[std::size_t(checked(from))];
        images_.erase(images_.begin() + from);
        images_.insert(images_.begin() + to, std::move(image));
    }
    void clear()
    {
        images_.clear();
        overlays_.fill(-1);
        recharge();
    }
    // With `whole` set, the list becomes a copy of the other one, including its size and overlays.
    // Otherwise the other list's images are stretched to this list's size and appended, going
    // through insert and its budget check.
    void copyFrom(const ImageListObject& other, bool whole)
    {
        if (whole) {
            width_ = other.width_;
            height_ = other.height_;
            images_ = other.images_;
            overlays_ = other.overlays_;
            recharge();
            return;
        }
        std::vector<QImage> parts;
        for (const QImage& image : other.images_)
            parts.push_back(image.scaled(width_, height_));
        insert(count(), std::move(parts));
    }
    // Returns false instead of throwing for a bad slot or image, and leaves the slots untouched in
    // that case.
    bool setOverlay(int index, int overlay)
    {
        if (overlay < 0 || overlay >= int(overlays_.size()) || index < 0 || index >= count())
            return false;
        overlays_[std::size_t(overlay)] = index;
        return true;
    }
    // Answers -1 both for an unknown slot and for an unset one, so callers need only a single
    // check.
    int overlayImage(int overlay) const
    {
        return overlay >= 0 && overlay < int(overlays_.size()) ? overlays_[std::size_t(overlay)] : -1;
    }

private:
    int checked(int index) const
    {
        if (index < 0 || index >= count())
            throw objectmodel::GraphicsError("Image index out of range (" + std::to_string(index) + ")");
        return index;
    }
    // Charges the difference since the last call, which may be negative, so shrinking the list
    // returns memory to the budget.
    void recharge()
    {
        const std::int64_t now = std::int64_t(images_.size()) * width_ * height_ * 4;
        scriptmemory::charge(now - charged_);
        charged_ = now;
    }

    int width_ = 16;
    int height_ = 16;
    std::vector<QImage> images_;
    // Image index per overlay slot; -1 means the slot is unset.
    std::array<int, 4> overlays_{-1, -1, -1, -1};
    // Bytes currently counted against the budget for this list.
    std::int64_t charged_ = 0;
};

// A drag follows BeginDrag ... EndDrag with the image SetDragImage chose.
class DragImageList : public ImageListObject {
public:
    TK_CLASS_INFO
    using ImageListObject::ImageListObject;

    // Only records the image and hot spot. It does not start a drag, and an invalid index leaves
    // the previous choice in place.
    bool setDragImage(int index, graphics::Point hotSpot)
    {
        if (index < 0 || index >= count())
            return false;
        dragIndex_ = index;
        hotSpot_ = hotSpot;
        return true;
    }
    graphics::Point hotSpot() const { return hotSpot_; }
    bool beginDrag()
    {
        // Succeeds only if the chosen image still exists now; images deleted since SetDragImage
        // make this false.
        dragging_ = dragIndex_ >= 0 && dragIndex_ < count();
        shown_ = dragging_;
        return dragging_;
    }
    bool endDrag()
    {
        const bool was = dragging_;
        // Clears showing and locking along with dragging, so the next drag starts from a clean
        // state.
        dragging_ = shown_ = locked_ = false;
        return was;
    }
    bool lock()
    {
        // A lock is only possible during a drag.
        locked_ = dragging_;
        return locked_;
    }
    void unlock() { locked_ = false; }
    // Hiding always works, but showing has effect only while dragging.
    void show(bool on) { shown_ = dragging_ && on; }
    bool dragging() const { return dragging_; }
    int DragCursor = -12;  // crDrag

private:
    // -1 until SetDragImage succeeds, so BeginDrag fails on a fresh list.
    int dragIndex_ = -1;
    graphics::Point hotSpot_{};
    bool dragging_ = false, shown_ = false, locked_ = false;
};

// What TImageList.Create and TCustomImageList.Create make.
class ImageList : public DragImageList {
public:
    TK_CLASS_INFO
    using DragImageList::DragImageList;
};

} // namespace

// Only Width and Height are published as properties, both read-only; size changes go through
// CreateSize.
const objectmodel::ClassInfo& ImageListObject::staticClassInfo()
{
    static const objectmodel::ClassInfo info =
        objectmodel::ClassInfo::define<ImageListObject>("TCustomImageList", &objectmodel::Component::staticClassInfo())
            .prop("Width", &ImageListObject::imageWidth)
            .prop("Height", &ImageListObject::imageHeight);
    return info;
}

// Chains the class infos so TImageList derives from TDragImageList, which derives from
// TCustomImageList. This lets the drag members bound below be found on every TImageList.
TK_DEFINE_PLAIN_CLASS_INFO(DragImageList, "TDragImageList", ImageListObject)

TK_DEFINE_PLAIN_CLASS_INFO(ImageList, "TImageList", DragImageList)

namespace {

// Rejects empty bitmaps up front, so cut never has to handle a null picture.
QImage bitmapArg(TKSInterpreterArgs& a, int i)
{
    const QImage image = objectArg<objectmodel::BitmapObject>(a, i)->image();
    if (image.isNull())
        throw objectmodel::GraphicsError("The bitmap is empty");
    return image;
}

// A mask bitmap's white pixels are transparent; without a mask none is.
std::vector<QImage> maskedByBitmap(const ImageListObject& list, TKSInterpreterArgs& a, int image, int mask)
{
    const QImage picture = bitmapArg(a, image);
    // Mask argument may be nil. Mask pixels outside the mask's size, or any pixel without a mask,
    // stay opaque; white is judged on RGB alone, ignoring alpha.
    const auto* maskBitmap = objectArg<objectmodel::BitmapObject>(a, mask, true);
    const QImage maskImage = maskBitmap ? maskBitmap->image() : QImage();
    return list.cut(picture, [&](int x, int y, QRgb) {
        return !maskImage.isNull() && x < maskImage.width() && y < maskImage.height() &&
               (maskImage.pixel(x, y) & 0xFFFFFFu) == 0xFFFFFFu;
    });
}

// Pixels of the mask colour are transparent (clNone: none is).
std::vector<QImage> maskedByColour(const ImageListObject& list, const QImage& picture, int colour)
{
    // clNone turns the colour test off entirely, so every pixel is kept.
    const bool none = colour == 0x1FFFFFFF;
    // Colour goes through toQColor and is compared on RGB only, so the alpha byte of either side
    // never matters.
    const QRgb key = graphics::toQColor(graphics::Color(colour)).rgb() & 0xFFFFFFu;
    return list.cut(picture, [&](int, int, QRgb pixel) { return !none && (pixel & 0xFFFFFFu) == key; });
}

// An icon argument's picture at the list's size.
QImage iconImage(const ImageListObject& list, TKSInterpreterArgs& a, int i)
{
    const QImage picture = objectArg<IconObject>(a, i)->image();
    if (picture.isNull())
        throw objectmodel::GraphicsError("The icon is empty or not readable");
    // Stretched ignoring aspect ratio and bypassing cut, so an icon's partial transparency
    // survives, unlike bitmap images.
    return picture.convertToFormat(QImage::Format_ARGB32)
        .scaled(list.imageWidth(), list.imageHeight(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Canvas is always script argument 0. The image is drawn at its own size at (x, y) through
// prepared(), and drawn() is called after drawing.
void drawImage(TKSInterpreterArgs& a, const QImage& image, int x, int y)
{
    auto* canvas = objectArg<objectmodel::CanvasObject>(a, 0);
    canvas->prepared().drawImage({x, y, x + image.width(), y + image.height()}, image);
    canvas->drawn();
}

void registerCustomImageList(TKSInterpreterAdapter& r)
{
    ClassBinder b(r, ImageListObject::staticClassInfo());
    // Registers the same class info under a second name, so TImageList and TCustomImageList share
    // every member bound on this binder.
    r.RegisterHostClass(kControls, &b.classInfo());
    r.RegisterHostClass(kControls, &b.classInfo(), "TImageList");
    b.get("Create", 1, [](Variant& v, TKSInterpreterArgs& a) {
        // Owner argument is optional. The object made is always an ImageList, so drag members work
        // on it.
        v = makeObjectValue(new ImageList(objectArg<objectmodel::Component>(a, 0, true)));
    });
    b.get("CreateSize", 2, [](Variant& v, TKSInterpreterArgs& a) {
        // Held in a unique_ptr so that setSize throwing on a bad size frees the list instead of
        // leaking it.
        auto list = std::make_unique<ImageList>();
        list->setSize(integer(a, 0), integer(a, 1));
        v = makeObjectValue(list.release());
    });
    auto list = [](TKSInterpreterArgs& a) -> ImageListObject& { return self<ImageListObject>(a); };
    b.get("Count", 0, [list](Variant& v, TKSInterpreterArgs& a) { v = Variant(list(a).count()); });
    b.get("Clear", 0, [list](Variant&, TKSInterpreterArgs& a) { list(a).clear(); });
    b.get("Delete", 1, [list](Variant&, TKSInterpreterArgs& a) { list(a).remove(integer(a, 0)); });
    b.get("Move", 2, [list](Variant&, TKSInterpreterArgs& a) { list(a).move(integer(a, 0), integer(a, 1)); });
    b.get("Add", 2, [list](Variant& v, TKSInterpreterArgs& a) {
        // Add answers the index of the first new image, which is the count before the call.
        v = Variant(list(a).insert(list(a).count(), maskedByBitmap(list(a), a, 0, 1)));
    });
    b.get("AddMasked", 2, [list](Variant& v, TKSInterpreterArgs& a) {
        v = Variant(list(a).insert(list(a).count(), maskedByColour(list(a), bitmapArg(a, 0), integer(a, 1))));
    });
    b.get("Insert", 3, [list](Variant&, TKSInterpreterArgs& a) {
        list(a).insert(integer(a, 0), maskedByBitmap(list(a), a, 1, 2));
    });
    b.get("InsertMasked", 3, [list](Variant&, TKSInterpreterArgs& a) {
        list(a).insert(integer(a, 0), maskedByColour(list(a), bitmapArg(a, 1), integer(a, 2)));
    });
    b.get("Replace", 3, [list](Variant&, TKSInterpreterArgs& a) {
        list(a).replace(integer(a, 0), maskedByBitmap(list(a), a, 1, 2));
    });
    b.get("ReplaceMasked", 3, [list](Variant&, TKSInterpreterArgs& a) {
        list(a).replace(integer(a, 0), maskedByColour(list(a), bitmapArg(a, 1), integer(a, 2)));
    });
    b.get("AddImages", 1, [list](Variant&, TKSInterpreterArgs& a) {
        list(a).copyFrom(*objectArg<ImageListObject>(a, 0), false);
    });
    b.get("Assign", 1, [list](Variant&, TKSInterpreterArgs& a) {
        list(a).copyFrom(*objectArg<ImageListObject>(a, 0), true);
    });
    // FileLoad(resource type, file name, mask colour): the file's picture as a strip.
    b.get("FileLoad", 3, [list](Variant& v, TKSInterpreterArgs& a) {
        objectmodel::BitmapObject picture;
        try {
            picture.loadFromFile(text(a, 1));
        } catch (const platform::Error&) {
            v = Variant(false);
            return;
        }
        // Clearing comes only after a successful load, so a failed FileLoad never empties the
        // list.
        list(a).clear();
        list(a).insert(0, maskedByColour(list(a), picture.image(), integer(a, 2)));
        v = Variant(true);
    });
    b.get("Draw", 4, [list](Variant&, TKSInterpreterArgs& a) {
        // Arguments are canvas, x, y and image index. The index is checked by at() before anything
        // is drawn.
        drawImage(a, list(a).at(integer(a, 3)), integer(a, 1), integer(a, 2));
    });
    // DrawOverlay(canvas, x, y, image, overlay): the image, then the overlay's image on it.
    b.get("DrawOverlay", 5, [list](Variant&, TKSInterpreterArgs& a) {
        drawImage(a, list(a).at(integer(a, 3)), integer(a, 1), integer(a, 2));
        // An unset or unknown overlay slot draws just the base image.
        if (const int overlay = list(a).overlayImage(integer(a, 4)); overlay >= 0)
            drawImage(a, list(a).at(overlay), integer(a, 1), integer(a, 2));
    });
    b.get("Overlay", 2, [list](Variant& v, TKSInterpreterArgs& a) {
        v = Variant(list(a).setOverlay(integer(a, 0), integer(a, 1)));
    });
    // GetBitmap(index, bitmap): the image on white, as a bitmap shows it.
    b.get("GetBitmap", 2, [list](Variant&, TKSInterpreterArgs& a) {
        const QImage& image = list(a).at(integer(a, 0));
        // Compositing onto white into RGB32 flattens alpha, since the target bitmap keeps no
        // transparency.
        QImage opaque(image.size(), QImage::Format_RGB32);
        opaque.fill(Qt::white);
        QPainter(&opaque).drawImage(0, 0, image);
        objectArg<objectmodel::BitmapObject>(a, 1)->setImage(opaque);
    });
    b.get("GetHotSpot", 0, [](Variant& v, TKSInterpreterArgs& a) {
        // Binder serves every TCustomImageList, so a list that is not a DragImageList answers the
        // point (0, 0).
        const auto* drag = dynamic_cast<DragImageList*>(&self<ImageListObject>(a));
        v = makePointRecord(drag ? drag->hotSpot() : graphics::Point{});
    });
    // There is no change-link class to register: the exact answer is to do nothing.
    b.get("RegisterChanges", 1, [](Variant&, TKSInterpreterArgs&) {});
    b.get("UnRegisterChanges", 1, [](Variant&, TKSInterpreterArgs&) {});
    // Handle members only report through windowsOnly here.
    windowsOnly(b, "Handle", 0, kWindowHandles, true);
    // An image list holds no Windows handle here.
    b.get("HandleAllocated", 0, [](Variant& v, TKSInterpreterArgs&) { v = Variant(false); });
    windowsOnly(b, "GetImageBitmap", 0, "it answers a Windows bitmap handle; use GetBitmap");
    windowsOnly(b, "GetMaskBitmap", 0, "it answers a Windows bitmap handle; use GetBitmap");
    // Icons come in stretched to the list's size, their transparency kept;
    // GetIcon gives the image as an icon file.
    b.get("AddIcon", 1, [list](Variant& v, TKSInterpreterArgs& a) {
        // Answers the new image's index, like Add.
        v = Variant(list(a).insert(list(a).count(), {iconImage(list(a), a, 0)}));
    });
    b.get("InsertIcon", 2, [list](Variant&, TKSInterpreterArgs& a) {
        list(a).insert(integer(a, 0), {iconImage(list(a), a, 1)});
    });
    b.get("ReplaceIcon", 2, [list](Variant&, TKSInterpreterArgs& a) {
        list(a).replace(integer(a, 0), {iconImage(list(a), a, 1)});
    });
    b.get("GetIcon", 2, [list](Variant&, TKSInterpreterArgs& a) {
        const QImage& image = list(a).at(integer(a, 0));
        // Image is stored in the icon as encoded icon-file bytes, not as a picture object.
        objectArg<IconObject>(a, 1)->setBytes(IconObject::encode(image));
    });
    // Resource members exist with their usual parameter counts but all go through windowsOnly with
    // the kResources text.
    for (const auto& [name, params] :
         {std::pair{"GetResource", 5}, {"GetInstRes", 6}, {"ResourceLoad", 3}, {"ResInstLoad", 4}})
        windowsOnly(b, name, params, kResources);
}

// Members only: the class is reached through the image lists that are one.
void registerDragImageList(TKSInterpreterAdapter& r)
{
    ClassBinder b(r, DragImageList::staticClassInfo());
    // Captureless lambdas convert to the function pointer, and the wrapper stores each bool result
    // in the answer Variant.
    auto answer = [](bool (*act)(DragImageList&, TKSInterpreterArgs&)) {
        return [act](Variant& v, TKSInterpreterArgs& a) { v = Variant(act(self<DragImageList>(a), a)); };
    };
    b.get("SetDragImage", 3, answer([](DragImageList& l, TKSInterpreterArgs& a) {
         return l.setDragImage(integer(a, 0), {integer(a, 1), integer(a, 2)});
     }))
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
    // Calls the list members first, then the drag members, which are reached through the class
    // chain above.
    registerCustomImageList(registry);
    registerDragImageList(registry);
}
