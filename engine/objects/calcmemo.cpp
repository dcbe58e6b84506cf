// TKSCalcMemoView: published options, stream part, the per-pass preparation,
// the per-row calculation, the two-pass value store, and the text it prints.
#include "objects/calcmemo.h"

#include "expr/chinesenumerals.h"
#include "expr/displayformat.h"
#include "expr/exprtext.h"
#include "expr/numberformat.h"
#include "objects/band.h"
#include "objects/custompage.h"
#include "objects/viewfactory.h"
#include "platform/gbk.h"
#include "streams/streamio.h"
#include "values/textutil.h"
#include "values/variant_format.h"

#include <charconv>
#include <cmath>
#include <limits>

using objectmodel::ClassInfo;
using values::Variant;

namespace {

// Start value for a maximum (negated) or minimum calculation, so the first real row always
// replaces it.
constexpr double kHuge = 1e300;
// CurrencyValue counts ten-thousandths of a unit: a value of 1.5 is held as 15000 and shown again
// as 15000 / kScale = 1.5.
constexpr double kScale = 10000.0;

// The names follow TKSDBCalcType's order, so position n publishes enumerator n; reordering either
// one alone breaks stored names.
const objectmodel::EnumType& calcTypeType()
{
    static const objectmodel::EnumType t("TKSDBCalcType", {"ksdcSum", "ksdcCount", "ksdcAvg", "ksdcMax", "ksdcMin", "ksdcUser"});
    return t;
}

// round(x) in ten-thousandths, ties to even, kept within 64 bits.
std::int64_t tenThousandths(double x)
{
    // The caller passes a value already multiplied by kScale; nearbyint rounds in the current
    // rounding mode, which by default sends ties to even: 2.5 becomes 2, 3.5 becomes 4.
    const double scaled = std::nearbyint(x);
    // The negated test also catches NaN, which lands on min()+1, the same bottom value startValue
    // uses for a maximum.
    if (!(scaled > -9.2e18))
        return std::numeric_limits<std::int64_t>::min() + 1;
    if (!(scaled < 9.2e18))
        return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(scaled);
}

// The expression before an inline format (" #..." or " :..."), and the format text.
std::string_view withoutInlineFormat(std::string_view content, std::string_view* format = nullptr)
{
    // " #" is looked for first, so it wins even if " :" comes earlier: "A :x #y" splits into "A
    // :x" and "y". "Price :0.00" gives "Price" and "0.00".
    std::size_t at = content.find(" #");
    if (at == std::string_view::npos)
        at = content.find(" :");
    if (at == std::string_view::npos)
        return content;
    // With no marker, *format is left untouched; ExpandMemo relies on a default string_view
    // keeping a null data() to tell "no inline format".
    if (format)
        *format = content.substr(at + 2);
    return content.substr(0, at);
}

// Position of the first "[" at or after `from`, stepping over whole characters.
std::size_t findOpening(const std::string& text, std::size_t from)
{
    // Stepping by charLength keeps a GBK second byte equal to '[' (0x5B) from being taken for an
    // opening bracket.
    for (std::size_t p = from; p < text.size(); p += platform::charLength(text, p))
        if (text[p] == '[')
            return p;
    return std::string::npos;
}

// Only the exact text "0" counts as a zero string, so "0.0" or " 0" as text do not. Null and empty
// values are never zero.
bool isZero(const Variant& v)
{
    if (v.isString())
        return v.toString() == "0";
    if (v.isNull() || v.isEmpty())
        return false;
    try {
        return values::compare(values::VarCompare::Equal, v, Variant(0));
    } catch (const std::exception&) {
        return false;  // a value that does not compare with a number is no zero
    }
}

// Null and empty count as the same "no value". Any other pair is compared by text, so the number 1
// and the string "1" match.
bool sameValue(const Variant& a, const Variant& b)
{
    const bool noneA = a.isNull() || a.isEmpty(), noneB = b.isNull() || b.isEmpty();
    if (noneA || noneB)
        return noneA == noneB;
    return a.toString() == b.toString();
}

// std::to_chars without a format writes the shortest text that reads back to the same double, e.g.
// 0.1 gives "0.1", so the store round-trips exactly through from_chars.
std::string shortestText(double value)
{
    char buffer[32];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string("0");
}

} // namespace

