// TKSCustomMemoView and TKSMemoView: construction, published and named properties,
// the stream part of both forms, and turning Memo into Memo1 (values and formats).
#include "objects/memo.h"

#include "expr/displayformat.h"
#include "graphics/font_record.h"
#include "objects/band.h"
#include "objects/viewfactory.h"
#include "streams/streamio.h"
#include "values/textutil.h"

using objectmodel::ClassInfo;
using values::Variant;

namespace {

const objectmodel::EnumType& hAlignType()
{
    // The names follow TKSHAlign's order, since HAlign is stored as its byte value and published
    // through this table.
    static const objectmodel::EnumType t("TKSHAlign", {"kshLeft", "kshCenter", "kshRight", "kshEuqal"});
    return t;
}
const objectmodel::EnumType& vAlignType()
{
    static const objectmodel::EnumType t("TKSVAlign", {"ksvTop", "ksvCenter", "ksvBottom"});
    return t;
}

// The text without its final line break, for "LASTVALUE".
std::string withoutFinalBreak(const std::string& text)
{
    // Drops the last two bytes, the CR LF pair; a text of one byte or none becomes empty, so
    // "12\r\n" yields "12".
    return text.size() >= 2 ? text.substr(0, text.size() - 2) : std::string();
}

} // namespace

const objectmodel::EnumType& rotationTypeType()
{
    static const objectmodel::EnumType t("TKSRotationType", {"ksrtNone", "ksrt90", "ksrt180", "ksrt270", "ksrt360"});
    return t;
}
const objectmodel::EnumType& scaleFontTypeType()
{
    static const objectmodel::EnumType t("TKSScaleFontType", {"ksstNone", "ksstByWidth", "ksstByHeight"});
    return t;
}

const ClassInfo& TKSRepeatedOptions::staticClassInfo()
{
    static const ClassInfo info = ClassInfo::define<TKSRepeatedOptions>("TKSRepeatedOptions",
                                                                        &objectmodel::Persistent::staticClassInfo())
        .prop("MasterMemoView", &TKSRepeatedOptions::MasterMemoView)
        .prop("SuppressRepeated", &TKSRepeatedOptions::SuppressRepeated)
        .prop("MergeRepeated", &TKSRepeatedOptions::MergeRepeated)
        .prop("MergeStretchedHeight", &TKSRepeatedOptions::MergeStretchedHeight);
    return info;
}

void TKSRepeatedOptions::assign(const objectmodel::Persistent& source)
{
    // Copies the four fields only from another TKSRepeatedOptions; any other source is handed to
    // the base class's assign.
    auto* other = dynamic_cast<const TKSRepeatedOptions*>(&source);
    if (!other) {
        objectmodel::Persistent::assign(source);
        return;
    }
    MasterMemoView = other->MasterMemoView;
    SuppressRepeated = other->SuppressRepeated;
    MergeRepeated = other->MergeRepeated;
    MergeStretchedHeight = other->MergeStretchedHeight;
}

const ClassInfo& TKSCustomMemoView::staticClassInfo()
{
    // The builder is filled in a lambda because registration takes several statements; the result
    // is built once and shared.
    static const ClassInfo info = [] {
        using M = TKSCustomMemoView;
        auto b = ClassInfo::define<M>("TKSCustomMemoView", &TKSStretcheableView::staticClassInfo());
        b.object("Highlight", TKSHighlight::staticClassInfo(),
                 [](const M& m) -> objectmodel::Object* { return const_cast<TKSHighlight*>(&m.Highlight); });
        // The font is published as an object through fontMirror_, so scripts see a TFont while
        // Font stays the stored value.
        b.object("Font", objectmodel::FontObject::staticClassInfo(),
                 [](const M& m) -> objectmodel::Object* { return const_cast<M&>(m).FontObject(); },
                 [](M& m, objectmodel::Object* font) { m.SetFontObject(dynamic_cast<const objectmodel::FontObject*>(font)); });
        addCommonViewProperties<M>(b);
        // Each flag property reads and writes one bit of Flags rather than a field of its own.
        addFlagProperty<M>(b, "PrintFrame", ksf::PrintFrame);
        addFlagProperty<M>(b, "Printable", ksf::Printable);
        addFlagProperty<M>(b, "HideZeros", ksf::HideZeros);
        addFlagProperty<M>(b, "MangeTag", ksf::MangeTag);
        addFlagProperty<M>(b, "TextOnly", ksf::TextOnly);
        addFlagProperty<M>(b, "ParentHeight", ksf::ParentHeight);
        addFlagProperty<M>(b, "ParentWidth", ksf::ParentWidth);
        addFlagProperty<M>(b, "DBFieldOnly", ksf::DBFieldOnly);
        addFlagProperty<M>(b, "Underlines", ksf::Underlines);
        b.prop("GapLeft", &M::GapLeft, &M::SetGapLeft)
            .prop("GapTop", &M::GapTop, &M::SetGapTop)
            .prop("LineSpacing", &M::LineSpacing)
            .prop("CharacterSpacing", &M::CharacterSpacing)
            .enumeration("HAlign", hAlignType(), &M::HAlign)
            .enumeration("VAlign", vAlignType(), &M::VAlign)
            .prop("DisplayFormat", [](const M& m) { return m.DisplayFormat; }, &M::SetDisplayFormat)
            .prop("DisplayBeginLine", &M::DisplayBeginLine)
            .prop("DisplayEndLine", &M::DisplayEndLine)
            .event("OnBeforeCalc", "TNotifyEvent", &M::OnBeforeCalc)
            .event("OnAfterCalc", "TNotifyEvent", &M::OnAfterCalc)
            .event("OnPreviewClick", "TKSPreviewClickEvent", &M::OnPreviewClick);
        return b;
    }();
    return info;
}

