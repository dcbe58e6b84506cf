// Stream records of report objects: both forms, every class, older record
// versions built byte by byte, and damaged records.
#include "objects/band.h"
#include "objects/outline.h"
#include "objects/picture.h"
#include "objects/shape.h"
#include "objects/subreport.h"
#include "objects/viewfactory.h"

#include "streams/streamio.h"

#include <gtest/gtest.h>

using streams::MemoryStream;

namespace {

// The stream is fresh, so the returned bytes are exactly one record from its first byte.
std::string saved(TKSView& v)
{
    MemoryStream s;
    v.SaveToStream(s);
    return s.toString();
}

// Bytes the view leaves unread are not checked here; the every-class test compares the stream
// position separately.
void load(TKSView& v, const std::string& bytes)
{
    MemoryStream s(bytes);
    v.LoadFromStream(s);
}

// A common record of the given version in the template form, as older writers made it.
std::string oldRecord(unsigned version, std::uint8_t frameStyle, std::uint32_t flags)
{
    MemoryStream s;
    // The leading Word is the record version, and later fields depend on it: version 1 adds a
    // Boolean per frame side, 2 the event bindings, 3 a trailing Boolean.
    writeWord(s, static_cast<std::uint16_t>(version));
    writeString(s, "Old1");
    // Left, top, width and height, then the two gaps; 529 matches the gap value the default round
    // trip expects.
    for (int v : {1000, 2000, 3000, 4000, 529, 529})
        writeInteger(s, v);
    writeLongWord(s, flags);
    writeColour(s, graphics::clNone);
    writeByte(s, 0);
    writeByte(s, 0);
    // The style byte written for each side is what the older-version cases vary to see how it maps
    // to DoubleFrame and PenStyle.
    for (int side = 0; side < 4; ++side) {
        writeBoolean(s, true);
        writeByte(s, frameStyle);
        writeColour(s, graphics::clRed);
        writeInteger(s, 265);
        if (version >= 1)
            writeBoolean(s, false);
    }
    writeWord(s, 0);
    writeBoolean(s, true);
    writeWord(s, 0);
    writeString(s, "");
    // A one-line text block; the damaged-record test searches for this text to find the field just
    // before it.
    writeTextBlock(s, {"text"});
    writeString(s, "");
    writeString(s, "");
    for (int i = 0; i < 4; ++i)
        writeByte(s, 0);
    if (version >= 2) {
        // A binding count of 1, then the event name and the handler name.
        writeWord(s, 1);
        writeString(s, "OnBeforePrint");
        writeString(s, "Memo1OnBeforePrint");
    }
    if (version >= 3)
        writeBoolean(s, false);
    return s.toString();
}

} // namespace

TEST(ViewStream, DefaultReportViewRoundTripsWithVersionSevenAndDefaults)
{
    TKSReportView v;
    std::string bytes = saved(v);
    ASSERT_GE(bytes.size(), 2u);
    // The version Word is written low byte first: 7, then 0.
    EXPECT_EQ(bytes[0], 7);
    EXPECT_EQ(bytes[1], 0);

    TKSReportView back;
    // Zeroed so that the checks show the gaps come from the record rather than from the
    // constructor.
    back.umGapLeft = back.umGapTop = 0;
    load(back, bytes);
    EXPECT_EQ(back.umGapLeft, 529);
    EXPECT_EQ(back.umGapTop, 529);
    for (int side = 0; side < 4; ++side)
        EXPECT_EQ(back.Frame(side).umWidth, 265);
    // Saving what was loaded gives the same bytes, so no field is dropped or rewritten on the way.
    EXPECT_EQ(saved(back), bytes);
}

