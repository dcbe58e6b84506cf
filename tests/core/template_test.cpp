// The template stream: round trips, older versions, and every reaction to
// damaged data (messages, skipped records, errors passed to the caller).
#include "endpages_support.h"

#include "core/engine_init.h"
#include "core/report.h"
#include "core/report_error.h"
#include "core/reportpage.h"
#include "objects/band.h"
#include "objects/barcode.h"
#include "objects/memo.h"
#include "objects/shape.h"
#include "platform/dialogs.h"
#include "platform/uitexts.h"
#include "script/fm.h"
#include "streams/streamio.h"
#include "support/captured_boxes.h"
#include "support/fuzz_run.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Checks how a report template is written to and read back from a byte stream; kMagic is the
// header text every hand-built stream starts with. HeaderWriter writes a header of a chosen
// version. reportPageRecord and objectRecord write page and object records whose end positions are
// absolute offsets, so each must be told where in the final stream it will start. memoBody and
// emptyDictionary produce bodies through the engine's own writers. Tests load these streams
// through TemplateTest's load and check three things: what survives, which message boxes
// CapturedBoxes recorded, and which damage reaches the caller as an exception.
const std::string kMagic = std::string("Tabellomatics Report File 3.0") + '\x1A';

// Records every message box; answers OK.
class TemplateTest : public ::testing::Test {
protected:
    void SetUp() override { endpages_test::setUpEngine(); }

    // Serialises into a MemoryStream and returns its bytes, so tests can compare two saves byte
    // for byte or splice and damage them as strings.
    static std::string save(const TKSReport& report)
    {
        streams::MemoryStream s;
        report.SaveToStream(s);
        return s.toString();
    }

    // Nothing is caught here: whatever LoadFromStream throws reaches the calling test, which is
    // what ErrorsPassedToTheCaller relies on.
    static void load(TKSReport& report, const std::string& bytes)
    {
        streams::MemoryStream s(bytes);
        report.LoadFromStream(s);
    }

    // A template with both page kinds, several object kinds on both report
    // pages, event bindings and dictionary entries.
    static void fill(TKSReport& report)
    {
        // One of the five info strings is empty, so an empty field between filled ones also has to
        // round trip.
        report.ReportInfo = {"Title", "two", "three", "", "five"};
        report.Script = {"unit Report;", "", "end."};
        report.ReportFlags = 1;
        report.PageOrder = ksPagePerPage;
        // The round-trip test reads 7 back as PageBin and the landscape orientation as
        // PageOrientation.
        auto page = std::make_unique<TKSReportPage>(9, 2970, 2100, 7, kspoLandscape);
        page->SetName("Page1");
        page->AutoHCenter = true;
        page->SetColumnCount(3);
        page->ColumnGap = 1234;
        page->SetEventBinding("OnBeginPage", "PageStarts");
        page->SetOutlineText("Outline");
        // The reference is taken before the unique_ptr is moved into Pages; the object itself does
        // not move, so p1 and p2 stay valid for adopting objects below.
        TKSReportPage& p1 = *page;
        page->ParentReport = &report;
        report.Pages.Add(std::move(page));
        auto dialog = std::make_unique<TKSDialogPage>();
        dialog->SetName("Dialog1");
        dialog->Caption = "Ask";
        dialog->ParentReport = &report;
        report.Pages.Add(std::move(dialog));
        auto second = std::make_unique<TKSReportPage>();
        second->SetName("Page2");
        TKSReportPage& p2 = *second;
        second->ParentReport = &report;
        report.Pages.Add(std::move(second));

        // The band is adopted before the memo, which is why the round-trip test finds the memo at
        // index 1 of Page1's objects.
        auto band = std::make_unique<TKSBandMasterData>();
        band->umTop = 1000;
        band->umHeight = 20000;
        band->SetDataSetName("3");
        p1.Adopt(std::move(band));
        auto memo = std::make_unique<TKSMemoView>();
        memo->umLeft = 500;
        memo->umTop = 2000;
        memo->umWidth = 30000;
        memo->umHeight = 5000;
        memo->Memo = {"[Line]", "second"};
        memo->SetEventBinding("OnBeforePrint", "MemoPrints");
        p1.Adopt(std::move(memo));
        auto shape = std::make_unique<TKSShapeView>();
        shape->Shape = ksskEllipse;
        p2.Adopt(std::move(shape));
        // Each entry carries a number between name and value; OldDictionaryEntriesHaveNoTypeWord
        // writes entries without it.
        report.Dictionary.Variables = {{"Total", 5, "1.5"}, {"Name", 256, "Data.Name"}};
        report.Dictionary.FieldAliases = {{"Data", 256, "Table1"}};
    }
};

