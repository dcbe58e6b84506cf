// The QR code a sheet may carry: its size from the distance it is read at,
// its place in the upper frame, and the room it leaves the text lines there.
#pragma once

#include "objects/barcode_symbol.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

class TKSReport;

// How large a module is printed. The common rule of thumb reads a code from
// ten times its width; it was made for a 25-module code and the cameras of
// its time, i.e. 4 mm a module at one metre. A phone of today scans from a
// video frame of at least 1080 x 1920 pixels across a field of about 65
// degrees: at one metre that is 1.5 camera pixels a millimetre, so a 2 mm
// module gets the three pixels decoders want. Every code is printed at
// 2 mm a module (a 25-module code: 50 mm, read from 1 m, i.e. 20:1).
inline constexpr int kCodeModuleMicrons = 2000;
// The standard's clear margin around a QR code, in modules.
inline constexpr int kCodeQuietModules = 4;
// About 15 % of the symbol may be soiled or torn and it still reads.
inline constexpr TKSQRLevel kCodeLevel = ksqlM;
// The object's name on the prepared sheet.
inline constexpr const char* kCodeObjectName = "QRCode1";

// The code of one sheet, in the template's units (thousandths of a
// millimetre, from the printable area's corner as the template's objects).
struct StickerCode {
    std::string text;  // GBK, as encoded; empty: the sheet has no code
    int modules = 0;   // across the symbol, without its quiet zone
    int left = 0, top = 0, side = 0;  // the square of the symbol and its quiet zone

    bool Present() const { return !text.empty(); }
};

// The typed text without the spaces around it (GBK): a link pasted with a
// space after it is the same link, and a field of spaces carries nothing.
std::string CodeText(const std::string& typed);

// The code for a typed text, placed at the right of the upper frame and
// centred between its lines; no code for a blank text; nullopt when the text
// is too long for a code of this size to stand inside the frame.
std::optional<StickerCode> PlanStickerCode(TKSReport& report, const std::string& typed);

// Puts a planned code on the report's template for as long as it lives and
// narrows the text lines beside it so that they end where its quiet zone
// begins; afterwards the template is as before. Objects are found by name
// each time, since preparing reloads the template.
class StickerCodeScope {
public:
    StickerCodeScope(TKSReport& report, const StickerCode& code);
    ~StickerCodeScope();
    StickerCodeScope(const StickerCodeScope&) = delete;
    StickerCodeScope& operator=(const StickerCodeScope&) = delete;

private:
    TKSReport& report_;
    std::vector<std::pair<std::string, int>> widths_;  // narrowed objects' template widths
    bool placed_ = false;
};
