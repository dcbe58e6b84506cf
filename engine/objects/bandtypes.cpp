// The seventeen band classes: type codes, base names, defaults and the
// published properties of each, plus creation by band type.
#include "objects/band.h"

#include <array>
#include <initializer_list>
#include <string_view>

using objectmodel::ClassInfo;

namespace {

// One row per band type: the object type code stored with the band and the base name new bands
// start from. The rows follow band type order, not code order, so after Overlay (66) comes
// ColumnHeader (54).
struct BandKind {
    // The code that applyTypeDefaults copies into ObjectType and that BandObjectType returns. In
    // this table it runs from 50 to 66.
    std::uint8_t objectType;
    // Copied into BaseName by applyTypeDefaults when a band is constructed.
    const char* baseName;
};

// Indexed by band type.
constexpr std::array<BandKind, 17> kBandKinds = {{
    {50, "ReportTitle"}, {51, "ReportSummary"}, {52, "PageHeader"}, {53, "PageFooter"}, {56, "Header"},
    {57, "Footer"}, {60, "MasterData"}, {61, "DetailData"}, {66, "Overlay"}, {54, "ColumnHeader"},
    {55, "ColumnFooter"}, {58, "GroupHeader"}, {59, "GroupFooter"}, {63, "CrossHeader"}, {64, "CrossData"},
    {65, "CrossFooter"}, {62, "Child"},
}};

// Built on first call and reused afterwards, so every class that publishes RangeBegin refers to
// the same enumeration object. Returning a reference is only sound because the object is a
// function-local static.
const objectmodel::EnumType& rangeBeginType()
{
    static const objectmodel::EnumType t("TKSRangeBegin", {"ksrbFirst", "ksrbCurrent", "ksrbDefault"});
    return t;
}

// Same pattern as rangeBeginType, with four names for RangeEnd. It is shared by every class that
// publishes RangeEnd.
const objectmodel::EnumType& rangeEndType()
{
    static const objectmodel::EnumType t("TKSRangeEnd", {"ksreLast", "ksreCurrent", "ksreCount", "ksreDefault"});
    return t;
}

// Maps a published property name to its flag bit. The bit belongs to Flags or, when second is set,
// to Flags2, and the choice decides which accessors addBandProperty wires up.
struct FlagName {
    std::string_view name;
    std::uint32_t bit;
    bool second;  // a Flags2 bit
};

// Searched linearly by addBandProperty before any other property name. It holds 20 entries: 16
// bits of Flags and 4 of Flags2, the four marked true.
constexpr FlagName kFlagNames[] = {
    {"NewPageAfter", ksbf::NewPageAfter, false}, {"PrintIfSubsetEmpty", ksbf::PrintIfSubsetEmpty, false},
    {"PageBreaked", ksbf::PageBreaked, false}, {"PrintOnFirstPage", ksbf::PrintOnFirstPage, false},
    {"PrintOnLastPage", ksbf::PrintOnLastPage, false}, {"ReprintOnNewPage", ksbf::ReprintOnNewPage, false},
    {"AutoAppendBlank", ksbf::AutoAppendBlank, false}, {"PrintColumnFirst", ksbf::PrintColumnFirst, false},
    {"ReprintOnNewColumn", ksbf::ReprintOnNewColumn, false}, {"PrintIfEmpty", ksbf::PrintIfEmpty, false},
    {"PrintAtDesignPos", ksbf::PrintAtDesignPos, false}, {"HideIfEmpty", ksbf::HideIfEmpty, false},
    {"PrintBeforeSummaryBand", ksbf::PrintBeforeSummaryBand, false},
    {"PrintChildIfInvisible", ksbf::PrintChildIfInvisible, false}, {"AlignToBottom", ksbf::AlignToBottom, false},
    {"Stretched", ksbf::Stretched, false}, {"KeepChild", ksbf2::KeepChild, true},
    {"KeepFooter", ksbf2::KeepFooter, true}, {"KeepTogether", ksbf2::KeepTogether, true},
    {"AdjustColumns", ksbf2::AdjustColumns, true},
};

using Band = TKSCustomBandView;

// Adds one published band property by name.
template <class T>
void addBandProperty(objectmodel::ClassBuilder<T>& b, std::string_view name)
{
    // Flag names win: a name found here returns early and never reaches the accessor chain below.
    for (const FlagName& f : kFlagNames) {
        if (f.name != name)
            continue;
        // The bit is copied into a local so the lambdas capture it by value. Each published
        // property then keeps its own bit.
        std::uint32_t bit = f.bit;
        // Flags2 has no flag-property helper here, so its bits get explicit getter and setter
        // lambdas through Flag2 and SetFlag2. Flags bits go through addFlagProperty.
        if (f.second)
            b.prop(std::string(name), [bit](const Band& v) { return v.Flag2(bit); },
                   [bit](Band& v, bool on) { v.SetFlag2(bit, on); });
        else
            addFlagProperty<T>(b, std::string(name), bit);
        return;
    }
    // Two pairs of names share a field. GroupHeaderBandName publishes MasterBandName, and
    // GroupCondition publishes PrintCondition. A name matching neither table nor chain adds
    // nothing and raises no error, so a misspelt name in a class list silently drops the property.
    std::string n(name);
    if (name == "ChildBand") b.prop(n, &Band::ChildBand, &Band::SetChildBand);
    else if (name == "OutlineText") b.prop(n, &Band::OutlineText, &Band::SetOutlineText);
    else if (name == "DataBandName") b.prop(n, &Band::DataBandName, &Band::SetDataBandName);
    else if (name == "DataSetName") b.prop(n, &Band::DataSetName, &Band::SetDataSetName);
    else if (name == "NewPageCondition") b.prop(n, &Band::NewPageCondition, &Band::SetNewPageCondition);
    else if (name == "MasterBandName" || name == "GroupHeaderBandName") b.prop(n, &Band::MasterBandName, &Band::SetMasterBandName);
    else if (name == "PrintCondition" || name == "GroupCondition") b.prop(n, &Band::PrintCondition, &Band::SetPrintCondition);
    else if (name == "ColumnGap") b.prop(n, &Band::ColumnGap, &Band::SetColumnGap);
    else if (name == "ColumnWidth") b.prop(n, &Band::ColumnWidth, &Band::SetColumnWidth);
    else if (name == "ColumnOffset") b.prop(n, &Band::ColumnOffset, &Band::SetColumnOffset);
    else if (name == "Columns") b.prop(n, [](const Band& v) { return v.Columns; }, [](Band& v, int c) { v.Columns = c; });
    else if (name == "LinesPerPage") b.prop(n, [](const Band& v) { return v.LinesPerPage; }, [](Band& v, int c) { v.LinesPerPage = c; });
    else if (name == "RangeEndCount") b.prop(n, &Band::RangeEndCount, &Band::SetRangeEndCount);
    else if (name == "RangeBegin") b.enumeration(n, rangeBeginType(), &Band::RangeBegin);
    else if (name == "RangeEnd") b.enumeration(n, rangeEndType(), &Band::RangeEnd);
}

// Builds the class info of one band class. Properties are added in the order the name list gives
// them, and each one is resolved through addBandProperty.
template <class T>
ClassInfo bandInfo(const char* className, const ClassInfo& parent, std::initializer_list<std::string_view> names)
{
    // The parent is taken by address. Callers pass the static ClassInfo returned by a parent's
    // staticClassInfo, which lives for the whole program.
    auto b = ClassInfo::define<T>(className, &parent);
    for (std::string_view name : names)
        addBandProperty<T>(b, name);
    return ClassInfo(std::move(b));
}

} // namespace