// Writes a template header of any version by hand, the way older writers did.
struct HeaderWriter {
    // 62 is the version the current writer saves, as HeaderEndIsPatchedBehindTheLastHeaderField
    // reads back, so the default header matches a real save.
    std::uint16_t version = 62;
    // Raw bytes after the known fields of a version 52 or later header; the loader can only pass
    // them by jumping to the end position.
    std::string extraHeaderBytes;
    int offsetTop = 0, offsetLeft = 0;
    std::uint16_t flags = 0;
    // Written only for version 57 and later; older headers leave the loader's default in place.
    bool strictNulls = false;

    // Versions below 52 get neither the zero word, the end position nor the flags, so their fields
    // can only be read back by count.
    std::string write() const
    {
        streams::MemoryStream s;
        writeString(s, kMagic);
        writeWord(s, version);
        // Stays -1 for versions below 52, where no placeholder is written and none is patched.
        std::int64_t end = -1;
        if (version >= 52) {
            writeWord(s, 0);
            end = writeEndPositionPlaceholder(s);
        }
        // Only the first info string is filled; every header test expects it back as the report
        // title.
        for (const char* text : {"Old", "", "", "", ""})
            writeString(s, text);
        writeBoolean(s, true);
        // Stored offsets are written so OlderHeadersLoadWithTheirDefaults can show the loader
        // ignores them.
        writeInteger(s, offsetTop);
        writeInteger(s, offsetLeft);
        writeByte(s, 0);
        writeBoolean(s, false);
        writeBoolean(s, false);
        writeString(s, "Default Printer");
        writeTextBlock(s, {});
        if (version >= 52) {
            writeWord(s, flags);
            if (version >= 57)
                writeBoolean(s, strictNulls);
            s.write(extraHeaderBytes.data(), extraHeaderBytes.size());
            // Patched after the extra bytes, so the end position points past them to where the
            // first page record begins.
            patchEndPosition(s, end);
        }
        return s.toString();
    }
};

// `at`: where the record will stand in the stream (the picture's end position is absolute).
std::string reportPageRecord(std::size_t at, std::uint16_t recordVersion, const char* name, int width = 2100,
                             int height = 2970, int paperSize = 9)
{
    streams::MemoryStream s;
    writeByte(s, 255);
    writeString(s, "TKSReportPage");
    writeWord(s, recordVersion);
    writeString(s, name);
    writeBoolean(s, true);
    // Paper code, width and height, then four margins of 10000 each, which PageRecordVersions
    // reads back as MarginLeft.
    for (int v : {paperSize, width, height, 10000, 10000, 10000, 10000})
        writeInteger(s, v);
    writeByte(s, 0);
    writeBoolean(s, false);
    writeInteger(s, 65535);
    writeBoolean(s, false);
    writeBoolean(s, false);
    writeByte(s, 0);  // no picture
    // at plus the bytes already written plus this integer's four bytes is the offset just after
    // it, so the picture section is empty.
    writeInteger(s, static_cast<std::int32_t>(at + s.size() + 4));
    for (int v : {0, 0, -1, -1})
        writeInteger(s, v);
    writeByte(s, 0);
    // Each record version adds fields to the previous one; a version 0 record ends after the byte
    // above, so the loader must stop at the stored version.
    if (recordVersion >= 1) {
        // The two centring flags that version 0 records lack; PageRecordVersions expects both
        // false for version 0.
        writeBoolean(s, true);
        writeBoolean(s, true);
        writeWord(s, 0);
    }
    if (recordVersion >= 2) {
        // Version 2 and later store the column count; versions 0 and 1 do not, and every version
        // still reads back one column.
        writeInteger(s, 0);  // a stored column count of 0 reads as 1
        writeInteger(s, 0);
    }
    if (recordVersion >= 3)
        writeWord(s, 0);  // no event bindings
    if (recordVersion >= 4)
        writeString(s, "");
    return s.toString();
}

