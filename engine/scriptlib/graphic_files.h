// Pictures kept as the bytes of their file (TMetafile, TIcon), shared by the
// graphics bindings, pictures' Icon and Metafile, and the image lists' icons.
#pragma once

#include "graphics/graphic.h"
#include "objectmodel/reflection_graphics.h"

#include <QImage>

#include <optional>
#include <string>
#include <string_view>

namespace bind {

// A picture held as the bytes of its file. Every change of the bytes goes
// through changed(), which a picture's own graphic uses to follow.
class FileGraphicObject : public objectmodel::GraphicObject {
public:
    TK_CLASS_INFO
    explicit FileGraphicObject(graphics::GraphicKind kind) : graphic_(kind) {}
    int width() const override { return graphic_.width(); }
    int height() const override { return graphic_.height(); }
    void setWidth(int) override { throw objectmodel::GraphicsError("The size of " + className() + " follows its file"); }
    void setHeight(int) override { throw objectmodel::GraphicsError("The size of " + className() + " follows its file"); }
    bool empty() const override { return graphic_.empty(); }
    const std::string& bytes() const { return graphic_.bytes(); }
    // The decoded picture (null when it is none this platform draws).
    QImage image() const { return graphic_.image(); }
    void setBytes(std::string bytes);
    void loadFromFile(std::string_view path);
    void saveToFile(std::string_view path) const { graphic_.saveToFile(path); }
    void loadFromStream(streams::Stream& stream);
    void saveToStream(streams::Stream& stream) const { graphic_.saveToStream(stream); }
    void clear() { setBytes({}); }
    void assign(const objectmodel::Persistent& source) override;

protected:
    virtual void changed() {}

private:
    graphics::Graphic graphic_;
};

class MetafileObject : public FileGraphicObject {
public:
    TK_CLASS_INFO
    MetafileObject() : FileGraphicObject(graphics::GraphicKind::Metafile) {}
    bool enhanced = true;
};

class IconObject : public FileGraphicObject {
public:
    TK_CLASS_INFO
    IconObject() : FileGraphicObject(graphics::GraphicKind::Icon) {}
    // The icon file of a picture.
    static std::string encode(const QImage& image);
};

// Whether bytes are an icon file or a metafile (by their signatures).
bool isIconFile(std::string_view bytes);
bool isMetafile(std::string_view bytes);

} // namespace bind

namespace bind {
class ClassBinder;
// TPicture.Icon and TPicture.Metafile: the picture's own graphic of that kind.
void registerPictureGraphics(ClassBinder& picture);
} // namespace bind
