// Number text of dynamic values: FloatToStr/CurrToStr output and the integer and
// floating-point text parsers. Locale-independent underneath (to_chars/from_chars).
#include "values/variant_format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace values {

FormatSettings& formatSettings()
{
    // A single process-wide object; a change made through this reference affects every call that
    // uses the default settings argument.
    static FormatSettings settings;
    return settings;
}

namespace {

std::string_view trimBlanks(std::string_view text)
{
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.remove_suffix(1);
    return text;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// -1 marks a byte that is not a hex digit, which callers then reject.
int hexValue(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<std::uint64_t> parseHexDigits(std::string_view digits)
{
    // Sixteen hex digits fill exactly 64 bits, so the shifts below cannot lose bits.
    if (digits.empty() || digits.size() > 16)
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits) {
        int h = hexValue(c);
        if (h < 0)
            return std::nullopt;
        value = value << 4 | unsigned(h);
    }
    return value;
}

// Decimal digits no larger than `limit`.
std::optional<std::uint64_t> parseDecimalDigits(std::string_view digits, std::uint64_t limit)
{
    if (digits.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits) {
        if (!isDigit(c))
            return std::nullopt;
        unsigned d = unsigned(c - '0');
        // Tests value*10 + d > limit without overflowing. With limit 2^63 the digits
        // 9223372036854775808 are accepted, but ...809 is not, because 922337203685477580 is above
        // (2^63 - 9) / 10.
        if (value > (limit - d) / 10)
            return std::nullopt;
        value = value * 10 + d;
    }
    return value;
}

} // namespace

std::optional<std::int64_t> parseInteger(std::string_view text)
{
    text = trimBlanks(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    std::optional<std::uint64_t> magnitude;
    // $ or 0x introduce hex digits, and the sign comes before them, so -$10 gives -16.
    if (!text.empty() && text[0] == '$')
        magnitude = parseHexDigits(text.substr(1));
    else if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        magnitude = parseHexDigits(text.substr(2));
    else {
        // Negative texts may reach 2^63 so that the Int64 minimum parses; positive texts stop at
        // INT64_MAX.
        const std::uint64_t limit = negative ? std::uint64_t(1) << 63 : std::uint64_t(INT64_MAX);
        magnitude = parseDecimalDigits(text, limit);
    }
    if (!magnitude)
        return std::nullopt;
    // Unsigned negation: hex texts wrap as two's complement, -2^63 stays exact.
    std::uint64_t bits = negative ? ~*magnitude + 1 : *magnitude;
    return static_cast<std::int64_t>(bits);
}

std::optional<double> parseFloat(std::string_view text, const FormatSettings& settings)
{
    text = trimBlanks(text);
    // Integer texts, hex included, take the exact Int64 path first.
    if (auto integer = parseInteger(text))
        return double(*integer);
    // Validate the Delphi float syntax, copying it with '.' as the separator.
    std::string normal;
    std::size_t i = 0;
    // A leading + is dropped because from_chars rejects it.
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        if (text[i] == '-')
            normal += '-';
        ++i;
    }
    int mantissaDigits = 0;
    for (; i < text.size() && isDigit(text[i]); ++i, ++mantissaDigits)
        normal += text[i];
    // Only the settings' decimal separator is accepted here, and it is rewritten as '.'. Both 5.
    // and .5 pass, since each has a mantissa digit.
    if (i < text.size() && text[i] == settings.DecimalSeparator) {
        normal += '.';
        for (++i; i < text.size() && isDigit(text[i]); ++i, ++mantissaDigits)
            normal += text[i];
    }
    if (mantissaDigits == 0)
        return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        normal += 'e';
        ++i;
        if (i < text.size() && (text[i] == '-' || text[i] == '+'))
            normal += text[i++];
        int exponentDigits = 0;
        for (; i < text.size() && isDigit(text[i]); ++i, ++exponentDigits)
            normal += text[i];
        if (exponentDigits == 0)
            return std::nullopt;
    }
    // Any trailing byte rejects the whole text.
    if (i != text.size())
        return std::nullopt;
    double value = 0;
    auto [end, error] = std::from_chars(normal.data(), normal.data() + normal.size(), value);
    // from_chars reports out-of-range input such as 1e400 as an error, which gives nullopt.
    if (error != std::errc() || end != normal.data() + normal.size())
        return std::nullopt;
    return value;
}