// An object record whose body is `body`, framed by its end position.
std::string objectRecord(std::size_t at, std::uint8_t type, const std::string& className, const std::string& body,
                         std::uint8_t page = 0)
{
    streams::MemoryStream s;
    writeByte(s, type);
    writeString(s, className);
    // Counts the type byte, class name, this four-byte integer, the page byte and the body: at
    // 500, a 10-letter name (prefix 1 + 2 + 10 = 13) and a 20-byte body give 500 + 13 + 4 + 1 + 20
    // = 538.
    const std::int64_t end = static_cast<std::int64_t>(at + s.size() + 4 + 1 + body.size());
    writeInteger(s, static_cast<std::int32_t>(end));
    // Index of the report page the object belongs to; DamagedBodies uses 9, past the last page, to
    // have the record skipped.
    writeByte(s, page);
    s.write(body.data(), body.size());
    return s.toString();
}

// Only the memo's own body; objectRecord adds the type byte, class name, end position and page
// byte around it.
std::string memoBody(const char* name, const char* text)
{
    TKSMemoView memo;
    memo.SetName(name);
    memo.Memo = {text};
    streams::MemoryStream s;
    memo.SaveToStream(s);
    return s.toString();
}

// 254 marks the dictionary record, the byte the header-end test finds at the patched offset.
std::string emptyDictionary()
{
    streams::MemoryStream s;
    writeByte(s, 254);
    TKSDictionary().SaveToStream(s);
    return s.toString();
}

} // namespace

TEST_F(TemplateTest, RoundTripGivesIdenticalBytesAndObjects)
{
    TKSReport report;
    fill(report);
    const std::string first = save(report);

    TKSReport copy;
    CapturedBoxes boxes;
    load(copy, first);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_FALSE(copy.ErrorFlag) << copy.ErrorText;
    // Saving the loaded copy must give every byte back, so any field the loader drops or defaults
    // fails here before the field checks below.
    EXPECT_EQ(save(copy), first);

    ASSERT_EQ(copy.Pages.Count(), 3);
    auto* p1 = dynamic_cast<TKSReportPage*>(copy.Pages.Page(0));
    ASSERT_NE(p1, nullptr);
    EXPECT_EQ(p1->Name(), "Page1");
    EXPECT_EQ(p1->PageOrientation, kspoLandscape);
    EXPECT_EQ(p1->PageBin, 7);
    EXPECT_EQ(p1->ColumnCount(), 3);
    EXPECT_EQ(p1->ColumnGap, 1234);
    EXPECT_TRUE(p1->AutoHCenter);
    EXPECT_EQ(p1->EventBinding("OnBeginPage"), "PageStarts");
    EXPECT_EQ(p1->OutlineText(), "Outline");
    auto* dialog = dynamic_cast<TKSDialogPage*>(copy.Pages.Page(1));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Caption, "Ask");
    // The master data band and the memo.
    ASSERT_EQ(p1->Objects().size(), 2u);
    auto* memo = dynamic_cast<TKSMemoView*>(p1->Objects()[1]);
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->Memo, (std::vector<std::string>{"[Line]", "second"}));
    EXPECT_EQ(memo->umTop, 2000);
    // Loading sets the parent to the report that loaded it, not to the one that saved it.
    EXPECT_EQ(memo->ParentReport, &copy);
    EXPECT_EQ(memo->EventBinding("OnBeforePrint"), "MemoPrints");
    ASSERT_EQ(copy.Pages.Page(2)->Objects().size(), 1u);
    EXPECT_EQ(copy.Dictionary.Variables, report.Dictionary.Variables);
    EXPECT_EQ(copy.ReportFlags, 1);
    EXPECT_EQ(copy.PageOrder, ksPagePerPage);
}

TEST_F(TemplateTest, HeaderEndIsPatchedBehindTheLastHeaderField)
{
    TKSReport report;
    report.ReportInfo.ReportTitle = "T";
    const std::string bytes = save(report);
    streams::MemoryStream s(bytes);
    // Skips the magic string.
    readString(s);
    EXPECT_EQ(readWord(s), 62);
    // The zero word written before the end position in version 52 and later headers.
    EXPECT_EQ(readWord(s), 0);
    const std::int32_t headerEnd = readInteger(s);
    // Empty template: the dictionary record follows the header at once.
    EXPECT_EQ(static_cast<std::uint8_t>(bytes.at(static_cast<std::size_t>(headerEnd))), 254);
}

