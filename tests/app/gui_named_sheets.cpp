// Sheets kept for reuse (常用纸样) through the real main window: the typed
// texts saved under a name, chosen again from the list after a restart,
// renamed and deleted; names refused or asked about; names of any characters
// kept exactly; damaged stored entries and a long list.
#include "mainform.h"
#include "printed_sheet.h"
#include "savedsheets.h"
#include "startup.h"
#include "stickersheet.h"

#include "platform/dialogs.h"
#include "platform/gbk.h"
#include "platform/qtext.h"
#include "platform/settings.h"
#include "support/document_readers.h"
#include "support/test_settings.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QtTest>

#include <algorithm>
#include <cstdlib>
#include <deque>

namespace {

using platform::utf8ToGbk;

// The tests write beneath this key directly, planting damaged or bulk entries. The restarted
// window is then expected to list those entries, so this has to be the path from which the program
// reads kept sheets.
const char* const kSheetsKey = "Software\\Marrowind\\Tabellomatics\\Tearvello\\Sheets";

// Boxes answered from a script, in order, and remembered; a box the script
// does not expect is cancelled.
struct ScriptedBoxes {
    // Every box the hook saw, in order, whether the script answered it or not; init clears it, so
    // each test sees only its own boxes.
    std::vector<platform::DialogRequest> shown;
    // Answers are taken front first, one per box. A test that sets two answers expects the name
    // prompt and then exactly one question.
    std::deque<platform::DialogAnswer> answers;
    platform::ScopedDialogHook hook{[this](const platform::DialogRequest& request) {
        shown.push_back(request);
        // Once the script runs out, the box is cancelled, so a prompt the test did not plan for
        // backs out instead of accepting anything.
        if (answers.empty())
            return platform::DialogAnswer{platform::IDCANCEL, {}};
        platform::DialogAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }};
    // Counts message boxes only, not name prompts: keeping under a fresh name shows one prompt and
    // zero messages.
    int messages() const
    {
        return int(std::count_if(shown.begin(), shown.end(), [](const platform::DialogRequest& box) {
            return box.kind == platform::DialogRequest::Kind::Message;
        }));
    }
};

// An OK carrying the name as GBK bytes, the way the name prompt hands it back.
platform::DialogAnswer typed(const std::string& gbkName) { return {platform::IDOK, gbkName}; }
// A button press with no text, for yes/no questions and for cancelling a prompt.
platform::DialogAnswer pressed(int button) { return {button, {}}; }

// Builds the four field texts from UTF-8 literals converted to GBK, the encoding in which the form
// and the store give texts back for comparison.
StickerTexts texts(const char* ad, const char* address, const char* phone, const char* qr)
{
    return {utf8ToGbk(ad), utf8ToGbk(address), utf8ToGbk(phone), utf8ToGbk(qr)};
}

// All four texts must match; an empty QR text against "q" alone makes two sheets differ.
bool same(const StickerTexts& a, const StickerTexts& b)
{
    return a.ad == b.ad && a.address == b.address && a.phone == b.phone && a.qr == b.qr;
}

} // namespace

// Lets QFETCH carry data-row names as raw GBK byte strings.
Q_DECLARE_METATYPE(std::string)

class NamedSheetsTest : public QObject {
    Q_OBJECT

private:
    TearvelloWindows windows_;
    // Made once, before the first start, so every window the tests start has its boxes scripted.
    std::unique_ptr<ScriptedBoxes> boxes_;

    TForm1& form() { return *windows_.Form1; }
    QComboBox& list() { return *form().SavedSheetsBox; }

    void restart()
    {
        // The old windows are dropped before the new start, so the new window has to read the kept
        // sheets back from the store.
        windows_ = TearvelloWindows();
        windows_ = StartTearvello();
        form().show();
        // Later clicks and popups need a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(form().widget()));
    }

    // Sets the four texts a kept sheet holds; Edit5 is left alone because the form derives it from
    // the phone.
    void type(const StickerTexts& typed)
    {
        form().Edit1->setText(typed.ad);
        form().Edit2->setText(typed.address);
        form().Edit3->setText(typed.phone);
        form().Edit6->setText(typed.qr);
    }

