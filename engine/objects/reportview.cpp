// TKSReportView and TKSStretcheableView: the common stream record in both forms,
// placing on a prepared page and the common drawing of a plain report view.
#include "objects/view.h"

#include "platform/scopeexit.h"
#include "streams/streamio.h"
#include "values/textutil.h"
#include "values/variant_format.h"

#include <iterator>

using objectmodel::ClassInfo;

const ClassInfo& TKSReportView::staticClassInfo()
{
    // Built once in a function-local static on top of TKSView's class info. The geometry
    // properties have setters, so property writes go through SetLeft, SetTop, SetWidth and
    // SetHeight rather than the raw fields.
    static const ClassInfo info = ClassInfo::define<TKSReportView>("TKSReportView", &TKSView::staticClassInfo())
        .prop("Visible", &TKSReportView::Visible)
        .prop("Left", &TKSReportView::Left, &TKSReportView::SetLeft)
        .prop("Top", &TKSReportView::Top, &TKSReportView::SetTop)
        .prop("Width", &TKSReportView::Width, &TKSReportView::SetWidth)
        .prop("Height", &TKSReportView::Height, &TKSReportView::SetHeight)
        .event("OnBeforePrint", "TNotifyEvent", &TKSReportView::OnBeforePrint);
    return info;
}

const ClassInfo& TKSStretcheableView::staticClassInfo()
{
    static ClassInfo const info = [] {
        // Stretched and StretchedMax are published as boolean properties over bits of Flags, not
        // as fields of their own.
        auto b = ClassInfo::define<TKSStretcheableView>("TKSStretcheableView", &TKSReportView::staticClassInfo());
        addFlagProperty<TKSStretcheableView>(b, "Stretched", ksf::Stretched);
        addFlagProperty<TKSStretcheableView>(b, "StretchedMax", ksf::StretchedMax);
        return b;
    }();
    return info;
}

TKSReportView::TKSReportView()
{
    umGapLeft = umGapTop = 529;  // two screen pixels
    Flags |= ksf::PrintFrame | ksf::Printable;
    FormatSeparator = values::formatSettings().DecimalSeparator;
}

// StretchedMax is on by default, and LoadFromStream also switches it on for records of version 3
// or older.
TKSStretcheableView::TKSStretcheableView() { Flags |= ksf::StretchedMax; }

// ShiftWith and StretchWith exclude each other. Setting one to a non-empty name clears the other,
// while setting it empty leaves the other untouched; SetStretchWith below follows the same rule.
void TKSReportView::SetShiftWith(std::string value)
{
    if (!value.empty())
        stretchWith_.clear();
    shiftWith_ = std::move(value);
}

void TKSReportView::SetStretchWith(std::string value)
{
    if (!value.empty())
        shiftWith_.clear();
    stretchWith_ = std::move(value);
}

namespace {

void readFrame(streams::Stream& s, TKSFrameLine& f, unsigned version)
{
    f.Visible = readBoolean(s);
    // The style byte comes before the colour in every record version, so it is kept in a local and
    // interpreted only once the version is known. For example, style 8 in a version-0 record gives
    // DoubleFrame true and Style Solid.
    std::uint8_t style = readByte(s);
    f.Color = readColour(s);
    f.umWidth = TKSView::ClampedLength(readInteger(s));
    if (version >= 1) {
        f.Style = static_cast<graphics::PenStyle>(style);
        f.DoubleFrame = readBoolean(s);
    } else {
        // The oldest records coded a double frame as style 7 and up.
        f.DoubleFrame = style >= 7;
        f.Style = f.DoubleFrame ? graphics::PenStyle::Solid : static_cast<graphics::PenStyle>(style);
    }
}

// Writes the layout that readFrame expects for version 1 and later, with the style and the
// double-frame switch as separate fields.
void writeFrame(streams::Stream& s, const TKSFrameLine& f)
{
    writeBoolean(s, f.Visible);
    writeByte(s, static_cast<std::uint8_t>(f.Style));
    writeColour(s, f.Color);
    writeInteger(s, f.umWidth);
    writeBoolean(s, f.DoubleFrame);
}

} // namespace

void TKSReportView::LoadFromStream(streams::Stream& s)
{
    // Fields must be read in exactly the order SaveToStream writes them. The version word v
    // decides which optional groups follow, and every length passes through ClampedLength.
    unsigned v = readWord(s);
    SetName(readString(s));
    umLeft = ClampedLength(readInteger(s));
    umTop = ClampedLength(readInteger(s));
    umWidth = ClampedLength(readInteger(s));
    umHeight = ClampedLength(readInteger(s));
    umGapLeft = ClampedLength(readInteger(s));
    umGapTop = ClampedLength(readInteger(s));
    Flags = readLongWord(s);
    FillColor = readColour(s);
    BandAlign = static_cast<TKSBandAlign>(readByte(s));
    Restrictions = readByte(s);
    for (int side = 0; side < 4; ++side)
        readFrame(s, Frame(side), v);
    DiagonalLines = readWord(s);
    Visible = readBoolean(s);
    // Template records carry formatting, source text, shift and stretch links, format bytes and
    // event bindings. Prepared-page records carry only text, brush, cursor, the preview-click
    // routine and the URL.
    if (!PreparedForm) {
        ReservedWord = readWord(s);
        DisplayFormat = readString(s);
        Memo = readTextBlock(s);
        shiftWith_ = readString(s);
        stretchWith_ = readString(s);
        FormatKind = readByte(s);
        FormatIndex = readByte(s);
        FormatDecimals = readByte(s);
        FormatSeparator = static_cast<char>(readByte(s));
        if (v >= 2)
            ReadEventBindings(s);
        if (v >= 3)
            ExtraFlag = readBoolean(s);
        if (v >= 5) {
            BrushStyle = static_cast<graphics::BrushStyle>(readByte(s));
            ReservedInt = readInteger(s);
            ReservedStr1 = readString(s);
            Url = readString(s);
            ReservedStr2 = readString(s);
            ReservedStr3 = readString(s);
        }
        if (v >= 6) {
            Cursor = static_cast<std::int16_t>(readInteger(s));
            ExpressionDelimiters = readString(s);
        }
    } else {
        // In a prepared record this block holds the expanded Memo1 that SaveToStream wrote, and it
        // is loaded here into Memo.
        Memo = readTextBlock(s);
        if (v >= 5)
            BrushStyle = static_cast<graphics::BrushStyle>(readByte(s));
        if (v >= 6) {
            Cursor = static_cast<std::int16_t>(readInteger(s));
            // In prepared records the OnPreviewClick binding travels as a plain string. An empty
            // string sets no binding.
            std::string routine = readString(s);
            if (!routine.empty())
                SetEventBinding("OnPreviewClick", std::move(routine));
        }
        if (v >= 7)
            Url = readString(s);
    }
    // Records of version 3 or older get StretchedMax switched on after loading, whatever the
    // stored Flags said.
    if (v <= 3)
        SetFlag(ksf::StretchedMax, true);
}