TEST_F(TemplateTest, OlderHeadersLoadWithTheirDefaults)
{
    struct Case {
        const char* what;
        HeaderWriter header;
        std::uint16_t flags;
        bool strictNulls;
    };
    HeaderWriter v51;
    v51.version = 51;
    HeaderWriter v56;
    v56.version = 56;
    v56.flags = 1;
    HeaderWriter extra;
    extra.extraHeaderBytes = "future fields";
    extra.flags = 1;
    HeaderWriter offsets;
    offsets.offsetTop = 5000;
    offsets.offsetLeft = -300;
    // For each header: the flags and StrictNulls the loader must give. Version 51 has no flags
    // field (0), and versions 51 and 56 have no StrictNulls field (true).
    const Case cases[] = {
        {"version 51: no flags, strict nulls", v51, 0, true},
        {"version 56: flags, no StrictNulls field", v56, 1, true},
        {"unknown header fields are skipped", extra, 1, false},
        {"stored printer offsets are not used", offsets, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string header = c.header.write();
        // Page and memo are placed at absolute offsets, so they load only if the header leaves the
        // reader exactly at the page record, by the end position or, below 52, by field count.
        std::string bytes = header + reportPageRecord(header.size(), 4, "P");
        bytes += objectRecord(bytes.size(), 0, "TKSMemoView", memoBody("Memo1", "after the header"));
        TKSReport report;
        // Set to 1 first, so the checks below show that loading resets the offset to 0 rather than
        // leaving it alone.
        report.mmPrintOffsetTop = 1;
        CapturedBoxes boxes;
        load(report, bytes);
        EXPECT_TRUE(boxes.shown.empty());
        EXPECT_EQ(report.ReportInfo.ReportTitle, "Old");
        EXPECT_EQ(report.ReportFlags, c.flags);
        EXPECT_EQ(report.StrictNulls(), c.strictNulls);
        EXPECT_EQ(report.mmPrintOffsetTop, 0);
        EXPECT_EQ(report.mmPrintOffsetLeft, 0);
        ASSERT_EQ(report.Pages.Count(), 1);
        ASSERT_EQ(report.Pages.Page(0)->Objects().size(), 1u);
        EXPECT_EQ(report.Pages.Page(0)->Objects()[0]->Memo.at(0), "after the header");
    }
}

TEST_F(TemplateTest, PageRecordVersionsAndTheOneByteClassForm)
{
    for (std::uint16_t recordVersion : {0, 1, 2}) {
        SCOPED_TRACE(recordVersion);
        TKSReport report;
        const std::string header = HeaderWriter{}.write();
        load(report, header + reportPageRecord(header.size(), recordVersion, "Old"));
        auto* page = dynamic_cast<TKSReportPage*>(report.Pages.Page(0));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->AutoHCenter, recordVersion >= 1);
        EXPECT_EQ(page->AutoVCenter, recordVersion >= 1);
        // A stored 0 and an absent count both read as one column.
        EXPECT_EQ(page->ColumnCount(), 1);
        EXPECT_EQ(page->MarginLeft, 10000);
    }

    // Version 50 and older: one byte instead of the class name.
    HeaderWriter v50;
    v50.version = 50;
    std::string bytes = v50.write();
    // at is reduced by 14 because replacing the two-byte length and the 13 letters of
    // TKSReportPage with one byte shortens the record by 14; this keeps its absolute end position
    // right.
    std::string page = reportPageRecord(bytes.size() - 14, 0, "ByByte");
    page.replace(1, 2 + 13, "\x01");
    std::string dialogPage;
    {
        streams::MemoryStream s;
        writeByte(s, 255);
        // In this one-byte form 0 gives a dialog page and 1, above, a report page, as the type
        // checks at the end expect.
        writeByte(s, 0);
        TKSDialogPage d;
        d.SetName("Dialog");
        d.SaveToStream(s);
        dialogPage = s.toString();
    }
    TKSReport report;
    load(report, bytes + page + dialogPage);
    ASSERT_EQ(report.Pages.Count(), 2);
    EXPECT_NE(dynamic_cast<TKSReportPage*>(report.Pages.Page(0)), nullptr);
    EXPECT_EQ(report.Pages.Page(0)->Name(), "ByByte");
    EXPECT_NE(dynamic_cast<TKSDialogPage*>(report.Pages.Page(1)), nullptr);
}