// Root of the band classes. It publishes only the OnAfterPrint event; each concrete class adds its
// own property list through bandInfo.
const ClassInfo& TKSCustomBandView::staticClassInfo()
{
    // A function-local static, so the info is built once on first use. C++ makes that first
    // initialisation thread-safe.
    static const ClassInfo info = ClassInfo::define<TKSCustomBandView>("TKSCustomBandView", &TKSReportView::staticClassInfo())
        .event("OnAfterPrint", "TNotifyEvent", &TKSCustomBandView::OnAfterPrint);
    return info;
}

TK_DEFINE_PLAIN_CLASS_INFO(TKSBand, "TKSBand", TKSCustomBandView)

namespace {
// Defaults of particular band types beyond type, code and name.
void applyTypeDefaults(TKSBand& band)
{
    // Only the report summary starts with PageBreaked set.
    if (band.BandType == ksbtReportSummary)
        band.SetFlag(ksbf::PageBreaked, true);
    // Page header and footer default to printing on both the first and the last page. Both bits
    // are or-ed straight into Flags.
    if (band.BandType == ksbtPageHeader || band.BandType == ksbtPageFooter)
        band.Flags |= ksbf::PrintOnFirstPage | ksbf::PrintOnLastPage;
    // Cross bands are the vertical ones, and IsVertical is derived from IsCross here at
    // construction.
    band.IsVertical = band.IsCross();
    // kBandKinds is indexed without a range check, so BandType must already hold a valid band
    // type. The generated constructors set it just before this call. For example, TKSBandOverlay
    // gets code 66 and base name "Overlay".
    band.ObjectType = kBandKinds[band.BandType].objectType;
    band.BaseName = kBandKinds[band.BandType].baseName;
}
} // namespace

