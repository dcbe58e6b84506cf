// Encoding through libzint: the data checks libzint leaves loose (lengths that
// it would pad or read as another symbology, letters it would upper-case), its
// errors in words, and its vector output turned into module rectangles.
#include "objects/barcode_symbol.h"

#include "platform/gbk.h"

#include <zint.h>

#include <algorithm>
#include <memory>
#include <new>

namespace {

struct SymbolDeleter {
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};
using SymbolPtr = std::unique_ptr<zint_symbol, SymbolDeleter>;

bool isMatrix(int symbology)
{
    return symbology == ksbcQRCode || symbology == ksbcDataMatrix || symbology == ksbcPDF417;
}

bool allDigits(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The data as the message quotes it: at most 40 characters, whole GBK
// characters, and none of the bytes that are no character (the message would
// carry them on as garbage).
std::string quoted(std::string_view text)
{
    const std::size_t invalid = platform::invalidGbkAt(text);
    const bool cut = invalid != std::string_view::npos;
    if (cut)
        text = text.substr(0, invalid);
    std::size_t end = 0;
    for (int count = 0; end < text.size() && count < 40; ++count)
        end += platform::charLength(text, end);
    std::string shown(text.substr(0, end));
    if (end < text.size() || cut)
        shown += platform::utf8ToGbk("…");
    return shown;
}

[[noreturn]] void refuse(int symbology, std::string_view text, const std::string& reasonUtf8)
{
    throw EKSBarCodeError(SymbologyName(symbology) + platform::utf8ToGbk(" 不能编码“") + quoted(text) +
                          platform::utf8ToGbk("”：" + reasonUtf8));
}

// EAN and UPC take the digits without or with their check digit. libzint would
// pad shorter input with zeros and read 7 digits as EAN-8 whatever was asked.
void checkRetailDigits(int symbology, std::string_view text, std::size_t digits)
{
    if (!allDigits(text) || (text.size() != digits && text.size() != digits + 1))
        refuse(symbology, text,
               "要 " + std::to_string(digits) + " 位数字，或连校验位 " + std::to_string(digits + 1) + " 位");
}

// What libzint would silently change or misread is refused here; the rest it checks itself.
void checkData(int symbology, std::string_view text)
{
    if (text.empty())
        refuse(symbology, text, "没有数据");
    // A cut character or a stray byte is no text any symbol could carry:
    // refused, never encoded as a replacement character.
    if (const std::size_t at = platform::invalidGbkAt(text); at != std::string_view::npos)
        refuse(symbology, text, "第 " + std::to_string(at + 1) + " 个字节起不是字符");
    switch (symbology) {
    case ksbcEAN13: checkRetailDigits(symbology, text, 12); break;
    case ksbcEAN8: checkRetailDigits(symbology, text, 7); break;
    case ksbcUPCA: checkRetailDigits(symbology, text, 11); break;
    case ksbcCode39: {
        constexpr std::string_view allowed = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ -.$/+%";
        if (text.find_first_not_of(allowed) != std::string_view::npos)
            refuse(symbology, text, "只能编码数字、大写字母、空格和 - . $ / + %");
        break;
    }
    case ksbcCode128:
        if (!isAscii(text))
            refuse(symbology, text, "只能编码 ASCII 字符（不能编码汉字）");
        break;
    default: break;
    }
}

int zintSymbology(int symbology, std::size_t length)
{
    switch (symbology) {
    case ksbcQRCode: return BARCODE_QRCODE;
    case ksbcCode128: return BARCODE_CODE128;
    case ksbcEAN13: return length == 13 ? BARCODE_EANX_CHK : BARCODE_EANX;
    case ksbcEAN8: return length == 8 ? BARCODE_EANX_CHK : BARCODE_EANX;
    case ksbcUPCA: return length == 12 ? BARCODE_UPCA_CHK : BARCODE_UPCA;
    case ksbcCode39: return BARCODE_CODE39;
    case ksbcDataMatrix: return BARCODE_DATAMATRIX;
    case ksbcPDF417: return BARCODE_PDF417;
    default: return 0;
    }
}

std::string zintReason(int symbology, int level, int code, std::size_t bytes)
{
    switch (code) {
    case ZINT_ERROR_TOO_LONG:
        if (symbology == ksbcQRCode)
            return std::string("数据太长（") + std::to_string(bytes) + " 字节），纠错等级 " + "LMQH"[level] +
                   " 的 QR 码放不下";
        return "数据太长（" + std::to_string(bytes) + " 字节）";
    case ZINT_ERROR_INVALID_CHECK: return "校验位不对";
    case ZINT_ERROR_INVALID_DATA: return "含有这种条码不能编码的字符";
    default: return "编码失败（libzint 错误 " + std::to_string(code) + "）";
    }
}

bool moduleSet(const zint_symbol& s, int row, int column)
{
    return ((s.encoded_data[row][column >> 3] >> (column & 7)) & 1) != 0;
}

void takeVector(const zint_symbol& s, TKSBarSymbol& out)
{
    const zint_vector& v = *s.vector;
    out.width = v.width;
    out.height = v.height;
    double mainBottom = v.height;
    for (const zint_vector_rect* r = v.rectangles; r; r = r->next) {
        out.bars.push_back({r->x, r->y, r->width, r->height});
        mainBottom = std::min<double>(mainBottom, r->y + r->height);
    }
    // Guard bars reach lower than the others: the shortest bar ends where the bars stretch to.
    if (!out.matrix)
        out.barHeight = out.bars.empty() ? 0 : mainBottom;
    for (const zint_vector_string* t = v.strings; t; t = t->next)
        out.labels.push_back({platform::utf8ToGbk(reinterpret_cast<const char*>(t->text)), t->x, t->y, t->fsize,
                              t->halign});
    for (int row = 0; row < s.rows; ++row) {
        std::string line(static_cast<std::size_t>(s.width), '0');
        for (int column = 0; column < s.width; ++column)
            if (moduleSet(s, row, column))
                line[static_cast<std::size_t>(column)] = '1';
        out.modules.push_back(std::move(line));
    }
}

// libzint prints no text with two-dimensional symbols: one line under the symbol.
void addMatrixLabel(std::string_view text, TKSBarSymbol& out)
{
    std::string line(text);
    std::replace_if(line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    const double size = std::min(out.width, out.height) / 8;
    const double gap = size / 4;
    out.labels.push_back({std::move(line), out.width / 2, out.height + gap + size * 0.9, size, 0});
    out.height += gap + size * 1.2;
}

} // namespace

std::string SymbologyName(int symbology)
{
    static const char* const names[] = {"QR 码", "Code 128", "EAN-13", "EAN-8",
                                        "UPC-A", "Code 39",  "Data Matrix", "PDF417"};
    if (symbology < 0 || symbology >= kSymbologyCount)
        return platform::utf8ToGbk("条码类型 " + std::to_string(symbology));
    return platform::utf8ToGbk(names[symbology]);
}

TKSBarSymbol EncodeBarCode(const TKSBarOptions& options, std::string_view text)
{
    const int symbology = options.symbology;
    if (symbology < 0 || symbology >= kSymbologyCount)
        refuse(symbology, text, "没有这种条码类型");
    if (symbology == ksbcQRCode && (options.qrLevel < ksqlL || options.qrLevel > ksqlH))
        refuse(symbology, text, "没有纠错等级 " + std::to_string(options.qrLevel));
    checkData(symbology, text);

    const bool matrix = isMatrix(symbology);
    // Two-dimensional symbols carry text as UTF-8, declared by ECI 26 when it is not plain ASCII.
    const bool ascii = isAscii(text);
    const std::string data = matrix && !ascii ? platform::gbkToUtf8(text) : std::string(text);
    if (data.size() > ZINT_MAX_DATA_LEN)
        refuse(symbology, text, zintReason(symbology, options.qrLevel, ZINT_ERROR_TOO_LONG, data.size()));

    SymbolPtr symbol(ZBarcode_Create());
    if (!symbol)
        throw std::bad_alloc();
    zint_symbol& s = *symbol;
    s.symbology = zintSymbology(symbology, text.size());
    s.scale = 0.5f;  // vector units of one module
    s.show_hrt = options.showText ? 1 : 0;
    s.input_mode = matrix && !ascii ? UNICODE_MODE : DATA_MODE;
    if (matrix && !ascii)
        s.eci = 26;
    if (symbology == ksbcQRCode)
        s.option_1 = options.qrLevel + 1;
    // Square Data Matrix only: the rectangular sizes are read by fewer readers.
    if (symbology == ksbcDataMatrix)
        s.option_3 = DM_SQUARE;
    if (options.quietZone < 0) {
        s.output_options |= BARCODE_QUIET_ZONES;
    } else {
        s.output_options |= BARCODE_NO_QUIET_ZONES;
        s.whitespace_width = std::min(options.quietZone, 100);
        s.whitespace_height = matrix ? s.whitespace_width : 0;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    int rc = ZBarcode_Encode(&s, bytes, static_cast<int>(data.size()));
    if (rc >= ZINT_ERROR)
        refuse(symbology, text, zintReason(symbology, options.qrLevel, rc, data.size()));
    rc = ZBarcode_Buffer_Vector(&s, 0);
    if (rc >= ZINT_ERROR || !s.vector)
        refuse(symbology, text, zintReason(symbology, options.qrLevel, rc, data.size()));

    TKSBarSymbol out;
    out.matrix = matrix;
    takeVector(s, out);
    if (matrix && options.showText)
        addMatrixLabel(text, out);
    return out;
}