TEST_F(TemplateTest, ShortStreamLeavesTheTemplateEmptyWithoutMessage)
{
    TKSReport report;
    fill(report);
    CapturedBoxes boxes;
    // Nine bytes are too few for a header: the pages and script filled in before are cleared, and
    // no box is shown.
    load(report, "123456789");
    EXPECT_EQ(report.Pages.Count(), 0);
    EXPECT_TRUE(report.Script.empty());
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(TemplateTest, WrongMagicShowsTheMessageAndLeavesOneEmptyPage)
{
    TKSReport report;
    fill(report);
    CapturedBoxes boxes;
    // A two-byte length of 30 matching the 30-character text, then zero bytes: the string reads
    // fine and only its content differs from kMagic.
    load(report, std::string("\x1E\x00", 2) + "Not a report file at all......" + std::string(20, '\0'));
    EXPECT_TRUE(report.ErrorFlag);
    EXPECT_EQ(report.ErrorText, "Not Tabellomatics Report File!");
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, platform::loadText(47499));
    EXPECT_EQ(boxes.shown[0].caption, platform::loadText(47206));
    EXPECT_EQ(boxes.shown[0].flags & platform::MB_ICONERROR, platform::MB_ICONERROR);
    // After the message the report is not left empty but holds one report page without objects.
    ASSERT_EQ(report.Pages.Count(), 1);
    EXPECT_NE(dynamic_cast<TKSReportPage*>(report.Pages.Page(0)), nullptr);
    EXPECT_TRUE(report.Pages.Page(0)->Objects().empty());
}

TEST_F(TemplateTest, UnregisteredClassesAreListedAndTheRestIsKept)
{
    std::string bytes = HeaderWriter{}.write();
    bytes += reportPageRecord(bytes.size(), 4, "P");
    // Type 100 records with class names no view is registered under; their bodies are passed over
    // by the end position.
    bytes += objectRecord(bytes.size(), 100, "TMissingView", "opaque body");
    bytes += objectRecord(bytes.size(), 0, "TKSMemoView", memoBody("Memo1", "kept"));
    bytes += objectRecord(bytes.size(), 100, "TOtherView", "");
    bytes += emptyDictionary();
    TKSReport report;
    CapturedBoxes boxes;
    load(report, bytes);
    EXPECT_TRUE(report.ErrorFlag);
    ASSERT_EQ(boxes.shown.size(), 1u);
    // Each missing class name follows the first line and a \r, in stream order, before the closing
    // line.
    EXPECT_EQ(boxes.shown[0].text,
              "Opened report contains the following non-plugged components:\rTMissingView\rTOtherView\r"
              "Use appropriate component from KS component palette");
    EXPECT_EQ(boxes.shown[0].caption, platform::loadText(47206));
    ASSERT_EQ(report.Pages.Page(0)->Objects().size(), 1u);
    EXPECT_EQ(report.Pages.Page(0)->Objects()[0]->Name(), "Memo1");
}

TEST_F(TemplateTest, DamagedBodiesAndSkippedTypesResumeAtTheEndPosition)
{
    std::string bytes = HeaderWriter{}.write();
    bytes += reportPageRecord(bytes.size(), 4, "P");
    // A memo body cut short: the memo keeps what it read.
    std::string cut = memoBody("Cut", "never read");
    // The end position is computed from the shortened body, so after the memo's reader runs out
    // the loader resumes at the next record.
    cut.resize(cut.size() / 2);
    bytes += objectRecord(bytes.size(), 0, "TKSMemoView", cut);
    // Types that create no object are skipped whole.
    bytes += objectRecord(bytes.size(), 3, "TSomething", "whatever is inside");
    bytes += objectRecord(bytes.size(), 75, "", std::string(40, '\xFF'));
    // An object on a page that does not exist is skipped too.
    bytes += objectRecord(bytes.size(), 0, "TKSMemoView", memoBody("Lost", "x"), 9);
    bytes += objectRecord(bytes.size(), 0, "TKSMemoView", memoBody("Memo2", "read"));
    TKSReport report;
    CapturedBoxes boxes;
    load(report, bytes);
    // Cut bodies, skipped types and lost pages all pass without setting the error flag.
    EXPECT_FALSE(report.ErrorFlag);
    const auto& objects = report.Pages.Page(0)->Objects();
    // The cut memo and Memo2; the record for page 9 left nothing.
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[1]->Name(), "Memo2");
    EXPECT_EQ(objects[1]->Memo.at(0), "read");
}

