// The stored records of a template, described once for both directions of
// the text form. Defaults here only decide what the text may leave out; the
// stored values themselves always go through unchanged.
#include "templatetext/schema.h"

#include "platform/gbk.h"

#include <array>
#include <map>

namespace templatetext {

// Empty slots (unnamed bits of a set) are skipped, so they never match. The lowest matching index
// wins.
std::optional<int> NameTable::find(std::string_view name) const
{
    for (std::size_t i = 0; i < names.size(); ++i)
        if (!names[i].empty() && platform::sameName(names[i], name))
            return static_cast<int>(i);
    return std::nullopt;
}

// Returns the first field with a matching name, or -1 when no field matches.
int RecordSchema::indexOf(std::string_view name) const
{
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (platform::sameName(fields[i].name, name))
            return static_cast<int>(i);
    return -1;
}

namespace {

constexpr std::int64_t kClNone = 536870911;
constexpr std::int64_t kClBtnFace = -16777201;
constexpr std::int64_t kClWhite = 0xFFFFFF;

// Option bits of the view classes (bit index -> name).
enum Bit : int {
    // Bits 7, 15, 17, 18, 23, 25, 26 and 30 have no name here and stay empty in the tables built
    // from them.
    kWordWrap = 0, kWordBreak = 1, kAutoWidth = 2, kDBFieldOnly = 3, kSuppressRepeated = 4, kHideZeros = 5,
    kUnderlines = 6, kMergeRepeated = 8, kTotalCalc = 9, kCalcNoVisible = 10, kMangeTag = 11,
    kExportAsNumber = 12, kOutBigNum = 13, kIsCurrency = 14, kStretchedMax = 16, kParentWidth = 19,
    kTransparent = 20, kReprintOnOverFlow = 21, kTextOnly = 22, kPrintAtAppendBlank = 24, kPrintable = 27,
    kPrintFrame = 28, kParentHeight = 29, kStretched = 31,
};

// For example, `bitsOf({16, 5})` gives 65536 | 32 = 65568.
std::int64_t bitsOf(std::initializer_list<int> bits)
{
    std::int64_t value = 0;
    for (int bit : bits)
        value |= std::int64_t(1) << bit;
    return value;
}

// Builds 32 slots, one per bit of a long word, so every bit given must be below 32. Bits not
// listed stay empty, and `NameTable::find` skips them.
NameTable bitTable(std::initializer_list<std::pair<int, const char*>> bits)
{
    NameTable table;
    table.names.resize(32);
    for (const auto& [bit, name] : bits)
        table.names[static_cast<std::size_t>(bit)] = name;
    return table;
}

// A class's own names come first. A common name only fills a slot the class left empty, and
// `StretchedMax` (bit 16) is named only for stretchable views.
NameTable reportViewBits(std::initializer_list<std::pair<int, const char*>> own, bool stretchable)
{
    NameTable table = bitTable(own);
    for (const auto& [bit, name] : std::initializer_list<std::pair<int, const char*>>{
             {kParentWidth, "ParentWidth"}, {kReprintOnOverFlow, "ReprintOnOverFlow"}, {kPrintable, "Printable"},
             {kPrintFrame, "PrintFrame"}, {kParentHeight, "ParentHeight"}, {kStretched, "Stretched"}})
        if (table.names[static_cast<std::size_t>(bit)].empty())
            table.names[static_cast<std::size_t>(bit)] = name;
    if (stretchable)
        table.names[kStretchedMax] = "StretchedMax";
    return table;
}

// Both tables are function-local statics. `memo` is declared first, so it is already built when
// `calcMemo`'s lambda copies it and adds the four calculation bits 9, 10, 13 and 14.
const NameTable& memoBits(bool calc)
{
    static const NameTable memo = reportViewBits(
        {{kWordWrap, "WordWrap"}, {kWordBreak, "WordBreak"}, {kAutoWidth, "AutoWidth"}, {kDBFieldOnly, "DBFieldOnly"},
         {kSuppressRepeated, "SuppressRepeated"}, {kHideZeros, "HideZeros"}, {kUnderlines, "Underlines"},
         {kMergeRepeated, "MergeRepeated"}, {kMangeTag, "MangeTag"}, {kExportAsNumber, "ExportAsNumber"},
         {kTextOnly, "TextOnly"}, {kPrintAtAppendBlank, "PrintAtAppendBlank"}},
        true);
    static const NameTable calcMemo = [] {
        NameTable table = memo;
        table.names[kTotalCalc] = "TotalCalc";
        table.names[kCalcNoVisible] = "CalcNoVisible";
        table.names[kOutBigNum] = "OutBigNum";
        table.names[kIsCurrency] = "IsCurrency";
        return table;
    }();
    return calc ? calcMemo : memo;
}

const NameTable& pictureBits()
{
    static const NameTable table = reportViewBits({{0, "PictureCenter"}, {1, "PictureRatio"},
                                                   {2, "PictureStretched"}, {3, "DirectDraw"},
                                                   {kTransparent, "Transparent"}},
                                                  false);
    return table;
}

const NameTable& subReportBits()
{
    static const NameTable table = reportViewBits({{0, "ReprintLastPage"}}, false);
    return table;
}

const NameTable& plainViewBits()
{
    static const NameTable table = reportViewBits({}, false);
    return table;
}

const NameTable& bandBits()
{
    static const NameTable table = reportViewBits(
        {{0, "NewPageAfter"}, {1, "PrintIfSubsetEmpty"}, {2, "PageBreaked"}, {3, "PrintOnFirstPage"},
         {4, "PrintOnLastPage"}, {5, "ReprintOnNewPage"}, {7, "AutoAppendBlank"}, {9, "PrintColumnFirst"},
         {10, "ReprintOnNewColumn"}, {11, "PrintIfEmpty"}, {12, "PrintAtDesignPos"}, {13, "HideIfEmpty"},
         {17, "PrintBeforeSummaryBand"}, {18, "PrintChildIfInvisible"}, {19, "AlignToBottom"}},
        false);
    return table;
}

const NameTable& bandBits2()
{
    static const NameTable table = bitTable({{0, "KeepChild"}, {1, "KeepFooter"}, {2, "KeepTogether"},
                                             {3, "AdjustColumns"}});
    return table;
}

const NameTable& restrictionBits()
{
    // The names take bits 0 to 4 in the order listed.
    static const NameTable table{{"ksrtDontModify", "ksrtDontSize", "ksrtDontMove", "ksrtDontDelete",
                                  "ksrtDontEditMemo"}};
    return table;
}

// The stored style bits of a font: italic first, then bold.
const NameTable& fontStyleBits()
{
    static const NameTable table{{"fsItalic", "fsBold", "fsUnderline", "fsStrikeOut"}};
    return table;
}

const NameTable& table(std::initializer_list<const char*> names)
{
    // Tables live as long as the schemas; keyed by their first name.
    static std::map<std::string, NameTable> tables;
    // Because the key is only the first name, a later list starting with a name already used gets
    // the earlier table back unchanged. Map references stay valid across inserts, so the returned
    // reference lasts as long as the map.
    NameTable& t = tables[*names.begin()];
    if (t.names.empty())
        t.names.assign(names.begin(), names.end());
    return t;
}

const NameTable& penStyles()
{
    return table({"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear", "psInsideFrame"});
}

const NameTable& brushStyles()
{
    return table({"bsSolid", "bsClear", "bsHorizontal", "bsVertical", "bsFDiagonal", "bsBDiagonal", "bsCross",
                  "bsDiagCross"});
}

const NameTable& rotations() { return table({"ksrtNone", "ksrt90", "ksrt180", "ksrt270", "ksrt360"}); }

// ---------------------------------------------------------------- builders

// The fonts new objects store: a text object's own, and the platform's
// default font of highlights and band captions.
struct FontDefaults {
    const char* name;
    std::int64_t height, style, color, charset;
};
// The style values are bit sets of `fontStyleBits`; for example, `kHighlightFont`'s style 2 is bit
// 1, `fsBold`.
constexpr FontDefaults kTextFont{"Arial", -13, 0, 0, 134};
constexpr FontDefaults kHighlightFont{"MS Sans Serif", -11, 2, 0, 1};
constexpr FontDefaults kCaptionFont{"MS Sans Serif", -11, 0, -2147483640, 1};  // clWindowText

// `defaultText` is left empty here; `Builder::text` sets it afterwards.
Field makeField(const char* name, FieldType type, int since, std::int64_t def)
{
    Field f;
    f.name = name;
    f.type = type;
    f.minVersion = since;
    f.defaultNumber = def;
    return f;
}

// Each call appends one field, so call order is the stored field order. Reordering the calls
// changes the stream layout the schema reads and writes.
class Builder {
public:
    explicit Builder(std::string className) { schema_.className = std::move(className); }

