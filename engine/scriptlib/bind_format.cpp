// Format: parses each specifier and renders the matching argument; numbers go
// through the number-pattern formatter so rounding matches FormatFloat.
#include "scriptlib/bind_format.h"
#include "script/memory_budget.h"

#include "expr/numberformat.h"
#include "script/error.h"
#include "values/variant_format.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <stdexcept>

namespace {

// A width or precision of -1 means it was absent. type holds the conversion letter, already
// lowercased.
struct Spec {
    bool leftAlign = false;
    int width = -1;
    int precision = -1;
    char type = 0;
};

// Walks the format once, left to right. Specifiers and "*" widths share one argument cursor,
// next_, so "%*d" first uses an argument as the width and then the following one as the value.
class Formatter {
public:
    Formatter(std::string_view format, std::span<const Variant> args) : format_(format), args_(args) {}

    // Copies literal text and renders each specifier in place. For example, "%d%%" with [5] gives
    // "5%".
    std::string run()
    {
        std::string out;
        std::size_t i = 0;
        while (i < format_.size()) {
            const char c = format_[i++];
            if (c != '%') {
                out += c;
                continue;
            }
            if (i < format_.size() && format_[i] == '%') {
                out += '%';
                ++i;
                continue;
            }
            // parseSpec advances i past the conversion letter, so the loop resumes right after the
            // specifier.
            Spec spec = parseSpec(i);
            out += pad(render(spec), spec);
        }
        return out;
    }

private:
    // Every failure, whether a bad specifier, a missing argument or a wrong kind, raises this one
    // message naming the whole format.
    [[noreturn]] void invalid() const
    {
        throw EKSHostError("Format '" + std::string(format_) + "' invalid or incompatible with argument");
    }

    // next_ may have been moved by an index specifier. Running past the last argument is an error,
    // not an empty value.
    const Variant& nextArg()
    {
        if (next_ >= args_.size())
            invalid();
        return args_[next_++];
    }

    // Digits or "*"; -1 when neither is there.
    int readNumber(std::size_t& i)
    {
        if (i < format_.size() && format_[i] == '*') {
            ++i;
            const Variant& v = nextArg();
            // A "*" must be fed an integer. A negative result is treated by parseSpec like an
            // absent number.
            if (!v.isInteger())
                invalid();
            return v.toInteger();
        }
        if (i >= format_.size() || format_[i] < '0' || format_[i] > '9')
            return -1;
        long long n = 0;
        while (i < format_.size() && format_[i] >= '0' && format_[i] <= '9') {
            n = n * 10 + (format_[i++] - '0');
            if (n > 1000000)  // no sane field is this wide; refuse instead of allocating it
                invalid();
        }
        return int(n);
    }

    // The first number is ambiguous. Before a ':' it is an argument index, otherwise it is the
    // width. For example, "%1:-8.3f" sets next_ to 1, turns on left alignment, and gives width 8,
    // precision 3 and type f.
    Spec parseSpec(std::size_t& i)
    {
        Spec spec;
        int n = readNumber(i);
        if (i < format_.size() && format_[i] == ':') {  // an argument index
            ++i;
            // "%:d" with no digits means index 0.
            if (n < 0)
                n = 0;
            next_ = std::size_t(n);
            n = -1;
        }
        // A '-' is looked for only when no width has been read yet. In "%5-d" the '-' becomes the
        // type letter and is rejected by render.
        if (n < 0) {
            if (i < format_.size() && format_[i] == '-') {
                spec.leftAlign = true;
                ++i;
            }
            n = readNumber(i);
        }
        spec.width = n;
        if (i < format_.size() && format_[i] == '.') {
            ++i;
            spec.precision = readNumber(i);
            // A '.' with no digits after it means precision 0.
            if (spec.precision < 0)
                spec.precision = 0;
        }
        if (i >= format_.size())
            invalid();
        // OR-ing with 0x20 lowercases ASCII letters, so "%D" and "%d" are the same.
        spec.type = char(format_[i++] | 0x20);
        return spec;
    }

    // Width counts bytes and only pads, never truncates. The extra space is charged to the script
    // memory budget before it is allocated.
    std::string pad(std::string text, const Spec& spec) const
    {
        if (spec.width > 0 && text.size() < std::size_t(spec.width)) {
            scriptmemory::require(spec.width);
            const std::string fill(std::size_t(spec.width) - text.size(), ' ');
            text = spec.leftAlign ? text + fill : fill + text;
        }
        return text;
    }

    // precision is a minimum digit count and the sign stays outside the zeros. For example, -42
    // with precision 4 gives "-0042".
    static std::string withMinimumDigits(std::string digits, int precision, bool negative)
    {
        if (precision > 0 && digits.size() < std::size_t(precision)) {
            scriptmemory::require(precision);
            digits.insert(0, std::size_t(precision) - digits.size(), '0');
        }
        return negative ? "-" + digits : digits;
    }

