// Display formats: preset patterns from the numbered texts, deriving the
// record from a format text, and formatting a value with it.
#include "expr/displayformat.h"

#include "expr/numberformat.h"
#include "platform/uitexts.h"
#include "values/variant_format.h"

#include <array>

namespace {

// One preset entry: the numbered text to load and the pattern to fall back on.
struct Preset {
    int textId;
    const char* builtIn;  // used when the string table has no text
};

// Each boolean preset holds the text for false, a semicolon, then the text for true, as
// formatValue reads them; the positions here are FormatIndex 0 to 3.
constexpr Preset kBooleanPresets[] = {
    {47169, "0;1"}, {47170, "No;Yes"}, {47171, "_;x"}, {47172, "False;True"},
};
// Date presets for FormatIndex 0 to 6; index 7 (CustomFormatIndex) takes the pattern text instead.
constexpr Preset kDatePresets[] = {
    {47174, "yy.mm.dd"},
    {47175, "yyyy.mm.dd"},
    {47176, "yyyy'\xC4\xEA'mm'\xD4\xC2'dd'\xC8\xD5'"},  // yyyy'年'mm'月'dd'日'
    {47177, "yyyy MM dd"},
    {47178, "yyyy/mm/dd"},
    {47179, "dddd yyyy MM dd"},
    {47180, "dddd yyyy'\xC4\xEA'M'\xD4\xC2'd'\xC8\xD5'"},  // dddd yyyy'年'M'月'd'日'
};
// Time presets for FormatIndex 0 to 3; index 4 takes the pattern text.
constexpr Preset kTimePresets[] = {
    {47181, "hh:nn:ss"}, {47182, "h:nn:ss"}, {47183, "hh:nn"}, {47184, "h:nn"},
};

// Array sizes match the preset arrays, so the template N of load ties each table to its preset
// list at compile time.
struct PresetTables {
    std::array<std::string, 4> booleans;
    std::array<std::string, 7> dates;
    std::array<std::string, 4> times;
};

// A numbered text that loads empty is replaced by the built-in pattern, so a table entry is never
// empty.
template <std::size_t N>
void load(std::array<std::string, N>& table, const Preset (&presets)[N])
{
    for (std::size_t i = 0; i < N; ++i) {
        table[i] = platform::loadText(presets[i].textId);
        if (table[i].empty())
            table[i] = presets[i].builtIn;
    }
}

// The tables are filled on the first call only; texts loaded later are not picked up by these
// presets.
const PresetTables& presets()
{
    static const PresetTables tables = [] {
        PresetTables t;
        load(t.booleans, kBooleanPresets);
        load(t.dates, kDatePresets);
        load(t.times, kTimePresets);
        return t;
    }();
    return tables;
}

// Indexes 0 to 3 build a pattern with FormatDecimals places, e.g. index 3 with 2 decimals gives
// "#,##0.00" and index 0 gives "##0.##"; every other index uses the pattern text.
std::string numberPattern(const TKSDisplayFormat& format, std::string_view pattern)
{
    std::size_t decimals = format.FormatDecimals;
    switch (format.FormatIndex) {
    case 0: return "##0." + std::string(decimals, '#');
    case 1: return "0." + std::string(decimals, '0');
    case 2: return "#,##0." + std::string(decimals, '#');
    case 3: return "#,##0." + std::string(decimals, '0');
    default: return std::string(pattern);
    }
}

// The settings are a copy, so the "/" date separator set for a pattern containing "/" applies to
// this call only.
std::string formatDateTimeValue(const values::Variant& value, std::string_view pattern)
{
    values::FormatSettings settings = values::formatSettings();
    if (pattern.find('/') != std::string_view::npos)
        settings.DateSeparator = '/';
    return values::formatDateTime(pattern, value.toDate(), settings);
}

std::string formatValue(const values::Variant& value, const TKSDisplayFormat& format, std::string_view pattern)
{
    const values::FormatSettings& locale = values::formatSettings();
    switch (format.FormatKind) {
    case ksfkNumber: {
        // A separator byte of 0 in the record means the locale's decimal separator.
        char separator = format.FormatSeparator ? format.FormatSeparator : locale.DecimalSeparator;
        return numberformat::formatNumber(numberPattern(format, pattern), value.toDouble(), separator,
                                          locale.ThousandSeparator);
    }
    case ksfkDate: {
        std::string preset = DisplayFormatPreset(ksfkDate, format.FormatIndex);
        // Indexes below 7 use a preset; 7 and above use the pattern text.
        return formatDateTimeValue(value, format.FormatIndex < 7 ? std::string_view(preset) : pattern);
    }
    case ksfkTime: {
        std::string preset = DisplayFormatPreset(ksfkTime, format.FormatIndex);
        return formatDateTimeValue(value, format.FormatIndex < 4 ? std::string_view(preset) : pattern);
    }
    case ksfkBoolean: {
        std::string preset = DisplayFormatPreset(ksfkBoolean, format.FormatIndex);
        // The preset or pattern is "false;true"; e.g. "No;Yes" with value 0 gives "No" and with 5
        // gives "Yes".
        std::string_view choices = format.FormatIndex < 4 ? std::string_view(preset) : pattern;
        std::size_t semicolon = choices.find(';');
        bool isTrue = value.toInteger() != 0;
        // Without a semicolon the whole text is shown for true and nothing for false.
        if (semicolon == std::string_view::npos)
            return isTrue ? std::string(choices) : std::string();
        return std::string(isTrue ? choices.substr(semicolon + 1) : choices.substr(0, semicolon));
    }
    // Text kind and any unknown kind show the value without a pattern.
    default:
        // A number read from data shows what was read; computed ones are
        // rounded, so that 0.1 + 0.2 shows as 0.3.
        if (value.isDataDouble())
            return values::formatExact(value.toDouble());
        // Other floating values are rounded to at most eight decimals, with trailing zeros dropped
        // by the "#" places.
        if (value.isFloat())
            return numberformat::formatNumber("0.########", value.toDouble());
        return value.toString();
    }
}

// True only for a string made of blanks; an empty string also counts, as the loop never runs.
bool isBlankText(const values::Variant& value)
{
    if (!value.isString())
        return false;
    for (char c : value.stringValue()) {
        if (c != ' ')
            return false;
    }
    return true;
}

} // namespace

