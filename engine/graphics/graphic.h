// A picture in memory: bitmap, metafile, icon or JPEG bytes exactly as stored,
// with the image decoded from them on first use when this platform can.
#pragma once

#include "streams/stream.h"

#include <QImage>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace graphics {

// The numbers are the kinds of the stored picture record.
enum class GraphicKind : std::uint8_t { Bitmap = 1, Metafile = 2, Icon = 3, Jpeg = 4 };

// Pictures whose header declares more are refused before anything is
// decoded, so damaged or hostile headers cannot ask for huge allocations.
inline constexpr int kMaxGraphicSide = 20000;
inline constexpr std::int64_t kMaxGraphicPixels = 100'000'000;
// No single decode makes more pixels than this (4 bytes each): a large JPEG
// is decoded at a smaller scale instead, and other kinds beyond it not at all.
inline constexpr std::int64_t kMaxDecodedPixels = 40'000'000;

class Graphic {
public:
    explicit Graphic(GraphicKind kind);

    // A graphic whose kind follows the file's extension (.bmp .jpg .jpeg .ico
    // .wmf .emf), loaded from the file. Raises StreamError for another
    // extension or a file that cannot be read.
    static std::unique_ptr<Graphic> fromFile(std::string_view path);

    GraphicKind kind() const { return kind_; }

    // Takes every byte from the stream's position to its end.
    void loadFromStream(streams::Stream& stream);
    void loadFromBytes(std::string bytes);
    void loadFromFile(std::string_view path);
    // Writes the bytes unchanged, also when they could not be decoded.
    void saveToStream(streams::Stream& stream) const;
    void saveToFile(std::string_view path) const;

    // Replaces the bytes by the image encoded in this graphic's kind (JPEG at
    // the given quality 1..100). A metafile cannot be made from an image:
    // StreamError.
    void assignImage(const QImage& image, int jpegQuality = 90);
    void clear();

    // No bytes at all.
    bool empty() const { return bytes_.empty(); }
    // An image this platform can draw, as far as the header tells: a kind it
    // decodes, a size it reads and that is within the bounds above.
    bool drawable() const;
    // Size in pixels as the header declares it (a metafile's header frame);
    // 0 when unknown or beyond the bounds. Nothing is decoded for it.
    int width() const;
    int height() const;
    // Resolution stored with the picture, 96 when it gives none.
    double dotsPerInchX() const;
    double dotsPerInchY() const;
    // One bit per pixel (only bitmaps can be).
    bool monochrome() const;
    // The decoded image (null when not decodable); decoded once, on first use.
    // A JPEG beyond kMaxDecodedPixels comes at the largest scale within it.
    const QImage& image() const;
    // The image to draw into width x height device pixels: decoded at the
    // smallest scale the decoder offers that still covers that size (JPEG
    // from 1/8 up), never beyond the picture's own size. It is not kept (only
    // image() keeps its decode): a page of many large pictures holds one
    // decoded picture at a time while it is drawn.
    QImage imageFor(int width, int height) const;
    const std::string& bytes() const { return bytes_; }

private:
    void invalidate();
    void decode() const;
    void readSize() const;
    QImage decodeAt(int width, int height) const;

    GraphicKind kind_;
    std::string bytes_;
    mutable bool decoded_ = false;
    mutable QImage image_;
    mutable bool sized_ = false;
    mutable int width_ = 0;
    mutable int height_ = 0;
};

// The JPEG codec (libjpeg), used for JPEG graphics. Decoding returns a null
// image for data that is not JPEG, damaged beyond reading or too large; with a
// target size it decodes at the smallest scale (n/8) that covers it, and it
// never makes more than kMaxDecodedPixels. encoding raises StreamError when
// libjpeg fails.
QImage decodeJpeg(std::string_view bytes, int targetWidth = 0, int targetHeight = 0);
// The size a JPEG header declares; empty when there is no readable header.
QSize jpegSize(std::string_view bytes);
std::string encodeJpeg(const QImage& image, int quality);

} // namespace graphics
