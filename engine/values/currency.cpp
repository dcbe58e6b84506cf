// Exact conversions into the fixed-point currency type: a double's whole
// part and fraction are scaled apart (scaling the whole value in floating
// point loses the last digits near the currency limit), decimal texts are
// read digit by digit.
#include "values/variant.h"
#include "values/variant_detail.h"

#include <cmath>
#include <limits>

namespace values {

namespace {

constexpr std::int64_t kMaxScaled = std::numeric_limits<std::int64_t>::max();

// whole * 10000 + fraction (fraction in -9999 .. 9999); nullopt on overflow.
std::optional<std::int64_t> combine(std::int64_t whole, std::int64_t fraction)
{
    std::int64_t scaled = 0;
    if (__builtin_mul_overflow(whole, Currency::kScale, &scaled) || __builtin_add_overflow(scaled, fraction, &scaled))
        return std::nullopt;
    return scaled;
}

std::optional<std::int64_t> scaledOf(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double whole = std::trunc(value);
    if (std::fabs(whole) > double(kMaxScaled / Currency::kScale) + 1)
        return std::nullopt;
    // value - whole is exact; the default rounding mode rounds ties to even.
    const double fraction = std::nearbyint((value - whole) * double(Currency::kScale));
    return combine(static_cast<std::int64_t>(whole), static_cast<std::int64_t>(fraction));
}

} // namespace

Currency Currency::fromDouble(double value)
{
    const auto scaled = scaledOf(value);
    if (!scaled)
        detail::throwConversionOverflow(varDouble, varCurrency);
    return Currency{*scaled};
}

std::optional<Currency> Currency::fromDecimalText(std::string_view text, char decimalSeparator)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Digits accumulate as a negative number: -2^63 has no positive twin.
    std::int64_t whole = 0, fraction = 0;
    int digits = 0, decimals = 0;
    bool afterSeparator = false, roundUp = false, tie = false, beyondTie = false;
    for (char c : text) {
        if (c == decimalSeparator && !afterSeparator) {
            afterSeparator = true;
            continue;
        }
        if (c < '0' || c > '9')
            return std::nullopt;
        const int digit = c - '0';
        ++digits;
        if (!afterSeparator) {
            if (__builtin_mul_overflow(whole, 10, &whole) || __builtin_sub_overflow(whole, digit, &whole))
                return std::nullopt;
        } else if (decimals < 4) {
            fraction = fraction * 10 - digit;
            ++decimals;
        } else if (decimals == 4) {
            roundUp = digit > 5;
            tie = digit == 5;
            ++decimals;
        } else if (digit != 0) {
            beyondTie = true;
        }
    }
    if (digits == 0)
        return std::nullopt;
    for (; decimals < 4; ++decimals)
        fraction *= 10;
    auto scaled = combine(whole, fraction);
    if (!scaled)
        return std::nullopt;
    // Ties to even, as for doubles.
    if (roundUp || (tie && (beyondTie || *scaled % 2 != 0)))
        if (__builtin_sub_overflow(*scaled, 1, &*scaled))
            return std::nullopt;
    if (!negative) {
        if (*scaled == std::numeric_limits<std::int64_t>::min())
            return std::nullopt;
        *scaled = -*scaled;
    }
    return Currency{*scaled};
}

} // namespace values
