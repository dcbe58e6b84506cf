// Group Graphics, pictures kept as file bytes: TMetafile and TIcon. The
// platform draws neither from scripts; they load, save and copy their bytes
// and answer their size.
#include "scriptlib/bind_util.h"

#include "graphics/graphic.h"
#include "objectmodel/reflection_graphics.h"
#include "objectmodel/reflection_stream.h"

void registerGraphicFileBindings(TKSInterpreterAdapter& registry);

namespace {

using namespace bind;

constexpr const char* kUnit = "Graphics";
// Metafiles are kept as their file's bytes and drawn by no one here.
constexpr const char* kFollowsFile = "the size of a metafile follows its file; metafiles are not recorded here";
constexpr const char* kHeaderText = "the description texts of metafile headers are not read here";

// A picture held as the bytes of its file.
class FileGraphicObject : public platform::GraphicObject {
public:
    TK_CLASS_INFO
    explicit FileGraphicObject(platform::GraphicKind kind) : graphic_(kind) {}
    int width() const override { return graphic_.width(); }
    int height() const override { return graphic_.height(); }
    void setWidth(int) override { throw platform::GraphicsError("The size of " + className() + " follows its file"); }
    void setHeight(int) override { throw platform::GraphicsError("The size of " + className() + " follows its file"); }
    bool empty() const override { return graphic_.empty(); }
    void loadFromFile(std::string_view path) { graphic_.loadFromFile(path); }
    void saveToFile(std::string_view path) const { graphic_.saveToFile(path); }
    void loadFromStream(platform::Stream& stream) { graphic_.loadFromStream(stream); }
    void saveToStream(platform::Stream& stream) const { graphic_.saveToStream(stream); }
    void clear() { graphic_.clear(); }
    void assign(const platform::Persistent& source) override
    {
        if (const auto* other = dynamic_cast<const FileGraphicObject*>(&source); other && other->className() == className()) {
            graphic_.loadFromBytes(other->graphic_.bytes());
            return;
        }
        Persistent::assign(source);
    }

private:
    platform::Graphic graphic_;
};

class MetafileObject : public FileGraphicObject {
public:
    TK_CLASS_INFO
    MetafileObject() : FileGraphicObject(platform::GraphicKind::Metafile) {}
    bool enhanced = true;
};

class IconObject : public FileGraphicObject {
public:
    TK_CLASS_INFO
    IconObject() : FileGraphicObject(platform::GraphicKind::Icon) {}
};

} // namespace

const platform::ClassInfo& FileGraphicObject::staticClassInfo()
{
    static const platform::ClassInfo info =
        platform::ClassInfo::define<FileGraphicObject>("TFileGraphic", &platform::GraphicObject::staticClassInfo())
            .noFactory();
    return info;
}

TK_DEFINE_PLAIN_CLASS_INFO(MetafileObject, "TMetafile", FileGraphicObject)

TK_DEFINE_PLAIN_CLASS_INFO(IconObject, "TIcon", FileGraphicObject)

namespace {

void registerFileMembers(ClassBinder& b)
{
    b.get("LoadFromFile", 1, [](Variant&, TKSInterpreterArgs& a) { self<FileGraphicObject>(a).loadFromFile(text(a, 0)); });
    b.get("SaveToFile", 1, [](Variant&, TKSInterpreterArgs& a) { self<FileGraphicObject>(a).saveToFile(text(a, 0)); },
          {}, kHostCallChangesFiles);
    b.get("Assign", 1, [](Variant&, TKSInterpreterArgs& a) {
        self<FileGraphicObject>(a).assign(*objectArg<platform::Persistent>(a, 0));
    });
    b.unavailable("ReleaseHandle", 0, why::kHandles);
    b.unavailable("Handle", 0, why::kHandles, true);
    // The file's bytes unchanged, from the stream's position to its end.
    b.get("LoadFromStream", 1, [](Variant&, TKSInterpreterArgs& a) {
        self<FileGraphicObject>(a).loadFromStream(objectArg<platform::StreamObject>(a, 0)->stream());
    });
    b.get("SaveToStream", 1, [](Variant&, TKSInterpreterArgs& a) {
        self<FileGraphicObject>(a).saveToStream(objectArg<platform::StreamObject>(a, 0)->stream());
    });
}

} // namespace

void registerGraphicFileBindings(TKSInterpreterAdapter& r)
{
    ClassBinder metafile(r, MetafileObject::staticClassInfo());
    r.RegisterHostClass(kUnit, &metafile.classInfo());
    metafile.get("Create", 0, [](Variant& v, TKSInterpreterArgs&) { v = makeObjectValue(new MetafileObject); });
    registerFileMembers(metafile);
    metafile.get("Clear", 0, [](Variant&, TKSInterpreterArgs& a) { self<MetafileObject>(a).clear(); });
    metafile.get("Enhanced", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<MetafileObject>(a).enhanced); });
    metafile.set("Enhanced", [](Variant& v, TKSInterpreterArgs& a) { self<MetafileObject>(a).enhanced = v.toBool(); });
    // Sizes in hundredths of a millimetre at 96 pixels per inch.
    metafile.get("MMWidth", 0, [](Variant& v, TKSInterpreterArgs& a) {
        v = Variant(platform::mulDiv(self<MetafileObject>(a).width(), 2540, 96));
    });
    metafile.get("MMHeight", 0, [](Variant& v, TKSInterpreterArgs& a) {
        v = Variant(platform::mulDiv(self<MetafileObject>(a).height(), 2540, 96));
    });
    for (const char* name : {"MMWidth", "MMHeight"})
        metafile.set(name, [name](Variant&, TKSInterpreterArgs&) {
            notAvailable(std::string("TMetafile.") + name, kFollowsFile);
        });
    NoteStandIn("TMetafile.MMWidth/MMHeight (write)", kFollowsFile);
    metafile.unavailable("CreatedBy", 0, kHeaderText);
    metafile.unavailable("Description", 0, kHeaderText);
    metafile.unavailable("Inch", 0, kFollowsFile, true);
    metafile.unavailable("LoadFromClipboardFormat", 3, why::kClipboard);
    metafile.unavailable("SaveToClipboardFormat", 3, why::kClipboard);

    ClassBinder icon(r, IconObject::staticClassInfo());
    r.RegisterHostClass(kUnit, &icon.classInfo());
    icon.get("Create", 0, [](Variant& v, TKSInterpreterArgs&) { v = makeObjectValue(new IconObject); });
    registerFileMembers(icon);
}
