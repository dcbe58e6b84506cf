// Finding the texts that would print by mistake, and saying so.
#include "stickerblanks.h"

#include "platform/gbk.h"

namespace {

bool blank(const std::string& text)
{
    // Only space, tab, CR and LF count as blanks; an empty text is blank too, since npos comes
    // back.
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

} // namespace

std::string StickerHintText(StickerField field)
{
    switch (field) {
    case StickerField::Ad: return platform::utf8ToGbk("请写广告内容");
    case StickerField::Address: return platform::utf8ToGbk("请写地址");
    case StickerField::Phone: return platform::utf8ToGbk("请写电话");
    // The QR field has no hint and falls through to the empty text.
    case StickerField::QR: break;
    }
    return {};
}

StickerBlanks FindStickerBlanks(const StickerTexts& typed)
{
    StickerBlanks blanks;
    const std::pair<StickerField, const std::string*> fields[] = {
        {StickerField::Ad, &typed.ad}, {StickerField::Address, &typed.address}, {StickerField::Phone, &typed.phone}};
    for (const auto& [field, text] : fields) {
        // A text equal to its hint is listed only as a hint; an empty advertisement or address is
        // not a text of blanks, and the phone is left to noPhone.
        if (*text == StickerHintText(field))
            blanks.hints.push_back(field);
        else if (field != StickerField::Phone && !text->empty() && blank(*text))
            blanks.blanks.push_back(field);
    }
    blanks.noPhone = blank(typed.phone);
    return blanks;
}

StickerField StickerBlanks::FirstField() const
{
    // With nothing found the phone is returned as well.
    if (noPhone || (hints.empty() && blanks.empty()))
        return StickerField::Phone;
    return hints.empty() ? blanks.front() : hints.front();
}

std::string StickerBlanks::Reason() const
{
    std::string hinted;
    for (StickerField field : hints)
        hinted += (hinted.empty() ? "" : platform::utf8ToGbk("、")) + StickerFieldCaption(field);
    std::string reason;
    if (noPhone)
        reason = platform::utf8ToGbk("没有联系电话，撕下的纸条上将是空白");
    // The parts are joined by "；": no phone and an address hint give "没有联系电话，撕下的纸条上将是空白；地址还是提示文字".
    if (!hinted.empty())
        reason += (reason.empty() ? "" : platform::utf8ToGbk("；")) + hinted + platform::utf8ToGbk("还是提示文字");
    std::string empty;
    for (StickerField field : blanks)
        empty += (empty.empty() ? "" : platform::utf8ToGbk("、")) + StickerFieldCaption(field);
    if (!empty.empty())
        reason += (reason.empty() ? "" : platform::utf8ToGbk("；")) + empty + platform::utf8ToGbk("是空的，只有空格");
    return reason;
}

std::string StickerBlanks::Question() const
{
    return Reason() + platform::utf8ToGbk("，仍要打印吗？");
}
