// Template stream <-> text without loss: every template the tests hold, the
// sticker's and one with every kind of record come back byte for byte, and
// their texts come back as the same texts; older record versions and bodies
// the text cannot spell out keep their bytes too.
#include "template_sources.h"

#include "templatetext/templatetext.h"

#include "core/report.h"
#include "objects/memo.h"
#include "streams/streamio.h"

#include <gtest/gtest.h>

using templatetext::templateToText;
using templatetext::textToTemplate;

namespace {

class TemplateTextRoundTrip : public ::testing::Test {
protected:
    // The engine is set up once for the whole suite.
    static void SetUpTestSuite() { template_sources::setUpEngine(); }

    // Named streams: the fixture files plus the sticker and the every-kind template.
    static std::vector<std::pair<std::string, std::string>> templates()
    {
        auto all = template_sources::fixtureTemplates();
        all.emplace_back("sticker", template_sources::stickerTemplate());
        all.emplace_back("every kind", template_sources::everyKindTemplate());
        return all;
    }
};

TEST_F(TemplateTextRoundTrip, StreamToTextAndBackIsByteIdenticalAndTheTextIsStable)
{
    const auto all = templates();
    // At least four streams, so a missing fixture file fails here rather than passing with fewer
    // streams.
    ASSERT_GE(all.size(), 4u);  // both fixture files, the sticker, every kind
    for (const auto& [name, stream] : all) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(stream.empty());
        const std::string text = templateToText(stream);
        EXPECT_TRUE(templatetext::looksLikeTemplateText(text));
        const std::string back = textToTemplate(text);
        // The size check gives a readable failure first; the byte comparison prints the text
        // instead of binary bytes.
        EXPECT_EQ(back.size(), stream.size());
        EXPECT_TRUE(back == stream) << text;
        // The text is stable: converting the rebuilt stream again gives the same text.
        EXPECT_EQ(templateToText(back), text);
    }
}

TEST_F(TemplateTextRoundTrip, TheTextNamesEveryFieldByItsNameAndLeavesDefaultsOut)
{
    const std::string text = templateToText(template_sources::everyKindTemplate());
    // The expected lines include the text's escapes: a tab as #9 and a control byte as #1 outside
    // the quotes, a quote doubled inside a string, and Chinese text kept as UTF-8. An object whose
    // name is not on its header line carries it as a quoted Name.
    for (const char* line : {
             "object Report: TKSReport\n",
             "  ReportTitle = '标题'\n",
             "  Script = (\n    'procedure Main;'\n",
             "  object Page1: TKSReportPage\n",
             "    PageOrientation = kspoLandscape\n",
             "    OnBeginPage = PageStarts\n",
             "    BackPicture =\n",
             "  object Dialog1: TKSDialogPage\n",
             "    Caption = '询问'\n",
             "    object Band6: TKSBandMasterData\n",
             "    object Band11: TKSBandGroupHeader\n",
             "    object Memo1: TKSMemoView\n      Left = 500\n      Width = 30000\n",
             "      Memo = (\n        '[Orders.customer] 元'\n        ''\n        'tab'#9'and'#1)\n",
             "      Font.Name = '宋体'\n      Font.Style = [fsItalic, fsBold]\n",
             "      HAlign = kshCenter\n",
             "      OnBeforePrint = MemoPrints\n",
             "      Url = 'https://example.com/''quoted'''\n",
             "    object TKSMemoView\n      Name = '备注'\n",
             "    object Total: TKSCalcMemoView\n",
             "      CalcOptions.CalcType = ksdcCount\n",
             "    object TKSOutlineView\n      OutlineCaption = 'Chapter'\n",
             "    object Code1: TKSBarCodeView\n",
             "      Symbology = ksbcCode128\n",
             "  object Dictionary: TKSDictionary\n    Variables = <\n      item\n        Name = 'Total'\n"
             "        ValueType = 5\n        Value = '1.5'\n      end\n",
         })
        EXPECT_NE(text.find(line), std::string::npos) << line << "\nin\n" << text;
    // Defaults are not written: the memo's gaps, frames and font size are the new memo's.
    const std::size_t memoAt = text.find("object Memo1");
    // The memo's part runs from its header up to the next memo, which has no name on its header
    // line.
    const std::string memo = text.substr(memoAt, text.find("object TKSMemoView") - memoAt);
    // "Top =" carries the equals sign so only the Top property itself is matched, not a longer
    // name that begins with Top.
    for (const char* absent : {"GapLeft", "LeftFrame", "Font.Height", "Flags", "Version", "Top ="})
        EXPECT_EQ(memo.find(absent), std::string::npos) << absent << " in\n" << memo;
}

