// Fitting the typed texts into the sheet: a text that does not fit its place
// at the template's size is printed smaller (the advertisement may break into
// two lines) on this sheet only; below a legible size it is refused. A QR
// code, when one is typed, takes the right of the upper frame first.
#pragma once

#include "stickercode.h"

#include "graphics/font.h"

#include <cstdint>
#include <string>
#include <vector>

class TKSReport;

// The fields of the main window, in their order.
enum class StickerField { Ad, Address, Phone, QR };

// The field's caption in the window ("广告内容", "地址", "联系电话",
// "二维码"; GBK).
std::string StickerFieldCaption(StickerField field);

// The texts as typed into the fields (GBK); an empty qr: no code.
struct StickerTexts {
    std::string ad, address, phone, qr;
};

// How one text object of the template prints on this sheet.
struct StickerObjectFit {
    std::string object;  // the template object's name
    int pointSize = 0;
    bool wrap = false;   // broken into lines at word boundaries
};

// The plan for one sheet. A refused field's objects are planned at their
// smallest size, so a picture of the sheet shows what does not fit.
struct StickerFit {
    StickerCode code;  // none when the field is empty or refused
    std::vector<StickerObjectFit> changes;  // only objects whose font differs from the template
    std::vector<StickerField> refused;
    // When the code's room is what refuses the advertisement (it would fit
    // without the code): how many of its characters fit beside the code;
    // -1 otherwise.
    int adRoomBesideCode = -1;
    bool Refused() const { return !refused.empty(); }
    // The message naming the first refused field (GBK); empty when none.
    std::string RefusalText() const;
};

// The smallest point sizes a field's objects may be printed at: the tear-off
// strips keep characters of at least 14 pixels, the advertisement of 32.
inline constexpr int kMinStripPoints = 11;        // 15 pixels
inline constexpr int kMinAdPoints = 24;           // 32 pixels
inline constexpr int kMinTextLinePoints = 15;     // address and phone lines: 20 pixels

// Plans how the typed texts fit the report's sticker template, beside the
// code when there is one. Objects whose text fits at the template's size are
// left out of the plan, so a sheet without a code whose texts all fit is
// prepared exactly as the template describes it.
StickerFit PlanStickerFit(TKSReport& report, const StickerTexts& typed);

// Applies a plan to the report's template for as long as it lives (the
// prepare and any preparing again while the preview is open), then gives the
// objects their template fonts, options and widths back and takes the code
// away. Objects are found by name each time, since preparing reloads the
// template.
class StickerFitScope {
public:
    StickerFitScope(TKSReport& report, const StickerFit& fit);
    ~StickerFitScope();
    StickerFitScope(const StickerFitScope&) = delete;
    StickerFitScope& operator=(const StickerFitScope&) = delete;

private:
    struct Saved {
        std::string object;
        graphics::Font font;
        std::uint32_t flags = 0;
    };
    TKSReport& report_;
    StickerCodeScope code_;  // made first, undone last
    std::vector<Saved> saved_;
};