const ClassInfo& TKSMemoView::staticClassInfo()
{
    static const ClassInfo info = [] {
        using M = TKSMemoView;
        auto b = ClassInfo::define<M>("TKSMemoView", &TKSCustomMemoView::staticClassInfo());
        b.enumeration("RotationType", rotationTypeType(), &M::RotationType)
            .enumeration("ScaleFontType", scaleFontTypeType(), &M::ScaleFontType)
            .prop("FontScaleWidth", &M::FontScaleWidth)
            .object("RepeatedOptions", TKSRepeatedOptions::staticClassInfo(),
                    [](const M& m) -> objectmodel::Object* { return const_cast<TKSRepeatedOptions*>(&m.RepeatedOptions); });
        addFlagProperty<M>(b, "WordWrap", ksf::WordWrap);
        addFlagProperty<M>(b, "WordBreak", ksf::WordBreak);
        addFlagProperty<M>(b, "AutoWidth", ksf::AutoWidth);
        addFlagProperty<M>(b, "PrintAtAppendBlank", ksf::PrintAtAppendBlank);
        addFlagProperty<M>(b, "ExportAsNumber", ksf::ExportAsNumber);
        // DataField shows only Memo's first line (empty when Memo is empty), but setting it
        // replaces all of Memo with the split lines of the new text.
        b.prop("DataField", [](const M& m) { return m.Memo.empty() ? std::string() : m.Memo.front(); },
               [](M& m, std::string text) { m.Memo = splitLines(text); });
        return b;
    }();
    return info;
}

TKSCustomMemoView::TKSCustomMemoView()
{
    ObjectType = ksgtMemo;
    BaseName = "Memo";
    Font.setName("Arial");
    Font.setSize(10);
    Font.setColor(graphics::clBlack);
    Font.setCharset(graphics::kGbkCharset);
    // New text objects hide zeros by default and start neither stretched nor word-wrapped,
    // whatever the base class set.
    Flags |= ksf::HideZeros;
    Flags &= ~(ksf::Stretched | ksf::WordWrap);
}

void TKSCustomMemoView::SetDisplayFormat(std::string text)
{
    // The record is seeded from the current fields so that DeriveDisplayFormat starts from them.
    // The text itself is stored last, after the derived fields.
    TKSDisplayFormat format{FormatKind, FormatIndex, FormatDecimals, FormatSeparator};
    std::string pattern;
    DeriveDisplayFormat(text, format, pattern);
    FormatKind = format.FormatKind;
    FormatIndex = format.FormatIndex;
    FormatDecimals = format.FormatDecimals;
    FormatSeparator = format.FormatSeparator;
    DisplayFormat = std::move(text);
}

bool TKSCustomMemoView::GetPropValue(std::string_view name, const TKSPropArgs& args, Variant& value)
{
    // The last value is returned without its final line break. VALUECHANGED and LASTVALUECHANGED
    // are two names for the same flag, and unknown names fall through to the base class.
    if (name == "LASTVALUE") {
        value = LastValue.empty() ? std::string() : withoutFinalBreak(LastValue);
        return true;
    }
    if (name == "VALUECHANGED" || name == "LASTVALUECHANGED") {
        value = ValueChanged;
        return true;
    }
    return TKSStretcheableView::GetPropValue(name, args, value);
}

bool TKSCustomMemoView::SetPropValue(std::string_view name, const Variant& value)
{
    if (name == "LASTVALUE") {
        // The text is stored as given, while reading LASTVALUE back drops its last two bytes.
        LastValue = value.toString();
        return true;
    }
    if (name == "VALUECHANGED" || name == "LASTVALUECHANGED") {
        ValueChanged = value.toBool();
        return true;
    }
    return TKSStretcheableView::SetPropValue(name, value);
}

