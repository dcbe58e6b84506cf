// The picture property of images and forms: encoded bytes and their decoded
// image; no widgets, so graphics bindings use it in programs without windows.
#pragma once

#include "objectmodel/reflection_graphics.h"

#include <QImage>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace objectmodel {

// A picture held by its encoded bytes (JPEG, PNG, BMP...), decoded for display
// ("TPicture"; form text stores the bytes as Picture.Data).
class Picture : public Persistent {
public:
    TK_CLASS_INFO

    Picture();
    ~Picture() override;
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    const std::string& data() const { return data_; }
    // Bytes that do not decode leave an empty image (nothing is shown).
    void setData(std::string bytes);
    const QImage& image() const { return image_; }
    bool empty() const { return image_.isNull(); }
    // Takes a picture or a bitmap (stored as a BMP picture).
    void assign(const Persistent& source) override;
    // A script's memory budget is asked before the loaded picture is kept.
    void loadFromFile(std::string_view path);
    void saveToFile(std::string_view path) const;
    void clear() { setData({}); }

    // The picture as a bitmap: drawing on its canvas changes the picture.
    BitmapObject* bitmap() const;
    void setBitmap(BitmapObject* bitmap) { assign(*bitmap); }

    std::function<void()> onChange;

private:
    void takeImage(const QImage& image);
    void replace(std::string bytes, bool askFirst);
    void hold(std::int64_t bytes, bool askFirst);

    std::string data_;
    QImage image_;
    mutable BitmapObject bitmap_;
    bool syncing_ = false;  // the bitmap is being filled from the picture
    std::int64_t heldBytes_ = 0;  // data and image, counted as held data
};

} // namespace objectmodel
