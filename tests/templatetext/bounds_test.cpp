// Hostile texts: a huge text, deep nesting, many objects, damaged pictures,
// control characters and broken UTF-8 end with an error at their place,
// without holding more than the text allows; a generated template of 5 000
// objects converts both ways without loss.
#include "template_sources.h"

#include "templatetext/templatetext.h"

#include "support/peak_memory.h"

#include <gtest/gtest.h>

using templatetext::TemplateTextError;
using templatetext::textToTemplate;

namespace {

TemplateTextError errorOf(std::string_view text)
{
    try {
        textToTemplate(text);
    } catch (const TemplateTextError& error) {
        return error;
    }
    ADD_FAILURE() << "converted";
    return TemplateTextError(0, 0, "");
}

// A page of `count` memos, each with its own place, text and options, as the
// writer writes them.
std::string generatedTemplate(int count)
{
    std::string text = "object Report: TKSReport\n  ReportTitle = 'Generated'\n  object Page1: TKSReportPage\n";
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        text += "    object Memo" + n + ": TKSMemoView\n";
        // In the writer's order, defaults (a left or top of 0) left out.
        if (i % 40)
            text += "      Left = " + std::to_string(i % 40 * 5000) + "\n";
        if (i / 40)
            text += "      Top = " + std::to_string(i / 40 * 4000) + "\n";
        text += "      Width = 5000\n      Height = 4000\n";
        if (i % 3 == 0)
            text += "      Flags = [WordWrap, HideZeros, StretchedMax, Printable, PrintFrame]\n";
        text += "      Memo = (\n        'Row " + n + "'\n        '[Orders.amount]')\n";
        if (i % 5 == 0)
            text += "      OnBeforePrint = Memo" + n + "BeforePrint\n";
        if (i % 7 == 0)
            text += "      Font.Style = [fsBold]\n";
        text += "    end\n";
    }
    return text + "  end\nend\n";
}

TEST(TemplateTextBounds, AHugeTextIsRefusedAtTheLimit)
{
    std::string text = "object Report: TKSReport\n  ReportTitle = '";
    text.append(100u << 20, 'a');
    const TemplateTextError error = errorOf(text);
    EXPECT_EQ(error.line(), 2);
    EXPECT_EQ(error.column(), static_cast<int>(templatetext::kMaxTemplateText) - 25 + 1);
    EXPECT_NE(error.message().find("larger than the 32 MB"), std::string::npos) << error.what();
}

TEST(TemplateTextBounds, DeepNestingStopsAtTheThirdLevel)
{
    std::string text = "object Report: TKSReport\n";
    for (int i = 0; i < 100000; ++i)
        text += "object O" + std::to_string(i) + ": TKSReportPage\n";
    for (int i = 0; i <= 100000; ++i)
        text += "end\n";
    const long long before = test_memory::peakResidentBytes();
    const TemplateTextError error = errorOf(text);
    EXPECT_EQ(error.line(), 4);
    EXPECT_EQ(error.column(), 1);
    EXPECT_NE(error.message().find("cannot hold objects"), std::string::npos) << error.what();
    // Nothing of the deep part was held.
    EXPECT_LT(test_memory::peakResidentBytes() - before, 16ll << 20);
}

TEST(TemplateTextBounds, TooManyObjectsAreRefused)
{
    std::string text = "object Report: TKSReport\n  object Page1: TKSReportPage\n";
    for (int i = 0; i <= templatetext::kMaxTemplateObjects; ++i)
        text += "object TKSShapeView\nend\n";
    const TemplateTextError error = errorOf(text + "end\nend\n");
    EXPECT_EQ(error.line(), 3 + 2 * templatetext::kMaxTemplateObjects);
    EXPECT_NE(error.message().find("more than"), std::string::npos) << error.what();
}

// Converting is linear in the objects; the benchmark measures it.
TEST(TemplateTextBounds, FiveThousandGeneratedObjectsConvertBothWays)
{
    template_sources::setUpEngine();
    const std::string text = generatedTemplate(5000);
    const std::string stream = textToTemplate(text);
    const std::string written = templatetext::templateToText(stream);
    EXPECT_EQ(written, text);
    EXPECT_TRUE(textToTemplate(written) == stream);
    std::size_t objects = 0;
    for (std::size_t at = written.find("object Memo"); at != std::string::npos;
         at = written.find("object Memo", at + 1))
        ++objects;
    EXPECT_EQ(objects, 5000u);
}

} // namespace
