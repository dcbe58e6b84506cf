// Fitting the typed texts into the sheet's text objects: the largest size at
// which a text stands whole inside its object, measured as drawing measures
// its lines; the advertisement's choice between one line and two.
#include "stickerfit.h"

#include "stickersheet.h"

#include "core/report.h"
#include "objects/memo.h"
#include "platform/gbk.h"
#include "values/textutil.h"

#include <algorithm>
#include <cmath>

namespace {

// Where each field prints. The sheet's script puts the advertisement into
// Memo1, the captioned address and phone lines into Memo2 and Memo3, and the
// bare phone number into the 28 strips Memo4 ... Memo31 (all alike).
struct Place {
    int memo;      // "Memo" + number
    int copies;    // objects of the same size and font, numbered on from it
    StickerField field;
    int minPoints;
    bool mayWrap;  // may break into lines rather than shrink much further
};

constexpr Place kPlaces[] = {
    {1, 1, StickerField::Ad, kMinAdPoints, true},
    {2, 1, StickerField::Address, kMinTextLinePoints, false},
    {3, 1, StickerField::Phone, kMinTextLinePoints, false},
    {4, 28, StickerField::Phone, kMinStripPoints, false},
};

constexpr std::uint32_t kWrapFlags = ksf::WordWrap | ksf::WordBreak;

std::string memoName(int number) { return "Memo" + std::to_string(number); }

std::string textOf(int memo, const StickerTexts& typed)
{
    switch (memo) {
    case 1: return typed.ad;
    case 2: return AddressFieldText(typed.address);
    case 3: return PhoneFieldText(typed.phone);
    default: return typed.phone;
    }
}

bool fitsAt(const TKSCustomMemoView& memo, const std::vector<std::string>& lines, int points, std::uint32_t flags)
{
    const TKSTextExtent extent = memo.MeasureText(lines, points, flags);
    const TKSTextRoom room = memo.TextRoom();
    // One line may be as tall as the template's font, which already fills
    // its object; more lines must stand inside the object together.
    return extent.Along <= room.Along && (extent.Lines <= 1 || extent.Across <= room.Across);
}

// The largest size from `most` down to `least` at which the text fits; 0 when
// not even `least` does. A text's width grows in step with its size, so one
// layout at `most` tells roughly where the answer lies: the search starts
// there and walks to the size that fits while the next one up does not,
// which is a layout or two however long the text.
int largestFitting(const TKSCustomMemoView& memo, const std::vector<std::string>& lines, int least, int most,
                   std::uint32_t flags)
{
    if (most < least)
        return 0;
    const TKSTextExtent atMost = memo.MeasureText(lines, most, flags);
    const TKSTextRoom room = memo.TextRoom();
    if (atMost.Along <= room.Along && (atMost.Lines <= 1 || atMost.Across <= room.Across))
        return most;
    int candidate = least;
    if (atMost.Along > 0 && atMost.Across > 0) {
        // The share of the room the text takes at `most`: along the line, and
        // for more than one line the area of the lines against the room's.
        double scale = double(room.Along) / atMost.Along;
        if (atMost.Lines > 1)
            scale = std::sqrt(double(room.Along) * room.Across / (double(atMost.Along) * atMost.Across));
        candidate = std::clamp(int(most * scale), least, most - 1);
    }
    if (fitsAt(memo, lines, candidate, flags)) {
        while (candidate + 1 < most && fitsAt(memo, lines, candidate + 1, flags))
            ++candidate;
        return candidate;
    }
    while (--candidate >= least)
        if (fitsAt(memo, lines, candidate, flags))
            return candidate;
    return 0;
}

struct Choice {
    int points = 0;  // 0: refused
    bool wrap = false;
};

Choice choose(const TKSCustomMemoView& memo, const std::vector<std::string>& lines, const Place& place);

TKSCustomMemoView* findMemo(TKSReport& report, int number)
{
    return dynamic_cast<TKSCustomMemoView*>(report.FindObject(memoName(number)));
}

// At the template's size, smaller, or broken into lines.
bool fitsSomehow(const TKSCustomMemoView& memo, const std::string& text, const Place& place)
{
    const std::vector<std::string> lines = splitLines(text);
    return fitsAt(memo, lines, memo.Font.size(), memo.Flags) || choose(memo, lines, place).points > 0;
}

// How many characters of a refused advertisement fit beside the code; -1
// when it does not fit without the code either, so the code is not to blame.
// Halving over the length takes a few fits whatever the length of the text.
int adRoomBesideCode(TKSReport& report, const std::string& ad, const StickerCode& code)
{
    const Place& place = kPlaces[0];
    TKSCustomMemoView* memo = findMemo(report, place.memo);
    if (!memo || !fitsSomehow(*memo, ad, place))
        return -1;
    std::vector<std::size_t> ends;  // byte offset behind each character
    for (std::size_t at = 0; at < ad.size(); at += platform::charLength(ad, at))
        ends.push_back(std::min(ad.size(), at + platform::charLength(ad, at)));
    const StickerCodeScope beside(report, code);
    int fitting = 0, tooLong = int(ends.size());
    while (tooLong - fitting > 1) {
        const int middle = fitting + (tooLong - fitting) / 2;
        (fitsSomehow(*memo, ad.substr(0, ends[std::size_t(middle) - 1]), place) ? fitting : tooLong) = middle;
    }
    return fitting;
}

Choice choose(const TKSCustomMemoView& memo, const std::vector<std::string>& lines, const Place& place)
{
    const int templatePoints = memo.Font.size();
    const int single = largestFitting(memo, lines, place.minPoints, templatePoints - 1, memo.Flags);
    const int wrapped =
        place.mayWrap ? largestFitting(memo, lines, place.minPoints, templatePoints, memo.Flags | kWrapFlags) : 0;
    // Two lines read better only when one line would be much smaller.
    if (wrapped > 0 && (single == 0 || single * 4 < wrapped * 3))
        return {wrapped, true};
    return {single, false};
}

} // namespace

