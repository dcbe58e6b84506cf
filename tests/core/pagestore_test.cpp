// The temporary page store: finished pages beyond the memory budget wait on
// disk, come back as they were when touched, keep what was written into them
// meanwhile, and a report saved from the store is the report saved from memory.
#include "core/endpages_support.h"
#include "core/pagebuilder_support.h"
#include "core/pagestore.h"
#include "core/report_error.h"

#include <QFile>

#include <numeric>

using namespace endpages_test;

namespace {

std::vector<MemoSpec> pageObjects(int index)
{
    return {{"Memo1", 1000, 1000, 80000, 8000, {"Page " + std::to_string(index + 1)}},
            {"Memo2", 1000, 12000, 80000, 8000, {std::string(200, char('a' + index % 26))}}};
}

std::vector<std::string> pageTexts(TKSEndPages& pages, int index)
{
    std::vector<std::string> result;
    TKSReportPage* page = pages.LoadPage(index, false);
    for (TKSView* view : page ? page->Objects() : std::vector<TKSView*>{})
        result.push_back(view->Memo.empty() ? std::string() : view->Memo.front());
    pages.FreePage(index);
    return result;
}

class PageStoreTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { setUpEngine(); }

    TKSReport report;
    TKSReportPage paper{kA4PaperSize, 2100, 2970, kDefaultPaperBin, kspoPortrait};

    void fill(int count)
    {
        for (int i = 0; i < count; ++i)
            addPage(report.EndPages, paper, pageObjects(i));
        report.EndPages.FinishPage(report.EndPages.Count() - 1);
    }
};

} // namespace

TEST(PageStore, SlotsReadBackTheirBytesAndTheFileGoesWithTheStore)
{
    QString name;
    {
        TKSPageStore store;
        const TKSPageStore::Slot first = store.Write("first page");
        const TKSPageStore::Slot second = store.Write(std::string(100000, 'x'));
        const TKSPageStore::Slot empty = store.Write("");
        EXPECT_EQ(store.Read(second), std::string(100000, 'x'));
        EXPECT_EQ(store.Read(first), "first page");
        EXPECT_EQ(store.Read(empty), "");
        EXPECT_EQ(store.Size(), 100010u);
        EXPECT_THROW(store.Read({store.Size() - 4, 8}), EKSReportError) << "a slot beyond the file";
        name = store.FileName();
        EXPECT_TRUE(QFile::exists(name));
        EXPECT_EQ(QFile(name).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions())
            << "private to the user";
    }
    EXPECT_FALSE(QFile::exists(name));
}

// A store at its limit refuses more with its own message (the temporary
// folder's disk is not filled first); what it holds stays readable.
TEST(PageStore, MoreThanTheLimitIsRefusedWithAMessageOfItsOwn)
{
    TKSPageStore store(std::uint64_t(3) << 20);
    const TKSPageStore::Slot first = store.Write(std::string(std::size_t(2) << 20, 'a'));
    try {
        store.Write(std::string(std::size_t(1) << 20, 'b') + "c");
        ADD_FAILURE() << "written";
    } catch (const EKSReportError& error) {
        EXPECT_NE(std::string(error.what()).find("more than 3 MiB of temporary disk space"), std::string::npos)
            << error.what();
    }
    EXPECT_EQ(store.Size(), std::uint64_t(2) << 20);
    store.Write(std::string(std::size_t(1) << 20, 'b'));
    EXPECT_EQ(store.Read(first), std::string(std::size_t(2) << 20, 'a'));
}

TEST_F(PageStoreTest, PagesBeyondTheBudgetWaitInTheStoreAndComeBackAsTheyWere)
{
    for (const TKSCompressionLevel level : {kszcFastest, kszcNone}) {
        SCOPED_TRACE(level);
        report.EndPages.Clear();
        report.CompressLevel = level;
        report.EndPages.Compressed = level != kszcNone;
        report.EndPages.MemoryBudget = 2000;
        fill(40);
        // Compressed, some twenty pages fit the budget; plain, a few.
        EXPECT_GE(report.EndPages.StoredPageCount(), 20);
        // The budget, and the page a list keeps open while the next is made.
        const std::int64_t bound = 2000 + 4000;
        EXPECT_LE(report.EndPages.ResidentBytes(), bound);
        for (int i : {39, 0, 17, 17, 38})
            EXPECT_EQ(pageTexts(report.EndPages, i), (std::vector<std::string>{"Page " + std::to_string(i + 1),
                                                                                std::string(200, char('a' + i % 26))}))
                << "page " << i + 1;
        EXPECT_LE(report.EndPages.ResidentBytes(), bound) << "pages read back leave again";
    }
}

TEST_F(PageStoreTest, PagesChangedAfterTheyWereStoredKeepTheirChanges)
{
    report.EndPages.MemoryBudget = 1;
    fill(10);
    ASSERT_GT(report.EndPages.StoredPageCount(), 0);
    TKSReportPage* page = report.EndPages.LoadPage(2, false);
    ASSERT_TRUE(page);
    page->Objects().front()->Memo = {"changed"};
    report.EndPages.WriteBack(2);
    report.EndPages.FreePage(2);
    for (int i = 0; i < report.EndPages.Count(); ++i)
        pageTexts(report.EndPages, i);  // every page in and out again
    EXPECT_EQ(pageTexts(report.EndPages, 2).front(), "changed");
    EXPECT_EQ(pageTexts(report.EndPages, 3).front(), "Page 4");
}

TEST_F(PageStoreTest, ClearingTheListEmptiesTheStore)
{
    report.EndPages.MemoryBudget = 1;
    fill(5);
    ASSERT_GT(report.EndPages.StoredPageCount(), 0);
    report.EndPages.Clear();
    EXPECT_EQ(report.EndPages.StoredPageCount(), 0);
    EXPECT_EQ(report.EndPages.ResidentBytes(), 0);
    fill(2);
    EXPECT_EQ(pageTexts(report.EndPages, 1).front(), "Page 2");
}

// Built, saved and loaded with every finished page in the store: the same
// file as with every page in memory, and the same pages read back from it.
class BuiltPageStoreTest : public pagebuilder_test::PageBuilderTest {};

TEST_F(BuiltPageStoreTest, ReportsBuiltAndLoadedThroughTheStoreAreTheSame)
{
    using namespace pagebuilder_test;
    TKSReportPage& page = addPage();
    addBand(page, ksbtPageHeader, "H", 0, kLine);
    addMemo(page, "Header [_KS_Page]", 1000, 0);
    addRows(page, "M", 300, 20000, "row [_KS_Line]");
    const auto saved = [this](std::int64_t budget) {
        report->EndPages.MemoryBudget = budget;
        EXPECT_TRUE(prepare()) << report->ErrorText;
        streams::MemoryStream file;
        report->SavePreparedToStream(file);
        return file.toString();
    };
    const std::string inMemory = saved(kDefaultPageMemoryBudget);
    const std::string throughStore = saved(1);
    EXPECT_GT(report->EndPages.StoredPageCount(), 5);
    EXPECT_EQ(throughStore, inMemory);

    streams::MemoryStream file{std::string_view(throughStore)};
    ASSERT_TRUE(report->LoadPreparedFromStream(file));
    EXPECT_GT(report->EndPages.StoredPageCount(), 5) << "loading keeps to the budget too";
    const std::vector<int> rows = rowsPerPage("row ");
    EXPECT_EQ(std::accumulate(rows.begin(), rows.end(), 0), 300);
    EXPECT_EQ(texts(pages() - 1).back(), "row 300");
}
