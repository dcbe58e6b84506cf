// TKSDictionary: reading and writing the stored dictionary block, and the
// values of its variables (fixed values and expressions).
#include "core/dictionary.h"

#include "core/report.h"
#include "platform/gbk.h"
#include "platform/scopeexit.h"
#include "streams/streamio.h"
#include "values/variant_format.h"

#include <algorithm>

namespace {

// Built once on first use, with a 0x1A byte after the text; LoadFromStream compares the stored
// string with it.
const std::string& dictionaryMagic()
{
    static const std::string magic = std::string("Tabellomatics Dictionary File 30") + '\x1A';
    return magic;
}

// Entries before version 61 have no type word.
constexpr std::uint16_t kFirstTypedVersion = 61;

// Each entry takes at least two bytes, so a count beyond half of what is
// left cannot be genuine and is refused before anything is reserved.
std::vector<TKSDictionary::Entry> readList(streams::Stream& s, std::uint16_t version)
{
    // With 10 bytes left after the count, at most 5 entries are accepted; a negative count is
    // refused as well.
    const std::int32_t count = readInteger(s);
    const std::int64_t left = s.size() - s.position();
    if (count < 0 || count > left / 2)
        throw streams::StreamError("Damaged dictionary: entry count out of range");
    std::vector<TKSDictionary::Entry> list;
    for (std::int32_t i = 0; i < count; ++i) {
        TKSDictionary::Entry e;
        e.Name = readString(s);
        // Older blocks hold only a name and a value per entry, so the type word keeps its default.
        if (version >= kFirstTypedVersion)
            e.ValueType = readWord(s);
        e.Value = readString(s);
        list.push_back(std::move(e));
    }
    return list;
}

void writeList(streams::Stream& s, const std::vector<TKSDictionary::Entry>& list)
{
    // The type word is always written, so anything saved here uses the typed layout.
    writeInteger(s, static_cast<std::int32_t>(list.size()));
    for (const TKSDictionary::Entry& e : list) {
        writeString(s, e.Name);
        writeWord(s, e.ValueType);
        writeString(s, e.Value);
    }
}

} // namespace

// Drops the stored lists, every script assignment and the per-pass caches.
void TKSDictionary::Clear()
{
    Variables.clear();
    FieldAliases.clear();
    assigned_.clear();
    ResetPass();
}

// Clears only the four per-pass caches; Variables, FieldAliases and values assigned by scripts
// stay.
void TKSDictionary::ResetPass()
{
    fields_.clear();
    notFields_.clear();
    bandFields_.clear();
    expressions_.clear();
}

bool TKSDictionary::LoadFromStream(streams::Stream& s)
{
    // Clearing first means a wrong magic string returns false with an empty dictionary.
    Clear();
    const std::uint16_t version = readWord(s);
    if (readString(s) != dictionaryMagic())
        return false;
    // Both lists are read into locals before being stored, so if readList throws, the dictionary
    // stays as emptied by Clear.
    auto variables = readList(s, version);
    auto aliases = readList(s, version);
    Variables = std::move(variables);
    FieldAliases = std::move(aliases);
    return true;
}

void TKSDictionary::SaveToStream(streams::Stream& s) const
{
    writeWord(s, kVersion);
    writeString(s, dictionaryMagic());
    writeList(s, Variables);
    writeList(s, FieldAliases);
}

// ---------------------------------------------------------------- variables

namespace {

// Stored value types: single, double, currency, date.
constexpr std::uint16_t kSingle = 4, kDouble = 5, kCurrency = 6, kDate = 7;

// Types 4 to 7 count as numbers, so a date is stored and read as a number too.
bool isNumberType(std::uint16_t type) { return type >= kSingle && type <= kDate; }

// The value of a typed entry: numbers from their text (0 when it is not one).
values::Variant typedValue(const TKSDictionary::Entry& entry)
{
    // Currency text is parsed as a double and then converted; every other number type, date
    // included, gives a plain double, and text that does not parse gives 0.
    if (entry.ValueType == kCurrency) {
        const double value = values::parseFloat(entry.Value).value_or(0.0);
        return values::Variant(values::Currency::fromDouble(value));
    }
    return values::Variant(values::parseFloat(entry.Value).value_or(0.0));
}

// Names are keyed in upper case, so lookups in assigned_, expressions_ and fields_ ignore case.
std::string key(std::string_view name) { return platform::upperCase(name); }

// 'text' -> text; nothing for any other form.
bool quotedText(std::string_view text, std::string& inner)
{
    // At least two characters are needed: 'abc' gives abc, '' gives empty text, and a lone quote
    // does not match.
    if (text.size() < 2 || text.front() != '\'' || text.back() != '\'')
        return false;
    inner = std::string(text.substr(1, text.size() - 2));
    return true;
}

} // namespace

