#include "qrpicture.h"

#include "platform/gbk.h"

#include <QFileInfo>
#include <QImageReader>

#include <zbar.h>

#include <algorithm>
#include <memory>
#include <vector>

// zbar's C interface, declared in a namespace of its own for C++.
using namespace zbar;

namespace {

// A photograph from a phone is at most a few tens of megabytes; anything
// larger is not a picture of one code and would only fill the memory.
constexpr qint64 kMostFileBytes = 100LL << 20;
constexpr qint64 kMostPixels = 60'000'000;
// Codes are found as well in a picture this size, and much quicker.
constexpr int kScanSide = 2400;

const char* const kTooManyPixels = "图片太大（超过六千万像素），请截取二维码所在的部分。";

QrPictureReading refused(const char* utf8)
{
    return {{}, platform::utf8ToGbk(utf8)};
}

// Control characters other than line breaks and tabs print as nothing.
bool printable(std::string_view utf8)
{
    for (unsigned char c : utf8)
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F)
            return false;
    return true;
}

// The code's bytes as text: UTF-8 as most encoders write it, or GB 18030 as
// older Chinese encoders do; anything else is data, not text.
bool asText(const std::string& bytes, std::string& gbk)
{
    if (platform::invalidUtf8At(bytes) == std::string::npos) {
        if (!printable(bytes))
            return false;
        gbk = platform::utf8ToGbk(bytes);
        return true;
    }
    if (platform::invalidGbkAt(bytes) == std::string::npos && printable(platform::gbkToUtf8(bytes))) {
        gbk = bytes;
        return true;
    }
    return false;
}

struct ScannerDeleter {
    void operator()(zbar_image_scanner_t* scanner) const { zbar_image_scanner_destroy(scanner); }
};
struct ImageDeleter {
    void operator()(zbar_image_t* image) const { zbar_image_destroy(image); }
};

} // namespace

QrPictureReading ReadQrPicture(const QImage& picture)
{
    if (picture.isNull())
        return refused("这不是图片，读不出二维码。");
    if (qint64(picture.width()) * picture.height() > kMostPixels)
        return refused(kTooManyPixels);
    QImage gray = picture.convertToFormat(QImage::Format_Grayscale8);
    if (gray.width() > kScanSide || gray.height() > kScanSide)
        gray = gray.scaled(kScanSide, kScanSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // zbar wants the rows packed.
    std::vector<unsigned char> pixels(std::size_t(gray.width()) * std::size_t(gray.height()));
    for (int y = 0; y < gray.height(); ++y)
        std::copy_n(gray.constScanLine(y), gray.width(), pixels.begin() + std::ptrdiff_t(y) * gray.width());

    const std::unique_ptr<zbar_image_scanner_t, ScannerDeleter> scanner(zbar_image_scanner_create());
    const std::unique_ptr<zbar_image_t, ImageDeleter> image(zbar_image_create());
    if (!scanner || !image)
        return refused("读二维码时内存不够。");
    zbar_image_scanner_set_config(scanner.get(), ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    zbar_image_scanner_set_config(scanner.get(), ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1);
    // The bytes as stored: whether they are text is decided here, not guessed.
    zbar_image_scanner_set_config(scanner.get(), ZBAR_QRCODE, ZBAR_CFG_BINARY, 1);
    zbar_image_set_format(image.get(), zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image.get(), unsigned(gray.width()), unsigned(gray.height()));
    zbar_image_set_data(image.get(), pixels.data(), pixels.size(), nullptr);
    if (zbar_scan_image(scanner.get(), image.get()) < 0)
        return refused("读二维码时出错。");

    std::vector<std::string> codes;
    for (const zbar_symbol_t* symbol = zbar_image_first_symbol(image.get()); symbol;
         symbol = zbar_symbol_next(symbol)) {
        if (zbar_symbol_get_type(symbol) != ZBAR_QRCODE)
            continue;
        std::string bytes(zbar_symbol_get_data(symbol), zbar_symbol_get_data_length(symbol));
        if (std::find(codes.begin(), codes.end(), bytes) == codes.end())
            codes.push_back(std::move(bytes));
    }
    if (codes.empty())
        return refused("图片里找不到二维码。请用清楚、完整的二维码图片。");
    if (codes.size() > 1)
        return refused("图片里有不止一个二维码，请截取要印的那一个。");
    QrPictureReading reading;
    if (!asText(codes.front(), reading.text))
        return refused("这个二维码里存的不是文字，纸样上印不出同样的码。");
    if (reading.text.empty())
        return refused("这个二维码是空的。");
    return reading;
}

QrPictureReading ReadQrPictureFile(const QString& fileName)
{
    const QFileInfo info(fileName);
    if (!info.isFile())
        return refused("找不到这个图片文件。");
    if (info.size() > kMostFileBytes)
        return refused("图片文件太大（超过 100 MB），请截取二维码所在的部分。");
    QImageReader reader(fileName);
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > kMostPixels)
        return refused(kTooManyPixels);
    const QImage picture = reader.read();
    if (picture.isNull())
        return refused("这个文件不是能读的图片，读不出二维码。");
    return ReadQrPicture(picture);
}
