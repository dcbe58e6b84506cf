// The dashed tear line a sheet may carry above its strips: where to tear the
// strips' row off a board, or to cut the sheet from a roll.
#pragma once

#include <string>

class TKSReport;

// The object's name on the prepared sheet.
inline constexpr const char* kTearLineObjectName = "TearLine1";

// Puts a dashed line across the sheet just above the strips for as long as
// it lives (nothing when `present` is false); afterwards the template is as
// before. Found by name, since preparing reloads the template.
class StickerTearLineScope {
public:
    StickerTearLineScope(TKSReport& report, bool present);
    ~StickerTearLineScope();
    StickerTearLineScope(const StickerTearLineScope&) = delete;
    StickerTearLineScope& operator=(const StickerTearLineScope&) = delete;

private:
    TKSReport& report_;
    bool placed_ = false;
};
