// Pictures in memory: the stored bytes are the truth and are written back
// unchanged; decoding (Qt for bitmaps and icons, libjpeg for JPEG) is lazy.
#include "graphics/graphic.h"

#include "platform/gbk.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <algorithm>
#include <cmath>

namespace graphics {

namespace {

// Assembles four bytes least significant first, reading them as unsigned so high bytes do not
// sign-extend. There is no length check here: callers test the buffer's size first, as
// metafileSize does.
std::int32_t littleEndian32(std::string_view bytes, std::size_t at)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data()) + at;
    return static_cast<std::int32_t>(std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8)
                                     | (std::uint32_t(b[2]) << 16) | (std::uint32_t(b[3]) << 24));
}

// The cast makes the value signed, so 0xFFFF comes out as -1. Readers that need an unsigned field,
// such as the units per inch, cast the result back.
std::int16_t littleEndian16(std::string_view bytes, std::size_t at)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data()) + at;
    return static_cast<std::int16_t>(b[0] | (b[1] << 8));
}

// Sides are kept within 0..kMaxGraphicSide. A frame whose right edge lies left of its left edge
// gives 0 rather than a negative width.
int clampedSide(std::int64_t side)
{
    return static_cast<int>(std::clamp<std::int64_t>(side, 0, kMaxGraphicSide));
}

// Size in screen pixels (96 per inch) from the header of an enhanced metafile
// (frame in hundredths of a millimetre) or a placeable metafile (box in
// units of 1/inch). Other metafiles have no size of their own.
void metafileSize(std::string_view bytes, int& width, int& height)
{
    // For an enhanced metafile the frame is left, top, right, bottom at offsets 24..36, in
    // hundredths of a millimetre, with 2540 of them per inch. A frame 0..21000 wide gives 21000 *
    // 96 / 2540 = 793 pixels, since integer division truncates.
    width = height = 0;
    if (bytes.size() >= 44 && littleEndian32(bytes, 0) == 1 && bytes.substr(40, 4) == " EMF") {
        width = clampedSide((std::int64_t(littleEndian32(bytes, 32)) - littleEndian32(bytes, 24)) * 96 / 2540);
        height = clampedSide((std::int64_t(littleEndian32(bytes, 36)) - littleEndian32(bytes, 28)) * 96 / 2540);
    } else if (bytes.size() >= 22 && bytes.substr(0, 4) == "\xD7\xCD\xC6\x9A") {
        // Read as unsigned so values above 32767 stay positive. A zero leaves the size at 0x0
        // instead of dividing by zero.
        const auto inch = static_cast<std::uint16_t>(littleEndian16(bytes, 14));
        if (inch == 0)
            return;
        // Both 16-bit fields are promoted to int, so a difference times 96 cannot overflow. A box
        // 0..2880 at 1440 units per inch gives 2880 * 96 / 1440 = 192 pixels.
        width = clampedSide((littleEndian16(bytes, 10) - littleEndian16(bytes, 6)) * 96 / inch);
        height = clampedSide((littleEndian16(bytes, 12) - littleEndian16(bytes, 8)) * 96 / inch);
    }
}

// The pixel product is taken in 64 bits. 20000 x 20000 passes the side test but fails the
// 100,000,000-pixel test.
bool withinBounds(QSize size)
{
    return size.width() > 0 && size.height() > 0 && size.width() <= kMaxGraphicSide
        && size.height() <= kMaxGraphicSide && std::int64_t(size.width()) * size.height() <= kMaxGraphicPixels;
}

// The size a bitmap or icon header declares, read without decoding.
QSize qtHeaderSize(const std::string& bytes, const char* format)
{
    // The QByteArray wraps the string without copying, so the reader only lives as long as bytes.
    // The reader's size() looks at the header alone; an unreadable header gives a non-positive
    // size that withinBounds refuses.
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    return reader.size();
}

