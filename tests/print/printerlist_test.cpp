// The printer list over a fixed printing system: the two engine entries, the
// queues and the default, lists filled on first access, paper and bin codes
// given to a queue's papers, and the status texts of queue states.
#include "print_support.h"

#include "platform/gbk.h"
#include "print/printerstatus.h"

namespace {

using namespace printtest;
using platform::utf8ToGbk;

TEST(PrinterList, UnreachableSystemLeavesTheTwoEngineEntries)
{
    // The queue and its default are given, but the unreachable flag set next keeps them out of the
    // rebuilt list.
    FixedSystem system({queue("office", {media("A4", "A4", 2100, 2970)})}, "office");
    // Set before Refresh so that the rebuild asks a system that cannot answer; without it the
    // count would be 3 with "office" at index 2.
    system->unreachable = true;
    PrinterList().Refresh();
    EXPECT_EQ(PrinterList().Count(), 2);
    EXPECT_EQ(PrinterList().DefaultIndex(), 1);
    EXPECT_EQ(PrinterList().Name(0), utf8ToGbk("默认打印机"));
    EXPECT_EQ(PrinterList().Name(1), utf8ToGbk("虚拟打印机"));
    EXPECT_FALSE(PrinterList().LastError().empty());
    // The shared_ptrs compare by address, so entry 0 must be the very object behind entry 1, not
    // an equal copy.
    EXPECT_EQ(PrinterList().Info(0), PrinterList().Info(1)) << "entry 0 stands for the default, the virtual printer";
}

TEST(PrinterList, QueuesFollowTheEngineEntriesAndTheDefaultIsFound)
{
    // Queues follow the two engine entries in the given order: alpha 2, beta 3, gamma 4. That
    // makes the count 5 and the default "beta" index 3.
    FixedSystem system({queue("alpha", {}), queue("beta", {}), queue("gamma", {})}, "beta");
    ASSERT_EQ(PrinterList().Count(), 5);
    EXPECT_EQ(PrinterList().Name(2), "alpha");
    EXPECT_EQ(PrinterList().Name(4), "gamma");
    EXPECT_EQ(PrinterList().DefaultIndex(), 3);
    EXPECT_EQ(PrinterList().Info(0), PrinterList().Info(3));
    EXPECT_EQ(PrinterList().IndexOf("gamma"), 4);
    // Engine entry names are held in GBK, so the lookup must use the converted form.
    EXPECT_EQ(PrinterList().IndexOf(utf8ToGbk("虚拟打印机")), 1);
    EXPECT_EQ(PrinterList().IndexOf("nobody"), -1);
    // Both ends of the range are checked: index 5 is one past the last entry and gives nullptr,
    // and index -1 gives an empty name.
    EXPECT_EQ(PrinterList().Info(5), nullptr);
    EXPECT_EQ(PrinterList().Name(-1), "");

    // The list keeps its default until it is refreshed; after the refresh, a default naming no
    // queue falls back to index 1.
    system->setDefault("missing");
    PrinterList().Refresh();
    EXPECT_EQ(PrinterList().DefaultIndex(), 1) << "a default that is no queue leaves the virtual printer";
}

TEST(PrinterList, ListsAreReadOnFirstAccessOnly)
{
    FixedSystem system({queue("alpha", {media("A4", "A4", 2100, 2970)}), queue("beta", {})}, "alpha");
    // Only names are needed for the list; each queue's capabilities wait for their first use.
    EXPECT_EQ(system->capabilityReads("alpha"), 0) << "building the list reads no queue's papers";
    EXPECT_EQ(system->capabilityReads("beta"), 0);
    std::shared_ptr<TKSPrinterInfo> alpha = PrinterList().Info(2);
    EXPECT_FALSE(alpha->Loaded());
    // One queue paper plus the six engine papers of the next test gives 7. This count is the first
    // access that reads alpha.
    EXPECT_EQ(alpha->PaperCount(), 7);
    alpha->Bins();
    alpha->Papers();
    // PaperCount, Bins and Papers together cost a single read, so the loaded lists are shared by
    // all three.
    EXPECT_EQ(system->capabilityReads("alpha"), 1);
    EXPECT_EQ(system->capabilityReads("beta"), 0);
    // Reload drops the lists; the next access reads the queue again, which makes 2 reads.
    alpha->Reload();
    alpha->PaperCount();
    EXPECT_EQ(system->capabilityReads("alpha"), 2);
}

// Papers get the table's code when their size matches a record within a tenth
// of a millimetre (each record once), their own code otherwise.
TEST(PrinterList, QueuePapersGetTableCodesOrCodesOfTheirOwn)
{
    FixedSystem system({queue("q",
                              {media("A4", "A4", 2099, 2971), media("A4Small", "A4 small", 2100, 2970),
                               media("Huge", "Huge", 9999, 9999), customMedia(), media("Letter", "Letter", 2159, 2794),
                               media("A4Rot", "A4 rotated", 2970, 2100), media("Zero", "Zero", 0, 0)})},
                       "q");
    std::shared_ptr<TKSPrinterInfo> info = PrinterList().Info(2);
    std::vector<int> codes;
    for (const TPaperInfo& paper : info->Papers())
        codes.push_back(paper.Code);
    // FirstEnginePaper is 5, so the first five codes belong to the queue and the six after them
    // are engine papers ending in the custom code. Two of the seven media give no entry.
    EXPECT_EQ(codes, (std::vector<int>{9, 10, 1026, 1, 1029, 800, 801, 802, 803, 804, 256}));
    EXPECT_EQ(info->FirstEnginePaper(), 5);
    EXPECT_EQ(info->CustomPaperCode(), 256);
    EXPECT_EQ(info->MediaOf(9)->keyword, "A4");
    EXPECT_EQ(info->MediaOf(1029)->keyword, "A4Rot");
    // The codes 256 and 800 belong to engine entries and map to no queue media.
    EXPECT_FALSE(info->MediaOf(256)) << "the custom size is no paper of the queue";
    EXPECT_FALSE(info->MediaOf(800));
    EXPECT_EQ(info->DefaultPaperCode(), 9);
}

TEST(PrinterList, SlotsWithoutUsableNumberAreCut)
{
    FixedSystem system({queue("q", {media("A4", "A4", 2100, 2970)},
                              {slot("Tray1", "Tray 1", 1), slot("Broken", "Broken", std::nullopt),
                               slot("Manual", "Manual", 4)})},
                       "q");
    // Set before Info is first used, because the capabilities are only read on first access.
    system->queue("q")->capabilities.defaultSlot = "Manual";
    std::shared_ptr<TKSPrinterInfo> info = PrinterList().Info(2);
    // The default bin comes first, and the slot with no number is dropped, leaving 3 of the 4
    // entries.
    EXPECT_EQ(info->Bins(), (std::vector<TKSBinInfo>{{65535, utf8ToGbk("缺省")}, {1, "Tray 1"}, {4, "Manual"}}));
    EXPECT_EQ(info->SlotOf(4), "Manual");
    // The default bin entry maps to no slot name.
    EXPECT_EQ(info->SlotOf(65535), "");
    EXPECT_EQ(info->DefaultBinCode(), 4);
}

TEST(PrinterList, QueueThatCannotBeReadIsUnusableAndOffersTheEngineEntries)
{
    FixedSystem system({queue("q", {media("A4", "A4", 2100, 2970)})}, "q");
    std::shared_ptr<TKSPrinterInfo> info = PrinterList().Info(2);
    // Removed after Info was taken but before its first access, so the lazy read is the step that
    // fails.
    system->removeQueue("q");
    // Only the six engine papers remain. Bins keeps just the default entry.
    EXPECT_EQ(info->PaperCount(), 6);
    EXPECT_FALSE(info->Usable());
    EXPECT_NE(info->LoadError(), "");
    EXPECT_EQ(info->Bins().size(), 1u);
}

// Queue states as status words and the print dialog's status texts.
TEST(PrinterStatus, QueueStatesBecomeStatusTexts)
{
    using print::QueueState;
    // One queue state with the status word and UTF-8 text expected for it. jobs is also checked as
    // passed through unchanged to Jobs.
    struct Case {
        QueueState state;
        std::vector<std::string> reasons;
        bool accepting;
        int jobs;
        unsigned word;
        const char* text;
    };
    const Case cases[] = {
        {QueueState::Idle, {}, true, 0, 0, "空闲"},
        {QueueState::Idle, {}, true, 2, 0, "打印:有2篇文档正在等待打印"},
        {QueueState::Processing, {}, true, 1, kPrinterPrinting, "正在打印:有1篇文档正在等待打印"},
        {QueueState::Stopped, {"paused"}, true, 0, kPrinterPaused, "暂停"},
        {QueueState::Stopped, {}, true, 3, kPrinterPaused, "暂停:有3篇文档正在等待打印"},
        {QueueState::Idle, {}, false, 0, kPrinterNotAvailable, "不可用"},
        {QueueState::Idle, {"media-jam-error"}, true, 0, kPrinterPaperJam, "纸张堵塞"},
        {QueueState::Idle, {"media-empty-warning"}, true, 0, kPrinterPaperOut, "缺纸"},
        {QueueState::Idle, {"offline-report"}, true, 0, kPrinterOffline, "没有联机"},
        {QueueState::Idle, {"door-open-error"}, true, 0, kPrinterDoorOpen, "Door Open"},
        {QueueState::Idle, {"toner-low-report"}, true, 0, kPrinterTonerLow, "Toner Low"},
        {QueueState::Idle, {"marker-supply-empty-error"}, true, 0, kPrinterNoToner, "No Toner"},
        {QueueState::Idle, {"something-new-error"}, true, 0, kPrinterError, "错误"},
        {QueueState::Idle, {"something-new-report"}, true, 0, 0, "空闲"},
        // More than one value: the plain text stays.
        {QueueState::Stopped, {"media-jam-error"}, true, 0, kPrinterPaused | kPrinterPaperJam, "空闲"},
    };
    // A fresh QueueStatus each round, so no field of an earlier case leaks into the next.
    for (const Case& c : cases) {
        print::QueueStatus status;
        status.state = c.state;
        status.reasons = c.reasons;
        status.acceptingJobs = c.accepting;
        status.waitingJobs = c.jobs;
        const TKSPrinterStatus result = StatusOf(status);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(result.StatusWord, c.word);
        // Text is GBK; it is converted back to compare with the UTF-8 literal.
        EXPECT_EQ(platform::gbkToUtf8(result.Text), c.text);
        EXPECT_EQ(result.Jobs, c.jobs);
    }
}

TEST(PrinterStatus, ListAsksTheQueueAndKnowsEntriesWithoutOne)
{
    print::FixedPrintSystem::Queue q = queue("q", {});
    q.status.model = "Model X";
    q.status.location = "Room 2";
    q.status.waitingJobs = 1;
    FixedSystem system({q}, "q");
    // Status asks the queue on every call: after removeQueue, without a Refresh, the same index
    // reports not available.
    TKSPrinterStatus status = PrinterList().Status(2);
    EXPECT_EQ(status.Type, "Model X");
    EXPECT_EQ(status.Location, "Room 2");
    EXPECT_EQ(platform::gbkToUtf8(status.Text), "打印:有1篇文档正在等待打印");
    EXPECT_EQ(PrinterList().Status(0), status) << "entry 0 is the default printer";
    // The virtual printer has no queue to ask and reports idle.
    EXPECT_EQ(platform::gbkToUtf8(PrinterList().Status(1).Text), "空闲");
    system->removeQueue("q");
    EXPECT_EQ(platform::gbkToUtf8(PrinterList().Status(2).Text), "不可用");
}

} // namespace
