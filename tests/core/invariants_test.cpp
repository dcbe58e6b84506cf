// The page builder's and the PDF writer's stated invariants are checked in
// this build: breaking one on purpose stops with the invariant's words.
#include "documents/pdf_file.h"
#include "pagebuilder_support.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace pagebuilder_test {

#if defined(TK_CHECK_INVARIANTS)

using PageBuilderInvariantDeathTest = PageBuilderTest;

TEST_F(PageBuilderInvariantDeathTest, ABreakFlaggedOutsideABreakIsCaught)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TKSReportPage& page = addPage();
    page.InNewPage = true;  // as if a break were printing, with none under way
    EXPECT_DEATH(page.NewPage(), "InNewPage is set only while a page or column break prints");
}

TEST(PdfInvariantDeathTest, AnObjectWrittenTwiceIsCaught)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QBuffer device;
    device.open(QIODevice::WriteOnly);
    documents::PdfFile file(device, 1);
    file.object(1, "<<>>");
    EXPECT_DEATH(file.object(1, "<<>>"), "a PDF object is written once");
}

#endif

} // namespace pagebuilder_test