// ---------------------------------------------------------------- TKSCalcOptions

const ClassInfo& TKSCalcOptions::staticClassInfo()
{
    using O = TKSCalcOptions;
    static const ClassInfo info = [] {
        auto b = ClassInfo::define<O>("TKSCalcOptions", &objectmodel::Persistent::staticClassInfo());
        // TotalCalc and CalcNoVisible live in the owner view's Flags, not in the options; an
        // options object with no Owner reads them as false and drops writes.
        auto flag = [&b](const char* name, std::uint32_t bit) {
            b.prop(name, [bit](const O& o) { return o.Owner && o.Owner->Flag(bit); },
                   [bit](O& o, bool on) {
                       if (o.Owner)
                           o.Owner->SetFlag(bit, on);
                   });
        };
        b.enumeration("CalcType", calcTypeType(), &O::CalcType)
            .prop("Filter", &O::Filter)
            .prop("ResetAfterPrint", &O::ResetAfterPrint)
            .prop("ResetGroupName", &O::ResetGroupName)
            .prop("AggrBandName", &O::AggrBandName);
        flag("TotalCalc", ksf::TotalCalc);
        flag("CalcNoVisible", ksf::CalcNoVisible);
        b.prop("IntalizeValue", &O::IntalizeValue)
            .prop("AggregateValue", &O::AggregateValue)
            .object("Memo", objectmodel::Strings::staticClassInfo(),
                    [](const O& o) -> objectmodel::Object* { return o.Owner ? o.Owner->MemoObject() : nullptr; },
                    [](O& o, objectmodel::Object* lines) {
                        if (o.Owner)
                            o.Owner->SetMemoObject(dynamic_cast<const objectmodel::Strings*>(lines));
                    });
        return b;
    }();
    return info;
}

// Owner is not copied, so an assigned copy keeps writing flags to its own view. The flag
// properties are not copied at all, since they belong to the views.
void TKSCalcOptions::assign(const objectmodel::Persistent& source)
{
    auto* other = dynamic_cast<const TKSCalcOptions*>(&source);
    if (!other) {
        objectmodel::Persistent::assign(source);
        return;
    }
    CalcType = other->CalcType;
    AggrBandName = other->AggrBandName;
    ResetAfterPrint = other->ResetAfterPrint;
    Filter = other->Filter;
    IntalizeValue = other->IntalizeValue;
    AggregateValue = other->AggregateValue;
    ResetGroupName = other->ResetGroupName;
}

// ---------------------------------------------------------------- published part

const ClassInfo& TKSCalcMemoView::staticClassInfo()
{
    using M = TKSCalcMemoView;
    static const ClassInfo info = [] {
        auto b = ClassInfo::define<M>("TKSCalcMemoView", &TKSCustomMemoView::staticClassInfo());
        // The setter goes through assign, so CalcOptions keeps `this` as its Owner instead of
        // taking the source's.
        b.object("CalcOptions", TKSCalcOptions::staticClassInfo(),
                 [](const M& m) -> objectmodel::Object* { return const_cast<TKSCalcOptions*>(&m.CalcOptions); },
                 [](M& m, objectmodel::Object* options) {
                     if (auto* o = dynamic_cast<TKSCalcOptions*>(options))
                         m.SetCalcOptions(*o);
                 })
            .enumeration("RotationType", rotationTypeType(), &M::RotationType)
            .enumeration("ScaleFontType", scaleFontTypeType(), &M::ScaleFontType)
            .prop("FontScaleWidth", &M::FontScaleWidth)
            .object("RepeatedOptions", TKSRepeatedOptions::staticClassInfo(),
                    [](const M& m) -> objectmodel::Object* { return const_cast<TKSRepeatedOptions*>(&m.RepeatedOptions); })
            .prop("ResultExpression", &M::ResultExpression, &M::SetResultExpression);
        addFlagProperty<M>(b, "IsCurrency", ksf::IsCurrency);
        addFlagProperty<M>(b, "WordWrap", ksf::WordWrap);
        addFlagProperty<M>(b, "WordBreak", ksf::WordBreak);
        addFlagProperty<M>(b, "AutoWidth", ksf::AutoWidth);
        addFlagProperty<M>(b, "PrintAtAppendBlank", ksf::PrintAtAppendBlank);
        addFlagProperty<M>(b, "ExportAsNumber", ksf::ExportAsNumber);
        addFlagProperty<M>(b, "OutBigNum", ksf::OutBigNum);
        return b;
    }();
    return info;
}