std::string StickerFieldCaption(StickerField field)
{
    switch (field) {
    case StickerField::Ad: return platform::utf8ToGbk("广告内容");
    case StickerField::Address: return platform::utf8ToGbk("地址");
    case StickerField::QR: return platform::utf8ToGbk("二维码");
    case StickerField::Phone: break;
    }
    return platform::utf8ToGbk("联系电话");
}

std::string StickerFit::RefusalText() const
{
    if (refused.empty())
        return {};
    if (refused.front() == StickerField::Ad && adRoomBesideCode >= 0)
        return StickerFieldCaption(StickerField::Ad) + platform::utf8ToGbk("太长：有二维码时广告最多约 ")
               + std::to_string(adRoomBesideCode) + platform::utf8ToGbk(" 个字，请删减一些文字，或不要二维码。");
    if (refused.front() == StickerField::QR)
        return StickerFieldCaption(StickerField::QR)
               + platform::utf8ToGbk("内容太长：要在一米外用手机扫得出，框里最多放约 80 个字母或 27 个汉字，请删减一些文字。");
    return StickerFieldCaption(refused.front()) + platform::utf8ToGbk("太长，字号缩到最小也印不下，请删减一些文字。");
}

namespace {

// The text objects' sizes, measured in the room the code leaves them.
void planTextLines(TKSReport& report, const StickerTexts& typed, StickerFit& fit)
{
    const StickerCodeScope beside(report, fit.code);
    // Blanks alone show as nothing: never too long, however many were typed.
    StickerTexts shown = typed;
    for (std::string* text : {&shown.ad, &shown.address, &shown.phone})
        if (text->find_first_not_of(" \t\r\n") == std::string::npos)
            text->clear();
    for (const Place& place : kPlaces) {
        TKSCustomMemoView* memo = findMemo(report, place.memo);
        if (!memo)
            continue;
        const std::vector<std::string> lines = splitLines(textOf(place.memo, shown));
        if (fitsAt(*memo, lines, memo->Font.size(), memo->Flags))
            continue;
        Choice choice = choose(*memo, lines, place);
        if (choice.points == 0) {
            if (fit.refused.empty() || fit.refused.back() != place.field)
                fit.refused.push_back(place.field);
            // One line, cut where its place ends: drawn quickly however long
            // the text, and plainly too long.
            choice = {place.minPoints, false};
        }
        for (int i = 0; i < place.copies; ++i)
            fit.changes.push_back({memoName(place.memo + i), choice.points, choice.wrap});
    }
}

} // namespace

// The code is planned first: the text lines are measured in the room it leaves them.
StickerFit PlanStickerFit(TKSReport& report, const StickerTexts& typed)
{
    StickerFit fit;
    const std::optional<StickerCode> code = PlanStickerCode(report, typed.qr);
    if (code)
        fit.code = *code;
    planTextLines(report, typed, fit);
    if (!code)
        fit.refused.push_back(StickerField::QR);
    else if (fit.code.Present() && fit.Refused() && fit.refused.front() == StickerField::Ad)
        fit.adRoomBesideCode = adRoomBesideCode(report, typed.ad, fit.code);
    return fit;
}

StickerFitScope::StickerFitScope(TKSReport& report, const StickerFit& fit) : report_(report), code_(report, fit.code)
{
    for (const StickerObjectFit& change : fit.changes) {
        auto* memo = dynamic_cast<TKSCustomMemoView*>(report.FindObject(change.object));
        if (!memo)
            continue;
        saved_.push_back({change.object, memo->Font, memo->Flags});
        memo->Font.setSize(change.pointSize);
        if (change.wrap)
            memo->SetFlag(kWrapFlags, true);
    }
}

StickerFitScope::~StickerFitScope()
{
    for (const Saved& saved : saved_) {
        if (auto* memo = dynamic_cast<TKSCustomMemoView*>(report_.FindObject(saved.object))) {
            memo->Font = saved.font;
            memo->Flags = saved.flags;
        }
    }
}
