// Group Graphics, pictures kept as file bytes: TMetafile and TIcon. They
// load, save and copy their bytes and answer their size; a metafile's header
// fields are read and written in its bytes.
#include "scriptlib/bind_util.h"
#include "scriptlib/graphic_files.h"
#include "scriptlib/metafile_header.h"

#include "graphics/font.h"

#include "graphics/graphic.h"
#include "objectmodel/reflection_graphics.h"
#include "objectmodel/reflection_stream.h"

// Declared outside the anonymous namespace so the definition below links with the declaration used
// by bind_graphics.cpp.
void registerGraphicFileBindings(TKSInterpreterAdapter& registry);

namespace {

using namespace bind;

constexpr const char* kUnit = "Graphics";

} // namespace

namespace bind {

// TFileGraphic sits under TGraphic with no factory, so it cannot be created from its class;
// TMetafile and TIcon are the classes scripts create.
const objectmodel::ClassInfo& FileGraphicObject::staticClassInfo()
{
    static const objectmodel::ClassInfo info =
        objectmodel::ClassInfo::define<FileGraphicObject>("TFileGraphic", &objectmodel::GraphicObject::staticClassInfo())
            .noFactory();
    return info;
}

// Both concrete classes hang under FileGraphicObject, so the shared file members bound on each
// reach their bytes through it.
TK_DEFINE_PLAIN_CLASS_INFO(MetafileObject, "TMetafile", FileGraphicObject)

TK_DEFINE_PLAIN_CLASS_INFO(IconObject, "TIcon", FileGraphicObject)

void FileGraphicObject::setBytes(std::string bytes)
{
    // Each of the three loaders replaces graphic_'s contents and then calls changed(), so anything
    // watching the object learns of the new picture.
    graphic_.loadFromBytes(std::move(bytes));
    changed();
}

void FileGraphicObject::loadFromFile(std::string_view path)
{
    graphic_.loadFromFile(path);
    changed();
}

void FileGraphicObject::loadFromStream(streams::Stream& stream)
{
    graphic_.loadFromStream(stream);
    changed();
}

void FileGraphicObject::assign(const objectmodel::Persistent& source)
{
    // Bytes are copied only between objects of the same class name: a TIcon given a TIcon copies,
    // while a TIcon given a TMetafile falls back to Persistent::assign.
    if (const auto* other = dynamic_cast<const FileGraphicObject*>(&source); other && other->className() == className()) {
        setBytes(other->bytes());
        return;
    }
    Persistent::assign(source);
}

std::string IconObject::encode(const QImage& image)
{
    // The image is wrapped in an icon-kind Graphic so its bytes come out in that graphic's file
    // form.
    graphics::Graphic graphic(graphics::GraphicKind::Icon);
    graphic.assignImage(image);
    return graphic.bytes();
}

// Compares the first four bytes with a fixed sequence; strings shorter than four bytes never
// match.
bool isIconFile(std::string_view bytes) { return bytes.starts_with(std::string_view("\0\0\1\0", 4)); }

bool isMetafile(std::string_view bytes)
{
    // The size test comes first so substr(40, 4) only runs on data of at least 44 bytes; the other
    // three forms need only their leading bytes.
    return (bytes.size() >= 44 && bytes.starts_with(std::string_view("\1\0\0\0", 4)) && bytes.substr(40, 4) == " EMF") ||
           bytes.starts_with("\xD7\xCD\xC6\x9A") || bytes.starts_with(std::string_view("\1\0\x09\0", 4)) ||
           bytes.starts_with(std::string_view("\2\0\x09\0", 4));
}

} // namespace bind

namespace {

// Shared by TMetafile and TIcon; each member acts on the FileGraphicObject, so both classes keep
// their bytes the same way.
void registerFileMembers(ClassBinder& b)
{
    b.get("LoadFromFile", 1, [](Variant&, TKSInterpreterArgs& a) { self<FileGraphicObject>(a).loadFromFile(text(a, 0)); });
    b.get("SaveToFile", 1, [](Variant&, TKSInterpreterArgs& a) { self<FileGraphicObject>(a).saveToFile(text(a, 0)); },
          {}, kHostCallChangesFiles);
    // This Assign calls FileGraphicObject::assign, so the same-class byte copy above applies.
    b.get("Assign", 1, [](Variant&, TKSInterpreterArgs& a) {
        self<FileGraphicObject>(a).assign(*objectArg<objectmodel::Persistent>(a, 0));
    });
    b.unavailable("ReleaseHandle", 0, why::kHandles);
    b.unavailable("Handle", 0, why::kHandles, true);
    // The file's bytes unchanged, from the stream's position to its end.
    b.get("LoadFromStream", 1, [](Variant&, TKSInterpreterArgs& a) {
        self<FileGraphicObject>(a).loadFromStream(objectArg<objectmodel::StreamObject>(a, 0)->stream());
    });
    b.get("SaveToStream", 1, [](Variant&, TKSInterpreterArgs& a) {
        // The bytes are written as held, the counterpart of LoadFromStream.
        self<FileGraphicObject>(a).saveToStream(objectArg<objectmodel::StreamObject>(a, 0)->stream());
    });
}

} // namespace