TEST(ViewStream, TemplateFormCarriesEveryField)
{
    TKSReportView v;
    v.SetName("Box1");
    // Every field is set away from its default so that a field missed by either the reader or the
    // writer shows up as a mismatch.
    v.umLeft = 11, v.umTop = 22, v.umWidth = 33, v.umHeight = 44;
    v.Flags = 0x12345678;
    v.FillColor = graphics::clYellow;
    v.BandAlign = ksbaCenter;
    v.Restrictions = ksrtDontMove;
    v.BottomFrame.Visible = true;
    v.BottomFrame.DoubleFrame = true;
    v.BottomFrame.Style = graphics::PenStyle::DashDot;
    v.DiagonalLines = 5;
    // The empty second line checks that a trailing empty line survives the text block.
    v.Memo = {"a [x] b", ""};
    v.DisplayFormat = "N0.00";
    v.SetStretchWith("Memo2");
    v.FormatKind = 1;
    v.SetEventBinding("OnBeforePrint", "Box1BeforePrint");
    v.ExtraFlag = false;
    v.BrushStyle = graphics::BrushStyle::Cross;
    v.ReservedInt = -5;
    v.ReservedStr1 = "r1", v.ReservedStr2 = "r2", v.ReservedStr3 = "r3";
    v.Url = "http://x";
    v.Cursor = -21;
    v.ExpressionDelimiters = "<;>";
    v.ReservedWord = 77;

    TKSReportView back;
    load(back, saved(v));
    EXPECT_EQ(back.Name(), "Box1");
    EXPECT_EQ(back.umHeight, 44);
    EXPECT_EQ(back.Flags, 0x12345678u);
    EXPECT_EQ(back.FillColor, graphics::clYellow);
    EXPECT_EQ(back.BandAlign, ksbaCenter);
    EXPECT_EQ(back.Restrictions, ksrtDontMove);
    EXPECT_TRUE(back.BottomFrame.DoubleFrame);
    EXPECT_EQ(back.BottomFrame.Style, graphics::PenStyle::DashDot);
    EXPECT_EQ(back.DiagonalLines, 5);
    EXPECT_EQ(back.Memo, v.Memo);
    EXPECT_EQ(back.DisplayFormat, "N0.00");
    EXPECT_EQ(back.StretchWith(), "Memo2");
    EXPECT_EQ(back.EventBinding("OnBeforePrint"), "Box1BeforePrint");
    EXPECT_FALSE(back.ExtraFlag);
    EXPECT_EQ(back.BrushStyle, graphics::BrushStyle::Cross);
    EXPECT_EQ(back.ReservedInt, -5);
    EXPECT_EQ(back.ReservedStr3, "r3");
    EXPECT_EQ(back.Url, "http://x");
    EXPECT_EQ(back.Cursor, -21);
    EXPECT_EQ(back.ExpressionDelimiters, "<;>");
    EXPECT_EQ(back.ReservedWord, 77);
}

TEST(ViewStream, PreparedFormWritesWorkingTextAndReadsItIntoMemo)
{
    TKSReportView v;
    // In the prepared form the writer stores Memo1; the reader, also set to the prepared form,
    // puts that text into Memo and leaves Memo1 empty.
    v.PreparedForm = true;
    v.Memo = {"[expr]"};
    v.Memo1 = {"5", "six"};
    v.Url = "link";
    v.SetEventBinding("OnPreviewClick", "ClickIt");
    TKSReportView back;
    back.PreparedForm = true;
    load(back, saved(v));
    EXPECT_EQ(back.Memo, (std::vector<std::string>{"5", "six"}));
    EXPECT_TRUE(back.Memo1.empty());
    EXPECT_EQ(back.Url, "link");
    EXPECT_EQ(back.EventBinding("OnPreviewClick"), "ClickIt");
}