    Builder& version(const char* name, int current)
    {
        return add(makeField(name, FieldType::Version, 0, current));
    }
    Builder& number(const char* name, FieldType type, std::int64_t def = 0, int since = 0)
    {
        return add(makeField(name, type, since, def));
    }
    Builder& text(const char* name, FieldType type = FieldType::String, const char* def = "", int since = 0)
    {
        Field f = makeField(name, type, since, 0);
        f.defaultText = def;
        return add(std::move(f));
    }
    Builder& enumeration(const char* name, const NameTable& names, std::int64_t def = 0, int since = 0,
                         FieldType type = FieldType::Byte)
    {
        Field f = makeField(name, type, since, def);
        f.names = &names;
        return add(std::move(f));
    }
    Builder& set(const char* name, FieldType type, const NameTable& bits, std::int64_t def = 0, int since = 0)
    {
        Field f = makeField(name, type, since, def);
        f.names = &bits;
        f.isSet = true;
        return add(std::move(f));
    }
    // Appends five fields under the prefix, with the style stored as a word-sized set of
    // `fontStyleBits`.
    Builder& font(const std::string& prefix, const FontDefaults& d)
    {
        text((prefix + ".Name").c_str(), FieldType::String, d.name);
        number((prefix + ".Height").c_str(), FieldType::Integer, d.height);
        set((prefix + ".Style").c_str(), FieldType::Word, fontStyleBits(), d.style);
        number((prefix + ".Color").c_str(), FieldType::Colour, d.color);
        return number((prefix + ".Charset").c_str(), FieldType::Word, d.charset);
    }
    Builder& add(Field f)
    {
        schema_.fields.push_back(std::move(f));
        return *this;
    }
    // Moves the schema out, so `build` must be the last call on a builder.
    RecordSchema build() { return std::move(schema_); }

private:
    RecordSchema schema_;
};

// The record every report view starts with (template form).
Builder viewRecord(std::string className, const NameTable& flagNames, std::int64_t flags)
{
    // The builder is returned by value so that each view class can append its own fields after
    // this common part. The `Version` field's default, 7, is the newest version whose fields
    // follow.
    Builder b(std::move(className));
    b.version("Version", 7).text("Name");
    for (const char* name : {"Left", "Top", "Width", "Height"})
        b.number(name, FieldType::Integer);
    b.number("GapLeft", FieldType::Integer, 529).number("GapTop", FieldType::Integer, 529);
    b.set("Flags", FieldType::LongWord, flagNames, flags);
    b.number("FillColor", FieldType::Colour, kClNone);
    b.enumeration("BandAlign", table({"ksbaNone", "ksbaLeft", "ksbaRight", "ksbaBottom", "ksbaTop", "ksbaCenter"}));
    b.set("Restrictions", FieldType::Byte, restrictionBits());
    for (const std::string side : {"LeftFrame", "TopFrame", "RightFrame", "BottomFrame"}) {
        b.number((side + ".Visible").c_str(), FieldType::Boolean);
        b.enumeration((side + ".Style").c_str(), penStyles());
        b.number((side + ".Color").c_str(), FieldType::Colour);
        b.number((side + ".Width").c_str(), FieldType::Integer, 265);
        b.number((side + ".DoubleFrame").c_str(), FieldType::Boolean, 0, 1);
    }
    b.number("DiagonalLines", FieldType::Word).number("Visible", FieldType::Boolean, 1);
    b.number("ReservedWord", FieldType::Word).text("DisplayFormat").text("Memo", FieldType::TextBlock);
    b.text("ShiftWith").text("StretchWith");
    b.number("FormatKind", FieldType::Byte).number("FormatIndex", FieldType::Byte);
    b.number("FormatDecimals", FieldType::Byte, 2).number("FormatSeparator", FieldType::Char, '.');
    // Fields with a `since` value are stored only when the record's `Version` is at least that
    // value: events from 2, `ExtraFlag` from 3, the brush and reserved fields from 5, and the
    // cursor and delimiters from 6.
    b.number("Events", FieldType::Events, 0, 2).number("ExtraFlag", FieldType::Boolean, 1, 3);
    b.enumeration("BrushStyle", brushStyles(), 0, 5).number("ReservedInt", FieldType::Integer, 0, 5);
    b.text("ReservedStr1", FieldType::String, "", 5).text("Url", FieldType::String, "", 5);
    b.text("ReservedStr2", FieldType::String, "", 5).text("ReservedStr3", FieldType::String, "", 5);
    b.number("Cursor", FieldType::Integer, 0, 6).text("ExpressionDelimiters", FieldType::String, "[;]", 6);
    return b;
}

// Bits 27 and 28: 134217728 | 268435456 = 402653184.
constexpr std::int64_t kPrintingBits = (std::int64_t(1) << kPrintable) | (std::int64_t(1) << kPrintFrame);

Builder& memoPart(Builder& b)
{
    // `MemoVersion` replaces the version in force for every field after it. A record with
    // `Version` 7 but `MemoVersion` 1 therefore still skips `DisplayBeginLine` and
    // `DisplayEndLine`, which are stored from 2.
    b.version("MemoVersion", 3).font("Font", kTextFont);
    b.enumeration("HAlign", table({"kshLeft", "kshCenter", "kshRight", "kshEuqal"}));
    b.enumeration("VAlign", table({"ksvTop", "ksvCenter", "ksvBottom"}));
    b.number("LineSpacing", FieldType::Integer, 2).number("CharacterSpacing", FieldType::Integer);
    b.text("RepeatedOptions.MasterMemoView");
    b.enumeration("RotationType", rotations());
    b.enumeration("ScaleFontType", table({"ksstNone", "ksstByWidth", "ksstByHeight"}));
    b.number("FontScaleWidth", FieldType::Integer);
    b.number("Highlight.Color", FieldType::Colour, kClNone).text("Highlight.Condition");
    b.font("Highlight.Font", kHighlightFont);
    b.number("RepeatedOptions.MergeStretchedHeight", FieldType::Boolean, 0, 3);
    b.number("DisplayBeginLine", FieldType::Integer, -1, 2).number("DisplayEndLine", FieldType::Integer, -1, 2);
    return b;
}

RecordSchema memoSchema(bool calc)
{
    // Default flags: 402653184 | 65536 | 32 = 402718752.
    const std::int64_t flags = kPrintingBits | bitsOf({kStretchedMax, kHideZeros});
    Builder b = viewRecord(calc ? "TKSCalcMemoView" : "TKSMemoView", memoBits(calc), flags);
    // Plain and calculating memos share `memoPart`, so their fields up to the calculation options
    // have the same layout.
    memoPart(b);
    if (calc) {
        // `CalcVersion` again resets the version in force. `ResultExpression` needs 1 and
        // `ResetGroupName` needs 2.
        b.version("CalcVersion", 2).number("CalcOptions.ResetAfterPrint", FieldType::Boolean);
        b.enumeration("CalcOptions.CalcType",
                      table({"ksdcSum", "ksdcCount", "ksdcAvg", "ksdcMax", "ksdcMin", "ksdcUser"}));
        b.text("CalcOptions.AggrBandName").text("CalcOptions.Filter").text("CalcOptions.IntalizeValue");
        b.text("CalcOptions.AggregateValue").text("ResultExpression", FieldType::String, "", 1);
        b.text("CalcOptions.ResetGroupName", FieldType::String, "", 2);
    }
    return b.build();
}

RecordSchema pictureSchema()
{
    Builder b = viewRecord("TKSPictureView", pictureBits(), kPrintingBits);
    b.version("PictureVersion", 1).enumeration("PictureSource", table({"kspsPicture", "kspsFileName"}));
    // Stored as kind byte, end position and data, as read by `readField`.
    b.number("Picture", FieldType::Picture);
    // The default 5 is the sixth name, `ksbtAuto`. Both this field and `PictureFormat` are stored
    // only from `PictureVersion` 1.
    b.enumeration("BlobType", table({"ksbtBitmap", "ksbtMetafile", "ksbtIcon", "ksbtJPEG", "ksbtGIF", "ksbtAuto"}),
                  5, 1);
    b.enumeration("PictureFormat", table({"kspfBorland", "kspfMicrosoft", "kspfAuto"}), 0, 1);
    return b.build();
}

RecordSchema shapeSchema()
{
    Builder b = viewRecord("TKSShapeView", plainViewBits(), kPrintingBits);
    // With `ShapeVersion` at 0 and no `since` value after it, every shape field is always stored.
    b.version("ShapeVersion", 0);
    b.enumeration("Shape", table({"ksskRectangle", "ksskRoundRectangle", "ksskEllipse", "ksskTriangle",
                                  "ksskDiagonal1", "ksskDiagonal2", "ksskSquare", "ksskRoundSquare", "ksskCircle",
                                  "ksHorLine", "ksRightAndLeft", "ksTopAndBottom", "ksVertLine"}));
    b.number("Pen.Color", FieldType::Colour);
    b.enumeration("Pen.Mode", table({"pmBlack", "pmWhite", "pmNop", "pmNot", "pmCopy", "pmNotCopy", "pmMergePenNot",
                                     "pmMaskPenNot", "pmMergeNotPen", "pmMaskNotPen", "pmMerge", "pmNotMerge",
                                     "pmMask", "pmNotMask", "pmXor", "pmNotXor"}),
                  4);
    b.enumeration("Pen.Style", penStyles()).number("Pen.Width", FieldType::Integer, 1);
    b.number("Brush.Color", FieldType::Colour, kClWhite).enumeration("Brush.Style", brushStyles());
    return b.build();
}

RecordSchema subReportSchema()
{
    Builder b = viewRecord("TKSSubReportView", subReportBits(), kPrintingBits);
    b.version("SubReportVersion", 0).enumeration("SubReportType", table({"ksstFixed", "ksstChild"}));
    b.number("SubPage", FieldType::Word);
    return b.build();
}

// An outline object stores its own short body, without the common record.
RecordSchema outlineSchema()
{
    Builder b("TKSOutlineView");
    b.version("Version", 0).text("OutlineCaption").number("OutlinePage", FieldType::Integer);
    b.number("OutlineLevel", FieldType::Integer).number("Top", FieldType::Integer);
    return b.build();
}

RecordSchema barCodeSchema()
{
    Builder b = viewRecord("TKSBarCodeView", plainViewBits(), kPrintingBits);
    // A bar code is an add-in object, so `objectSchema` finds it by class name rather than by
    // type.
    b.version("BarCodeVersion", 1);
    b.enumeration("Symbology", table({"ksbcQRCode", "ksbcCode128", "ksbcEAN13", "ksbcEAN8", "ksbcUPCA", "ksbcCode39",
                                      "ksbcDataMatrix", "ksbcPDF417"}));
    b.enumeration("QRLevel", table({"ksqlL", "ksqlM", "ksqlQ", "ksqlH"})).enumeration("RotationType", rotations());
    // `QuietZone` defaults to -1, not 0, so a text that leaves it out gets -1.
    b.number("ShowText", FieldType::Boolean, 1).number("QuietZone", FieldType::Integer, -1);
    return b.build();
}

// `objectType` is the stored object type. `extraFlags` are bits added to the band's default
// `Flags`.
struct BandClass {
    const char* name;
    int objectType;
    std::int64_t extraFlags;
};

// Band type order: the type is the index.
constexpr std::array<BandClass, 17> kBands = {{
    {"TKSBandReportTitle", 50, 0},
    {"TKSBandReportSummary", 51, 1 << 2},
    {"TKSBandPageHeader", 52, (1 << 3) | (1 << 4)},
    {"TKSBandPageFooter", 53, (1 << 3) | (1 << 4)},
    {"TKSBandHeader", 56, 0},
    {"TKSBandFooter", 57, 0},
    {"TKSBandMasterData", 60, 0},
    {"TKSBandDetailData", 61, 0},
    {"TKSBandOverlay", 66, 0},
    {"TKSBandColumnHeader", 54, 0},
    {"TKSBandColumnFooter", 55, 0},
    {"TKSBandGroupHeader", 58, 0},
    {"TKSBandGroupFooter", 59, 0},
    {"TKSBandCrossHeader", 63, 0},
    {"TKSBandCrossData", 64, 0},
    {"TKSBandCrossFooter", 65, 0},
    {"TKSBandChild", 62, 0},
}};

// Every band class gets the same field layout. Only some field names differ by class, and names do
// not change what is stored.
RecordSchema bandSchema(const BandClass& band)
{
    const std::string name = band.name;
    // For example, a page header's default flags are 402653184 | 512 | 8 | 16 = 402653720.
    Builder b = viewRecord(name, bandBits(), kPrintingBits | (1 << 9) | band.extraFlags);
    b.version("BandVersion", 5).text("DataSetName").text("CrossDataSetName");
    b.number("BandReserved", FieldType::Boolean).font("Font", kCaptionFont).number("LinesPerPage", FieldType::Integer);
    b.text("NewPageCondition").text(name == "TKSBandGroupFooter" ? "GroupHeaderBandName" : "MasterBandName");
    // The defaults 2 and 3 are the last names of their tables, `ksrbDefault` and `ksreDefault`.
    b.enumeration("RangeBegin", table({"ksrbFirst", "ksrbCurrent", "ksrbDefault"}), 2);
    b.enumeration("RangeEnd", table({"ksreLast", "ksreCurrent", "ksreCount", "ksreDefault"}), 3);
    b.number("RangeEndCount", FieldType::Integer).number("ColumnGap", FieldType::Integer, 5292);
    b.number("Columns", FieldType::Integer, 1).number("ColumnWidth", FieldType::Integer, 52917);
    b.text(name == "TKSBandGroupHeader" ? "GroupCondition" : "PrintCondition");
    b.number("ColumnOffset", FieldType::Integer, 0, 1).text("ChildBand", FieldType::String, "", 2);
    // `Flags2` uses its own table of four bits, with no common view bits, and is stored only from
    // `BandVersion` 3.
    b.set("Flags2", FieldType::LongWord, bandBits2(), 0, 3).text("DataBandName", FieldType::String, "", 3);
    b.text("OutlineText", FieldType::String, "", 5);
    return b.build();
}

// The types 0, 1, 2, 4, 6 and 7 and the band types 50 to 66 are all distinct, so no `emplace` here
// is ignored. The bar code is kept outside `byType` because its type, 100, depends on the class
// name.
struct ObjectSchemas {
    std::map<int, RecordSchema> byType;
    RecordSchema barCode = barCodeSchema();
    ObjectSchemas()
    {
        byType.emplace(0, memoSchema(false));
        byType.emplace(1, pictureSchema());
        byType.emplace(2, subReportSchema());
        byType.emplace(4, memoSchema(true));
        byType.emplace(6, shapeSchema());
        byType.emplace(7, outlineSchema());
        for (const BandClass& band : kBands)
            byType.emplace(band.objectType, bandSchema(band));
    }
};

const ObjectSchemas& objectSchemas()
{
    // Built once, on the first call from any of the lookups below.
    static const ObjectSchemas schemas;
    return schemas;
}

} // namespace

const RecordSchema& headerSchema()
{
    static const RecordSchema schema = [] {
        Builder b("TKSReport");
        // The `Version` default is the current template version. `HeaderReserved` and
        // `ReportFlags` are stored only from 52, and `StrictNulls` only from 57.
        b.version("Version", kTemplateVersion).number("HeaderReserved", FieldType::Word, 0, 52);
        for (const char* name : {"ReportTitle", "ReportInfo2", "ReportInfo3", "ReportInfo4", "ReportInfo5"})
            b.text(name);
        b.number("ColorPrint", FieldType::Boolean, 1);
        b.number("mmPrintOffsetTop", FieldType::Integer).number("mmPrintOffsetLeft", FieldType::Integer);
        b.enumeration("PageOrder", table({"ksReportPerReport", "ksPagePerPage"}));
        b.number("Taoda", FieldType::Boolean).number("DoublePass", FieldType::Boolean);
        b.text("PrinterName", FieldType::String, "Default Printer").text("Script", FieldType::TextBlock);
        b.number("ReportFlags", FieldType::Word, 0, 52).number("StrictNulls", FieldType::Boolean, 0, 57);
        return b.build();
    }();
    return schema;
}

const RecordSchema* pageSchema(std::string_view className)
{
    // Both page schemas are function-local statics built on the first call. Any other class name
    // gets `nullptr`.
    static const RecordSchema reportPage = [] {
        Builder b("TKSReportPage");
        b.version("Version", 4).text("Name").number("Visible", FieldType::Boolean, 1);
        b.number("PageSize", FieldType::Integer, 9).number("PageWidth", FieldType::Integer, 2100);
        b.number("PageHeight", FieldType::Integer, 2970);
        for (const char* name : {"MarginLeft", "MarginTop", "MarginRight", "MarginBottom"})
            b.number(name, FieldType::Integer, 15000);
        b.enumeration("PageOrientation", table({"kspoPortrait", "kspoLandscape"}));
        b.number("PrintToPrevPage", FieldType::Boolean).number("PageBin", FieldType::Integer, 65535);
        b.number("ResetPageNo", FieldType::Boolean).number("NewPrintJob", FieldType::Boolean);
        b.number("BackPicture", FieldType::Picture);
        b.number("BackPictureLeft", FieldType::Integer).number("BackPictureTop", FieldType::Integer);
        b.number("BackPictureWidth", FieldType::Integer, -1).number("BackPictureHeight", FieldType::Integer, -1);
        b.enumeration("Duplex", table({"ksdpNone", "ksdpHorizontal", "ksdpVertical"}));
        b.number("AutoVCenter", FieldType::Boolean, 0, 1).number("AutoHCenter", FieldType::Boolean, 0, 1);
        b.number("Reserved", FieldType::Word, 0, 1);
        b.number("ColumnCount", FieldType::Integer, 1, 2).number("ColumnGap", FieldType::Integer, 0, 2);
        b.number("Events", FieldType::Events, 0, 3).text("OutlineText", FieldType::String, "", 4);
        return b.build();
    }();
    static const RecordSchema dialogPage = [] {
        Builder b("TKSDialogPage");
        b.version("Version", 1).text("Name").number("Visible", FieldType::Boolean, 1).text("Caption");
        for (const char* name : {"Left", "Top", "Width", "Height"})
            b.number(name, FieldType::Integer);
        b.number("Color", FieldType::Colour, kClBtnFace).number("BorderStyle", FieldType::Integer, 3);
        b.number("Position", FieldType::Integer, 4).number("Events", FieldType::Events, 0, 1);
        return b.build();
    }();
    if (platform::sameName(className, "TKSReportPage"))
        return &reportPage;
    if (platform::sameName(className, "TKSDialogPage"))
        return &dialogPage;
    return nullptr;
}

const RecordSchema& dictionaryEntrySchema()
{
    static const RecordSchema schema = [] {
        Builder b("item");
        // This schema has no version field, so whether `ValueType` is stored depends only on the
        // version the caller passes in. The `readRecord` default of 0xFFFF includes it.
        b.text("Name").number("ValueType", FieldType::Word, 0, kDictionaryTypedVersion).text("Value");
        return b.build();
    }();
    return schema;
}

const RecordSchema* objectSchema(int objectType, std::string_view className)
{
    const ObjectSchemas& schemas = objectSchemas();
    // For type 100 only the bar code class has a schema; any other add-in class gets `nullptr`.
    // For every other type, `className` is ignored.
    if (objectType == 100)
        return platform::sameName(className, "TKSBarCodeView") ? &schemas.barCode : nullptr;
    auto it = schemas.byType.find(objectType);
    return it == schemas.byType.end() ? nullptr : &it->second;
}

std::string canonicalClass(int objectType)
{
    // Type 100 and unknown types both give an empty string.
    if (objectType == 100)
        return {};
    auto it = objectSchemas().byType.find(objectType);
    return it == objectSchemas().byType.end() ? std::string() : it->second.className;
}

int canonicalType(std::string_view className)
{
    // The map is walked in ascending type order, so the lowest matching type wins. The bar code is
    // not in `byType`, so its class gives -1.
    for (const auto& [type, schema] : objectSchemas().byType)
        if (platform::sameName(schema.className, className))
            return type;
    return -1;
}

bool isBandClass(std::string_view className)
{
    for (const BandClass& band : kBands)
        if (platform::sameName(band.name, className))
            return true;
    return false;
}

bool isKnownEvent(std::string_view className, std::string_view event, bool isPage)
{
    static const std::vector<std::string> pageEvents = {"OnActivate", "OnBeginPage", "OnEndPage"};
    static const std::vector<std::string> viewEvents = {"OnBeforePrint", "OnBeforeCalc", "OnAfterCalc",
                                                        "OnPreviewClick"};
    // Page events are checked without regard to the class name.
    for (const std::string& known : isPage ? pageEvents : viewEvents)
        if (platform::sameName(known, event))
            return true;
    // `OnAfterPrint` is accepted only for band classes, never for other views or for pages.
    return !isPage && isBandClass(className) && platform::sameName(event, "OnAfterPrint");
}

} // namespace templatetext