TEST_F(TemplateTest, ErrorsPassedToTheCaller)
{
    std::string start = HeaderWriter{}.write();
    start += reportPageRecord(start.size(), 4, "P");
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string backwards = start;
    {
        streams::MemoryStream s;
        writeByte(s, 0);
        writeString(s, "TKSMemoView");
        // Offset 3 lies inside the header, before this record starts.
        writeInteger(s, 3);  // before the record itself
        writeByte(s, 0);
        backwards += s.toString();
    }
    std::string pastEnd = start + objectRecord(start.size(), 0, "TKSMemoView", memoBody("M", "x"));
    // 1 type byte + 2 length bytes + the 11 letters of TKSMemoView reach the first byte of the end
    // position.
    pastEnd[start.size() + 1 + 2 + 11] = '\x7F';  // end position's low byte
    // The top byte of the same integer; 0x7F there puts the position far beyond the stream's end.
    pastEnd[start.size() + 1 + 2 + 11 + 3] = '\x7F';
    std::string badPage = start;
    {
        streams::MemoryStream s;
        writeByte(s, 255);
        writeString(s, "TKSStrangePage");
        // The page marker and a class name no page type has, with nothing after it.
        badPage += s.toString();
    }
    const Case cases[] = {
        {"type byte above 100", start + std::string(1, '\xC8') + "rest"},
        {"end position pointing backwards", backwards},
        {"end position past the end", pastEnd},
        {"unknown page class", badPage},
        {"truncated header", HeaderWriter{}.write().substr(0, 60)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TKSReport report;
        CapturedBoxes boxes;
        EXPECT_THROW(load(report, c.bytes), std::exception);
    }
}

TEST_F(TemplateTest, WrongDictionaryMagicShowsTheMessage)
{
    std::string bytes = HeaderWriter{}.write();
    bytes += reportPageRecord(bytes.size(), 4, "P");
    streams::MemoryStream s;
    writeByte(s, 254);
    // Version 62 with a magic string that is not the dictionary's.
    writeWord(s, 62);
    writeString(s, "Some other dictionary format!!!");
    writeInteger(s, 0);
    writeInteger(s, 0);
    TKSReport report;
    CapturedBoxes boxes;
    load(report, bytes + s.toString());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, platform::loadText(47500));
    // The message does not stop loading: the dictionary stays empty and the page read before it is
    // kept.
    EXPECT_TRUE(report.Dictionary.Empty());
    EXPECT_EQ(report.Pages.Count(), 1);
}

TEST_F(TemplateTest, OldDictionaryEntriesHaveNoTypeWord)
{
    std::string bytes = HeaderWriter{}.write();
    streams::MemoryStream s;
    writeByte(s, 254);
    // Version 60: entries are name and value only, with no number between them.
    writeWord(s, 60);
    writeString(s, std::string("Tabellomatics Dictionary File 30") + '\x1A');
    // One variable follows.
    writeInteger(s, 1);
    writeString(s, "Name");
    writeString(s, "Value");
    // A zero count for the next list, ending the record.
    writeInteger(s, 0);
    TKSReport report;
    load(report, bytes + s.toString());
    ASSERT_EQ(report.Dictionary.Variables.size(), 1u);
    EXPECT_EQ(report.Dictionary.Variables[0].Name, "Name");
    EXPECT_EQ(report.Dictionary.Variables[0].Value, "Value");
}