    // Dates are accepted too and are formatted through their double value.
    double floatArg()
    {
        const Variant& v = nextArg();
        if (!v.isNumeric() && !v.isDate())
            invalid();
        return v.toDouble();
    }

    std::string render(const Spec& spec)
    {
        switch (spec.type) {
        case 'd': {
            const Variant& v = nextArg();
            if (!v.isInteger())
                invalid();
            const long long n = v.toInt64();
            // The magnitude is negated in unsigned arithmetic so the most negative 64-bit value
            // does not overflow. 0 minus 2^63 wraps to 2^63.
            const unsigned long long magnitude = n < 0 ? 0ull - static_cast<unsigned long long>(n) : n;
            return withMinimumDigits(std::to_string(magnitude), spec.precision, n < 0);
        }
        case 'u': {
            const Variant& v = nextArg();
            if (!v.isInteger())
                invalid();
            // Truncated to 32 bits, so -1 prints as 4294967295.
            return withMinimumDigits(std::to_string(uint32_t(v.toInt64())), spec.precision, false);
        }
        case 'x': {
            const Variant& v = nextArg();
            if (!v.isInteger())
                invalid();
            char buffer[32];
            const long long n = v.toInt64();
            // Values in the 32-bit range print as 32 bits, so -1 gives FFFFFFFF. Larger magnitudes
            // use all 64 bits.
            if (n >= INT32_MIN && n <= UINT32_MAX)
                std::snprintf(buffer, sizeof buffer, "%X", unsigned(uint32_t(n)));
            else
                std::snprintf(buffer, sizeof buffer, "%llX", static_cast<unsigned long long>(n));
            return withMinimumDigits(buffer, spec.precision, false);
        }
        case 'p': {
            char buffer[32];
            // The argument's raw payload is printed as hexadecimal, zero-padded to at least 8
            // digits, whatever its kind.
            std::snprintf(buffer, sizeof buffer, "%08llX", static_cast<unsigned long long>(nextArg().payload()));
            return buffer;
        }
        case 's': {
            std::string s = nextArg().toString();
            // For strings, precision is a maximum length, so "%.3s" of "abcdef" gives "abc".
            if (spec.precision >= 0 && s.size() > std::size_t(spec.precision))
                s.resize(std::size_t(spec.precision));
            return s;
        }
        // The default is 2 decimals. 'n' and 'm' differ from 'f' only by the "#,##0" grouping
        // pattern.
        case 'f': return fixed(floatArg(), spec.precision < 0 ? 2 : spec.precision, false);
        case 'n':
        case 'm': return fixed(floatArg(), spec.precision < 0 ? 2 : spec.precision, true);
        case 'e': return scientific(floatArg(), spec.precision < 0 ? 15 : spec.precision);
        // A precision of 0, an absent one, or one above 18 falls back to 15 significant digits.
        case 'g': return values::formatFloat(floatArg(), spec.precision <= 0 || spec.precision > 18 ? 15 : spec.precision);
        default: invalid();
        }
    }

    static std::string fixed(double value, int decimals, bool grouped)
    {
        // Capped at 18 decimals. For example, 3 decimals with grouping builds the pattern
        // "#,##0.000".
        decimals = std::min(decimals, 18);
        std::string pattern = grouped ? "#,##0" : "0";
        if (decimals > 0)
            pattern.append(".").append(std::size_t(decimals), '0');
        return numberformat::formatNumber(pattern, value);
    }

    // d.dddE+ddd with `digits` significant digits and at least three exponent digits.
    static std::string scientific(double value, int digits)
    {
        // For example, 3 digits builds "0.00E+000", giving one digit before the point and two
        // after.
        digits = std::clamp(digits, 1, 18);
        std::string pattern = "0";
        if (digits > 1)
            pattern.append(".").append(std::size_t(digits - 1), '0');
        return numberformat::formatNumber(pattern + "E+000", value);
    }

    // A view, not a copy, so the format text must outlive the Formatter. formatArguments uses it
    // only for the duration of run.
    std::string_view format_;
    std::span<const Variant> args_;
    std::size_t next_ = 0;
};

} // namespace

std::string formatArguments(std::string_view format, std::span<const Variant> args)
{
    return Formatter(format, args).run();
}

// Elements are copied in index order from the array's own low bound, which need not be 0.
std::vector<Variant> openArrayElements(const Variant& value)
{
    if (!value.isArray())
        return {value};
    if (value.dimCount() != 1)
        throw EKSHostError("Sorry.For one-dimensional arrays only.");
    std::vector<Variant> items;
    const values::ArrayBound b = value.bounds(1);
    for (int i = b.low; i <= b.high; ++i)
        items.push_back(value.at(std::span<const int>(&i, 1)));
    return items;
}

std::vector<Variant> formatArgumentList(const Variant& value)
{
    std::vector<Variant> items = openArrayElements(value);
    // More than 33 arguments are refused before any formatting starts.
    if (items.size() > 33)
        throw EKSHostError("Too many arguments for Format (at most 33)");
    return items;
}
