// Sheets kept for reuse, in the user's settings store.
#include "savedsheets.h"

#include "platform/gbk.h"
#include "platform/qtext.h"
#include "platform/settings.h"

#include <QString>

#include <algorithm>

namespace {

// Each kept sheet is a subkey of this key, named by SavedSheetKeyPart of its name, so listing the
// subkeys lists the sheets.
const char* const kSheetsKey = "Software\\Marrowind\\Tabellomatics\\Tearvello\\Sheets";
// The value names of the four texts; ReadSavedSheet and WriteSavedSheet both take them by index in
// the order ad, address, phone, QR, so this order must match theirs.
const char* const kTextNames[] = {"Ad", "Address", "Phone", "QR"};

std::string sheetKey(const std::string& name)
{
    return std::string(kSheetsKey) + "\\" + SavedSheetKeyPart(name);
}

bool isPlain(unsigned char c)
{
    // Only ASCII letters and digits pass through as they are; every other byte, including each
    // byte of a GBK character (0x80 and up), is escaped.
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Only upper-case hex digits are read, the ones SavedSheetKeyPart writes, so a key part holding
// "%c4" is not taken as a name.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::string TidySavedSheetName(const std::string& name)
{
    // Qt knows the wide blank of Chinese input as well as the narrow one.
    return platform::fromQString(platform::toQString(name).trimmed());
}

std::string SavedSheetNameProblem(const std::string& tidyName)
{
    if (tidyName.empty())
        return platform::utf8ToGbk("请写一个名字。");
    // charCount counts characters, not bytes, so a name of 40 Chinese characters (80 GBK bytes) is
    // still taken.
    if (platform::charCount(tidyName) > kSavedSheetNameMost)
        return platform::utf8ToGbk("名字太长，最多 ") + std::to_string(kSavedSheetNameMost) + platform::utf8ToGbk(" 个字。");
    return {};
}

std::string SavedSheetKeyPart(const std::string& name)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string part;
    // A byte becomes at most three characters ("%XX"), so the string never has to grow.
    part.reserve(name.size() * 3);
    for (const char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (isPlain(c)) {
            part += ch;
        } else {
            part += '%';
            // For example the byte 0xC4 gives digits[0xC] and digits[4], i.e. "%C4"; a space
            // (0x20) gives "%20".
            part += digits[c >> 4];
            part += digits[c & 0xF];
        }
    }
    return part;
}

std::optional<std::string> SavedSheetNameOfKeyPart(const std::string& part)
{
    std::string name;
    for (std::size_t i = 0; i < part.size(); ++i) {
        const auto c = static_cast<unsigned char>(part[i]);
        if (isPlain(c)) {
            name += part[i];
            continue;
        }
        // Any byte that is not a letter, digit or '%', or a '%' without two characters after it,
        // rejects the whole part: for "AB%4", i is 2 and i + 2 is 4, not below the size 4.
        if (c != '%' || i + 2 >= part.size())
            return std::nullopt;
        const int high = hexValue(part[i + 1]);
        const int low = hexValue(part[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        name += static_cast<char>(high * 16 + low);
        // Skips the two hex digits; the loop's own step then moves past the second.
        i += 2;
    }
    // An empty key part would give an empty name, which SavedSheetNameProblem never lets be kept.
    if (name.empty())
        return std::nullopt;
    return name;
}

std::vector<std::string> SavedSheetNames()
{
    std::vector<std::string> names;
    for (const std::string& part : platform::Settings::userStore().subKeys(kSheetsKey))
        if (std::optional<std::string> name = SavedSheetNameOfKeyPart(part))
            names.push_back(std::move(*name));
    // Each name is turned into a QString once, not in every comparison, and its GBK bytes travel
    // beside it, so the sorted result holds the stored names unchanged.
    std::vector<std::pair<QString, std::string>> byText;
    byText.reserve(names.size());
    for (std::string& name : names)
        byText.emplace_back(platform::toQString(name), std::move(name));
    std::sort(byText.begin(), byText.end(),
              [](const auto& a, const auto& b) { return QString::localeAwareCompare(a.first, b.first) < 0; });
    names.clear();
    for (auto& entry : byText)
        names.push_back(std::move(entry.second));
    return names;
}

bool SavedSheetExists(const std::string& name)
{
    return platform::Settings::userStore().keyExists(sheetKey(name));
}

std::optional<StickerTexts> ReadSavedSheet(const std::string& name)
{
    const platform::Settings store = platform::Settings::userStore();
    const std::string key = sheetKey(name);
    // The key's existence alone makes a sheet; values missing under it are read as empty texts.
    if (!store.keyExists(key))
        return std::nullopt;
    return StickerTexts{store.readString(key, kTextNames[0]), store.readString(key, kTextNames[1]),
                        store.readString(key, kTextNames[2]), store.readString(key, kTextNames[3])};
}

void WriteSavedSheet(const std::string& name, const StickerTexts& texts)
{
    platform::Settings store = platform::Settings::userStore();
    const std::string key = sheetKey(name);
    // Deleting first drops any other values the key held, so the sheet afterwards holds just these
    // four texts.
    store.deleteKey(key);
    const std::string* const values[] = {&texts.ad, &texts.address, &texts.phone, &texts.qr};
    for (std::size_t i = 0; i < std::size(values); ++i)
        store.writeString(key, kTextNames[i], *values[i]);
    store.flush();
}

void RemoveSavedSheet(const std::string& name)
{
    platform::Settings store = platform::Settings::userStore();
    store.deleteKey(sheetKey(name));
    store.flush();
}

void RenameSavedSheet(const std::string& from, const std::string& to)
{
    // With equal names the write and then the removal would hit the same key and lose the sheet.
    if (from == to)
        return;
    const std::optional<StickerTexts> texts = ReadSavedSheet(from);
    // A sheet that is not kept under the old name still gives one of four empty texts under the
    // new name.
    WriteSavedSheet(to, texts.value_or(StickerTexts{}));
    RemoveSavedSheet(from);
}