TEST_F(TemplateTextRoundTrip, FieldsLeftOutLoadAsTheEnginesDefaults)
{
    templatetext::InstallTemplateText();
    const std::string stream = textToTemplate("object Report: TKSReport\n"
                                              "  object Page1: TKSReportPage\n"
                                              "    object Memo1: TKSMemoView\n"
                                              "      Left = 1000\n"
                                              "      Memo = ('[Total]')\n"
                                              "    end\n"
                                              "  end\n"
                                              "end\n");
    TKSReport report;
    streams::MemoryStream s(stream);
    report.LoadFromStream(s);
    ASSERT_FALSE(report.ErrorFlag) << report.ErrorText;
    ASSERT_EQ(report.Pages.Count(), 1);
    auto* memo = dynamic_cast<TKSMemoView*>(report.FindObject("Memo1"));
    ASSERT_NE(memo, nullptr);
    // A freshly made memo supplies the engine's defaults for comparison.
    TKSMemoView fresh;
    EXPECT_EQ(memo->umLeft, 1000);
    EXPECT_EQ(memo->Memo, std::vector<std::string>{"[Total]"});
    EXPECT_EQ(memo->umGapLeft, fresh.umGapLeft);
    EXPECT_EQ(memo->Flags, fresh.Flags);
    EXPECT_EQ(memo->Font.name(), fresh.Font.name());
    EXPECT_EQ(memo->LineSpacing, fresh.LineSpacing);
    EXPECT_EQ(memo->Frame(0).umWidth, fresh.Frame(0).umWidth);
}

// Streams of older versions store fewer fields; the text keeps the version and
// gives back exactly what they stored.
TEST_F(TemplateTextRoundTrip, OlderVersionsComeBackAsStored)
{
    // Version lines pin the record versions, so the writer stores the older, shorter layouts.
    const std::string text = "object Report: TKSReport\n"
                             "  Version = 51\n"
                             "  object Page1: TKSReportPage\n"
                             "    Version = 0\n"
                             "    object Memo1: TKSMemoView\n"
                             "      Version = 0\n"
                             "      LeftFrame.Style = 8\n"
                             "      MemoVersion = 1\n"
                             "    end\n"
                             "  end\n"
                             "  object Dictionary: TKSDictionary\n"
                             "    Version = 60\n"
                             "    Variables = <\n"
                             "      item\n"
                             "        Name = 'A'\n"
                             "        Value = '1'\n"
                             "      end>\n"
                             "  end\n"
                             "end\n";
    const std::string stream = textToTemplate(text);
    // The text of an older-version stream comes back exactly as written.
    EXPECT_EQ(templateToText(stream), text);
    TKSReport report;
    streams::MemoryStream s(stream);
    report.LoadFromStream(s);
    ASSERT_FALSE(report.ErrorFlag) << report.ErrorText;
    auto* memo = dynamic_cast<TKSMemoView*>(report.FindObject("Memo1"));
    ASSERT_NE(memo, nullptr);
    EXPECT_TRUE(memo->Frame(0).DoubleFrame);  // how version 0 coded a double frame
    ASSERT_EQ(report.Dictionary.Variables.size(), 1u);
    // Dictionary version 60 stores no value type, yet the value itself still loads.
    EXPECT_EQ(report.Dictionary.Variables[0].Value, "1");
}

// A stream's parts the text cannot name field by field keep their bytes in base64.
TEST_F(TemplateTextRoundTrip, UnknownClassesDamagedBodiesAndExtraBytesKeepTheirBytes)
{
    streams::MemoryStream s(template_sources::everyKindTemplate());
    TKSReport report;
    report.LoadFromStream(s);
    // Loading and saving gives the stream in the current writer's form, as the base for the damage
    // below.
    const std::string clean = template_sources::saved(report);

    // An add-in class this engine does not know, and a memo whose body ends early.
    std::string stream = clean.substr(0, clean.size());
    // rfind takes the last occurrence of these bytes, so the added records are inserted just
    // before that place.
    const std::size_t dictionary = stream.rfind('\xFE' + std::string("\x3E\x00", 2));
    ASSERT_NE(dictionary, std::string::npos);
    streams::MemoryStream added;
    const std::int64_t start = static_cast<std::int64_t>(dictionary);
    // Writes a record: type byte, class name, 32-bit end offset, a zero byte, then the body. The
    // offset is absolute in the final stream, because the records are inserted at `start`. With
    // start 1000, 14 bytes of type and name already written, and an 11-byte body, it is 1000 + 14
    // + 4 + 1 + 11 = 1030.
    auto record = [&](std::uint8_t type, const char* className, const std::string& body) {
        writeByte(added, type);
        writeString(added, className);
        const std::int64_t endAt = start + added.position() + 4 + 1 + static_cast<std::int64_t>(body.size());
        writeInteger(added, static_cast<std::int32_t>(endAt));
        writeByte(added, 0);
        added.write(body.data(), body.size());
    };
    record(100, "TKSChartView", "chart bytes");
    record(0, "TKSMemoView", std::string("\x07\x00\x03\x00Odd", 7));
    stream.insert(dictionary, added.toString());
    // Bytes after the report's end.
    stream += "trailing";

    const std::string text = templateToText(stream);
    // Both damaged records are written as a Body of base64, at object depth under the page.
    EXPECT_NE(text.find("    object TKSChartView\n      Body = '"), std::string::npos) << text;
    EXPECT_NE(text.find("    object TKSMemoView\n      Body = '"), std::string::npos) << text;
    // The bytes after the end come back as a Trailer at report level.
    EXPECT_NE(text.find("  Trailer = '"), std::string::npos) << text;
    // Even with these parts, the text rebuilds the stream byte for byte.
    EXPECT_TRUE(textToTemplate(text) == stream);
}

} // namespace