// Decoded only when the header's size is within the decode budget; with a
// target size smaller than the picture, scaled to it as it is read.
QImage decodeWithQt(const std::string& bytes, const char* format, QSize target)
{
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    const QSize size = reader.size();
    // The decode budget (40,000,000 pixels) is stricter than the header bounds, so a picture can
    // have a size yet no decoded image.
    if (!withinBounds(size) || std::int64_t(size.width()) * size.height() > kMaxDecodedPixels)
        return {};
    // Scaling happens only when the target is smaller on both sides. Expanding keeps the aspect
    // ratio while covering the target: 4000x3000 for 200x100 scales by max(0.05, 0.033), giving
    // 200x150.
    if (target.width() > 0 && target.height() > 0 && target.width() < size.width() && target.height() < size.height())
        reader.setScaledSize(size.scaled(target, Qt::KeepAspectRatioByExpanding));
    QImage image = reader.read();
    // fromRawData shares our buffer: detach so the image never points into it.
    image.detach();
    return image;
}

std::string encodeWithQt(const QImage& image, const char* format)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    // This throws before anything is returned, so assignImage leaves bytes_ and its caches
    // unchanged on failure.
    if (image.isNull() || !image.save(&buffer, format))
        throw streams::StreamError(std::string("Cannot encode the image as ") + format);
    return data.toStdString();
}

// The extension keeps its dot and is lowercased, so "A.JPG" yields ".jpg". A dot before the last
// separator belongs to a directory, so "dir.v2/file" yields an empty extension.
std::string lowerExtension(std::string_view path)
{
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.find_last_of("/\\");
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return {};
    return platform::lowerCase(path.substr(dot));
}

// Converts dots per metre to dots per inch: 3780 becomes 96.012. A zero or negative value means
// none is stored, which gives 96.
double dotsPerInch(int dotsPerMetre)
{
    return dotsPerMetre > 0 ? dotsPerMetre * 0.0254 : 96.0;
}

} // namespace

Graphic::Graphic(GraphicKind kind)
    : kind_(kind)
{
}

// An unknown extension throws before any file is opened.
std::unique_ptr<Graphic> Graphic::fromFile(std::string_view path)
{
    const std::string extension = lowerExtension(path);
    GraphicKind kind;
    if (extension == ".bmp")
        kind = GraphicKind::Bitmap;
    else if (extension == ".jpg" || extension == ".jpeg")
        kind = GraphicKind::Jpeg;
    else if (extension == ".ico")
        kind = GraphicKind::Icon;
    else if (extension == ".wmf" || extension == ".emf")
        kind = GraphicKind::Metafile;
    else
        throw streams::StreamError("Unknown picture file extension (" + extension + ")");
    auto graphic = std::make_unique<Graphic>(kind);
    graphic->loadFromFile(path);
    return graphic;
}

void Graphic::loadFromStream(streams::Stream& stream)
{
    std::string bytes(static_cast<std::size_t>(stream.remaining()), '\0');
    stream.readExact(bytes.data(), bytes.size());
    loadFromBytes(std::move(bytes));
}

void Graphic::loadFromBytes(std::string bytes)
{
    // New bytes make the cached size and image stale; invalidate drops both so they are read again
    // on demand.
    bytes_ = std::move(bytes);
    invalidate();
}

void Graphic::loadFromFile(std::string_view path)
{
    streams::FileStream file(path, streams::FileStream::Mode::Read);
    loadFromStream(file);
}

void Graphic::saveToStream(streams::Stream& stream) const
{
    stream.write(bytes_.data(), bytes_.size());
}

void Graphic::saveToFile(std::string_view path) const
{
    streams::FileStream file(path, streams::FileStream::Mode::Create);
    saveToStream(file);
}

