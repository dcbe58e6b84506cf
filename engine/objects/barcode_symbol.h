// Barcode and QR code symbols encoded by libzint into dark rectangles and
// human-readable labels measured in modules, ready to be scaled onto a canvas.
#pragma once

#include "platform/error.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Stored as a Byte: the order is part of the template format.
enum TKSSymbology : std::uint8_t {
    ksbcQRCode, ksbcCode128, ksbcEAN13, ksbcEAN8, ksbcUPCA, ksbcCode39, ksbcDataMatrix, ksbcPDF417
};
inline constexpr int kSymbologyCount = ksbcPDF417 + 1;

// QR error-correction levels: about 7, 15, 25 and 30 % of the symbol may be lost.
enum TKSQRLevel : std::uint8_t { ksqlL, ksqlM, ksqlQ, ksqlH };

// Data a symbology cannot carry; the message (GBK) says which symbology and why.
class EKSBarCodeError : public platform::Error {
public:
    using platform::Error::Error;
};

struct TKSBarOptions {
    int symbology = ksbcQRCode;  // int: damaged files may hold any byte
    int qrLevel = ksqlM;
    int quietZone = -1;          // modules on each side; -1 the symbology's standard one
    bool showText = true;        // the human-readable line

    bool operator==(const TKSBarOptions&) const = default;
};

struct TKSBarRect {
    double x, y, width, height;  // modules, from the symbol's top-left corner
};

struct TKSBarLabel {
    std::string text;  // GBK
    double x;          // anchor: the centre, the left or the right end (align)
    double baseline;
    double size;       // character (em) height in modules
    int align;         // 0 centre, 1 left end at x, 2 right end at x
};

struct TKSBarSymbol {
    std::vector<TKSBarRect> bars;
    std::vector<TKSBarLabel> labels;
    double width = 0, height = 0;  // modules: quiet zones and labels included
    // Matrix and stacked symbols keep square modules. Linear symbols stretch
    // their bars (0 to barHeight) to the object's height; what lies below
    // (guard bars' descent, labels) keeps the module scale.
    bool matrix = false;
    double barHeight = 0;
    // The encoder's module grid, '1' dark, one string per row (without quiet zones).
    std::vector<std::string> modules;
};

// The symbol of a GBK text; EKSBarCodeError for data the symbology cannot
// carry (wrong characters or length, wrong check digit, too long for the level).
TKSBarSymbol EncodeBarCode(const TKSBarOptions& options, std::string_view text);

// "QR 码", "Code 128", ... (GBK).
std::string SymbologyName(int symbology);
