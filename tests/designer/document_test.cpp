// The designed template as a document: every action one undo step with the
// template's exact bytes, files opened only when whole, the clipboard's
// object records pasted under fresh names and cut records refused.
#include "designer/clipboard.h"
#include "designer/document.h"

#include "core/engine_init.h"
#include "core/report.h"
#include "objects/memo.h"
#include "objects/viewfactory.h"
#include "platform/gbk.h"
#include "support/captured_boxes.h"
#include "support/gui_app.h"
#include "support/printsystem_fixed.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace designer;

namespace {

// Each test gets a fresh fixed print system and temporary folder because they are fixture members,
// while the GUI application and engine are started once for the whole suite.
class Document : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ensureGuiApp();
        InitTabellomatics();
    }
    print::ScopedFixedPrintSystem printers{{}, ""};
    QTemporaryDir dir;

    // Paths handed to DesignDocument in these tests are GBK, so the folder's UTF-8 path is
    // converted here, and fileBytes converts it back for QFile.
    std::string path(const char* name) const { return platform::utf8ToGbk(dir.filePath(name).toStdString()); }

    // Adopts a memo 20000 wide and 5000 high at the given left but does not commit, so the caller
    // decides when the change becomes an undo step.
    static TKSView& addMemo(DesignDocument& document, const char* text, int left)
    {
        TKSView& memo = document.page()->Adopt(CreateView(ksgtMemo));
        memo.Memo = {text};
        memo.umLeft = left;
        memo.umWidth = 20000;
        memo.umHeight = 5000;
        return memo;
    }
};

// An unopenable file reads as an empty string, so a missing file can only compare equal to empty
// bytes.
std::string fileBytes(const std::string& gbkPath)
{
    QFile file(QString::fromStdString(platform::gbkToUtf8(gbkPath)));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

} // namespace

TEST_F(Document, EachCommitIsOneStepAndUndoGivesTheBytesBack)
{
    DesignDocument document;
    const std::string empty = document.history().current();
    EXPECT_FALSE(document.commit());  // nothing changed, nothing recorded
    addMemo(document, "one", 0);
    EXPECT_TRUE(document.commit());
    const std::string one = document.history().current();
    addMemo(document, "two", 30000);
    EXPECT_TRUE(document.commit());
    EXPECT_TRUE(document.modified());

    // Each undo brings back exactly the bytes recorded by the matching commit: the first undo
    // gives the state after "one" with a single object on the page.
    ASSERT_TRUE(document.undo());
    EXPECT_EQ(templateBytes(document.report()), one);
    EXPECT_EQ(document.page()->Objects().size(), 1u);
    ASSERT_TRUE(document.undo());
    EXPECT_EQ(templateBytes(document.report()), empty);
    // Undoing back to the starting bytes clears modified(), and a third undo fails because no
    // older step exists.
    EXPECT_FALSE(document.modified());
    EXPECT_FALSE(document.undo());
    ASSERT_TRUE(document.redo());
    ASSERT_TRUE(document.redo());
    EXPECT_EQ(document.page()->Objects().size(), 2u);
}

TEST_F(Document, TheSelectionIsFoundAgainAfterAReload)
{
    DesignDocument document;
    addMemo(document, "one", 0);
    TKSView& second = addMemo(document, "two", 30000);
    document.commit();
    document.select({&second});
    second.umLeft += 5000;  // a drag that is given up
    // revert discards the uncommitted 5000 move and reloads the last commit; the selection now
    // points at the reloaded "two", whose left is 30000 again, not 35000.
    document.revert();
    ASSERT_EQ(document.selection().size(), 1u);
    EXPECT_EQ(document.selection().front()->Memo, std::vector<std::string>{"two"});
    EXPECT_EQ(document.selection().front()->umLeft, 30000);
}

TEST_F(Document, OnlyWholeTemplatesOpen)
{
    DesignDocument source;
    addMemo(source, "kept", 0);
    source.commit();
    std::string error;
    ASSERT_TRUE(source.save(path("whole.ksf"), error)) << error;
    const std::string whole = fileBytes(path("whole.ksf"));

    struct Case {
        const char* name;
        std::string bytes;
    };
    // Four damaged files: the last 20 bytes cut off, only the first half, plain text and an empty
    // file; each open must fail with a message and leave history, template bytes and path
    // untouched.
    const Case cases[] = {{"cut.ksf", whole.substr(0, whole.size() - 20)},
                          {"half.ksf", whole.substr(0, whole.size() / 2)},
                          {"foreign.ksf", "not a template, only some text"},
                          {"empty.ksf", ""}};
    for (const Case& c : cases) {
        QFile file(dir.filePath(c.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes.data(), qint64(c.bytes.size()));
        file.close();
        CapturedBoxes boxes;
        DesignDocument document;
        addMemo(document, "mine", 0);
        document.commit();
        const std::string before = document.history().current();
        EXPECT_FALSE(document.open(path(c.name), error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_EQ(document.history().current(), before) << c.name;
        EXPECT_EQ(templateBytes(document.report()), before) << c.name;
        EXPECT_TRUE(document.path().empty()) << c.name;
    }
    DesignDocument reopened;
    EXPECT_FALSE(reopened.open(path("missing.ksf"), error));
    // Opening the whole file counts as unmodified, and saving it again must reproduce the original
    // bytes exactly.
    ASSERT_TRUE(reopened.open(path("whole.ksf"), error)) << error;
    EXPECT_FALSE(reopened.modified());
    ASSERT_TRUE(reopened.save(path("again.ksf"), error));
    EXPECT_EQ(fileBytes(path("again.ksf")), whole);
}

TEST_F(Document, PastedObjectsKeepTheirRecordsUnderNewNames)
{
    DesignDocument document;
    TKSView& first = addMemo(document, "first", 0);
    TKSView& second = addMemo(document, "second", 30000);
    const std::string records = objectRecords({&first, &second});
    // The offsets are added to each record's position: the second memo's left of 30000 plus 2500
    // gives 32500, and its top becomes 5000.
    const std::vector<TKSView*> pasted = pasteRecords(*document.page(), records, 2500, 5000);
    ASSERT_EQ(pasted.size(), 2u);
    EXPECT_EQ(pasted[0]->Memo, first.Memo);
    EXPECT_EQ(pasted[1]->umLeft, 32500);
    EXPECT_EQ(pasted[1]->umTop, 5000);
    std::vector<std::string> names;
    for (const TKSView* view : document.page()->Objects())
        names.push_back(view->Name());
    // The pasted copies are renamed Memo3 and Memo4, so they never share a name with Memo1 and
    // Memo2 still on the page.
    EXPECT_EQ(names, (std::vector<std::string>{"Memo1", "Memo2", "Memo3", "Memo4"}));

    // A record cut short: the records before it are pasted, nothing after.
    const std::string cut = records.substr(0, records.size() - 10);
    // Dropping 10 bytes damages only the second record, so just the first is pasted.
    EXPECT_EQ(pasteRecords(*document.page(), cut, 0, 0).size(), 1u);
    // A record whose bytes make no sense yields no objects at all rather than a partial one.
    EXPECT_TRUE(pasteRecords(*document.page(), std::string("\x00\x05garbage", 9), 0, 0).empty());
}