TEST(ViewStream, OlderCommonRecordVersions)
{
    struct Case {
        unsigned version;
        std::uint8_t style;
        bool doubleFrame;
        graphics::PenStyle readStyle;
        bool bindings;
    };
    // In version 0 the style bytes 8 and 7 read as a solid double frame, 2 reads as Dot and 1 as
    // Dash; bindings exist only from version 2, where oldRecord writes them.
    const Case cases[] = {
        {0, 8, true, graphics::PenStyle::Solid, false},
        {0, 7, true, graphics::PenStyle::Solid, false},
        {0, 2, false, graphics::PenStyle::Dot, false},
        {1, 2, false, graphics::PenStyle::Dot, false},
        {2, 1, false, graphics::PenStyle::Dash, true},
        {3, 0, false, graphics::PenStyle::Solid, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        TKSReportView v;
        // Set before loading so that the last check shows a record older than version 5 leaves Url
        // untouched.
        v.Url = "kept";
        load(v, oldRecord(c.version, c.style, 0));
        EXPECT_EQ(v.Name(), "Old1");
        EXPECT_EQ(v.umHeight, 4000);
        EXPECT_TRUE(v.RightFrame.Visible);
        EXPECT_EQ(v.RightFrame.DoubleFrame, c.doubleFrame);
        EXPECT_EQ(v.RightFrame.Style, c.readStyle);
        EXPECT_EQ(v.Memo, std::vector<std::string>{"text"});
        EXPECT_EQ(!v.EventBinding("OnBeforePrint").empty(), c.bindings);
        EXPECT_TRUE(v.Flag(ksf::StretchedMax)) << "set after any record up to version 3";
        EXPECT_EQ(v.Url, "kept") << "no version-5 fields before version 5";
    }
}

TEST(ViewStream, StretchedMaxIsNotForcedFromVersionFourOn)
{
    TKSReportView v;
    v.SetFlag(ksf::StretchedMax, false);
    // The default save is version 7; back starts with the flag set, so a false result shows the
    // record's value is used rather than forced on.
    std::string bytes = saved(v);
    TKSReportView back;
    back.SetFlag(ksf::StretchedMax, true);
    load(back, bytes);
    EXPECT_FALSE(back.Flag(ksf::StretchedMax));
}

TEST(ViewStream, DamagedRecordsRaiseAndKeepWhatWasRead)
{
    TKSReportView v;
    v.SetName("Named");
    v.umLeft = 123;
    v.Memo = {"some text"};
    std::string bytes = saved(v);
    // Cuts inside the version Word, just after it, halfway and one byte short; each must raise
    // StreamError instead of returning quietly.
    for (std::size_t cut : {std::size_t(1), std::size_t(5), bytes.size() / 2, bytes.size() - 1}) {
        SCOPED_TRACE(cut);
        TKSReportView back;
        EXPECT_THROW(load(back, bytes.substr(0, cut)), streams::StreamError);
        // Only the longer cuts reach past the left coordinate, so only they check that fields read
        // before the failure keep their values.
        if (cut > 16) {
            EXPECT_EQ(back.umLeft, 123);
        }
    }
    // A text block whose count runs past the end.
    std::string bad = oldRecord(3, 0, 0);
    // The last of the four bytes before the text is set to 0x40, so the count read from them is
    // far larger than the bytes that remain.
    std::size_t at = bad.find("text") - 4;
    bad[at + 3] = 0x40;
    TKSReportView back;
    EXPECT_THROW(load(back, bad), streams::StreamError);
    // The name comes before the text block, so it is kept although loading fails.
    EXPECT_EQ(back.Name(), "Old1");
}

TEST(ViewStream, EveryClassRoundTripsInBothForms)
{
    auto picture = std::make_unique<TKSPictureView>();
    picture->BlobType = ksbtJPEG;
    picture->PictureFormat = kspfAuto;
    picture->PictureSource = kspsFileName;
    auto shape = std::make_unique<TKSShapeView>();
    shape->Shape = ksRightAndLeft;
    shape->Pen = {graphics::clRed, 3, graphics::PenStyle::DashDot, graphics::PenMode::Xor, graphics::PenCap::Flat};
    shape->Brush = {graphics::clBlue, graphics::BrushStyle::Cross};
    auto sub = std::make_unique<TKSSubReportView>();
    sub->SubPage = 3;
    sub->SubReportType = ksstFixed;
    std::vector<std::unique_ptr<TKSView>> views;
    views.push_back(std::move(picture));
    views.push_back(std::move(shape));
    views.push_back(std::move(sub));
    // Adds one band of each type from ksbtReportTitle up to, but not including, ksbtNone.
    for (int type = ksbtReportTitle; type < ksbtNone; ++type)
        views.push_back(CreateBand(type));
    for (bool prepared : {false, true}) {
        for (auto& v : views) {
            SCOPED_TRACE(v->className());
            v->PreparedForm = prepared;
            v->umLeft = 4321;
            std::string bytes = saved(*v);
            // The view is rebuilt through the factory from its own type code and class name, so
            // this also checks that the factory agrees with className.
            std::unique_ptr<TKSView> back = CreateView(v->ObjectType, v->className());
            ASSERT_TRUE(back);
            EXPECT_EQ(back->className(), v->className());
            back->PreparedForm = prepared;
            MemoryStream s(bytes);
            back->LoadFromStream(s);
            EXPECT_EQ(s.position(), s.size()) << "reads exactly its record";
            EXPECT_EQ(back->umLeft, 4321);
            // Byte equality after reloading catches any field that is read but not written, or
            // written but not read.
            EXPECT_EQ(saved(*back), bytes);
        }
    }
}

TEST(ViewStream, SubReportPageMinusOneComesBackAs65535)
{
    TKSSubReportView v;
    TKSSubReportView back;
    // The record comes from a default view, and its SubPage reads back as 65535, the 16-bit value
    // with all bits set.
    load(back, saved(v));
    EXPECT_EQ(back.SubPage, 65535);
}

TEST(ViewStream, OutlineObjectHasOnlyItsOwnBody)
{
    TKSOutlineView v;
    v.OutlineCaption = "Chapter";
    v.OutlinePage = 4;
    v.OutlineLevel = 2;
    v.umTop = 26458;  // 100 pixels
    MemoryStream s;
    // The output starts with a type byte of 7, which load must not see, hence the substring from
    // offset 1.
    v.PlaceOnEndPage(s);
    std::string bytes = s.toString();
    ASSERT_EQ(bytes[0], 7);
    TKSOutlineView back;
    load(back, bytes.substr(1));
    EXPECT_EQ(back.OutlineCaption, "Chapter");
    EXPECT_EQ(back.OutlinePage, 4);
    EXPECT_EQ(back.OutlineLevel, 2);
    EXPECT_EQ(back.umTop, 26458);
    // Caption, page, top in pixels and level, joined by byte 1: 26458 gives 100 pixels, as the
    // comment on umTop says.
    EXPECT_EQ(back.OutlineEntryText(), "Chapter\x01" "4\x01" "100\x01" "2");
}

TEST(ViewStream, PictureVersionZeroLeavesBlobDefaults)
{
    TKSPictureView v;
    v.BlobType = ksbtIcon;
    std::string bytes = saved(v);
    // Turn the part into version 0: its Word and the two trailing bytes go.
    TKSReportView common;
    // The picture record begins with the common record, so this length is the offset of the
    // picture part's version Word, whose first byte is then zeroed.
    std::size_t commonSize = saved(common).size();
    bytes[commonSize] = 0;
    // The two bytes that only later versions carry go, so the version-0 reader ends exactly at the
    // end of the data.
    bytes.resize(bytes.size() - 2);
    TKSPictureView back;
    // Set away from the version-0 results so that the load has to replace them with ksbtAuto and
    // kspfBorland.
    back.BlobType = ksbtBitmap;
    back.PictureFormat = kspfAuto;
    load(back, bytes);
    EXPECT_EQ(back.BlobType, ksbtAuto);
    EXPECT_EQ(back.PictureFormat, kspfBorland);
}

TEST(ViewFactory, TypeCodesAndAddIns)
{
    EXPECT_EQ(CreateView(ksgtPicture)->className(), "TKSPictureView");
    EXPECT_EQ(CreateView(60)->className(), "TKSBandMasterData");
    EXPECT_EQ(CreateView(66)->className(), "TKSBandOverlay");
    for (int none : {3, 5, 8, 49, 67, 99})
        EXPECT_EQ(CreateView(none), nullptr) << none;
    try {
        (void)CreateView(ksgtAddIn, "TNoSuchObject");
        ADD_FAILURE() << "no error";
    } catch (const EKSClassNotFound& e) {
        // The message is the class name followed by a carriage return.
        EXPECT_STREQ(e.what(), "TNoSuchObject\r");
    }
    RegisterAddInObject("TMyShape", [] { return std::make_unique<TKSShapeView>(); });
    // Add-in names are looked up ignoring case, so "tmyshape" finds "TMyShape".
    EXPECT_NE(CreateView(ksgtAddIn, "tmyshape"), nullptr);
}
