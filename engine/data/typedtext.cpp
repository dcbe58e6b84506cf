// Typed values of data-file texts: integers, decimals, ISO dates and date-times.
#include "data/typedtext.h"

#include "values/variant_date.h"

#include <charconv>
#include <optional>

namespace data {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Digits [from, to) of `text` as a number; nothing when any is not a digit.
std::optional<int> digits(std::string_view text, std::size_t from, std::size_t count)
{
    // Reads `count` digits starting at `from`; a range past the end gives nothing instead of
    // reading out of bounds.
    if (from + count > text.size())
        return std::nullopt;
    int value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        if (!isDigit(text[i]))
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// yyyy-mm-dd, optionally followed by a blank or "T" and hh:nn[:ss[.zzz]].
std::optional<double> isoDate(std::string_view text)
{
    // Only lengths 10 (a date), 16 (minutes), 19 (seconds) and 23 (milliseconds) can pass in the
    // end; text[10] is read only once the size is at least 16.
    if (text.size() != 10 && (text.size() < 16 || (text[10] != ' ' && text[10] != 'T')))
        return std::nullopt;
    auto year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
    if (!year || !month || !day || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    std::optional<double> date = values::tryEncodeDate(*year, *month, *day);
    // When tryEncodeDate gives nothing, the whole text fails even if a valid time follows.
    if (!date || text.size() == 10)
        return date;
    auto hour = digits(text, 11, 2), minute = digits(text, 14, 2);
    if (!hour || !minute || text[13] != ':')
        return std::nullopt;
    int second = 0, msec = 0;
    if (text.size() > 16) {
        auto s = digits(text, 17, 2);
        if (text[16] != ':' || !s)
            return std::nullopt;
        second = *s;
        if (text.size() > 19) {
            auto z = digits(text, 20, 3);
            // Exactly three fraction digits are needed, so "2024-03-01 08:30:15.5" is refused.
            if (text[19] != '.' || !z || text.size() != 23)
                return std::nullopt;
            msec = *z;
        }
    }
    std::optional<double> time = values::tryEncodeTime(*hour, *minute, second, msec);
    if (!time)
        return std::nullopt;
    return *date + *time;
}

// -?(0|[1-9][0-9]*) with at most 18 digits.
bool isWholeNumber(std::string_view text)
{
    std::size_t i = text.starts_with('-') ? 1 : 0;
    const std::size_t count = text.size() - i;
    // "007" fails on its leading zero while "-0" passes; 18 digits always fit in 64 bits.
    if (count == 0 || count > 18 || (text[i] == '0' && count > 1))
        return false;
    for (; i < text.size(); ++i)
        if (!isDigit(text[i]))
            return false;
    return true;
}

// -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)? with a fraction or an exponent.
bool isDecimal(std::string_view text)
{
    std::size_t i = text.starts_with('-') ? 1 : 0;
    const std::size_t intStart = i;
    while (i < text.size() && isDigit(text[i]))
        ++i;
    const std::size_t intDigits = i - intStart;
    // The short-circuit reads text[intStart] only when at least one digit was found.
    if (intDigits == 0 || (text[intStart] == '0' && intDigits > 1))
        return false;
    bool more = false;
    if (i < text.size() && text[i] == '.') {
        const std::size_t fracStart = ++i;
        while (i < text.size() && isDigit(text[i]))
            ++i;
        if (i == fracStart)
            return false;
        more = true;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        const std::size_t expStart = i;
        while (i < text.size() && isDigit(text[i]))
            ++i;
        if (i == expStart)
            return false;
        more = true;
    }
    // "12" has neither a fraction nor an exponent and is left to isWholeNumber; "1.5x" fails
    // because i stops before the end.
    return more && i == text.size();
}

} // namespace

values::Variant dateTextValue(std::string text)
{
    // The size and first-digit test is a cheap filter before the full parse.
    if (text.size() >= 10 && isDigit(text[0]))
        if (std::optional<double> date = isoDate(text))
            return values::Variant::fromDate(*date);
    return values::Variant(std::move(text));
}

values::Variant typedTextValue(std::string text)
{
    if (text.empty())
        return values::Variant(std::move(text));
    const char c = text[0];
    if (!isDigit(c) && c != '-')
        return values::Variant(std::move(text));
    // Example: "3000000000" is whole but beyond INT32_MAX, so it becomes a long long; "-7" fits
    // and becomes an int.
    if (isWholeNumber(text)) {
        std::int64_t value = 0;
        std::from_chars(text.data(), text.data() + text.size(), value);
        if (value >= INT32_MIN && value <= INT32_MAX)
            return values::Variant(static_cast<int>(value));
        return values::Variant(static_cast<long long>(value));
    }
    if (isDecimal(text)) {
        double value = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // A decimal beyond double's range, such as "1e999", makes from_chars report an error, so
        // the text stays text.
        if (error == std::errc() && end == text.data() + text.size())
            return values::Variant::fromData(value);
        return values::Variant(std::move(text));
    }
    // Dates arrive here: in "2024-03-01" a '-' follows the digits, so the text is neither whole
    // nor decimal.
    return dateTextValue(std::move(text));
}

} // namespace data