void TKSReportView::SaveToStream(streams::Stream& s)
{
    // Writes kRecordVersion and then every field of the chosen layout without conditions, so the
    // reader's version checks must all pass against kRecordVersion for the groups to line up.
    writeWord(s, kRecordVersion);
    writeString(s, Name());
    for (int value : {umLeft, umTop, umWidth, umHeight, umGapLeft, umGapTop})
        writeInteger(s, value);
    writeLongWord(s, Flags);
    writeColour(s, FillColor);
    writeByte(s, BandAlign);
    writeByte(s, Restrictions);
    for (int side = 0; side < 4; ++side)
        writeFrame(s, Frame(side));
    writeWord(s, DiagonalLines);
    writeBoolean(s, Visible);
    if (!PreparedForm) {
        writeWord(s, ReservedWord);
        writeString(s, DisplayFormat);
        writeTextBlock(s, Memo);
        writeString(s, shiftWith_);
        writeString(s, stretchWith_);
        for (std::uint8_t b : {FormatKind, FormatIndex, FormatDecimals, static_cast<std::uint8_t>(FormatSeparator)})
            writeByte(s, b);
        WriteEventBindings(s);
        writeBoolean(s, ExtraFlag);
        writeByte(s, static_cast<std::uint8_t>(BrushStyle));
        writeInteger(s, ReservedInt);
        writeString(s, ReservedStr1);
        writeString(s, Url);
        writeString(s, ReservedStr2);
        writeString(s, ReservedStr3);
        writeInteger(s, Cursor);
        writeString(s, ExpressionDelimiters);
    } else {
        writeTextBlock(s, Memo1);
        writeByte(s, static_cast<std::uint8_t>(BrushStyle));
        writeInteger(s, Cursor);
        writeString(s, EventBinding("OnPreviewClick"));
        writeString(s, Url);
    }
}

// Writes the type byte first, then the class name only for add-in objects, then the record.
// PreparedForm is held true through a scoped value while SaveToStream runs, so the prepared-page
// layout is written.
void TKSReportView::WriteObjectRecord(streams::Stream& s)
{
    writeByte(s, ObjectType);
    if (ObjectType == ksgtAddIn)
        writeString(s, className());
    platform::ScopedValue preparedForm(PreparedForm, true);
    SaveToStream(s);
}

void TKSReportView::ExpandMemoLines()
{
    // Memo1 is emptied first. While the report is appending blank rows it stays empty, so a blank
    // row prints no text.
    Memo1.clear();
    if (ParentReport && ParentReport->AppendBlanking())
        return;
    AppendExpandedLines();
}

// An empty source line becomes one empty line without expansion, and TextOnly skips ExpandText.
// Any other line may yield several lines; if splitLines returns none, one empty line is kept in
// its place.
void TKSReportView::AppendExpandedLines()
{
    for (const std::string& line : Memo) {
        if (line.empty()) {
            Memo1.emplace_back();
            continue;
        }
        std::vector<std::string> lines = splitLines(Flag(ksf::TextOnly) ? line : ExpandText(line));
        if (lines.empty())
            lines.emplace_back();
        // Moved, not copied: an expanded field may be millions of lines.
        if (Memo1.empty())
            Memo1 = std::move(lines);
        else
            Memo1.insert(Memo1.end(), std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
    }
}

void TKSReportView::PlaceOnEndPage(streams::Stream& s)
{
    // Order matters here. The object is aligned on the report's drawing canvas, and Memo1 holds a
    // copy of Memo while OnBeforePrint runs. ExpandMemoLines then rebuilds Memo1 from Memo, and
    // binary bound fields are loaded through GetBlob. The report event receives the final text.
    AlignInBand(ParentReport ? ParentReport->DrawingCanvas() : Canvas);
    Memo1 = Memo;
    objectmodel::EventArgs none;
    OnBeforePrint(this, none);
    ExpandMemoLines();
    if (BoundField && BoundField->IsBinary())
        GetBlob();
    if (ParentReport)
        ParentReport->FireBeforePrint(Memo1, *this);
    // Visible is checked only after every event has fired, so a handler can leave the object off
    // this page.
    if (!Visible)
        return;
    WriteObjectRecord(s);
}

// A plain report view draws only its background and frame, inside the BeginDraw/EndDraw bracket.
void TKSReportView::Draw(graphics::Canvas& canvas)
{
    AlignInBand(&canvas);
    BeginDraw();
    ShowBackground();
    ShowFrame();
    EndDraw();
}