// A calculated object starts neither stretched nor word-wrapped, unlike the inherited defaults.
TKSCalcMemoView::TKSCalcMemoView()
{
    ObjectType = ksgtCalcMemo;
    BaseName = "CalcMemo";
    Flags &= ~(ksf::Stretched | ksf::WordWrap);
}

// While previewing, the text is converted at once and marked, so PreparePass does not convert it a
// second time; otherwise conversion waits for the next PreparePass.
void TKSCalcMemoView::SetResultExpression(std::string text)
{
    resultExpression_ = std::move(text);
    resultConverted_ = false;
    if (ParentReport && ParentReport->DocMode() == ksdmPreviewing && !resultExpression_.empty()) {
        resultExpression_ = ParentReport->ConvertExpression(resultExpression_);
        resultConverted_ = true;
    }
}

bool TKSCalcMemoView::GetPropValue(std::string_view name, const TKSPropArgs& args, Variant& value)
{
    // Each of these names returns CurrentValue, so during a replayed pass they yield the stored
    // first-pass value, not the live one.
    if (name == "VALUE" || name == "CALCVALUE" || name == "ASFLOAT") {
        value = Variant(CurrentValue());
        return true;
    }
    return TKSCustomMemoView::GetPropValue(name, args, value);
}

// ---------------------------------------------------------------- stream part

void TKSCalcMemoView::LoadFromStream(streams::Stream& s)
{
    TKSCustomMemoView::LoadFromStream(s);
    // The version word is read even for prepared forms, matching SaveToStream, which writes it
    // before returning early.
    const unsigned version = readWord(s);
    if (PreparedForm)
        return;
    CalcOptions.ResetAfterPrint = readBoolean(s);
    const std::uint8_t type = readByte(s);
    // A byte beyond ksdcUser, as from a damaged file, falls back to a sum rather than an
    // out-of-range enumerator.
    CalcOptions.CalcType = type <= ksdcUser ? static_cast<TKSDBCalcType>(type) : ksdcSum;
    CalcOptions.AggrBandName = readString(s);
    CalcOptions.Filter = readString(s);
    CalcOptions.IntalizeValue = readString(s);
    CalcOptions.AggregateValue = readString(s);
    // Version 0 parts end before the result expression and version 1 parts before the reset group
    // name, so those fields start empty.
    resultExpression_ = version >= 1 ? readString(s) : std::string();
    resultConverted_ = false;
    CalcOptions.ResetGroupName = version >= 2 ? readString(s) : std::string();
}

void TKSCalcMemoView::SaveToStream(streams::Stream& s)
{
    TKSCustomMemoView::SaveToStream(s);
    // Always writes kPartVersion (2), so every field below is present; the filter is stored
    // trimmed.
    writeWord(s, kPartVersion);
    if (PreparedForm)
        return;
    writeBoolean(s, CalcOptions.ResetAfterPrint);
    writeByte(s, CalcOptions.CalcType);
    writeString(s, CalcOptions.AggrBandName);
    writeString(s, std::string(exprtext::trimmed(CalcOptions.Filter)));
    writeString(s, CalcOptions.IntalizeValue);
    writeString(s, CalcOptions.AggregateValue);
    writeString(s, resultExpression_);
    writeString(s, CalcOptions.ResetGroupName);
}

// ---------------------------------------------------------------- preparation

void TKSCalcMemoView::Prepare()
{
    TKSCustomMemoView::Prepare();
    // Clearing Initialised makes the first matching row call startValue, so each run starts from
    // the type's start value.
    Initialised = false;
    // Distinct counting may compare against a master object without merging.
    if (!MasterMemo && ParentReport && !RepeatedOptions.MasterMemoView.empty()) {
        auto* master = dynamic_cast<TKSCustomMemoView*>(ParentReport->FindObject(RepeatedOptions.MasterMemoView));
        if (master != this)
            MasterMemo = master;
    }
}