// Random damage of a valid template: loading either succeeds or raises an
// exception; it never crashes, hangs or reads past the end (the sanitizers
// watch the reads); what loads can be prepared.
// Random damage to a template whose script runs loops, builds texts and
// changes the paper: every load and prepare ends in pages or an error, the
// script is stopped by the report when it runs away, and the pages are drawn
// at the sizes the preview draws them.
TEST_F(TemplateTest, RandomDamageNeverCrashes)
{
    TKSReport source;
    fill(source);
    // An EAN-8 of the row's number: damaged data or options are refused, never drawn blank.
    auto code = std::make_unique<TKSBarCodeView>();
    code->Symbology = ksbcEAN8;
    code->umLeft = 40000, code->umTop = 2000, code->umWidth = 30000, code->umHeight = 15000;
    code->Memo = {"123456[_KS_Line]"};
    dynamic_cast<TKSReportPage&>(*source.Pages.Page(0)).Adopt(std::move(code));
    source.Script = {"unit Report;", "", "implementation", "",
                     "procedure PageStarts(PageNo: Integer);", "begin", "  Page1.ChangePaper(256, 2000, 1, 65535, 1400);",
                     "end;", "", "procedure Main;", "var i: Integer; s: string; a: array [0..9] of string;", "begin",
                     "  s := '';", "  for i := 1 to 40 do s := s + IntToStr(i mod 7);",
                     "  try", "    a[i mod 10] := s;", "  finally", "    s := Copy(s, 2, 5);", "  end;",
                     "  while i > 0 do i := i - 3;", "end;", "", "procedure MemoPrints(Sender: TObject);", "var t: string;", "begin",
                     "  t := 'x' + IntToStr(Length(Copy('abcdef', 2, 3)));", "  if t = '' then raise Exception.Create(t);",
                     "end;", "", "end."};
    const std::string good = save(source);
    // Odd rounds damage the script text in place (the stream stays framed,
    // so the damaged script runs), even rounds damage any byte.
    const std::size_t scriptAt = good.find("unit Report;");
    // find takes the first "end." after the script start, which is its last line since the other
    // "end" lines end in a semicolon; + 4 keeps that text in range.
    const std::size_t scriptEnd = good.find("end.", scriptAt) + 4;
    // Characters the script already uses, so in-place edits mostly give scripts that still parse
    // or fail to parse in interesting ways.
    const std::string alphabet = "();:=+-*,.[]'0123456789 aeiSsLTPgM\r\n";
    CapturedBoxes boxes;
    {
        // The undamaged template must load and prepare into pages; otherwise every later round
        // would only exercise failures.
        TKSReport intact;
        load(intact, good);
        ASSERT_TRUE(intact.PrepareReport()) << (boxes.shown.empty() ? "" : boxes.shown.back().text);
        ASSERT_GT(intact.EndPages.Count(), 0);
    }
    FuzzRun run("template", 400, 20261210);
    int prepared = 0, scripted = 0;
    while (run.next()) {
        std::string bytes = good;
        // One to six edits per round.
        const int edits = 1 + static_cast<int>(run.pick(6));
        for (int e = 0; e < edits; ++e) {
            if (run.round() % 2) {
                bytes[scriptAt + run.pick(scriptEnd - scriptAt)] = alphabet[run.pick(alphabet.size())];
                continue;
            }
            const std::size_t at = run.pick(bytes.size());
            // Overwrite with a random byte, cut the stream at that point, write 0xFF, or insert a
            // random byte.
            switch (run.pick(4)) {
            case 0: bytes[at] = static_cast<char>(run.random()()); break;
            case 1: bytes.resize(at); break;
            case 2: bytes[at] = '\xFF'; break;
            default: bytes.insert(at, 1, static_cast<char>(run.random()())); break;
            }
            // Once the stream is under two bytes, further edits stop.
            if (bytes.size() < 2)
                break;
        }
        run.keep(bytes);
        TKSReport report;
        report.ShowProgress = false;
        int statements = 0;
        // A damaged loop bound may run for ever: the report's own watch
        // stops a terminated report, this stands in for the user's Cancel.
        report.Interpreter().OnStatement = [&](TKSInterpreterProgram&) {
            // The counter starts at 0 for each round, so each damaged script gets 20000 statements
            // before the report is terminated.
            if (++statements == 20000)
                report.Terminated = true;
        };
        try {
            load(report, bytes);
        } catch (const platform::Error&) {
            continue;
        } catch (const std::exception& e) {
            run.finding(std::string("not an engine error: ") + e.what());
            continue;
        }
        try {
            // PrepareReport's boolean result is added, so prepared counts the rounds that produced
            // a report.
            prepared += report.PrepareReport();  // errors end in a message box, never an escape
        } catch (const std::exception& e) {
            run.finding(std::string("escaped the prepare: ") + e.what());
        }
        // Counts rounds in which the script ran at least one statement.
        scripted += statements > 0;
        for (int i = 0; i < report.EndPages.Count(); ++i)
            endpages_test::drawAtPreviewSizes(report.EndPages, i);
    }
    EXPECT_EQ(run.findings(), 0);
    // Both counters above zero show that enough rounds survived the damage to exercise preparing
    // and the script.
    EXPECT_GT(prepared, 0);
    EXPECT_GT(scripted, 0);
}

