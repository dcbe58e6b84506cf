// Documents held back by the printer until a whole job is drawn: handed over
// in order, dropped, or taken back out of the queues when one is refused.
#include "print_support.h"

#include "print/printer.h"

namespace {

using namespace printtest;

class HeldDocumentsTest : public ::testing::Test {
protected:
    // Two queues with one A4 paper each, with first as the default; the fixed system lives as long
    // as each test.
    HeldDocumentsTest() : system({queue("first", {media("A4", "A4", 2100, 2970)}),
                                  queue("second", {media("A4", "A4", 2100, 2970)})},
                                 "first")
    {
    }

    // One page with the text on the printer's current queue, held.
    static void document(TKSPrinter& printer, const char* text)
    {
        ASSERT_TRUE(printer.BeginDoc()) << printer.LastError();
        printer.BeginPage();
        printer.Canvas().setFont(graphics::Font());
        printer.Canvas().textOut(100, 100, text);
        ASSERT_TRUE(printer.EndDoc()) << printer.LastError();
    }

    FixedSystem system;
};

TEST_F(HeldDocumentsTest, HeldDocumentsGoTogetherOrNotAtAll)
{
    TKSPrinter printer;
    // Index 2 is the first queue in the printer list and 3 the second.
    printer.SetPrinterIndex(2);
    printer.SetHoldDocuments(true);
    document(printer, "one");
    document(printer, "two");
    EXPECT_EQ(printer.HeldDocumentCount(), 2);
    EXPECT_TRUE(system->jobs().empty()) << "nothing reaches the queue while held";
    printer.DiscardHeldDocuments();
    EXPECT_EQ(printer.HeldDocumentCount(), 0);
    // Discarding empties the hold, and handing over an empty hold succeeds without making a job.
    EXPECT_TRUE(printer.SubmitHeldDocuments()) << "nothing to hand over";
    EXPECT_TRUE(system->jobs().empty());

    document(printer, "three");
    document(printer, "four");
    ASSERT_TRUE(printer.SubmitHeldDocuments()) << printer.LastError();
    // Job ids come back in the order the documents were drawn, and LastJobId is the last of them.
    EXPECT_EQ(printer.LastJobIds(), (std::vector<int>{1, 2}));
    EXPECT_EQ(printer.LastJobId(), 2);
    ASSERT_EQ(system->jobs().size(), 2u);
    EXPECT_NE(system->jobs()[1].pdf.find("%PDF"), std::string::npos);

    // With holding off, EndDoc hands each document over at once.
    printer.SetHoldDocuments(false);
    document(printer, "five");
    EXPECT_EQ(system->jobs().size(), 3u) << "handed over at once again";
}

TEST_F(HeldDocumentsTest, ARefusedDocumentTakesTheOthersBack)
{
    TKSPrinter printer;
    printer.SetHoldDocuments(true);
    // Each held document keeps the queue it was drawn on, so the two documents go to different
    // queues.
    printer.SetPrinterIndex(2);
    document(printer, "on the first queue");
    printer.SetPrinterIndex(3);
    document(printer, "on the second queue");
    // The second queue refuses; the first queue's job, already accepted, stays in the list but is
    // marked cancelled, no id is reported, and the held documents are gone either way.
    system->queue("second")->rejectsJobs = true;
    EXPECT_FALSE(printer.SubmitHeldDocuments());
    EXPECT_NE(printer.LastError().find("second"), std::string::npos) << printer.LastError();
    EXPECT_TRUE(printer.LastJobIds().empty());
    ASSERT_EQ(system->jobs().size(), 1u);
    EXPECT_TRUE(system->jobs()[0].cancelled) << "the first queue's job was taken back";
    EXPECT_EQ(printer.HeldDocumentCount(), 0);
}

} // namespace