// The encoding finishes before bytes_ is assigned, so a failed encode or the metafile case keeps
// the old picture.
void Graphic::assignImage(const QImage& image, int jpegQuality)
{
    switch (kind_) {
    case GraphicKind::Bitmap:
        bytes_ = encodeWithQt(image, "BMP");
        break;
    case GraphicKind::Icon:
        bytes_ = encodeWithQt(image, "ICO");
        break;
    case GraphicKind::Jpeg:
        bytes_ = encodeJpeg(image, jpegQuality);
        break;
    case GraphicKind::Metafile:
        throw streams::StreamError("A metafile cannot be made from an image");
    }
    invalidate();
}

void Graphic::clear()
{
    bytes_.clear();
    invalidate();
}

// The size is computed lazily and cached until the next invalidate. metafileSize fills width_ and
// height_ itself, already clamped; other kinds get 0x0 when the header size is out of bounds.
void Graphic::readSize() const
{
    if (sized_)
        return;
    sized_ = true;
    width_ = height_ = 0;
    if (bytes_.empty())
        return;
    QSize size;
    switch (kind_) {
    case GraphicKind::Bitmap: size = qtHeaderSize(bytes_, "BMP"); break;
    case GraphicKind::Icon: size = qtHeaderSize(bytes_, "ICO"); break;
    case GraphicKind::Jpeg: size = jpegSize(bytes_); break;
    case GraphicKind::Metafile:
        metafileSize(bytes_, width_, height_);
        return;
    }
    if (withinBounds(size)) {
        width_ = size.width();
        height_ = size.height();
    }
}

int Graphic::width() const
{
    readSize();
    return width_;
}

int Graphic::height() const
{
    readSize();
    return height_;
}

// A metafile is never drawable, even when its header gives a size.
bool Graphic::drawable() const
{
    return kind_ != GraphicKind::Metafile && width() > 0 && height() > 0;
}

// Asking for the resolution decodes the whole image through image(), then reads image_, which that
// call has filled.
double Graphic::dotsPerInchX() const
{
    return image().isNull() ? 96.0 : dotsPerInch(image_.dotsPerMeterX());
}

double Graphic::dotsPerInchY() const
{
    return image().isNull() ? 96.0 : dotsPerInch(image_.dotsPerMeterY());
}

bool Graphic::monochrome() const
{
    if (kind_ != GraphicKind::Bitmap)
        return false;  // asked first: only a bitmap is worth decoding for it
    const QImage::Format format = image().format();
    return format == QImage::Format_Mono || format == QImage::Format_MonoLSB;
}

const QImage& Graphic::image() const
{
    decode();
    return image_;
}

// Resets the decode cache and the size cache together; every change to bytes_ must call it.
void Graphic::invalidate()
{
    decoded_ = false;
    image_ = QImage();
    sized_ = false;
    width_ = height_ = 0;
}

// Passing 0x0 skips scaling and decodes at full size. drawable() runs first so out-of-bounds
// headers are refused before any decoding.
QImage Graphic::decodeAt(int width, int height) const
{
    if (!drawable())
        return {};
    switch (kind_) {
    case GraphicKind::Bitmap: return decodeWithQt(bytes_, "BMP", QSize(width, height));
    case GraphicKind::Icon: return decodeWithQt(bytes_, "ICO", QSize(width, height));
    case GraphicKind::Jpeg: return decodeJpeg(bytes_, width, height);
    case GraphicKind::Metafile: break;
    }
    return {};
}

// decoded_ is set before decoding, so an image that fails to decode stays null and is not retried
// on every call.
void Graphic::decode() const
{
    if (decoded_)
        return;
    decoded_ = true;
    image_ = decodeAt(0, 0);
}

// For example, with 1000x800 already decoded, a request for 600x500 reuses it (1000 <= 1200 and
// 800 <= 1000). A request for 400x300 decodes afresh at the smaller scale.
QImage Graphic::imageFor(int width, int height) const
{
    if (width <= 0 || height <= 0 || !drawable())
        return {};
    // The whole image, once decoded, serves while it is at most twice the size.
    if (decoded_ && (image_.isNull() || (image_.width() <= 2 * width && image_.height() <= 2 * height)))
        return image_;
    return decodeAt(width, height);
}

} // namespace graphics