// Defines Class::staticClassInfo as a lazily built static. #Class turns the class name into the
// published class name.
#define TKS_BAND_INFO(Class, Parent, ...)                                                     \
    const ClassInfo& Class::staticClassInfo()                                                 \
    {                                                                                         \
        static const ClassInfo info = bandInfo<Class>(#Class, Parent::staticClassInfo(), {__VA_ARGS__}); \
        return info;                                                                          \
    }
// Also defines the default constructor. BandType must be assigned before applyTypeDefaults,
// because that function reads BandType for its flags, code and name.
#define TKS_BAND_CLASS(Class, Parent, type, ...) \
    TKS_BAND_INFO(Class, Parent, __VA_ARGS__)    \
    Class::Class()                               \
    {                                            \
        BandType = type;                         \
        applyTypeDefaults(*this);                \
    }

// Each line below gives one class its parent, its band type and its published names in order.
// TKSBandDetailData names TKSBandMasterData as parent and lists only MasterBandName beyond it.
TKS_BAND_CLASS(TKSBandReportTitle, TKSBand, ksbtReportTitle, "HideIfEmpty", "Stretched", "PageBreaked", "ChildBand",
               "KeepChild", "PrintChildIfInvisible", "OutlineText")
TKS_BAND_CLASS(TKSBandReportSummary, TKSBand, ksbtReportSummary, "HideIfEmpty", "Stretched", "ChildBand", "KeepChild",
               "PrintChildIfInvisible", "AlignToBottom", "OutlineText")
TKS_BAND_CLASS(TKSBandPageHeader, TKSBand, ksbtPageHeader, "HideIfEmpty", "Stretched", "PageBreaked",
               "PrintOnFirstPage", "PrintOnLastPage", "PrintChildIfInvisible", "OutlineText")
TKS_BAND_CLASS(TKSBandPageFooter, TKSBand, ksbtPageFooter, "HideIfEmpty", "PrintOnFirstPage", "PrintOnLastPage",
               "PrintChildIfInvisible", "OutlineText")
TKS_BAND_CLASS(TKSBandColumnHeader, TKSBand, ksbtColumnHeader, "HideIfEmpty", "Stretched", "PageBreaked",
               "ReprintOnNewColumn", "PrintChildIfInvisible", "OutlineText")
TKS_BAND_CLASS(TKSBandColumnFooter, TKSBand, ksbtColumnFooter, "HideIfEmpty", "PrintBeforeSummaryBand",
               "PrintChildIfInvisible", "OutlineText")
TKS_BAND_CLASS(TKSBandHeader, TKSBand, ksbtHeader, "HideIfEmpty", "NewPageAfter", "Stretched", "PageBreaked",
               "ReprintOnNewPage", "ReprintOnNewColumn", "ChildBand", "KeepChild", "PrintChildIfInvisible",
               "DataBandName", "OutlineText")
TKS_BAND_CLASS(TKSBandFooter, TKSBand, ksbtFooter, "HideIfEmpty", "NewPageAfter", "Stretched", "PageBreaked",
               "ChildBand", "KeepChild", "PrintChildIfInvisible", "DataBandName", "OutlineText")
TKS_BAND_CLASS(TKSBandMasterData, TKSBand, ksbtMasterData, "PrintCondition", "HideIfEmpty", "NewPageAfter",
               "Stretched", "PageBreaked", "ColumnGap", "Columns", "ColumnWidth", "ColumnOffset", "DataSetName",
               "PrintIfSubsetEmpty", "PrintColumnFirst", "LinesPerPage", "AutoAppendBlank", "RangeBegin", "RangeEnd",
               "RangeEndCount", "PrintChildIfInvisible", "PrintIfEmpty", "NewPageCondition", "OutlineText",
               "AdjustColumns", "ChildBand", "KeepChild", "KeepFooter", "KeepTogether")
TKS_BAND_CLASS(TKSBandDetailData, TKSBandMasterData, ksbtDetailData, "MasterBandName")
TKS_BAND_CLASS(TKSBandGroupHeader, TKSBand, ksbtGroupHeader, "HideIfEmpty", "NewPageAfter", "Stretched",
               "PageBreaked", "GroupCondition", "ReprintOnNewPage", "ReprintOnNewColumn", "MasterBandName",
               "PrintChildIfInvisible", "OutlineText", "ChildBand", "KeepChild", "KeepTogether", "KeepFooter")
TKS_BAND_CLASS(TKSBandGroupFooter, TKSBand, ksbtGroupFooter, "NewPageAfter", "HideIfEmpty", "Stretched",
               "PageBreaked", "PrintChildIfInvisible", "GroupHeaderBandName", "ChildBand", "KeepChild", "OutlineText")
TKS_BAND_CLASS(TKSBandCrossHeader, TKSBand, ksbtCrossHeader, "ReprintOnNewPage", "Stretched", "PrintAtDesignPos")
TKS_BAND_CLASS(TKSBandCrossFooter, TKSBand, ksbtCrossFooter, "PrintAtDesignPos")
TKS_BAND_CLASS(TKSBandOverlay, TKSBand, ksbtOverlay, "PrintChildIfInvisible")
TKS_BAND_CLASS(TKSBandChild, TKSBand, ksbtChild, "NewPageAfter", "PrintChildIfInvisible", "ChildBand", "KeepChild",
               "OutlineText")

const ClassInfo& TKSBandCrossData::staticClassInfo()
{
    // Written out instead of using the macro because it also publishes DataSource. DataSource is
    // added first and marked notStored, before the four shared band properties.
    static const ClassInfo info = [] {
        auto b = ClassInfo::define<TKSBandCrossData>("TKSBandCrossData", &TKSBand::staticClassInfo());
        b.prop("DataSource", &TKSBandCrossData::DataSource).notStored();
        for (std::string_view name : {"PrintAtDesignPos", "AutoAppendBlank", "ColumnGap", "Columns"})
            addBandProperty<TKSBandCrossData>(b, name);
        // Returns the builder itself. The static ClassInfo is initialised from it, where bandInfo
        // converts explicitly.
        return b;
    }();
    return info;
}

// Same steps as the macro-generated constructors: set BandType, then apply the defaults that
// depend on it.
TKSBandCrossData::TKSBandCrossData()
{
    BandType = ksbtCrossData;
    applyTypeDefaults(*this);
}

// Creates the concrete band class for a band type, with its constructor defaults already applied.
std::unique_ptr<TKSBand> CreateBand(int bandType)
{
    switch (bandType) {
    case ksbtReportTitle: return std::make_unique<TKSBandReportTitle>();
    case ksbtReportSummary: return std::make_unique<TKSBandReportSummary>();
    case ksbtPageHeader: return std::make_unique<TKSBandPageHeader>();
    case ksbtPageFooter: return std::make_unique<TKSBandPageFooter>();
    case ksbtHeader: return std::make_unique<TKSBandHeader>();
    case ksbtFooter: return std::make_unique<TKSBandFooter>();
    case ksbtMasterData: return std::make_unique<TKSBandMasterData>();
    case ksbtDetailData: return std::make_unique<TKSBandDetailData>();
    case ksbtOverlay: return std::make_unique<TKSBandOverlay>();
    case ksbtColumnHeader: return std::make_unique<TKSBandColumnHeader>();
    case ksbtColumnFooter: return std::make_unique<TKSBandColumnFooter>();
    case ksbtGroupHeader: return std::make_unique<TKSBandGroupHeader>();
    case ksbtGroupFooter: return std::make_unique<TKSBandGroupFooter>();
    case ksbtCrossHeader: return std::make_unique<TKSBandCrossHeader>();
    case ksbtCrossData: return std::make_unique<TKSBandCrossData>();
    case ksbtCrossFooter: return std::make_unique<TKSBandCrossFooter>();
    case ksbtChild: return std::make_unique<TKSBandChild>();
    // Any other value, negative or out of range, yields nullptr, so callers must check the result
    // before use.
    default: return nullptr;
    }
}

// Returns the stored object type code without constructing a band.
int BandObjectType(int bandType)
{
    // Range-checked, unlike applyTypeDefaults. For example, bandType 17 or -1 yields 0 instead of
    // reading past the table.
    return bandType >= 0 && bandType < static_cast<int>(kBandKinds.size()) ? kBandKinds[bandType].objectType : 0;
}