void TKSCustomMemoView::Prepare()
{
    // ValueChanged is cleared on every pass. On the final pass of a double-pass report, the rest
    // is skipped, so MasterMemo keeps what the first pass resolved.
    ValueChanged = false;
    if (ParentReport && ParentReport->DoublePass() && ParentReport->FinalPass())
        return;
    MakeFontHeightNegative();
    MasterMemo = nullptr;
    // A master is looked up only for merging, by name. A named object that is not a text object,
    // or is this object itself, leaves MasterMemo null.
    if (RepeatedOptions.MergeRepeated && ParentReport && !RepeatedOptions.MasterMemoView.empty()) {
        auto* master = dynamic_cast<TKSCustomMemoView*>(ParentReport->FindObject(RepeatedOptions.MasterMemoView));
        if (master != this)
            MasterMemo = master;
    }
}

void TKSCustomMemoView::MakeFontHeightNegative()
{
    // Only a positive height is negated; zero and negative heights stay as they are.
    if (Font.height() > 0)
        Font.setHeight(-Font.height());
}

// ---------------------------------------------------------------- stream part

void TKSCustomMemoView::LoadFromStream(streams::Stream& s)
{
    TKSStretcheableView::LoadFromStream(s);
    // The fields below must be read in exactly the order SaveToStream writes them, after the base
    // record; the version word decides which optional parts follow.
    unsigned version = readWord(s);
    readFont(s, Font);
    HAlign = static_cast<TKSHAlign>(readByte(s));
    VAlign = static_cast<TKSVAlign>(readByte(s));
    LineSpacing = readInteger(s);
    CharacterSpacing = readInteger(s);
    RepeatedOptions.MasterMemoView = readString(s);
    // The repeat options are not in this part of the record: they come from the Flags bits the
    // base record just read.
    RepeatedOptions.MergeRepeated = Flag(ksf::MergeRepeated);
    RepeatedOptions.SuppressRepeated = Flag(ksf::SuppressRepeated);
    RotationType = static_cast<TKSRotationType>(readByte(s));
    ScaleFontType = static_cast<TKSScaleFontType>(readByte(s));
    // A damaged or hand-set width is pulled into range, so 5000 becomes 4096 and -3 becomes 0.
    FontScaleWidth = std::clamp(readInteger(s), 0, kMaxFontScaleWidth);
    if (!PreparedForm) {
        Highlight.Color = readColour(s);
        Highlight.Condition = readString(s);
        readFont(s, Highlight.Font);
        // Design records carry MergeStretchedHeight only from version 3 on; older ones keep the
        // current value.
        if (version > 2)
            RepeatedOptions.MergeStretchedHeight = readBoolean(s);
    } else if (version == 0) {
        readInteger(s);
        std::int32_t count = readInteger(s);
        // A version-0 prepared record holds an integer and a counted list of integers that are
        // read and discarded. The count is checked against the bytes left at 4 per integer: a
        // count of 10 needs 40 bytes, or StreamError is thrown.
        if (count < 0 || std::int64_t(count) * 4 > s.size() - s.position())
            throw streams::StreamError("Stream read error");
        for (std::int32_t i = 0; i < count; ++i)
            readInteger(s);
    }
    // The line window exists from version 2 on; older records show all lines (-1, -1).
    if (version >= 2) {
        DisplayBeginLine = readInteger(s);
        DisplayEndLine = readInteger(s);
    } else {
        DisplayBeginLine = DisplayEndLine = -1;
    }
}

void TKSCustomMemoView::SaveToStream(streams::Stream& s)
{
    // These bits must be set before the base record writes Flags, which LoadFromStream reads them
    // back from.
    SetFlag(ksf::MergeRepeated, RepeatedOptions.MergeRepeated);
    SetFlag(ksf::SuppressRepeated, RepeatedOptions.SuppressRepeated);
    TKSStretcheableView::SaveToStream(s);
    // The version written is always kStreamVersion, so a saved design record always includes
    // MergeStretchedHeight and the line window.
    writeWord(s, kStreamVersion);
    writeFont(s, Font);
    writeByte(s, HAlign);
    writeByte(s, VAlign);
    writeInteger(s, LineSpacing);
    writeInteger(s, CharacterSpacing);
    writeString(s, RepeatedOptions.MasterMemoView);
    writeByte(s, RotationType);
    writeByte(s, ScaleFontType);
    writeInteger(s, FontScaleWidth);
    if (!PreparedForm) {
        writeColour(s, Highlight.Color);
        writeString(s, Highlight.Condition);
        writeFont(s, Highlight.Font);
        writeBoolean(s, RepeatedOptions.MergeStretchedHeight);
    }
    writeInteger(s, DisplayBeginLine);
    writeInteger(s, DisplayEndLine);
}

// ---------------------------------------------------------------- expansion

