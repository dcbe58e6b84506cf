// Taking one nested object's description out of a stored form text.
#include "formdata.h"

#include <gtest/gtest.h>

namespace {

// The quoted values 'end' and the nested objects' own end lines mean an object's end can't be
// found by looking for the first "end" word.
const char* const kForm = "object Form1: TForm1\n"
                          "  Caption = 'end'\n"
                          "  object Panel1: TPanel\n"
                          "    object Edit1: TEdit\n"
                          "      Text = 'end'\n"
                          "    end\n"
                          "  end\n"
                          "  object Report1: TKSReport\n"
                          "    ReportData = {\n"
                          "      0A0B}\n"
                          "  end\n"
                          "end\n";

TEST(FormObjectText, TakesTheObjectToItsOwnEnd)
{
    struct Case {
        const char* name;
        const char* expected;
    };
    // Each expected text starts at the object's own indentation and runs to its matching end line.
    const Case cases[] = {
        {"Edit1", "    object Edit1: TEdit\n      Text = 'end'\n    end"},
        {"Panel1", "  object Panel1: TPanel\n    object Edit1: TEdit\n      Text = 'end'\n    end\n  end"},
        {"Report1", "  object Report1: TKSReport\n    ReportData = {\n      0A0B}\n  end"},
        {"Form1", kForm},
    };
    for (const Case& c : cases) {
        std::string expected = c.expected;
        // The result never holds a final line break, so the one ending kForm is removed before the
        // whole form is compared.
        if (expected.back() == '\n')
            expected.pop_back();
        EXPECT_EQ(FormObjectText(kForm, c.name), expected) << c.name;
    }
}

TEST(FormObjectText, WindowsLineEndsAndMissingObjects)
{
    // Windows line ends inside the object are kept as they are; only the final one is left off.
    EXPECT_EQ(FormObjectText("object A: TForm\r\n  object B: TEdit\r\n  end\r\nend\r\n", "B"),
              "  object B: TEdit\r\n  end");
    // A name is matched whole, and an object without its end is no object.
    EXPECT_THROW(FormObjectText(kForm, "Edit"), objectmodel::FormTextError);
    // A name that does not occur in the form at all throws.
    EXPECT_THROW(FormObjectText(kForm, "Report2"), objectmodel::FormTextError);
    // B has no end line, so the text is not an object and the call throws.
    EXPECT_THROW(FormObjectText("object A: TForm\n  object B: TEdit\n  Text = 'x'\n", "B"), objectmodel::FormTextError);
    // Empty form text holds no object and throws.
    EXPECT_THROW(FormObjectText("", "A"), objectmodel::FormTextError);
}

} // namespace