void registerGraphicFileBindings(TKSInterpreterAdapter& r)
{
    ClassBinder meta(r, MetafileObject::staticClassInfo());
    r.RegisterHostClass(kUnit, &meta.classInfo());
    meta.get("Create", 0, [](Variant& v, TKSInterpreterArgs&) { v = makeObjectValue(new MetafileObject); });
    registerFileMembers(meta);
    meta.get("Clear", 0, [](Variant&, TKSInterpreterArgs& a) { self<MetafileObject>(a).clear(); });
    // Enhanced is a plain field: reading or writing it does not look at or change the held bytes.
    meta.get("Enhanced", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<MetafileObject>(a).enhanced); });
    meta.set("Enhanced", [](Variant& v, TKSInterpreterArgs& a) { self<MetafileObject>(a).enhanced = v.toBool(); });
    // Sizes in hundredths of a millimetre: the header's own frame, else the
    // pixel size at 96 pixels per inch. Writing resizes the header (and so
    // the size the metafile answers and the file it saves).
    for (const bool across : {true, false}) {
        const char* name = across ? "MMWidth" : "MMHeight";
        meta.get(name, 0, [across](Variant& v, TKSInterpreterArgs& a) {
            const MetafileObject& m = self<MetafileObject>(a);
            const std::optional<int> mm = across ? metafile::mmWidth(m.bytes()) : metafile::mmHeight(m.bytes());
            // Without a frame in the header, a 96-pixel-wide metafile answers mulDiv(96, 2540, 96)
            // = 2540.
            v = Variant(mm ? *mm : graphics::mulDiv(across ? m.width() : m.height(), 2540, 96));
        });
        meta.set(name, [across](Variant& v, TKSInterpreterArgs& a) {
            MetafileObject& m = self<MetafileObject>(a);
            const std::optional<int> mm = v.toInteger();
            // Only the chosen side gets the new value; the other is passed as nullopt and so kept
            // as it is.
            m.setBytes(metafile::withMMSize(m.bytes(), across ? mm : std::nullopt, across ? std::nullopt : mm));
        });
    }
    meta.get("CreatedBy", 0, [](Variant& v, TKSInterpreterArgs& a) {
        // Read from the held bytes on every call, not stored separately.
        v = Variant(metafile::createdBy(self<MetafileObject>(a).bytes()));
    });
    meta.get("Description", 0, [](Variant& v, TKSInterpreterArgs& a) {
        v = Variant(metafile::description(self<MetafileObject>(a).bytes()));
    });
    // Units per inch of a placeable metafile: a larger count makes it smaller.
    meta.get("Inch", 0, [](Variant& v, TKSInterpreterArgs& a) {
        v = Variant(metafile::inch(self<MetafileObject>(a).bytes()));
    });
    meta.set("Inch", [](Variant& v, TKSInterpreterArgs& a) {
        MetafileObject& m = self<MetafileObject>(a);
        // The header is rewritten in a copy of the bytes and loaded back through setBytes, so
        // changed() runs.
        m.setBytes(metafile::withInch(m.bytes(), v.toInteger()));
    });
    meta.unavailable("LoadFromClipboardFormat", 3, why::kClipboard);
    meta.unavailable("SaveToClipboardFormat", 3, why::kClipboard);

    ClassBinder icon(r, IconObject::staticClassInfo());
    r.RegisterHostClass(kUnit, &icon.classInfo());
    // TIcon gets only Create and the shared file members; it has no metafile header properties.
    icon.get("Create", 0, [](Variant& v, TKSInterpreterArgs&) { v = makeObjectValue(new IconObject); });
    registerFileMembers(icon);
}