void TKSCalcMemoView::PreparePass()
{
    if (!ParentReport)
        return;
    TKSReportContext& report = *ParentReport;
    // In the final pass of a two-pass report the conversions and the value store from the first
    // pass are kept; only the read position rewinds, so stored values are replayed in recording
    // order.
    if (report.DoublePass() && report.FinalPass()) {
        StoreIndex = 0;
        return;
    }
    ValueExpression.clear();
    convertedValue_.clear();
    ResetBand = nullptr;
    if (ParentPage && !CalcOptions.ResetGroupName.empty())
        ResetBand = dynamic_cast<TKSCustomBandView*>(ParentPage->FindObject(CalcOptions.ResetGroupName));
    // Once a reset band is found, printing no longer clears the value.
    if (ResetBand)
        CalcOptions.ResetAfterPrint = false;
    ValueStore.clear();
    StoreIndex = 0;
    // An empty ConvertedFilter means no filter: CalcRow then takes every row.
    ConvertedFilter =
        exprtext::trimmed(CalcOptions.Filter).empty() ? std::string() : report.ConvertExpression(CalcOptions.Filter);
    // resultConverted_ keeps an already converted expression from being converted again.
    if (!resultConverted_ && !resultExpression_.empty()) {
        resultExpression_ = report.ConvertExpression(resultExpression_);
        resultConverted_ = true;
    }
    if (CalcOptions.CalcType == ksdcUser) {
        // For a formula calculation both expressions are replaced in place by their converted
        // forms, which evaluate then runs on each row.
        for (std::string* text : {&CalcOptions.IntalizeValue, &CalcOptions.AggregateValue})
            if (!text->empty())
                *text = report.ConvertExpression(*text);
    }
    // The value expression comes only from the first bracket of the first memo line.
    if (Memo.empty())
        return;
    report.SetCurrentView(this);
    const std::string& line = Memo.front();
    const std::size_t open = findOpening(line, 0);
    if (open == std::string::npos)
        return;
    const std::size_t close = exprtext::findMatchingBracket(line, open);
    // An unmatched "[" or an empty "[]" leaves ValueExpression and convertedValue_ empty, so every
    // row evaluates to Null and counts as 0.
    if (close == exprtext::npos || close == open + 1)
        return;
    // E.g. "Total: [Amount #0.00]" yields the expression "Amount" and ValueExpression "[Amount]";
    // the inline format is used only when printing.
    const std::string_view expression = withoutInlineFormat(std::string_view(line).substr(open + 1, close - open - 1));
    ValueExpression = "[" + std::string(expression) + "]";
    // A bracket holding only a format computes nothing from the rows.
    if (!exprtext::trimmed(expression).empty())
        convertedValue_ = report.ConvertExpression(ValueExpression);
}

// ---------------------------------------------------------------- per row

Variant TKSCalcMemoView::evaluate(const std::string& converted)
{
    // An empty expression gives Null, which numberOf and startValue both treat as 0.
    if (!ParentReport || converted.empty())
        return Variant::null();
    return ParentReport->EvaluateConverted(*this, converted);
}

void TKSCalcMemoView::startValue()
{
    Value = 0;
    CurrencyValue = 0;
    AverageTotal = 0;
    AverageCount = 0;
    switch (CalcOptions.CalcType) {
    case ksdcMax:
        Value = -kHuge;
        // min()+1 matches the bottom clamp of tenThousandths.
        CurrencyValue = std::numeric_limits<std::int64_t>::min() + 1;
        break;
    case ksdcMin:
        Value = kHuge;
        CurrencyValue = std::numeric_limits<std::int64_t>::max();
        break;
    case ksdcUser: {
        const Variant start = evaluate(CalcOptions.IntalizeValue);
        Value = start.isNull() || start.isEmpty() ? 0.0 : start.toDouble();
        // E.g. an initial value of 100 gives Value 100 and CurrencyValue 1000000.
        CurrencyValue = tenThousandths(Value * kScale);
        break;
    }
    default:
        break;
    }
    Initialised = true;
}