std::string TKSCustomMemoView::ExpressionValueText(std::string_view expression)
{
    if (!ParentReport)
        return {};
    // The format comes from the object's fields, then from DisplayFormat, then from any inline
    // format. For "Price #X", the expression "Price" is evaluated with the format text "X"; " #"
    // is searched first and " :" only when it is absent.
    TKSDisplayFormat format{FormatKind, FormatIndex, FormatDecimals, FormatSeparator};
    std::string pattern;
    DeriveDisplayFormat(DisplayFormat, format, pattern);
    std::size_t inlineAt = expression.find(" #");
    if (inlineAt == std::string_view::npos)
        inlineAt = expression.find(" :");
    if (inlineAt != std::string_view::npos) {
        DeriveDisplayFormat(expression.substr(inlineAt + 2), format, pattern);
        expression = expression.substr(0, inlineAt);
    }
    // While the report is append-blanking, the result is empty before anything is evaluated.
    if (ParentReport->AppendBlanking())
        return {};
    IsTextValue = true;
    Variant value = ParentReport->EvaluateExpression(*this, expression);
    // With HideZeros, a string hides only when it is exactly "0", so "0.0" shows. Any other value
    // hides when it compares equal to 0, which also clears IsTextValue.
    if (Flag(ksf::HideZeros)) {
        if (value.isString()) {
            if (value.toString() == "0")
                value = std::string();
        } else {
            try {
                if (!value.isNull() && !value.isEmpty() && values::compare(values::VarCompare::Equal, value, Variant(0))) {
                    value = std::string();
                    IsTextValue = false;
                }
            } catch (const std::exception&) {
                // a value that does not compare with a number is simply not a zero
            }
        }
    }
    return FormatDisplayValue(value, format, pattern);
}

void TKSCustomMemoView::CalcText()
{
    // Text is computed only in ksdmAll draw mode; other modes keep the current Memo1.
    if (DrawMode != ksdmAll)
        return;
    objectmodel::EventArgs none;
    OnBeforeCalc(this, none);
    bool expand = true;
    // If the OnBeforePrint handler edits Memo, the edited lines become Memo1 and Memo is restored.
    // A handler that changes nothing lets expansion go ahead.
    if (OnBeforePrint) {
        std::vector<std::string> remembered = Memo;
        OnBeforePrint(this, none);
        if (Memo != remembered) {
            Memo1 = Memo;
            Memo = std::move(remembered);
            expand = false;
        }
    }
    // A binary field fills Memo1 through GetBlob first. If the report's before-print handler
    // changes Memo1, its result stands and expansion is skipped.
    if (expand && ParentReport) {
        Memo1 = Memo;
        if (BoundField && BoundField->IsBinary())
            GetBlob();
        std::vector<std::string> before = Memo1;
        ParentReport->FireBeforePrint(Memo1, *this);
        expand = Memo1 == before;
    }
    if (expand)
        ExpandMemo();
    OnAfterCalc(this, none);
}

void TKSCustomMemoView::ExpandMemo()
{
    // Memo1 is cleared first, so the early return below leaves no text at all.
    Memo1.clear();
    bool blanking = ParentReport && ParentReport->AppendBlanking();
    bool dataBand = ParentBand && (ParentBand->BandType == ksbtMasterData || ParentBand->BandType == ksbtDetailData);
    // Data-band objects print nothing while the report appends blank rows, unless
    // PrintAtAppendBlank is set.
    if (blanking && dataBand && !Flag(ksf::PrintAtAppendBlank))
        return;
    // DBFieldOnly uses the field's text as the value, with no bracket expansion. A null field
    // formats an empty Variant, and HideZeros removes only an exact "0".
    if (Flag(ksf::DBFieldOnly) && BoundField) {
        Variant value = BoundField->IsNull() ? Variant() : Variant(BoundField->Text());
        if (Flag(ksf::HideZeros) && value.isString() && value.toString() == "0")
            value = std::string();
        TKSDisplayFormat format{FormatKind, FormatIndex, FormatDecimals, FormatSeparator};
        std::string pattern;
        DeriveDisplayFormat(DisplayFormat, format, pattern);
        Memo1 = splitLines(FormatDisplayValue(value, format, pattern));
    } else {
        AppendExpandedLines();
    }
    // A single empty line is the same as no text, so later measuring sees zero lines.
    if (Memo1.size() == 1 && Memo1.front().empty())
        Memo1.clear();
}

void TKSCustomMemoView::GetBlob()
{
    // A blob is not loaded while the report is append-blanking, so Memo1 keeps what it holds.
    if (BoundField && !(ParentReport && ParentReport->AppendBlanking()))
        Memo1 = splitLines(BoundField->Text());
}

void RegisterMemoView()
{
    RegisterViewType(ksgtMemo, [] { return std::make_unique<TKSMemoView>(); });
}
