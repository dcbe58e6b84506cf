// Bands: defaults per type, setters with behaviour, older part versions and the
// dataset binding of Prepare/Unprepare.
#include "objects/band.h"
#include "view_fake_report.h"

#include "graphics/font_record.h"
#include "streams/streamio.h"

#include <gtest/gtest.h>

TEST(Band, TypesCodesAndDefaults)
{
    // Indexed by band type, so codes[type] is the ObjectType each band should report; the list is
    // not in ascending order, e.g. type 9 expects 54 and type 16 expects 62.
    const int codes[] = {50, 51, 52, 53, 56, 57, 60, 61, 66, 54, 55, 58, 59, 63, 64, 65, 62};
    for (int type = 0; type < ksbtNone; ++type) {
        SCOPED_TRACE(type);
        auto band = CreateBand(type);
        ASSERT_TRUE(band);
        EXPECT_EQ(band->BandType, type);
        EXPECT_EQ(band->ObjectType, codes[type]);
        EXPECT_TRUE(band->IsBand);
        // Only types 13 to 15 are vertical bands; every other type must report IsVertical false.
        EXPECT_EQ(band->IsVertical, type >= 13 && type <= 15);
        EXPECT_TRUE(band->Flag(ksf::Printable) && band->Flag(ksf::PrintFrame) && band->Flag(ksbf::PrintColumnFirst));
        EXPECT_EQ(band->umColumnWidth, 52917);
        EXPECT_EQ(band->umColumnGap, 5292);
        // Among all types only the report summary starts with PageBreaked set; page header and
        // footer alone start with PrintOnFirstPage.
        EXPECT_EQ(band->Flag(ksbf::PageBreaked), type == ksbtReportSummary);
        EXPECT_EQ(band->Flag(ksbf::PrintOnFirstPage), type == ksbtPageHeader || type == ksbtPageFooter);
    }
    // The loop stops before ksbtNone because CreateBand gives no band for it.
    EXPECT_EQ(CreateBand(ksbtNone), nullptr);
    EXPECT_EQ(CreateBand(ksbtMasterData)->BaseName, "MasterData");
    values::Variant v;
    TKSBandMasterData data;
    // A freshly built master data band answers ROWCOUNT with 1.
    ASSERT_TRUE(data.GetPropValue("ROWCOUNT", {}, v));
    EXPECT_EQ(v.toInteger(), 1);
}

TEST(Band, PublishedPropertiesByClass)
{
    TKSBandGroupHeader group;
    // The condition is trimmed of its surrounding spaces and stored as the band's PrintCondition.
    ASSERT_TRUE(objectmodel::setProperty(group, "GroupCondition", values::Variant("  [a] ")));
    EXPECT_EQ(group.PrintCondition(), "[a]");
    ASSERT_TRUE(objectmodel::setProperty(group, "KeepTogether", values::Variant(true)));
    EXPECT_TRUE(group.Flag2(ksbf2::KeepTogether));
    // A group header publishes no DataSetName, while a detail band publishes both DataSetName and
    // MasterBandName.
    EXPECT_EQ(objectmodel::findProperty(group, "DataSetName"), nullptr);
    TKSBandDetailData detail;
    EXPECT_NE(objectmodel::findProperty(detail, "DataSetName"), nullptr);
    EXPECT_NE(objectmodel::findProperty(detail, "MasterBandName"), nullptr);
    TKSBandGroupFooter footer;
    // A footer's GroupHeaderBandName writes the trimmed name into MasterBandName.
    ASSERT_TRUE(objectmodel::setProperty(footer, "GroupHeaderBandName", values::Variant("GH1 ")));
    EXPECT_EQ(footer.MasterBandName(), "GH1");
}

TEST(Band, DataSetNameSetter)
{
    struct Case {
        const char* text;
        const char* stored;
        bool isCount;
    };
    // Padded digits are trimmed and counted, "0" is kept but not counted, a negative or partly
    // numeric text leaves the earlier name in place, and an empty name is accepted.
    const Case cases[] = {
        {" 5 ", "5", true}, {"0", "0", false}, {"-3", "Customers", false}, {"12x", "Customers", false},
        {"Orders", "Orders", false}, {"", "", false},
    };
    for (const Case& c : cases) {
        TKSBandMasterData band;
        // The name is set to "Customers" first so that a rejected text shows up as the old name
        // surviving.
        band.SetDataSetName("Customers");
        band.SetDataSetName(c.text);
        EXPECT_EQ(band.DataSetName(), c.stored) << c.text;
        EXPECT_EQ(band.DataSetIsCount, c.isCount) << c.text;
    }
    TKSBandMasterData band;
    // Unlike SetDataSetName, the cross setter does not count " 4" with its leading space; only the
    // bare "4" counts.
    band.SetCrossDataSetName(" 4");
    EXPECT_FALSE(band.CrossDataSetIsCount);
    band.SetCrossDataSetName("4");
    EXPECT_TRUE(band.CrossDataSetIsCount);
}

