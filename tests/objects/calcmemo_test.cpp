// The calculated object's stream part in both forms and in older versions,
// its published options, and the text it prints for a value.
#include "objects/calcmemo.h"
#include "objects/viewfactory.h"

#include "objectmodel/reflection.h"
#include "streams/streamio.h"

#include <gtest/gtest.h>

using streams::MemoryStream;

namespace {

std::unique_ptr<TKSCalcMemoView> configured()
{
    // Every option differs from its default and the filter is padded, so the round trip shows each
    // field and the trimming.
    auto calc = std::make_unique<TKSCalcMemoView>();
    calc->SetName("Total1");
    calc->Memo = {"[[Amount]]"};
    calc->CalcOptions.CalcType = ksdcAvg;
    calc->CalcOptions.AggrBandName = "MasterData1";
    calc->CalcOptions.ResetAfterPrint = false;
    calc->CalcOptions.Filter = "  [Amount] > 0  ";
    calc->CalcOptions.IntalizeValue = "1";
    calc->CalcOptions.AggregateValue = "2";
    calc->CalcOptions.ResetGroupName = "GroupHeader1";
    calc->SetResultExpression("Value * 2");
    return calc;
}

std::string saved(TKSView& view, bool prepared)
{
    MemoryStream s;
    // PreparedForm is set before saving because it chooses which form is written.
    view.PreparedForm = prepared;
    view.SaveToStream(s);
    return s.toString();
}

} // namespace

TEST(CalcMemoStream, TemplateFormKeepsEveryOptionAndTrimsTheFilter)
{
    auto calc = configured();
    const std::string bytes = saved(*calc, false);
    TKSCalcMemoView copy;
    MemoryStream in(bytes);
    copy.LoadFromStream(in);
    EXPECT_EQ(in.position(), in.size());
    EXPECT_EQ(copy.CalcOptions.CalcType, ksdcAvg);
    EXPECT_EQ(copy.CalcOptions.AggrBandName, "MasterData1");
    EXPECT_FALSE(copy.CalcOptions.ResetAfterPrint);
    // The spaces around the filter are gone after loading.
    EXPECT_EQ(copy.CalcOptions.Filter, "[Amount] > 0");
    EXPECT_EQ(copy.CalcOptions.IntalizeValue, "1");
    EXPECT_EQ(copy.CalcOptions.AggregateValue, "2");
    EXPECT_EQ(copy.CalcOptions.ResetGroupName, "GroupHeader1");
    EXPECT_EQ(copy.ResultExpression(), "Value * 2");
    EXPECT_EQ(copy.ObjectType, ksgtCalcMemo);
}

TEST(CalcMemoStream, PreparedFormHoldsOnlyTheVersion)
{
    auto calc = configured();
    const std::string prepared = saved(*calc, true);
    TKSMemoView memo;
    memo.SetName("Total1");
    memo.Memo = calc->Memo;
    // A text object with the same name and text yields exactly the bytes that precede the
    // calculated part.
    const std::string memoPart = saved(memo, true);
    // The text object's part, then a Word 2.
    EXPECT_EQ(prepared, memoPart + std::string("\x02\x00", 2));
}

TEST(CalcMemoStream, OlderVersionsLackTheResultExpressionAndGroupReset)
{
    auto calc = configured();
    const std::string current = saved(*calc, false);
    TKSMemoView memo;
    memo.SetName("Total1");
    memo.Memo = calc->Memo;
    const std::string head = saved(memo, false);
    // The calculated object's stream must begin with the text object's part for the hand-built
    // streams below to be valid.
    ASSERT_EQ(current.compare(0, head.size(), head), 0);
    // The version word is followed by the fields older versions wrote; version 1 adds only the
    // trailing result expression.
    for (std::uint16_t version : {0, 1}) {
        SCOPED_TRACE(version);
        MemoryStream s;
        s.write(head.data(), head.size());
        writeWord(s, version);
        writeBoolean(s, true);
        writeByte(s, ksdcMax);
        writeString(s, "Band1");
        writeString(s, "");
        writeString(s, "");
        writeString(s, "");
        if (version >= 1)
            writeString(s, "R");
        s.seek(0);
        TKSCalcMemoView copy;
        copy.LoadFromStream(s);
        EXPECT_EQ(s.position(), s.size());
        EXPECT_EQ(copy.CalcOptions.CalcType, ksdcMax);
        EXPECT_EQ(copy.ResultExpression(), version >= 1 ? "R" : "");
        // The group reset name is never written by these versions, so it stays empty.
        EXPECT_EQ(copy.CalcOptions.ResetGroupName, "");
    }
}

TEST(CalcMemoStream, AnUnknownKindReadsAsSum)
{
    TKSCalcMemoView calc;
    const std::string head = saved(calc, false);
    std::string bytes = head;
    // The kind byte comes before six empty Word-counted strings.
    const std::size_t kindAt = bytes.size() - (1 + 2 * 6);
    ASSERT_EQ(static_cast<unsigned char>(bytes[kindAt]), ksdcSum);
    // 0x63 is 99, which is no known kind.
    bytes[kindAt] = '\x63';
    MemoryStream s(bytes);
    TKSCalcMemoView copy;
    // The copy starts as Min, so reading back Sum proves the loader writes the fallback rather
    // than keeping the old kind.
    copy.CalcOptions.CalcType = ksdcMin;
    copy.LoadFromStream(s);
    EXPECT_EQ(copy.CalcOptions.CalcType, ksdcSum);
}

TEST(CalcMemoObject, PublishedOptionsAndFlagViews)
{
    TKSCalcMemoView calc;
    // A new calculated object has stretching and word wrap off.
    EXPECT_FALSE(calc.Flag(ksf::Stretched));
    EXPECT_FALSE(calc.Flag(ksf::WordWrap));
    objectmodel::setProperty(calc, "IsCurrency", values::Variant(true));
    EXPECT_TRUE(calc.Flag(ksf::IsCurrency));
    // CalcOptions is published as a sub-object, and setting TotalCalc on it sets the owning
    // object's flag.
    objectmodel::Object* options = objectmodel::findProperty(calc, "CalcOptions")->getObject(calc);
    ASSERT_NE(options, nullptr);
    objectmodel::setProperty(*options, "TotalCalc", values::Variant(true));
    objectmodel::setProperty(*options, "CalcType", values::Variant(int(ksdcCount)));
    EXPECT_TRUE(calc.Flag(ksf::TotalCalc));
    EXPECT_EQ(calc.CalcOptions.CalcType, ksdcCount);
    // With IsCurrency the value is the one kept in ten-thousandths.
    calc.Value = 1;
    // 45000 ten-thousandths is 4.5, so the value 1 is ignored while IsCurrency is on.
    calc.CurrencyValue = 45000;
    values::Variant value;
    ASSERT_TRUE(calc.GetPropValue("CALCVALUE", {}, value));
    EXPECT_EQ(value.toDouble(), 4.5);
    // After registration the factory builds a calculated object for ksgtCalcMemo.
    RegisterCalcMemoView();
    EXPECT_NE(dynamic_cast<TKSCalcMemoView*>(CreateView(ksgtCalcMemo).get()), nullptr);
}
