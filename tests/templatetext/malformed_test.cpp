// Texts that are no template: each fault is named with its line and column,
// and nothing is converted.
#include "template_sources.h"

#include "templatetext/base64.h"
#include "templatetext/templatetext.h"

#include <gtest/gtest.h>

using templatetext::TemplateTextError;
using templatetext::textToTemplate;

namespace {

// One faulty text: a label for the trace, the expected 1-based line and column, and a part of the
// message that must appear in the error.
struct Malformed {
    const char* what;
    std::string text;
    int line, column;
    const char* message;
};

// A report with one memo; `memo` holds the memo's property lines.
std::string withMemo(const std::string& memo, const std::string& more = "")
{
    return "object Report: TKSReport\n"
           "  object Page1: TKSReportPage\n"
           "    object Memo1: TKSMemoView\n"
           + memo + "    end\n" + more + "  end\nend\n";
}

std::string pictureOf(const std::string& stored)
{
    return "object Report: TKSReport\n"
           "  object Page1: TKSReportPage\n"
           "    object Picture1: TKSPictureView\n"
           "      Picture = '" + templatetext::toBase64(stored) + "'\n"
           "    end\n  end\nend\n";
}

std::vector<Malformed> cases()
{
    // Columns count characters, not bytes. In "      ShiftWith = '开业' @" the quote is at 19, 开 at
    // 20, 业 at 21, the closing quote at 22 and @ at 24; counting bytes would put @ at 28. Invalid
    // UTF-8 is reported at the bad lead byte, column 20, just after the opening quote. Messages
    // are matched as substrings, so a case may give only a prefix, such as the list of allowed
    // HAlign values.
    return {
        {"mistyped property", withMemo("      Lef = 1000\n"), 4, 7, "unknown property Lef of TKSMemoView"},
        {"mistyped sub-property", withMemo("      Font.Nmae = 'Arial'\n"), 4, 7, "unknown property Font.Nmae"},
        {"mistyped event", withMemo("      OnBeforPrint = Go\n"), 4, 7, "unknown property OnBeforPrint"},
        {"text for a number", withMemo("      Left = 'x'\n"), 4, 14, "Left takes a whole number"},
        {"number for a text", withMemo("      ShiftWith = 5\n"), 4, 19, "ShiftWith takes a quoted text"},
        {"number out of range", withMemo("      FormatKind = 300\n"), 4, 20, "out of range (0 to 255)"},
        {"integer overflow", withMemo("      Left = 4294967296\n"), 4, 14, "out of range"},
        {"unknown value", withMemo("      HAlign = kshMiddle\n"), 4, 16, "unknown value kshMiddle of HAlign (kshLeft"},
        {"unknown set element", withMemo("      Flags = [WordWrap, Wrap]\n"), 4, 26, "unknown element Wrap of Flags"},
        {"set without brackets", withMemo("      Flags = WordWrap\n"), 4, 15, "Flags takes a set"},
        {"given twice", withMemo("      Left = 1\n      Left = 2\n"), 5, 7, "Left is given twice"},
        {"not stored by the version", withMemo("      Version = 4\n      Url = 'x'\n"), 5, 7,
         "Url is stored only from version 5 of TKSMemoView on"},
        {"handler that is no name", withMemo("      OnBeforePrint = 'Go'\n"), 4, 23,
         "a script procedure name expected"},
        {"unclosed string", withMemo("      Memo = ('abc\n"), 4, 19, "Unterminated string"},
        {"stray character", withMemo("      Left = 10 @\n"), 4, 17, "Unexpected character '@'"},
        {"missing equals", withMemo("      Left 10\n"), 4, 12, "'=' expected after Left"},
        {"unclosed object",
         "object Report: TKSReport\n  object Page1: TKSReportPage\n    object Memo1: TKSMemoView\n", 4, 1,
         "object Memo1 of line 3 is not closed by 'end'"},
        {"band type out of range",
         withMemo("", "    object Band1: TKSBandMasterData\n      ObjectType = 70\n    end\n"), 6, 7,
         "band type 70 out of range (50 to 66)"},
        {"object type out of range", withMemo("", "    object Chart1: TKSChart\n      ObjectType = 101\n    end\n"), 6,
         7, "object type 101 out of range (0 to 100)"},
        {"duplicate name", withMemo("", "    object memo1: TKSShapeView\n    end\n"), 5, 5,
         "duplicate object name memo1 (first at line 3)"},
        {"duplicate page name",
         "object Report: TKSReport\n  object P: TKSReportPage\n  end\n  object P: TKSDialogPage\n  end\nend\n", 4, 3,
         "duplicate page name P (first at line 2)"},
        {"unknown class", withMemo("", "    object X: TKSMemoVeiw\n    end\n"), 5, 15, "unknown class TKSMemoVeiw"},
        {"unknown page class", "object Report: TKSReport\n  object P: TKSPage\n  end\nend\n", 2, 13,
         "unknown class TKSPage (a report holds TKSReportPage, TKSDialogPage and TKSDictionary)"},
        {"objects inside an object", withMemo("      object Inner: TKSMemoView\n      end\n"), 4, 7,
         "TKSMemoView cannot hold objects"},
        {"not a report", "object Page1: TKSReportPage\nend\n", 1, 15,
         "a template text starts with 'object Report: TKSReport'"},
        {"text after the end", withMemo("") + "object More: TKSReport\n", 7, 1, "text after the end of the report"},
        {"too long a text", withMemo("      ShiftWith = '" + std::string(70000, 'a') + "'\n"), 4, 19,
         "ShiftWith is longer than the 65535 bytes a stored text may have"},
        {"framing after fields", withMemo("      Left = 1\n      ObjectType = 0\n"), 5, 7,
         "ObjectType comes before the object's other properties"},
        {"body beside fields", withMemo("      Left = 1\n      Body = 'AAAA'\n"), 5, 7, "Body stands alone"},
        {"damaged base64", withMemo("      Body = '**'\n"), 4, 14, "Body is not base64"},
        {"second dictionary",
         "object Report: TKSReport\n  object D: TKSDictionary\n  end\n  object D: TKSDictionary\n  end\nend\n", 4, 3,
         "a second dictionary (the first is at line 2)"},
        {"typed entry of an untyped version",
         "object Report: TKSReport\n  object D: TKSDictionary\n    Version = 60\n    Variables = <\n      item\n"
         "        ValueType = 5\n      end>\n  end\nend\n",
         6, 9, "ValueType is stored only from dictionary version 61 on"},
        {"picture of an unknown kind", pictureOf("\x09xyz"), 4, 7, "Picture: unknown picture kind 9"},
        {"picture that does not decode", pictureOf("\x04\xFF\xD8\xFF\xE0 not a JPEG at all"), 4, 7,
         "Picture: the picture's data cannot be decoded (a damaged picture)"},
        {"control character", withMemo("      ShiftWith = 'a\x01'\n"), 4, 21, "control character 1 in the text"},
        {"invalid UTF-8", withMemo("      ShiftWith = '\xC3\x28'\n"), 4, 20, "invalid UTF-8 (byte C3)"},
        {"encoded surrogate", withMemo("      ShiftWith = '\xED\xA0\x80'\n"), 4, 20, "invalid UTF-8 (byte ED)"},
        {"column counts characters", withMemo("      ShiftWith = '开业' @\n"), 4, 24, "Unexpected character '@'"},
    };
}

// Every case must throw; the checks run only in the catch.
TEST(TemplateTextMalformed, EachFaultIsNamedWithItsLineAndColumn)
{
    template_sources::setUpEngine();
    for (const Malformed& c : cases()) {
        SCOPED_TRACE(c.what);
        try {
            textToTemplate(c.text);
            // Reached only when the faulty text converted without an error.
            ADD_FAILURE() << "converted";
        } catch (const TemplateTextError& error) {
            EXPECT_EQ(error.line(), c.line) << error.what();
            EXPECT_EQ(error.column(), c.column) << error.what();
            EXPECT_NE(error.message().find(c.message), std::string::npos) << error.what();
            // located() puts the file name and place before the message, for example
            // "file.kst:4:7: unknown property Lef of TKSMemoView".
            EXPECT_EQ(error.located("file.kst"), "file.kst:" + std::to_string(c.line) + ":"
                                                     + std::to_string(c.column) + ": " + error.message());
        }
    }
}

TEST(TemplateTextMalformed, StreamsThatAreNoTemplateAreRefused)
{
    // Plain text that is no stream at all.
    EXPECT_THROW(templatetext::templateToText("not a template at all"), TemplateTextError);
    // The sticker is a stream that converts in the round-trip tests, so a failure here comes from
    // the cut alone.
    const std::string sticker = template_sources::stickerTemplate();
    // Cut inside the page record: the frame cannot be read to its end.
    EXPECT_THROW(templatetext::templateToText(sticker.substr(0, 300)), TemplateTextError);
}

} // namespace
