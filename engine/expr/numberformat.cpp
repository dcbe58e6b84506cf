// Number patterns and decimal rounding. Values are taken as their 15
// significant decimal digits first, so that rounding follows the printed
// digits rather than the binary fraction behind them.
#include "expr/numberformat.h"

#include "platform/gbk.h"
#include "values/variant_format.h"

#include <charconv>
#include <cmath>
#include <algorithm>
#include <vector>

namespace numberformat {

// Converts the value to 15 significant decimal digits with no point, read as 0.digits ×
// 10^pointPos, with trailing zeros removed. Zero and non-finite values return a default Decimal.
// Example: 1234.5 prints as "1.23450000000000e+03", which gives digits "12345" and pointPos 4.
Decimal toDecimal(double value)
{
    Decimal number;
    if (value == 0 || !std::isfinite(value))
        return number;
    number.negative = value < 0;
    char buffer[32];
    // 14 digits after the point plus the leading one make 15 significant digits. The longest text,
    // about 22 bytes, fits the buffer.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific, 14);
    std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));  // d.ddddddddddddddde+XX
    std::size_t e = text.find('e');
    number.digits.push_back(text[0]);
    // Skips the point at index 1 so the digits join into one run.
    number.digits.append(text.substr(2, e - 2));
    int exponent = 0;
    std::string_view exponentText = text.substr(e + 1);
    // std::from_chars does not accept a leading '+' for integers, so it is removed first.
    if (!exponentText.empty() && exponentText[0] == '+')
        exponentText.remove_prefix(1);
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);
    // The text reads d.ddd × 10^e, while Decimal reads 0.dddd × 10^pointPos, hence the +1.
    number.pointPos = exponent + 1;
    while (!number.digits.empty() && number.digits.back() == '0')
        number.digits.pop_back();
    return number;
}

// Keeps pointPos + decimals digits and rounds the magnitude half up, which is half away from zero
// because the sign is stored apart. Negative decimals round to tens, hundreds and so on. Example:
// digits "12345" with pointPos 2 is 12.345; decimals 2 gives keep 4, digit '5' rounds up, and the
// result is "1235", which is 12.35.
void roundDecimal(Decimal& number, int decimals)
{
    long keep = static_cast<long>(number.pointPos) + decimals;
    if (keep >= static_cast<long>(number.digits.size()))
        return;
    // Every digit lies more than one place below the kept precision, so the result is zero.
    if (keep < 0) {
        number.digits.clear();
        return;
    }
    bool roundUp = number.digits[static_cast<std::size_t>(keep)] >= '5';
    number.digits.resize(static_cast<std::size_t>(keep));
    if (roundUp) {
        long i = keep - 1;
        while (i >= 0 && number.digits[static_cast<std::size_t>(i)] == '9') {
            number.digits[static_cast<std::size_t>(i)] = '0';
            --i;
        }
        // The carry ran past the first digit. Example: 9.99 is "999" with pointPos 1; decimals 1
        // turns the digits into "00", then a leading '1' and pointPos 2 give 10. With keep 0, 0.06
        // at one decimal becomes "1" with pointPos 0, which is 0.1.
        if (i < 0) {
            number.digits.insert(number.digits.begin(), '1');
            ++number.pointPos;
        } else {
            ++number.digits[static_cast<std::size_t>(i)];
        }
    }
    // Keeps the invariant of no trailing zeros, so empty digits always mean zero.
    while (!number.digits.empty() && number.digits.back() == '0')
        number.digits.pop_back();
}