    // Picks a name in the list as a click on it would.
    bool choose(const std::string& gbkName)
    {
        // Exact matching, so a name is never found through a longer name that contains it.
        const int index = list().findText(platform::toQString(gbkName), Qt::MatchExactly);
        if (index < 0)
            return false;
        list().setCurrentIndex(index);
        // setCurrentIndex does not emit activated, the signal of a user's pick, so it is emitted
        // here to make the form load the sheet.
        Q_EMIT list().activated(index);
        return true;
    }

    void keep(const std::string& gbkName, const StickerTexts& typedTexts)
    {
        type(typedTexts);
        // The script holds only the name. Any warning or "replace?" box that follows is cancelled,
        // yet still counted by messages().
        boxes_->answers = {typed(gbkName)};
        form().KeepSheetAction->trigger();
    }

    // Counts rows rather than testing presence, so a row duplicated by a replace or rename shows
    // up as 2.
    int listed(const std::string& gbkName) const
    {
        int count = 0;
        for (int i = 0; i < windows_.Form1->SavedSheetsBox->count(); ++i)
            count += windows_.Form1->SavedSheetsBox->itemText(i) == platform::toQString(gbkName);
        return count;
    }

private Q_SLOTS:
    void initTestCase()
    {
        isolateSettings();
        boxes_ = std::make_unique<ScriptedBoxes>();
        restart();
    }

    // Only the boxes are reset. The store and the list carry over between tests, which is why
    // later tests compare against the names present before.
    void init() { boxes_->shown.clear(); boxes_->answers.clear(); }

    void aKeptSheetFillsTheFieldsAgainAfterARestart()
    {
        const StickerTexts kept = texts("春季新品八折", "人民路12号", "13912345678", "https://example.cn/shop");
        keep(utf8ToGbk("春季"), kept);
        QCOMPARE(boxes_->messages(), 0);
        QCOMPARE(form().ChosenKeptSheet(), utf8ToGbk("春季"));
        // Different texts go in first, so the check below proves that choosing overwrote them.
        type(texts("别的", "别处", "110", ""));

        QVERIFY(choose(utf8ToGbk("春季")));
        QVERIFY(same(form().TypedTexts(), kept));
        QCOMPARE(form().Edit5->text(), PhoneFieldText(kept.phone));  // what the sheet prints follows

        // Changed again before the restart, so texts seen afterwards can only come from the store.
        type(texts("别的", "别处", "110", ""));
        restart();
        QCOMPARE(listed(utf8ToGbk("春季")), 1);
        QVERIFY(choose(utf8ToGbk("春季")));
        QVERIFY(same(form().TypedTexts(), kept));
    }

    // A kept sheet chosen after a restart is what prints: its texts reach
    // the page the print server wrote, none of those typed before.
    void aKeptSheetChosenAfterARestartPrints()
    {
        if (!std::getenv("CUPS_SERVER"))
            QSKIP("CUPS_SERVER is not set (./test.sh starts the test print server)");
        keep(utf8ToGbk("周末"), texts("周末特价", "解放路7号", "13800001111", ""));
        type(texts("别的广告", "别处", "110", ""));
        restart();
        QVERIFY(choose(utf8ToGbk("周末")));
        // Empty when no job reached the queue.
        const std::string pdf = printSheetToQueue(form());
        QVERIFY(!pdf.empty());
        const std::string text = docs::pdfText(QString::fromStdString(pdf));
        for (const char* expected : {"周末特价", "解放路7号", "13800001111"})
            QVERIFY2(text.find(expected) != std::string::npos, expected);
        QVERIFY(text.find("别的广告") == std::string::npos);
    }

    void renamingKeepsTheTextsUnderTheNewName()
    {
        const StickerTexts kept = texts("洗车十元", "东门", "0571-88888888", "");
        keep(utf8ToGbk("旧名"), kept);
        // Blanks around the name; the list and store must then hold it trimmed.
        boxes_->answers = {typed(utf8ToGbk("  新名 "))};
        form().RenameKeptSheetAction->trigger();
        QCOMPARE(listed(utf8ToGbk("旧名")), 0);
        QCOMPARE(listed(utf8ToGbk("新名")), 1);
        QVERIFY(!SavedSheetExists(utf8ToGbk("旧名")));
        QVERIFY(ReadSavedSheet(utf8ToGbk("新名")) && same(*ReadSavedSheet(utf8ToGbk("新名")), kept));
        // Renaming onto a kept name asks, and "no" leaves both.
        keep(utf8ToGbk("另一个"), texts("另", "另", "1", ""));
        QVERIFY(choose(utf8ToGbk("新名")));
        // The new name first, then "no" to the replace question, which is the single message
        // counted below.
        boxes_->answers = {typed(utf8ToGbk("另一个")), pressed(platform::IDNO)};
        form().RenameKeptSheetAction->trigger();
        QCOMPARE(boxes_->messages(), 1);
        QCOMPARE(listed(utf8ToGbk("新名")), 1);
        // The sheet already under the name keeps its own texts.
        QVERIFY(same(*ReadSavedSheet(utf8ToGbk("另一个")), texts("另", "另", "1", "")));
    }

