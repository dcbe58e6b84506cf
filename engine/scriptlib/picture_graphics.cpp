// TPicture.Icon and .Metafile: the picture's graphic seen as an icon or a
// metafile object that stays linked to it (loading into it changes the picture).
#include "scriptlib/bind_util.h"
#include "scriptlib/graphic_files.h"

#include "objectmodel/picture.h"

#include <map>
#include <memory>
#include <mutex>

namespace bind {

namespace {

// An icon or metafile object whose bytes are the picture's: every change
// of its bytes is given to the picture while the picture lives.
template <class Base> class LinkedGraphic final : public Base {
public:
    explicit LinkedGraphic(objectmodel::Picture& picture) : picture_(&picture), life_(picture.life()) {}

    // Takes the picture's bytes without handing them back.
    void follow()
    {
        following_ = true;
        this->setBytes(picture_->data());
        following_ = false;
    }

protected:
    void changed() override
    {
        if (!following_ && life_->alive)
            picture_->setData(this->bytes());
    }

private:
    objectmodel::Picture* picture_;
    std::shared_ptr<const objectmodel::ObjectLife> life_;
    bool following_ = false;
};

// The linked graphics of one picture. They live as long as the table's
// entry: a picture's graphic is the picture's, never the script's to free.
struct Linked {
    std::shared_ptr<const objectmodel::ObjectLife> life;
    std::unique_ptr<LinkedGraphic<IconObject>> icon;
    std::unique_ptr<LinkedGraphic<MetafileObject>> metafile;
};

std::mutex& linkedLock()
{
    static std::mutex lock;
    return lock;
}

std::map<const objectmodel::Picture*, Linked>& linked()
{
    static std::map<const objectmodel::Picture*, Linked> all;
    return all;
}

Linked& linkedOf(objectmodel::Picture& picture)
{
    static std::size_t sweepAt = 64;
    if (linked().size() >= sweepAt) {
        std::erase_if(linked(), [](const auto& entry) { return !entry.second.life->alive; });
        sweepAt = std::max<std::size_t>(64, 2 * linked().size());
    }
    Linked& entry = linked()[&picture];
    if (entry.life != picture.life())  // new, or another picture at a freed one's address
        entry = Linked{picture.life(), nullptr, nullptr};
    return entry;
}

// The picture's graphic as a `G`. A picture that holds something else
// becomes an empty one of that kind, as reading Icon or Metafile of a bitmap
// picture does in this dialect.
template <class G>
G& graphicOf(objectmodel::Picture& picture, std::unique_ptr<LinkedGraphic<G>> Linked::*slot,
             bool (*holds)(std::string_view))
{
    std::lock_guard guard(linkedLock());
    std::unique_ptr<LinkedGraphic<G>>& graphic = linkedOf(picture).*slot;
    if (!graphic)
        graphic = std::make_unique<LinkedGraphic<G>>(picture);
    if (graphic->bytes() != picture.data()) {
        if (!picture.data().empty() && !holds(picture.data()))
            picture.clear();
        graphic->follow();
    }
    return *graphic;
}

template <class G> void assignGraphic(objectmodel::Picture& picture, const Variant& value)
{
    TKSInterpreterArgs args;
    args.setValues({value});
    if (const G* graphic = objectArg<G>(args, 0, true))
        picture.setData(graphic->bytes());
    else
        picture.clear();
}

} // namespace

void registerPictureGraphics(ClassBinder& b)
{
    using objectmodel::Picture;
    b.get("Icon", 0, [](Variant& v, TKSInterpreterArgs& a) {
        v = makeObjectValue(&graphicOf<IconObject>(self<Picture>(a), &Linked::icon, isIconFile));
    });
    b.set("Icon", [](Variant& v, TKSInterpreterArgs& a) { assignGraphic<IconObject>(self<Picture>(a), v); });
    // Kept as its bytes: a picture shows no metafile here, but saves it.
    b.get("Metafile", 0, [](Variant& v, TKSInterpreterArgs& a) {
        v = makeObjectValue(&graphicOf<MetafileObject>(self<Picture>(a), &Linked::metafile, isMetafile));
    });
    b.set("Metafile", [](Variant& v, TKSInterpreterArgs& a) { assignGraphic<MetafileObject>(self<Picture>(a), v); });
}

} // namespace bind