namespace {

// Significant digits (no trailing zeros) and the decimal exponent of the
// first, laid out in fixed notation or as "d.dddE-x".
std::string layOutDigits(bool negative, std::string digits, int exponent, bool scientific,
                         const FormatSettings& settings)
{
    // Trailing zeros are removed, but at least one digit always stays.
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    std::string text = negative ? "-" : "";
    if (scientific) {
        text += digits[0];
        if (digits.size() > 1)
            text += settings.DecimalSeparator + digits.substr(1);
        text += 'E';
        if (exponent < 0)
            text += '-';
        // The exponent gets no plus sign and no padding: 1.5e20 is written as 1.5E20.
        text += std::to_string(std::abs(exponent));
    } else if (exponent >= 0) {
        // Fixed notation with a non-negative exponent: digits 15 with exponent 3 are padded to
        // 1500, and 12345 with exponent 1 gives 12.345.
        std::size_t whole = std::size_t(exponent) + 1;
        if (digits.size() < whole)
            digits.append(whole - digits.size(), '0');
        text += digits.substr(0, whole);
        if (digits.size() > whole)
            text += settings.DecimalSeparator + digits.substr(whole);
    } else {
        // Negative exponent: -exponent-1 zeros follow the separator, so digits 15 with exponent -3
        // give 0.0015.
        text += '0';
        text += settings.DecimalSeparator;
        text.append(std::size_t(-exponent - 1), '0');
        text += digits;
    }
    return text;
}

// "d.ddde±x" from to_chars split into its digits and exponent.
void splitScientific(std::string_view scientific, std::string& digits, int& exponent)
{
    const std::size_t ePos = scientific.find('e');
    // Only digits are kept, which drops the sign and the decimal point.
    for (char c : scientific.substr(0, ePos))
        if (isDigit(c))
            digits += c;
    // A leading + is skipped because integer from_chars accepts only a minus sign.
    std::from_chars(scientific.data() + ePos + 1 + (scientific[ePos + 1] == '+' ? 1 : 0),
                    scientific.data() + scientific.size(), exponent);
}

} // namespace

std::string formatFloat(double value, int precision, const FormatSettings& settings)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    if (value == 0)
        return "0";
    // Clamped to 1..17 significant digits.
    precision = precision < 1 ? 1 : precision > 17 ? 17 : precision;

    // The digits rounded to `precision`.
    char buffer[64];
    // precision-1 digits after the point give precision significant digits, rounded: 123456 at
    // precision 4 becomes 1.235e+05.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, precision - 1);
    std::string digits;
    int exponent = 0;
    splitScientific(std::string_view(buffer, std::size_t(result.ptr - buffer)), digits, exponent);
    // Scientific notation is used when the exponent reaches the precision or falls below -5. The
    // value above then prints as 1.235E5, while at precision 15 it prints 123456; 0.00001 stays
    // fixed, and 0.000001 prints as 1E-6.
    return layOutDigits(value < 0, std::move(digits), exponent, exponent >= precision || exponent < -5, settings);
}

std::string formatExact(double value, const FormatSettings& settings)
{
    if (std::isnan(value) || std::isinf(value) || value == 0)
        return formatFloat(value, 15, settings);
    // Without a precision to_chars gives the fewest digits that read back as the value.
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string digits;
    int exponent = 0;
    splitScientific(std::string_view(buffer, std::size_t(result.ptr - buffer)), digits, exponent);
    // kExactFixedDigits sets the width of the fixed-notation window on both sides of the decimal
    // point.
    return layOutDigits(value < 0, std::move(digits), exponent, exponent >= kExactFixedDigits || exponent < -kExactFixedDigits,
                        settings);
}

std::string formatCurrency(std::int64_t scaled, const FormatSettings& settings)
{
    // Unsigned magnitude so that the most negative value needs no negation.
    std::uint64_t magnitude = scaled < 0 ? ~std::uint64_t(scaled) + 1 : std::uint64_t(scaled);
    std::string text = scaled < 0 ? "-" : "";
    text += std::to_string(magnitude / 10000);
    // Adding 10000 and then dropping the leading 1 pads the fraction to four digits: scaled 12500
    // gives 2500, and after the trailing zeros go the result is 1.25.
    std::string fraction = std::to_string(magnitude % 10000 + 10000).substr(1);
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    if (!fraction.empty())
        text += settings.DecimalSeparator + fraction;
    return text;
}

} // namespace values