    void deletingAsksFirst()
    {
        keep(utf8ToGbk("要删的"), texts("a", "b", "1", ""));
        boxes_->answers = {pressed(platform::IDNO)};
        form().DeleteKeptSheetAction->trigger();
        QCOMPARE(listed(utf8ToGbk("要删的")), 1);
        QVERIFY(SavedSheetExists(utf8ToGbk("要删的")));

        boxes_->answers = {pressed(platform::IDYES)};
        form().DeleteKeptSheetAction->trigger();
        QCOMPARE(listed(utf8ToGbk("要删的")), 0);
        QVERIFY(!SavedSheetExists(utf8ToGbk("要删的")));
        // With nothing chosen after the delete, rename and delete both turn off.
        QCOMPARE(list().currentIndex(), -1);
        QVERIFY(!form().DeleteKeptSheetAction->isEnabled());
        QVERIFY(!form().RenameKeptSheetAction->isEnabled());
    }

    void unusableNamesAreRefused_data()
    {
        QTest::addColumn<std::string>("name");
        QTest::newRow("empty") << std::string();
        QTest::newRow("blanks") << std::string("   ");
        // A full-width blank alone must count as blank too.
        QTest::newRow("wide blank") << utf8ToGbk("\u3000");
        // One character over the limit.
        QTest::newRow("too long") << std::string(kSavedSheetNameMost + 1, 'x');
    }

    void unusableNamesAreRefused()
    {
        QFETCH(std::string, name);
        const std::vector<std::string> before = SavedSheetNames();
        const int listedBefore = list().count();
        keep(name, texts("a", "b", "1", ""));
        QCOMPARE(boxes_->messages(), 1);
        // The refusal is a warning box, checked through the icon bits only.
        QCOMPARE(boxes_->shown.back().flags & platform::MB_ICONMASK, platform::MB_ICONWARNING);
        QVERIFY(SavedSheetNames() == before);
        // Neither the store nor the list gained an entry.
        QCOMPARE(list().count(), listedBefore);
    }

    void aCancelledNameKeepsNothing()
    {
        const std::vector<std::string> before = SavedSheetNames();
        type(texts("a", "b", "1", ""));
        boxes_->answers = {pressed(platform::IDCANCEL)};
        form().KeepSheetAction->trigger();
        QCOMPARE(boxes_->messages(), 0);
        QVERIFY(SavedSheetNames() == before);
    }

