// TKSCustomBandView and TKSBand: fields, setters, the band's stream part, script
// names and the dataset binding around a report run.
#include "objects/band.h"

#include "graphics/font_record.h"
#include "objects/custompage.h"
#include "platform/uitexts.h"
#include "streams/streamio.h"

#include <charconv>

using values::Variant;

namespace {

std::string trimmed(std::string text)
{
    std::size_t b = 0, e = text.size();
    // Any byte up to and including the space character is stripped from both ends; an all-blank
    // text becomes empty.
    while (b < e && static_cast<unsigned char>(text[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ')
        --e;
    return text.substr(b, e - b);
}

// A whole number filling the text, or nothing.
std::optional<long long> wholeNumber(std::string_view text)
{
    long long n = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // from_chars takes a leading '-' but no '+' or blanks, and the number must fill the text:
    // "12a" gives nothing, as does a value outside long long.
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return n;
}

// A leading zero does not count, so "0" or "05" is taken as a name and not as a count.
bool startsWithDigit1to9(std::string_view text) { return !text.empty() && text[0] >= '1' && text[0] <= '9'; }

} // namespace

TKSCustomBandView::TKSCustomBandView()
{
    IsBand = true;
    ObjectType = ksgtBandFirst;
    BaseName = "BandView";
    // New bands print column by column until the option is cleared.
    SetFlag(ksbf::PrintColumnFirst, true);
}

void TKSCustomBandView::DefinePopupMenu(TKSDesignMenu& menu)
{
    // Each entry shows the bit's current state and toggles it when chosen; the captions come from
    // the UI text table.
    menu.push_back({platform::loadText(49207), Flag(ksbf::Stretched), true,
                    [this] { SetFlag(ksbf::Stretched, !Flag(ksbf::Stretched)); }});
    menu.push_back({platform::loadText(49208), Flag2(ksbf2::KeepTogether), true,
                    [this] { SetFlag2(ksbf2::KeepTogether, !Flag2(ksbf2::KeepTogether)); }});
    // PrintIfEmpty is offered only for master-data and detail-data bands.
    if (BandType == ksbtMasterData || BandType == ksbtDetailData)
        menu.push_back({platform::loadText(49209), Flag(ksbf::PrintIfEmpty), true,
                        [this] { SetFlag(ksbf::PrintIfEmpty, !Flag(ksbf::PrintIfEmpty)); }});
}

std::string TKSCustomBandView::Converted(std::string text) const
{
    // Only while previewing is the text converted through the report; in any other mode it is
    // stored exactly as written.
    if (!Building() || text.empty())
        return text;
    return ParentReport->ConvertExpression(text);
}

void TKSCustomBandView::SetDataSetName(std::string value)
{
    value = trimmed(std::move(value));
    // A text starting with '-' or 1–9 is a record count. "25" sets DataSetIsCount; "-3", "0",
    // "3000000000" and "12a" return early and keep the previous name and kind.
    if (!value.empty() && (value[0] == '-' || startsWithDigit1to9(value))) {
        // A record count; an invalid one leaves name and kind as they were.
        auto n = wholeNumber(value);
        if (!n || *n <= 0 || *n > 0x7FFFFFFF)
            return;
        DataSetIsCount = true;
    } else {
        DataSetIsCount = false;
    }
    dataSetName_ = std::move(value);
}

void TKSCustomBandView::SetCrossDataSetName(std::string value)
{
    // The cross name is neither trimmed nor validated: any text starting with 1–9 counts, so "12a"
    // becomes a count and "-5" stays a name.
    CrossDataSetIsCount = startsWithDigit1to9(value);
    crossDataSetName_ = std::move(value);
}

void TKSCustomBandView::SetNewPageCondition(std::string value) { newPageCondition_ = Converted(trimmed(std::move(value))); }
void TKSCustomBandView::SetPrintCondition(std::string value) { printCondition_ = Converted(trimmed(std::move(value))); }
void TKSCustomBandView::SetOutlineText(std::string value) { outlineText_ = Converted(trimmed(std::move(value))); }
void TKSCustomBandView::SetChildBand(std::string value) { childBand_ = trimmed(std::move(value)); }
void TKSCustomBandView::SetMasterBandName(std::string value) { masterBandName_ = trimmed(std::move(value)); }
void TKSCustomBandView::SetDataBandName(std::string value) { dataBandName_ = trimmed(std::move(value)); }
void TKSCustomBandView::SetRangeEndCount(int value) { rangeEndCount_ = value; }

void TKSCustomBandView::LoadFromStream(streams::Stream& s)
{
    // The base part is read first, and every field below must follow the exact order SaveToStream
    // writes.
    TKSReportView::LoadFromStream(s);
    // w is the part version that was stored; fields added in later versions are read only when w
    // is high enough and take defaults otherwise.
    unsigned w = readWord(s);
    // The data-set names go through their setters to detect counts; the conditions and band names
    // below are assigned raw, without trimming or conversion.
    SetDataSetName(readString(s));
    SetCrossDataSetName(readString(s));
    (void)readBoolean(s);
    readFont(s, Font);
    LinesPerPage = readInteger(s);
    newPageCondition_ = readString(s);
    masterBandName_ = readString(s);
    RangeBegin = static_cast<TKSRangeBegin>(readByte(s));
    RangeEnd = static_cast<TKSRangeEnd>(readByte(s));
    rangeEndCount_ = readInteger(s);
    umColumnGap = readInteger(s);
    Columns = readInteger(s);
    umColumnWidth = readInteger(s);
    printCondition_ = readString(s);
    umColumnOffset = w >= 1 ? readInteger(s) : 0;
    childBand_ = w >= 2 ? readString(s) : std::string();
    // These are reset before the version test, so a part older than version 3 cannot keep values
    // from before the load.
    Flags2 = 0;
    dataBandName_.clear();
    if (w >= 3) {
        Flags2 = readLongWord(s);
        dataBandName_ = readString(s);
    }
    outlineText_ = w >= 5 ? readString(s) : std::string();
    // For parts older than version 4, data bands drop their print condition.
    if (w < 4 && (BandType == ksbtMasterData || BandType == ksbtDetailData))
        printCondition_.clear();
}

void TKSCustomBandView::SaveToStream(streams::Stream& s)
{
    TKSReportView::SaveToStream(s);
    // The current version is always written with every field, so a reload takes every branch of
    // LoadFromStream.
    writeWord(s, kPartVersion);
    writeString(s, dataSetName_);
    writeString(s, crossDataSetName_);
    writeBoolean(s, false);
    writeFont(s, Font);
    writeInteger(s, LinesPerPage);
    writeString(s, newPageCondition_);
    writeString(s, masterBandName_);
    writeByte(s, RangeBegin);
    writeByte(s, RangeEnd);
    writeInteger(s, rangeEndCount_);
    writeInteger(s, umColumnGap);
    writeInteger(s, Columns);
    writeInteger(s, umColumnWidth);
    writeString(s, printCondition_);
    writeInteger(s, umColumnOffset);
    writeString(s, childBand_);
    writeLongWord(s, Flags2);
    writeString(s, dataBandName_);
    writeString(s, outlineText_);
}

// --- TKSBand -------------------------------------------------------------------

TKSBand::TKSBand() { Visible = true; }

TKSBand::~TKSBand() = default;

void TKSBand::ResetArrangement()
{
    // Only the links and counters of the arrangement are cleared; datasets, RowNo and column state
    // are untouched.
    BandObjects.clear();
    ChildSubReports.clear();
    ResolvedChild = nullptr;
    Header = Footer = Master = GroupFooter = GroupHeader = nullptr;
    DetailLevel = GroupLevel = 0;
    FirstGroup = false;
    Groups.clear();
    GroupValue = values::Variant();
    LastPageIndex = -1;
    PageRows = 0;
    LineNo = LineThrough = 1;
    KeepOpened = Reprint = Splitting = false;
    Aggregates.clear();
    AggregateRows = 0;
    AggregateSources.clear();
}

void TKSBand::SetChildBand(std::string value)
{
    TKSCustomBandView::SetChildBand(std::move(value));
    // The old link is cleared first, so it never outlives a rename; a new one is found only while
    // building with a page, and it stays null if the name matches nothing or no TKSBandChild.
    ResolvedChild = nullptr;
    if (Building() && ParentPage)
        ResolvedChild = dynamic_cast<TKSBandChild*>(ParentPage->FindObject(childBand_));
}

void TKSBand::SetRangeEndCount(int value)
{
    if (value == rangeEndCount_)
        return;
    rangeEndCount_ = value;
    // A changed value reaches the bound dataset at once only while building, when the range end is
    // set or the dataset is a count, and when the value is positive.
    if (Building() && (RangeEnd != ksreDefault || DataSetIsCount) && value > 0 && Dataset)
        Dataset->RangeEndCount = value;
}

bool TKSBand::GetPropValue(std::string_view name, const TKSPropArgs& args, Variant& value)
{
    // Names are compared exactly in upper case; any other name falls through to the base class.
    if (name == "ROWNO")
        value = RowNo;
    else if (name == "ROWCOUNT")
        value = RowCount;
    else if (name == "CURRENTCOLUMN")
        value = CurrentColumn;
    else if (name == "COLUMNS")
        value = Columns;
    else
        return TKSCustomBandView::GetPropValue(name, args, value);
    return true;
}

objectmodel::Object* TKSBand::GetPropObject(std::string_view name)
{
    if (name == "DATASET")
        return dynamic_cast<objectmodel::Object*>(Dataset);
    return TKSCustomBandView::GetPropObject(name);
}

namespace {

// A dataset for a band: a new count dataset, or the named one of the report.
TKSBandDataset* resolve(TKSReportContext& report, const std::string& name, bool isCount,
                        std::unique_ptr<TKSBandDataset>& own)
{
    // Any count dataset from an earlier call is released before resolving, even when a named
    // dataset is then chosen.
    own.reset();
    if (isCount) {
        own = report.CreateCountDataset();
        if (own) {
            own->RangeEnd = ksreCount;
            // The count comes from the name: "25" gives RangeEnd ksreCount and RangeEndCount 25;
            // text that cannot be parsed gives 0.
            own->RangeEndCount = static_cast<int>(wholeNumber(trimmed(name)).value_or(0));
        }
        return own.get();
    }
    // An empty name gives null; a named dataset belongs to the report and is not held in own.
    return name.empty() ? nullptr : report.FindDataset(name);
}

} // namespace

void TKSBand::Prepare()
{
    // The stored text is replaced by its converted form whenever a report is set, independent of
    // the document mode.
    newPageCondition_ = ParentReport && !newPageCondition_.empty() ? ParentReport->ConvertExpression(newPageCondition_)
                                                                   : newPageCondition_;
    CurrentColumn = 1;
    PassCounter = 0;
    if (!ParentReport)
        return;
    TKSReportContext& report = *ParentReport;
    // Aliases are passed through the setters, so an alias that translates to a number turns the
    // band into a count band.
    SetDataSetName(report.TranslateAlias(dataSetName_));
    SetCrossDataSetName(report.TranslateAlias(crossDataSetName_));
    // Conditions and the outline text are evaluated once per row: convert them once.
    if (!printCondition_.empty())
        printCondition_ = report.ConvertExpression(printCondition_);
    if (!outlineText_.empty())
        outlineText_ = report.ConvertExpression(outlineText_);
    // Group headers get no dataset and no range.
    if (BandType == ksbtGroupHeader)
        return;
    ResolveDataset();
    // When resolving reported an error, the fallback and the range step are skipped.
    if (report.HasError())
        return;
    // A master-data band without a dataset falls back to the report's main dataset; an Init
    // failure is reported, not thrown.
    if (BandType == ksbtMasterData && !Dataset) {
        Dataset = report.ReportDataset();
        try {
            if (Dataset)
                Dataset->Init();
        } catch (const std::exception& e) {
            report.ReportError(e.what());
        }
    }
    ApplyRange();
}

void TKSBand::ResolveDataset()
{
    try {
        Dataset = resolve(*ParentReport, dataSetName_, DataSetIsCount, ownDataset_);
        if (Dataset)
            Dataset->Init();
    } catch (const std::exception& e) {
        ParentReport->ReportError(e.what());
    }
}

void TKSBand::ApplyRange()
{
    rangeChanged_ = false;
    if (!Dataset)
        return;
    // The dataset's own range is saved before it is overwritten so Unprepare can restore it;
    // rangeChanged_ records that a save exists.
    savedRangeBegin_ = Dataset->RangeBegin;
    savedRangeEnd_ = Dataset->RangeEnd;
    savedRangeEndCount_ = Dataset->RangeEndCount;
    rangeChanged_ = true;
    if (RangeBegin != ksrbDefault)
        Dataset->RangeBegin = RangeBegin;
    // Count datasets keep the ksreCount set when they were created.
    if (RangeEnd != ksreDefault && !DataSetIsCount)
        Dataset->RangeEnd = RangeEnd;
    // A positive band count overrides the count taken from a numeric dataset name.
    if (rangeEndCount_ > 0)
        Dataset->RangeEndCount = rangeEndCount_;
}

void TKSBand::PrepareCrossDataset()
{
    if (!ParentReport)
        return;
    try {
        CrossDataset = resolve(*ParentReport, crossDataSetName_, CrossDataSetIsCount, ownCrossDataset_);
        if (CrossDataset)
            CrossDataset->Init();
    } catch (const std::exception& e) {
        ParentReport->ReportError(e.what());
    }
}

void TKSBand::Unprepare()
{
    // The range is restored only when ApplyRange saved one, and always before the datasets are
    // released.
    if (Dataset && rangeChanged_) {
        Dataset->RangeBegin = savedRangeBegin_;
        Dataset->RangeEnd = savedRangeEnd_;
        Dataset->RangeEndCount = savedRangeEndCount_;
    }
    rangeChanged_ = false;
    ReleaseDatasets();
}

void TKSBand::ReleaseDatasets()
{
    // Exit is called on both datasets before the pointers are cleared; afterwards the owned count
    // datasets are destroyed, while named ones only lose the pointer.
    if (Dataset)
        Dataset->Exit();
    if (CrossDataset)
        CrossDataset->Exit();
    Dataset = CrossDataset = nullptr;
    ownDataset_.reset();
    ownCrossDataset_.reset();
}