// The row's value as a number: Null and empty texts count 0; a text that is
// no number is an error naming the object.
double TKSCalcMemoView::numberOf(const Variant& raw) const
{
    if (raw.isNull() || raw.isEmpty())
        return 0.0;
    if (raw.isString()) {
        const std::string text = raw.toString();
        if (exprtext::trimmed(text).empty())
            return 0.0;
        // A non-blank text that does not parse throws, stopping the report with the object's name
        // in the message.
        if (std::optional<double> n = values::parseFloat(text))
            return *n;
        throw values::VariantError(values::VariantError::Kind::Conversion,
                                     "Calculated object " + Name() + ": \"" + text + "\" is not a number");
    }
    return raw.toDouble();
}

void TKSCalcMemoView::accumulate(double v)
{
    switch (CalcOptions.CalcType) {
    case ksdcSum:
        Value += v;
        CurrencyValue = tenThousandths(double(CurrencyValue) + v * kScale);
        break;
    case ksdcCount:
        Value += 1;
        // A count adds one whole unit in both forms: three rows give 3 and 30000.
        CurrencyValue += 10000;
        break;
    case ksdcAvg:
        AverageTotal += v;
        ++AverageCount;
        // The mean is recomputed from the running total: rows 1 and 2 give 3 / 2 = 1.5 and
        // CurrencyValue 15000.
        Value = AverageTotal / AverageCount;
        CurrencyValue = tenThousandths(AverageTotal / AverageCount * kScale);
        break;
    case ksdcMax:
        // Max and Min compare the double and the money value separately, each against its own
        // current best.
        if (Value < v)
            Value = v;
        if (double(CurrencyValue) < v * kScale)
            CurrencyValue = tenThousandths(v * kScale);
        break;
    case ksdcMin:
        if (Value > v)
            Value = v;
        if (double(CurrencyValue) > v * kScale)
            CurrencyValue = tenThousandths(v * kScale);
        break;
    case ksdcUser: {
        // A formula calculation replaces the value with AggregateValue's result on each row; v
        // itself is not used.
        const Variant next = evaluate(CalcOptions.AggregateValue);
        Value = next.isNull() || next.isEmpty() ? 0.0 : next.toDouble();
        CurrencyValue = tenThousandths(Value * kScale);
        break;
    }
    }
}

void TKSCalcMemoView::CalcRow(const TKSCustomBandView& band)
{
    // Only rows of the band named by AggrBandName (trimmed, compared with namesEqual) take part.
    if (!ParentReport || !namesEqual(exprtext::trimmed(CalcOptions.AggrBandName), band.Name()))
        return;
    // Rows added as blank filler set the value to 0 if it has not started, and never count.
    if (ParentReport->AppendBlanking()) {
        if (!Initialised) {
            Value = 0;
            CurrencyValue = 0;
            Initialised = true;
        }
        return;
    }
    // The value is started before the visibility and filter checks, so a band whose rows are all
    // skipped still shows the start value.
    if (!Initialised)
        startValue();
    if (!band.Visible && !Flag(ksf::CalcNoVisible))
        return;
    // A filter result of 0 or "0" skips the row; Null or a non-numeric result lets it through.
    if (!ConvertedFilter.empty() && isZero(evaluate(ConvertedFilter)))
        return;
    const bool suppress = RepeatedOptions.SuppressRepeated;
    // A plain count never evaluates the expression; with distinct counting it must, to compare
    // values.
    const Variant raw = CalcOptions.CalcType == ksdcCount && !suppress ? Variant() : evaluate(convertedValue_);
    const double v = CalcOptions.CalcType == ksdcCount ? 0.0 : numberOf(raw);
    Variant master;
    if (MasterMemo)
        master = ParentReport->EvaluateExpression(*MasterMemo, MasterMemo->Memo.empty() ? std::string()
                                                                                          : MasterMemo->Memo.front());
    // Distinct counting compares the values themselves (texts too), not their numbers.
    const bool counts = !suppress || (MasterMemo ? !sameValue(master, LastMasterValue) : !sameValue(raw, lastRaw_));
    if (!counts)
        return;
    // These are updated only for counted rows, so a skipped repeat never becomes the comparison
    // value.
    lastRaw_ = raw;
    LastCalcValue = v;
    LastMasterValue = master;
    accumulate(v);
}