    void aNameInUseIsReplacedOnlyAfterAsking_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("yes") << platform::IDYES << true;
        QTest::newRow("no") << platform::IDNO << false;
    }

    void aNameInUseIsReplacedOnlyAfterAsking()
    {
        QFETCH(int, answer);
        QFETCH(bool, replaced);
        const std::string name = utf8ToGbk("重名");
        const StickerTexts first = texts("第一", "一号", "111", "");
        const StickerTexts second = texts("第二", "二号", "222", "q");
        keep(name, first);
        // Drops the boxes of the first keep so that only the second keep's question is counted.
        boxes_->shown.clear();
        type(second);
        boxes_->answers = {typed(name), pressed(answer)};
        form().KeepSheetAction->trigger();
        QCOMPARE(boxes_->messages(), 1);
        // The question offers only yes and no.
        QCOMPARE(boxes_->shown.back().flags & platform::MB_TYPEMASK, platform::MB_YESNO);
        QVERIFY(same(*ReadSavedSheet(name), replaced ? second : first));
        QCOMPARE(listed(name), 1);
        // Without this, the next data row's first keep would meet the name in use, be cancelled at
        // the question, and find the other row's texts.
        RemoveSavedSheet(name);
    }

    void namesOfAnyCharactersComeBackExactly_data()
    {
        QTest::addColumn<std::string>("name");
        QTest::newRow("slash") << std::string("a/b");
        QTest::newRow("backslash") << std::string("c\\d\\");
        QTest::newRow("percent") << std::string("100%");
        // A name that already looks escaped must come back as typed, not decoded.
        QTest::newRow("an escape") << std::string("%2F%25%5C");
        QTest::newRow("dots") << std::string("..");
        // Brackets, equals, semicolon, hash and quote would all be syntax in an INI file.
        QTest::newRow("ini characters") << std::string("[x]=;#\"");
        QTest::newRow("chinese and all") << utf8ToGbk("店/\\%名 𠮷");
    }

    void namesOfAnyCharactersComeBackExactly()
    {
        QFETCH(std::string, name);
        const StickerTexts kept = texts("名字", "随便", "123", "");
        keep(name, kept);
        QCOMPARE(boxes_->messages(), 0);
        type(texts("x", "y", "9", ""));
        restart();
        QCOMPARE(listed(name), 1);
        QVERIFY(choose(name));
        QCOMPARE(form().ChosenKeptSheet(), name);
        QVERIFY(same(form().TypedTexts(), kept));
    }

    void damagedEntriesAreSkippedOrEmpty()
    {
        {
            platform::Settings store = platform::Settings::userStore();
            // Only one of the four texts survived.
            store.writeString(std::string(kSheetsKey) + "\\" + SavedSheetKeyPart(utf8ToGbk("半条")), "Ad",
                              utf8ToGbk("只有广告"));
            // A key no name was ever written as.
            store.writeString(std::string(kSheetsKey) + "\\%ZZ", "Ad", "lost");
            // Neither of these keys matches what SavedSheetKeyPart makes of any name, so the list
            // must leave them out.
            store.writeString(std::string(kSheetsKey) + "\\%4", "Ad", "lost");
            // Flushed before the restart so the new window reads these entries.
            store.flush();
        }
        restart();
        QCOMPARE(listed(utf8ToGbk("半条")), 1);
        QCOMPARE(listed("%ZZ"), 0);
        QCOMPARE(listed("%4"), 0);
        type(texts("x", "y", "9", "z"));
        QVERIFY(choose(utf8ToGbk("半条")));
        // The three missing texts come back empty rather than keeping what was typed.
        QVERIFY(same(form().TypedTexts(), texts("只有广告", "", "", "")));
    }

    void aSheetDeletedElsewhereIsSaidAndDropped()
    {
        keep("gone", texts("a", "b", "1", ""));
        RemoveSavedSheet("gone");  // as another window of the program would
        type(texts("x", "y", "9", ""));
        // The list still shows the name, since nothing told this window about the removal; picking
        // it gives one message, drops the row and leaves the typed texts.
        QVERIFY(choose("gone"));
        QCOMPARE(boxes_->messages(), 1);
        QCOMPARE(listed("gone"), 0);
        QVERIFY(same(form().TypedTexts(), texts("x", "y", "9", "")));
    }

    void aThousandKeptSheetsAreListed()
    {
        {
            platform::Settings store = platform::Settings::userStore();
            for (int i = 0; i < 1000; ++i) {
                // Keys made through SavedSheetKeyPart so that they list as "bulk 0" to "bulk 999".
                const std::string key = std::string(kSheetsKey) + "\\" + SavedSheetKeyPart("bulk " + std::to_string(i));
                store.writeString(key, "Ad", "ad " + std::to_string(i));
                store.writeString(key, "Address", "street");
                store.writeString(key, "Phone", std::to_string(10000 + i));
                store.writeString(key, "QR", "");
            }
            store.flush();
        }
        restart();
        // At least 1000, because earlier tests leave their own sheets in the store.
        QVERIFY(list().count() >= 1000);
        list().showPopup();
        QVERIFY(list().view()->isVisible());
        list().hidePopup();
        QVERIFY(choose("bulk 999"));
        // The last entry loads; its phone is 10000 + 999 = 10999.
        QVERIFY(same(form().TypedTexts(), texts("ad 999", "street", "10999", "")));
    }

    // The windows go before the QApplication made in main does.
    void cleanupTestCase() { windows_ = TearvelloWindows(); }
};

int main(int argc, char** argv)
{
    // Widgets need the application object to exist first.
    QApplication app(argc, argv);
    NamedSheetsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "gui_named_sheets.moc"
