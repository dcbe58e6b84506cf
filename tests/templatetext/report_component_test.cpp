// The report component takes a template text through its stream entry point,
// as it takes the template stream; a faulty text is the report's error.
#include "template_sources.h"

#include "templatetext/templatetext.h"

#include "core/report.h"
#include "objects/memo.h"
#include "support/captured_boxes.h"

#include <gtest/gtest.h>

namespace {

class ReportLoadsTemplateText : public ::testing::Test {
protected:
    // Runs once for the suite. The text loader is installed before any LoadFromStream, so a report
    // can be loaded from text.
    static void SetUpTestSuite()
    {
        template_sources::setUpEngine();
        templatetext::InstallTemplateText();
    }
};

TEST_F(ReportLoadsTemplateText, TheStreamEntryPointLoadsATextAsItsStream)
{
    const std::string stream = template_sources::everyKindTemplate();
    streams::MemoryStream text(templatetext::templateToText(stream));
    // Detecting the text must leave the position at 0, so LoadFromStream then reads from the first
    // byte.
    EXPECT_TRUE(TKSReport::IsTemplateStream(text));
    EXPECT_EQ(text.position(), 0);
    TKSReport fromText;
    fromText.LoadFromStream(text);
    ASSERT_FALSE(fromText.ErrorFlag) << fromText.ErrorText;
    TKSReport fromStream;
    streams::MemoryStream binary(stream);
    fromStream.LoadFromStream(binary);
    // The report loaded from text and the one loaded from the binary stream must save the same
    // bytes.
    EXPECT_TRUE(template_sources::saved(fromText) == template_sources::saved(fromStream));
    EXPECT_NE(fromText.FindObject("Memo1"), nullptr);
}

TEST_F(ReportLoadsTemplateText, AFaultyTextIsTheReportsErrorWithItsPlace)
{
    CapturedBoxes boxes;
    streams::MemoryStream text(std::string("object Report: TKSReport\n  object Page1: TKSReportPage\n"
                                           "    object Memo1: TKSMemoView\n      Lef = 1\n    end\n  end\nend\n"));
    TKSReport report;
    report.LoadFromStream(text);
    EXPECT_TRUE(report.ErrorFlag);
    // The report's error has only "line:column: message", without a file name.
    EXPECT_EQ(report.ErrorText, "4:7: unknown property Lef of TKSMemoView");
    // The fault is shown exactly once, with the same text as the report's error.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, report.ErrorText);
    // Nothing of the faulty text is loaded.
    EXPECT_EQ(report.FindObject("Memo1"), nullptr);
}

TEST_F(ReportLoadsTemplateText, OtherBytesAreNoTemplateText)
{
    // A longer word than "object", the keyword alone, a bare "end", and binary bytes are all
    // refused.
    for (const char* bytes : {"objects are not a header", "Object", "  end\n", "\x1E\x00Tabellomatics"}) {
        SCOPED_TRACE(bytes);
        EXPECT_FALSE(templatetext::looksLikeTemplateText(bytes));
    }
    // A byte order mark, a leading blank line and indentation are skipped, and the keyword is
    // matched regardless of case.
    EXPECT_TRUE(templatetext::looksLikeTemplateText("\xEF\xBB\xBF\n  OBJECT Report: TKSReport"));
}

} // namespace