TEST(Band, OlderPartVersions)
{
    // Each version's band part is written by hand after the view part, and fields are added only
    // from the version that introduced them.
    for (unsigned version : {0u, 1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE(version);
        for (int type : {ksbtMasterData, ksbtReportTitle}) {
            auto band = CreateBand(type);
            // These values sit on the saved band but are only in the stream where the version
            // writes them, so a missing field must come back as its default.
            band->umColumnOffset = 99;
            band->SetChildBand("Child1");
            band->Flags2 = 7;
            band->SetDataBandName("D");
            band->SetOutlineText("outline");
            band->SetPrintCondition("cond");
            streams::MemoryStream s;
            // The qualified call writes only the view part, leaving the band part to the
            // hand-written bytes below.
            band->TKSReportView::SaveToStream(s);
            writeWord(s, static_cast<std::uint16_t>(version));
            // The dataset name "3" is all digits, so after loading it must be treated as a count.
            writeString(s, "3");
            writeString(s, "");
            writeBoolean(s, false);
            writeFont(s, band->Font);
            for (int v : {0}) writeInteger(s, v);
            writeString(s, "");
            writeString(s, "");
            writeByte(s, 2), writeByte(s, 3);
            writeInteger(s, 0);
            writeInteger(s, 5292), writeInteger(s, 1), writeInteger(s, 52917);
            writeString(s, "cond");
            if (version >= 1) writeInteger(s, 99);
            if (version >= 2) writeString(s, "Child1");
            if (version >= 3) writeLongWord(s, 7), writeString(s, "D");
            // No field is gated on version 4; that version only changes how the condition is kept.
            if (version >= 5) writeString(s, "outline");
            auto back = CreateBand(type);
            s.seek(0);
            back->LoadFromStream(s);
            // The reader must stop exactly at the end, so each version reads no field it did not
            // write.
            EXPECT_EQ(s.position(), s.size());
            EXPECT_EQ(back->DataSetName(), "3");
            EXPECT_TRUE(back->DataSetIsCount);
            EXPECT_EQ(back->umColumnOffset, version >= 1 ? 99 : 0);
            EXPECT_EQ(back->ChildBand(), version >= 2 ? "Child1" : "");
            EXPECT_EQ(back->Flags2, version >= 3 ? 7u : 0u);
            EXPECT_EQ(back->OutlineText(), version >= 5 ? "outline" : "");
            // A master data band older than version 4 drops the written condition "cond", while a
            // report title keeps it at every version.
            bool conditionKept = version >= 4 || type != ksbtMasterData;
            EXPECT_EQ(back->PrintCondition(), conditionKept ? "cond" : "");
        }
    }
}

TEST(Band, PrepareBindsDatasetsAndUnprepareRestoresThem)
{
    FakeReport report;
    report.mode = ksdmPreviewing;
    TKSBandMasterData counted;
    counted.ParentReport = &report;
    counted.SetDataSetName("5");
    // In previewing mode a counted name makes Prepare create its own dataset, ending after 5
    // records and initialised once.
    counted.Prepare();
    ASSERT_NE(counted.Dataset, nullptr);
    EXPECT_EQ(counted.Dataset->RangeEnd, ksreCount);
    EXPECT_EQ(counted.Dataset->RangeEndCount, 5);
    EXPECT_EQ(static_cast<FakeDataset*>(counted.Dataset)->inits, 1);
    counted.Unprepare();
    // Unprepare drops the dataset it created.
    EXPECT_EQ(counted.Dataset, nullptr);

    struct WithDataset : FakeReport {
        FakeDataset named;
        TKSBandDataset* FindDataset(std::string_view name) const override
        {
            // Only the name "Orders" resolves to a dataset; any other name finds nothing.
            return name == "Orders" ? const_cast<FakeDataset*>(&named) : nullptr;
        }
    } withDataset;
    // The dataset's own range is preset so that Unprepare can be seen putting it back.
    withDataset.named.RangeBegin = ksrbFirst;
    withDataset.named.RangeEnd = ksreLast;
    withDataset.named.RangeEndCount = 0;
    TKSBandMasterData band;
    band.ParentReport = &withDataset;
    band.SetDataSetName("Orders");
    band.RangeBegin = ksrbCurrent;
    band.RangeEnd = ksreCount;
    band.SetRangeEndCount(9);
    // Prepare copies the band's range onto the shared dataset, and Unprepare restores the earlier
    // range, with one init and one exit each.
    band.Prepare();
    EXPECT_EQ(band.Dataset, &withDataset.named);
    EXPECT_EQ(withDataset.named.RangeBegin, ksrbCurrent);
    EXPECT_EQ(withDataset.named.RangeEnd, ksreCount);
    EXPECT_EQ(withDataset.named.RangeEndCount, 9);
    band.Unprepare();
    EXPECT_EQ(withDataset.named.RangeBegin, ksrbFirst);
    EXPECT_EQ(withDataset.named.RangeEnd, ksreLast);
    EXPECT_EQ(withDataset.named.RangeEndCount, 0);
    EXPECT_EQ(withDataset.named.inits, 1);
    EXPECT_EQ(withDataset.named.exits, 1);

    TKSBandMasterData unknown;
    unknown.ParentReport = &withDataset;
    unknown.SetDataSetName("Nothing");
    // An unknown name leaves Dataset null, and Unprepare still runs on such a band.
    unknown.Prepare();
    EXPECT_EQ(unknown.Dataset, nullptr);
    unknown.Unprepare();
}