// ---------------------------------------------------------------- value store

double TKSCalcMemoView::CurrentValue() const
{
    // A StoreIndex inside the store reads the recorded value; in the first pass it equals the
    // store size, so the live value is used.
    if (StoreIndex >= 0 && StoreIndex < static_cast<int>(ValueStore.size())) {
        const std::string& text = ValueStore[static_cast<std::size_t>(StoreIndex)];
        double stored = 0;
        // A text that fails to parse leaves stored at 0.
        std::from_chars(text.data(), text.data() + text.size(), stored);
        return stored;
    }
    return Flag(ksf::IsCurrency) ? double(CurrencyValue) / kScale : Value;
}

void TKSCalcMemoView::StoreStep(bool recording)
{
    // The store is only for two-pass reports, and a hidden parent band takes no step, in either
    // pass.
    if (!ParentReport || !ParentReport->DoublePass() || (ParentBand && !ParentBand->Visible))
        return;
    const bool firstPass = !ParentReport->FinalPass();
    const std::string text = shortestText(Flag(ksf::IsCurrency) ? double(CurrencyValue) / kScale : Value);
    // A total keeps a single slot, overwritten on every first-pass step, so it ends holding the
    // last value. The final pass returns before moving StoreIndex, so every read there gets slot
    // 0, the final total, even in a header printed before the rows.
    if (Flag(ksf::TotalCalc)) {
        if (!firstPass)
            return;
        if (ValueStore.empty()) {
            ValueStore.push_back(text);
            // Setting 1 points past the slot, so first-pass reads stay live.
            StoreIndex = 1;
        } else {
            ValueStore.front() = text;
        }
        return;
    }
    const int type = ParentBand ? ParentBand->BandType : ksbtNone;
    // Only header and data bands step; objects in footers and other bands always show the live
    // value.
    const bool storing = type == ksbtReportTitle || type == ksbtPageHeader || type == ksbtHeader ||
                         type == ksbtMasterData || type == ksbtDetailData || type == ksbtColumnHeader ||
                         type == ksbtGroupHeader;
    if (!storing)
        return;
    // The index moves on every step in both passes, while values are recorded only in the first,
    // so the final pass reads entry n at the n-th step.
    if (recording && firstPass)
        ValueStore.push_back(text);
    ++StoreIndex;
}

void TKSCalcMemoView::CountPrint()
{
    // Takes the same store step a real print would, so the indexes of both passes stay in line.
    StoreStep(false);
    if (CalcOptions.ResetAfterPrint)
        Initialised = false;
}

void TKSCalcMemoView::Reset()
{
    // Clears the running value only; the value store and the distinct-counting memory stay as they
    // are.
    Initialised = false;
    Value = 0;
    CurrencyValue = 0;
    AverageTotal = 0;
    AverageCount = 0;
}

// ---------------------------------------------------------------- printing

void TKSCalcMemoView::PlaceOnEndPage(streams::Stream& s)
{
    // The value is read before the store step moves the index, so this print gets its own entry,
    // then written back so result() prints it.
    const double current = CurrentValue();
    if (Flag(ksf::IsCurrency)) {
        CurrencyValue = tenThousandths(current * kScale);
        if (ParentReport)
            ParentReport->SetCurrentValue(Variant(values::Currency{CurrencyValue}));
    } else {
        Value = current;
        if (ParentReport)
            ParentReport->SetCurrentValue(Variant(current));
    }
    StoreStep(false);
    TKSCustomMemoView::PlaceOnEndPage(s);
    // The reset happens after drawing, so the printed value is the full one and the next row
    // starts again.
    if (CalcOptions.ResetAfterPrint)
        Initialised = false;
}

Variant TKSCalcMemoView::result()
{
    if (!resultExpression_.empty()) {
        const Variant r = evaluate(resultExpression_);
        // An empty result prints as an empty text rather than a number.
        return r.isNull() || r.isEmpty() ? Variant(std::string()) : r;
    }
    if (Flag(ksf::IsCurrency))
        return Variant(values::Currency{CurrencyValue});
    return Variant(Value);
}

