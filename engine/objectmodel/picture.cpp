// Picture: encoded bytes, the decoded image, and the bitmap view that writes back.
#include "objectmodel/picture.h"

#include "graphics/graphic.h"
#include "values/heldtext.h"

#include <string_view>

namespace objectmodel {
namespace {

// The format the data's signature names: without one, Qt loads every image
// format plugin (and the libraries they need) to ask each of them.
const char* formatOfSignature(std::string_view bytes)
{
    if (bytes.starts_with("\x89PNG\r\n\x1A\n"))
        return "PNG";
    if (bytes.starts_with("BM"))
        return "BMP";
    return nullptr;
}

} // namespace

const ClassInfo& Picture::staticClassInfo()
{
    static const ClassInfo info = ClassInfo::define<Picture>("TPicture", &Persistent::staticClassInfo())
        .prop("Width", [](const Picture& p) { return p.image_.width(); })
        .prop("Height", [](const Picture& p) { return p.image_.height(); })
        .object("Bitmap", BitmapObject::staticClassInfo(), &Picture::bitmap, &Picture::setBitmap).notStored()
        .binary("Data", &Picture::data, &Picture::setData);
    return info;
}

Picture::Picture()
{
    bitmap_.onChange = [this] {
        if (!syncing_)
            takeImage(bitmap_.image());
    };
}

Picture::~Picture() { values::changeHeldDataBytes(-heldBytes_); }

void Picture::setData(std::string bytes) { replace(std::move(bytes), false); }

// The bytes and their decoded image count as held data, as a bitmap's pixels
// do. The decode itself is bounded by the pixel budget of pictures; what a
// script loads asks the memory budget before it is kept (stored pictures
// are counted, never refused).
void Picture::replace(std::string bytes, bool askFirst)
{
    const bool jpeg = bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xD8';
    QImage image = jpeg ? graphics::decodeJpeg(bytes)
                        : QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()),
                                           formatOfSignature(bytes));
    hold(std::int64_t(bytes.size()) + std::int64_t(image.sizeInBytes()), askFirst);
    data_ = std::move(bytes);
    image_ = std::move(image);
    if (onChange)
        onChange();
}

void Picture::hold(std::int64_t bytes, bool askFirst)
{
    if (askFirst && bytes > heldBytes_)
        values::requireHeldRoom(bytes - heldBytes_);
    values::changeHeldDataBytes(bytes - heldBytes_);
    heldBytes_ = bytes;
}

void Picture::takeImage(const QImage& image)
{
    if (image.isNull()) {
        setData({});
        return;
    }
    graphics::Graphic graphic(graphics::GraphicKind::Bitmap);
    graphic.assignImage(image);
    setData(graphic.bytes());
}

BitmapObject* Picture::bitmap() const
{
    // Filled from the picture on every request, so that it shows the bytes
    // the picture holds now; the flag keeps that filling from re-encoding.
    auto* self = const_cast<Picture*>(this);
    self->syncing_ = true;
    try {
        bitmap_.setImage(image_);
    } catch (...) {
        self->syncing_ = false;
        throw;
    }
    self->syncing_ = false;
    return &bitmap_;
}

void Picture::loadFromFile(std::string_view path)
{
    replace(graphics::Graphic::fromFile(path)->bytes(), true);
}

void Picture::saveToFile(std::string_view path) const
{
    graphics::Graphic graphic(graphics::GraphicKind::Bitmap);
    graphic.loadFromBytes(data_);
    graphic.saveToFile(path);
}

void Picture::assign(const Persistent& source)
{
    if (const auto* other = dynamic_cast<const Picture*>(&source)) {
        hold(std::int64_t(other->data_.size()) + std::int64_t(other->image_.sizeInBytes()), false);
        data_ = other->data_;
        image_ = other->image_;
        if (onChange)
            onChange();
        return;
    }
    if (const auto* bitmap = dynamic_cast<const BitmapObject*>(&source)) {
        takeImage(bitmap->image());
        return;
    }
    Persistent::assign(source);
}

} // namespace objectmodel