// Margins, column gaps and column counts beyond any paper (found by the
// fuzzer: a gap of 1 962 935 506 overflowed the column width) are refused.
TEST_F(TemplateTest, AbsurdPageLayoutsAreRefusedNamingThePage)
{
    TKSReport source;
    fill(source);
    auto& page = *dynamic_cast<TKSReportPage*>(source.Pages.Page(0));
    // page is the same object in every round, so each round makes one field absurd and sets the
    // other two back to normal values.
    for (int field = 0; field < 3; ++field) {
        SCOPED_TRACE(field);
        page.MarginLeft = field == 0 ? 2000000000 : 10000;
        page.ColumnGap = field == 1 ? 1962935506 : 1234;
        page.SetColumnCount(field == 2 ? 100000 : 3);
        TKSReport report;
        try {
            load(report, save(source));
            ADD_FAILURE() << "loaded";
        } catch (const EKSReportError& e) {
            EXPECT_NE(std::string(e.what()).find("Page \"Page1\" has margins"), std::string::npos) << e.what();
        }
    }
}

// Positions and sizes a damaged file gives beyond ten metres are taken at that
// limit, so that preparing sums them without overflowing.
TEST_F(TemplateTest, AbsurdObjectGeometryIsTakenAtTheLimit)
{
    TKSReport source;
    fill(source);
    auto& sourcePage = *dynamic_cast<TKSReportPage*>(source.Pages.Page(0));
    for (TKSView* view : sourcePage.Objects()) {
        // Bands keep their geometry; only the memo and the barcode-free views of fill are altered.
        if (view->IsBand)
            continue;
        // Top plus height is 1566928489 + 1684959075 = 3251887564, above the 32-bit signed
        // maximum, so summing the stored values would overflow.
        view->umTop = 1566928489;
        view->umHeight = 1684959075;
        view->umLeft = -2000000000;
    }
    TKSReport report;
    load(report, save(source));
    auto& page = *dynamic_cast<TKSReportPage*>(report.Pages.Page(0));
    int checked = 0;
    for (const TKSView* view : page.Objects()) {
        if (view->IsBand)
            continue;
        EXPECT_EQ(view->umTop, TKSView::kMaxLength);
        EXPECT_EQ(view->umHeight, TKSView::kMaxLength);
        EXPECT_EQ(view->umLeft, -TKSView::kMaxLength);
        ++checked;
    }
    EXPECT_GT(checked, 0);
    report.ShowProgress = false;
    report.PrepareReport();  // the sanitizer build stops on an overflow
}

// A page record with an absurd paper is refused with a message naming the page;
// sides of 0 or less take the paper list's size for a listed code, and a
// paper of its own keeps a size a printer can take.
TEST_F(TemplateTest, AbsurdPapersAreRefusedNamingThePage)
{
    struct Case {
        int code, width, height;
    };
    // A listed code with an absurd width, and a paper of its own with an absurd height.
    for (const Case& c : {Case{9, 10000000, 2970}, Case{kCustomPaperSize, 2100, 200000000}}) {
        SCOPED_TRACE(::testing::Message() << c.code << ": " << c.width << " x " << c.height);
        std::string bytes = HeaderWriter{}.write();
        bytes += reportPageRecord(bytes.size(), TKSReportPage::kRecordVersion, "Huge", c.width, c.height, c.code);
        bytes += emptyDictionary();
        TKSReport report;
        try {
            load(report, bytes);
            ADD_FAILURE() << "loaded";
        } catch (const EKSReportError& e) {
            EXPECT_NE(std::string(e.what()).find("Page \"Huge\" has a paper of"), std::string::npos) << e.what();
        }
    }
    // Sides of 0 or negative, for a listed code and for a paper of its own.
    for (const Case& c : {Case{9, 2100, 0}, Case{9, -1, -1}, Case{kCustomPaperSize, 2100, 0},
                          Case{kCustomPaperSize, -1, -1}}) {
        SCOPED_TRACE(::testing::Message() << c.code << ": " << c.width << " x " << c.height);
        std::string bytes = HeaderWriter{}.write();
        bytes += reportPageRecord(bytes.size(), TKSReportPage::kRecordVersion, "Page", c.width, c.height, c.code);
        bytes += emptyDictionary();
        TKSReport report;
        load(report, bytes);
        const auto& page = *dynamic_cast<TKSReportPage*>(report.Pages.Page(0));
        // For listed code 9 both sides come from the paper list, 2100 by 2970; a paper of its own
        // is only checked to lie within 1 and kMaxPaperLength.
        if (c.code == 9) {
            EXPECT_EQ(page.PageWidth, 2100);
            EXPECT_EQ(page.PageHeight, 2970);
        }
        for (int side : {page.PageWidth, page.PageHeight}) {
            EXPECT_GE(side, 1);
            EXPECT_LE(side, kMaxPaperLength);
        }
    }
}