namespace {

// As the pattern "#." lays out a number below one: ".5", "-.25".
std::string withoutLeadingZero(std::string text)
{
    // "0.5" becomes ".5" and "-0.25" becomes "-.25"; "0" or "10.5" stay as they are. The separator
    // is the current locale's.
    const std::size_t sign = text.starts_with('-') ? 1 : 0;
    if (text.size() > sign + 1 && text[sign] == '0' && text[sign + 1] == values::formatSettings().DecimalSeparator)
        text.erase(sign, 1);
    return text;
}

} // namespace

std::string TKSCalcMemoView::formatted(const Variant& r, std::string_view formatText, bool inlineFormat)
{
    TKSDisplayFormat format{FormatKind, FormatIndex, FormatDecimals, FormatSeparator};
    std::string pattern;
    // The object's own format is applied first and an inline format is layered on top, changing
    // only what it states.
    DeriveDisplayFormat(DisplayFormat, format, pattern);
    if (inlineFormat)
        DeriveDisplayFormat(formatText, format, pattern);
    Variant value = r;
    // A hidden zero becomes an empty text before formatting.
    if (Flag(ksf::HideZeros) && isZero(value))
        value = Variant(std::string());
    std::string text;
    if (format.FormatKind != ksfkText)
        text = FormatDisplayValue(value, format, pattern);
    else if (value.isDataDouble())
        text = withoutLeadingZero(values::formatExact(value.toDouble()));
    else if (value.isFloat())
        text = numberformat::formatNumber("#.########", value.toDouble());
    else
        text = value.isNull() || value.isEmpty() ? std::string() : value.toString();
    if (Flag(ksf::OutBigNum) && !text.empty()) {
        // The formatted text is read back as a number, so a format that adds letters or grouping
        // the parser rejects throws here.
        const std::optional<double> n = values::parseFloat(text);
        if (!n)
            throw values::VariantError(values::VariantError::Kind::Conversion,
                                         "Could not convert \"" + text + "\" into a number for capital money numerals");
        // E.g. "12.5" becomes 125000 ten-thousandths before spelling.
        text = chinese::currencyToBig(tenThousandths(*n * kScale));
    }
    return text;
}

void TKSCalcMemoView::ExpandMemo()
{
    Memo1.clear();
    const bool blanking = ParentReport && ParentReport->AppendBlanking();
    const bool dataBand = ParentBand && (ParentBand->BandType == ksbtMasterData || ParentBand->BandType == ksbtDetailData);
    // Filler rows in a data band print nothing unless PrintAtAppendBlank is set.
    if (Memo.empty() || (blanking && dataBand && !Flag(ksf::PrintAtAppendBlank)))
        return;
    std::string line = Memo.front();
    const Variant r = result();
    bool bracketed = false;
    // Every bracket is replaced by the same result; what a bracket holds matters only for its
    // inline format.
    for (std::size_t from = 0;;) {
        const std::size_t open = findOpening(line, from);
        if (open == std::string::npos)
            break;
        bracketed = true;
        const std::size_t close = exprtext::findMatchingBracket(line, open);
        if (close == exprtext::npos) {
            // An unmatched "[" is dropped and the rest of the line is kept as it is.
            line.erase(open, 1);
            break;
        }
        std::string_view format;
        const std::string content = line.substr(open + 1, close - open - 1);
        withoutInlineFormat(content, &format);
        // A marker at the very end still yields a non-null, empty format, so it counts as inline.
        const bool inlineFormat = format.data() != nullptr;
        const std::string text = formatted(r, format, inlineFormat);
        line.replace(open, close - open + 1, text);
        // The inserted text is never scanned again.
        from = open + text.size();
    }
    if (!bracketed) {
        // Without brackets only count and formula calculations append their value; a hidden zero
        // clears the whole line.
        const bool kindPrintsValue = CalcOptions.CalcType == ksdcCount || CalcOptions.CalcType == ksdcUser;
        if (kindPrintsValue) {
            if (!isZero(r) || !Flag(ksf::HideZeros))
                line += formatted(r, {}, false);
            else
                line.clear();
        }
    }
    Memo1 = {line};
}

void RegisterCalcMemoView()
{
    // The factory makes a fresh view with its constructor defaults each time.
    RegisterViewType(ksgtCalcMemo, [] { return std::make_unique<TKSCalcMemoView>(); });
}