namespace {

// Rebuilds the value by parsing "0.<digits>e<pointPos>", so the double comes back from the decimal
// digits.
double toDouble(const Decimal& number)
{
    if (number.digits.empty())
        return 0;
    std::string text = (number.negative ? "-0." : "0.") + number.digits + "e" + std::to_string(number.pointPos);
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// What one section of a pattern asks for.
struct Layout {
    int intCount = 0;       // digit placeholders before the point
    int minInt = 0;         // integer digits always shown ("0" placeholders from the first one)
    int fracCount = 0;      // digit placeholders after the point
    int minFrac = 0;        // decimals always shown (up to the last "0")
    bool thousands = false;
    bool scientific = false;
    // The sign byte that follows E or e in the pattern.
    char exponentSign = '+';
    int exponentDigits = 0;
};

// An E only starts an exponent when a sign follows it. A lone E is copied as literal text.
bool isExponentAt(std::string_view section, std::size_t i)
{
    return (section[i] == 'E' || section[i] == 'e') && i + 1 < section.size()
        && (section[i + 1] == '+' || section[i + 1] == '-');
}

// Index after the literal that opens at `i` (quote included on both sides).
std::size_t skipLiteral(std::string_view section, std::size_t i)
{
    // An unclosed quote runs to the end of the section.
    std::size_t end = section.find(section[i], i + 1);
    return end == std::string_view::npos ? section.size() : end + 1;
}

// Example: "#,##0.0#" gives intCount 4, firstZero 3 and so minInt 1, fracCount 2, minFrac 1, and
// thousands true. A ',' anywhere turns on grouping.
Layout analyse(std::string_view section)
{
    Layout layout;
    bool afterPoint = false;
    int firstZero = -1;
    for (std::size_t i = 0; i < section.size();) {
        char c = section[i];
        if (c == '\'' || c == '"') {
            i = skipLiteral(section, i);
            continue;
        }
        if (isExponentAt(section, i)) {
            layout.scientific = true;
            layout.exponentSign = section[i + 1];
            i += 2;
            while (i < section.size() && section[i] == '0') {
                ++layout.exponentDigits;
                ++i;
            }
            continue;
        }
        if (c == '0' || c == '#') {
            if (afterPoint) {
                ++layout.fracCount;
                if (c == '0')
                    layout.minFrac = layout.fracCount;
            } else {
                if (c == '0' && firstZero < 0)
                    firstZero = layout.intCount;
                ++layout.intCount;
            }
        } else if (c == '.') {
            afterPoint = true;
        } else if (c == ',') {
            layout.thousands = true;
        }
        // Steps over a whole multi-byte character, so its trailing bytes are never read as
        // placeholders or separators.
        i += platform::charLength(section, i);
    }
    layout.minInt = firstZero < 0 ? 0 : layout.intCount - firstZero;
    return layout;
}

// At most three sections; a fourth ";" and what follows are ignored.
std::vector<std::string_view> splitSections(std::string_view pattern)
{
    std::vector<std::string_view> sections;
    std::size_t start = 0;
    for (std::size_t i = 0; i < pattern.size();) {
        char c = pattern[i];
        if (c == '\'' || c == '"') {
            i = skipLiteral(pattern, i);
        } else if (c == ';') {
            sections.push_back(pattern.substr(start, i - start));
            start = ++i;
            // After the third ';' the rest is dropped, so "a;b;c;d" yields three sections.
            if (sections.size() == 3)
                return sections;
        } else {
            i += platform::charLength(pattern, i);
        }
    }
    // The last section may be empty, for example after a trailing ';'.
    sections.push_back(pattern.substr(start));
    return sections;
}

// The digits of a rounded number: integer part (padded to minInt) and
// decimals (trimmed to minFrac where they end in zeros).
struct Digits {
    std::string integer;
    std::string fraction;
    bool zero = true;
};

// Integer digits past the stored ones are zeros, as in 1200 stored as "12" with pointPos 4.
// Fraction positions before the first digit, where the index is negative, are also zeros, as in
// 0.05.
Digits layoutDigits(const Decimal& number, const Layout& layout)
{
    Digits out;
    out.zero = number.digits.empty();
    for (int i = 0; i < number.pointPos; ++i)
        out.integer.push_back(i < static_cast<int>(number.digits.size()) ? number.digits[static_cast<std::size_t>(i)] : '0');
    // When pointPos <= 0 the integer is empty and gets only the '0' padding, so "#.00" prints 0.5
    // as ".50".
    if (static_cast<int>(out.integer.size()) < layout.minInt)
        out.integer.insert(0, static_cast<std::size_t>(layout.minInt) - out.integer.size(), '0');
    for (int i = 0; i < layout.fracCount; ++i) {
        int index = number.pointPos + i;
        bool inside = index >= 0 && index < static_cast<int>(number.digits.size());
        out.fraction.push_back(inside ? number.digits[static_cast<std::size_t>(index)] : '0');
    }
    while (static_cast<int>(out.fraction.size()) > layout.minFrac && out.fraction.back() == '0')
        out.fraction.pop_back();
    return out;
}

// Holds references to the Layout and Digits, so both must outlive write(). formatNumber uses it as
// a temporary inside one expression.
class SectionWriter {
public:
    SectionWriter(const Layout& layout, const Digits& digits, std::string exponent, char decimalSeparator,
                  char thousandSeparator)
        : layout_(layout), digits_(digits), exponent_(std::move(exponent)),
          decimalSeparator_(decimalSeparator), thousandSeparator_(thousandSeparator)
    {
    }

    std::string write(std::string_view section)
    {
        for (std::size_t i = 0; i < section.size();) {
            char c = section[i];
            if (c == '\'' || c == '"') {
                std::size_t closing = section.find(c, i + 1);
                if (closing == std::string_view::npos)
                    closing = section.size();
                out_.append(section.substr(i + 1, closing - i - 1));
                // An unclosed quote copies the rest of the section and stops the loop.
                i = std::min(closing + 1, section.size());
            } else if (isExponentAt(section, i)) {
                out_.append(exponent_);
                i += 2;
                while (i < section.size() && section[i] == '0')
                    ++i;
            } else if (c == '0' || c == '#') {
                placeholder();
                ++i;
            } else if (c == '.') {
                point();
                ++i;
            } else if (c == ',') {
                // Commas print nothing here. Grouping comes from flushInteger.
                ++i;
            } else {
                std::size_t length = platform::charLength(section, i);
                out_.append(section.substr(i, length));
                i += length;
            }
        }
        if (!pointSeen_)
            flushInteger(digits_.integer.size());  // a pattern without placeholders
        return std::move(out_);
    }

private:
    // A fraction placeholder past the trimmed fraction prints nothing. Zeros that "0" placeholders
    // require were already kept by layoutDigits.
    void placeholder()
    {
        if (pointSeen_) {
            if (fracIndex_ < digits_.fraction.size())
                out_.push_back(digits_.fraction[fracIndex_]);
            ++fracIndex_;
            return;
        }
        // Placeholder j shows the digit j places from the right end of the
        // pattern's integer part; the first one also shows any excess digits.
        int fromRight = layout_.intCount - 1 - intIndex_++;
        std::size_t length = digits_.integer.size();
        // Example: with "#,##0" and integer "1234567", the first placeholder has fromRight 3 and
        // flushes "1,234,". The last, with fromRight 0, flushes the rest, giving "1,234,567". '0'
        // and '#' behave alike here.
        std::size_t upTo = fromRight < static_cast<int>(length) ? length - static_cast<std::size_t>(fromRight) : 0;
        flushInteger(upTo);
    }

    void point()
    {
        // Only the first '.' acts.
        if (pointSeen_)
            return;
        flushInteger(digits_.integer.size());
        pointSeen_ = true;
        // The separator appears only when decimals remain, so "0.##" prints 5 as "5".
        if (!digits_.fraction.empty())
            out_.push_back(decimalSeparator_);
    }

    // Emits the integer digits before index `upTo` that are still pending.
    void flushInteger(std::size_t upTo)
    {
        std::size_t length = digits_.integer.size();
        for (; intEmitted_ < upTo; ++intEmitted_) {
            out_.push_back(digits_.integer[intEmitted_]);
            std::size_t right = length - 1 - intEmitted_;
            // A separator follows a digit when the count of digits to its right is a positive
            // multiple of 3.
            if (layout_.thousands && right > 0 && right % 3 == 0)
                out_.push_back(thousandSeparator_);
        }
    }

    const Layout& layout_;
    const Digits& digits_;
    std::string exponent_;
    char decimalSeparator_;
    char thousandSeparator_;
    std::string out_;
    // Integer placeholders seen so far.
    int intIndex_ = 0;
    // Integer digits already written.
    std::size_t intEmitted_ = 0;
    std::size_t fracIndex_ = 0;
    bool pointSeen_ = false;
};

// Works on a copy of the global settings, with only the decimal separator replaced.
std::string generalFormat(double value, char decimalSeparator)
{
    values::FormatSettings settings = values::formatSettings();
    settings.DecimalSeparator = decimalSeparator;
    return values::formatFloat(value, 15, settings);
}

} // namespace

// Rounds on the 15 printed digits: 2.675 becomes "2675" and rounds to 2.68, although its binary
// value is just below. Non-finite values pass through unchanged.
double roundHalfAway(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    Decimal number = toDecimal(value);
    roundDecimal(number, decimals);
    return toDouble(number);
}

std::string formatNumber(std::string_view pattern, double value, char decimalSeparator, char thousandSeparator)
{
    if (pattern.empty() || !std::isfinite(value))
        return generalFormat(value, decimalSeparator);
    std::vector<std::string_view> sections = splitSections(pattern);
    std::string_view section = sections[0];
    bool showSign = true;
    // The negative section shows no sign of its own, so the pattern supplies any it wants.
    if (value < 0 && sections.size() >= 2 && !sections[1].empty()) {
        section = sections[1];
        showSign = false;
    }
    // Zero is checked before rounding, so a value that rounds to zero stays in the first or second
    // section.
    if (value == 0 && sections.size() >= 3 && !sections[2].empty())
        section = sections[2];
    if (section.empty())
        return generalFormat(value, decimalSeparator);

    Layout layout = analyse(section);
    Decimal number = toDecimal(value);
    std::string exponent;
    if (layout.scientific) {
        int integerDigits = std::max(layout.intCount, 1);
        // Moves the point so that max(intCount, 1) digits precede it. Example: 12345 with
        // "0.00E+00" gets shift 4 and reads 1.2345, then rounds to 1.23 and prints "1.23E+04".
        int shift = number.digits.empty() ? 0 : number.pointPos - integerDigits;
        number.pointPos -= shift;
        roundDecimal(number, layout.fracCount);
        // Example: 9.996 with "0.00E+00" rounds to "1" with pointPos 2, which becomes 1.00 with
        // shift 1, printed "1.00E+01".
        if (number.pointPos > integerDigits) {  // 9.99 rounded up to 10.0
            --number.pointPos;
            ++shift;
        }
        std::string magnitude = std::to_string(std::abs(shift));
        if (static_cast<int>(magnitude.size()) < layout.exponentDigits)
            magnitude.insert(0, static_cast<std::size_t>(layout.exponentDigits) - magnitude.size(), '0');
        exponent.assign(1, 'E');  // not = "E": GCC 12 warns falsely (-Wrestrict) on that copy
        // A negative exponent always shows '-'. A pattern using "E-" omits the '+'.
        if (shift < 0)
            exponent += '-';
        else if (layout.exponentSign == '+')
            exponent += '+';
        exponent += magnitude;
    } else {
        roundDecimal(number, layout.fracCount);
    }
    Digits digits = layoutDigits(number, layout);
    std::string text = SectionWriter(layout, digits, exponent, decimalSeparator, thousandSeparator).write(section);
    // The check uses the rounded digits, so -0.001 with "0.00" prints "0.00", not "-0.00".
    if (showSign && value < 0 && !digits.zero)
        text.insert(0, 1, '-');
    return text;
}

// Takes both separators from the global format settings.
std::string formatNumber(std::string_view pattern, double value)
{
    const values::FormatSettings& settings = values::formatSettings();
    return formatNumber(pattern, value, settings.DecimalSeparator, settings.ThousandSeparator);
}

} // namespace numberformat