// Number, time and boolean give 4, date 7, text 0; numberPattern and formatValue send these
// indexes to the pattern text.
int CustomFormatIndex(std::uint8_t kind)
{
    return kind == ksfkDate ? 7 : kind == ksfkText ? 0 : 4;
}

std::string DisplayFormatPreset(std::uint8_t kind, int index)
{
    const PresetTables& tables = presets();
    auto pick = [index](const auto& table) {
        // A negative or too large index yields an empty string instead of reading past the table.
        return index >= 0 && static_cast<std::size_t>(index) < table.size() ? table[index] : std::string();
    };
    switch (kind) {
    case ksfkBoolean: return pick(tables.booleans);
    case ksfkDate: return pick(tables.dates);
    case ksfkTime: return pick(tables.times);
    default: return {};
    }
}

bool DeriveDisplayFormat(std::string_view formatText, TKSDisplayFormat& format, std::string& pattern)
{
    // An empty text resets the record to text kind with the locale's decimal separator and clears
    // the pattern.
    if (formatText.empty()) {
        format.FormatKind = ksfkText;
        format.FormatIndex = 0;
        format.FormatSeparator = values::formatSettings().DecimalSeparator;
        pattern.clear();
        return true;
    }
    char first = formatText[0];
    if ((first >= '0' && first <= '9') || first == 'N' || first == 'n') {
        format.FormatKind = ksfkNumber;
        // A derived number format always uses "." as decimal separator; FormatDecimals is left as
        // it was.
        format.FormatSeparator = '.';
    } else if (first == 'B' || first == 'b') {
        format.FormatKind = ksfkBoolean;
    } else if (first == 'D' || first == 'd') {
        format.FormatKind = ksfkDate;
    } else if (first == 'T' || first == 't') {
        format.FormatKind = ksfkTime;
    } else {
        return false;
    }
    // The index points at the pattern entry, e.g. "N#,##0.00" gives number kind, index 4 and
    // pattern "#,##0.00".
    format.FormatIndex = static_cast<std::uint8_t>(CustomFormatIndex(format.FormatKind));
    // The first character only chooses the kind; the rest is the pattern, cut to 255 bytes by
    // platform::cutGbk.
    pattern = platform::cutGbk(std::string(formatText.substr(1)), 255);
    return true;
}

std::string FormatDisplayValue(const values::Variant& value, const TKSDisplayFormat& format,
                               std::string_view pattern)
{
    if (value.isEmpty() || value.isNull())
        return {};
    // Blank text is returned as it is, before any conversion could fail on it.
    if (isBlankText(value))
        return value.stringValue();
    // If formatting throws, the plain text is tried; if that throws as well, the result is empty.
    try {
        return formatValue(value, format, pattern);
    } catch (const std::exception&) {
        try {
            return value.toString();
        } catch (const std::exception&) {
            return {};
        }
    }
}