const TKSDictionary::Entry* TKSDictionary::findVariable(std::string_view name) const
{
    for (const Entry& e : Variables)
        if (platform::sameName(e.Name, name))
            return &e;
    return nullptr;
}

// An entry counts as an expression when its type is not a number type and no script has set it.
bool TKSDictionary::isExpression(const Entry& entry) const
{
    return !isNumberType(entry.ValueType) && !assigned_.count(key(entry.Name));
}

// Checks run in order: an unknown name gives false, a value set by a script wins, then stored
// numbers, and only then is the expression evaluated; a variable A whose expression uses A sees A
// as unknown inside it.
bool TKSDictionary::GetVariable(std::string_view name, values::Variant& value)
{
    const Entry* entry = findVariable(name);
    if (!entry)
        return false;
    if (auto it = assigned_.find(key(name)); it != assigned_.end()) {
        value = it->second;
        return true;
    }
    if (!isExpression(*entry)) {
        value = typedValue(*entry);
        return true;
    }
    const std::string upper = key(name);
    // A variable whose expression names itself reads as unknown inside it.
    if (std::find(evaluating_.begin(), evaluating_.end(), upper) != evaluating_.end())
        return false;
    evaluating_.push_back(upper);
    // The name is popped even when evaluation throws.
    platform::ScopeExit done([this] { evaluating_.pop_back(); });
    value = evaluateExpression(*entry);
    return true;
}

values::Variant TKSDictionary::evaluateExpression(const Entry& entry)
{
    const std::string& text = entry.Value;
    std::string inner;
    if (quotedText(text, inner))
        return values::Variant(inner);
    if (!report_)
        return values::Variant(text);
    // NamesAsText is true during evaluation and restored afterwards.
    platform::ScopedValue namesAsText(report_->NamesAsText, true);
    TKSParser& parser = report_->Parser();
    try {
        // An expression already converted in this pass is calculated from its cached form without
        // converting again.
        if (const std::string* alias = FindExpressionAlias(text))
            return parser.Calc(*alias);
        std::string converted = parser.Convert(text);
        // Only a conversion that changed more than a trailing space is cached.
        if (converted != text && converted != text + " ")
            AddExpressionAlias(text, converted);
        return parser.Calc(converted);
    } catch (const platform::Error&) {
        return values::Variant(text);  // not an expression after all: the text itself
    }
}

// An unknown name is created only when create is set, with type 256 and empty text; the value is
// kept in assigned_, which GetVariable checks first.
bool TKSDictionary::SetVariable(std::string_view name, const values::Variant& value, bool create)
{
    Entry* entry = const_cast<Entry*>(findVariable(name));
    if (!entry) {
        if (!create)
            return false;
        Variables.push_back({std::string(name), 256, std::string()});
        entry = &Variables.back();
    }
    assigned_[key(name)] = value;
    // The stored form follows, so that saving keeps what the script set.
    if (value.isDate()) {
        entry->ValueType = kDate;
        entry->Value = values::formatFloat(value.toDouble());
    } else if (value.isNumeric()) {
        // Integers store type 3, floats kDouble, and any other numeric value kCurrency.
        entry->ValueType = value.isInteger() ? 3 : value.isFloat() ? kDouble : kCurrency;
        entry->Value = value.toString();
    } else {
        entry->ValueType = 256;
        entry->Value = value.isNull() || value.isEmpty() ? std::string() : value.toString();
    }
    // The cached field entry for this name is removed so that it does not hold the old value.
    fields_.erase(key(name));
    return true;
}

void TKSDictionary::AddExpressionAlias(std::string name, std::string expression)
{
    expressions_[key(name)] = std::move(expression);
}

const std::string* TKSDictionary::FindExpressionAlias(std::string_view name) const
{
    auto it = expressions_.find(key(name));
    return it == expressions_.end() ? nullptr : &it->second;
}

// Lists every entry still treated as an expression, with its raw text as the value.
TKSVariables TKSDictionary::ExpressionVariables() const
{
    TKSVariables list;
    for (const Entry& e : Variables)
        if (isExpression(e))
            list.SetValue(e.Name, values::Variant(e.Value));
    return list;
}
