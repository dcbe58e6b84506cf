// The sticker sheet end to end through the real main window: the print
// button's texts reach the prepared page, the template stays as stored.
#include "mainform.h"
#include "startup.h"
#include "stickersheet.h"
#include "stickertemplate.h"

#include "core/endpages.h"
#include "core/reportpage.h"
#include "objects/memo.h"
#include "platform/dialogs.h"
#include "platform/gbk.h"
#include "support/captured_boxes.h"
#include "support/preview_windows.h"
#include "support/test_settings.h"

#include <QApplication>
#include <QtTest>

namespace {

// The edits, the prepared page and the stored template all hold GBK bytes, so every expected text
// is converted from its UTF-8 literal before it is compared.
std::string gbk(const char* utf8) { return platform::utf8ToGbk(utf8); }

// Joins the object's Memo lines with "\n" and adds no trailing break, so {"两行", "广告"} gives
// "两行\n广告" and an empty Memo gives "".
std::string textOf(const TKSView& view)
{
    std::string text;
    for (const std::string& line : view.Memo)
        text += (text.empty() ? "" : "\n") + line;
    return text;
}

} // namespace

// One main window serves every test, and each test types its own texts before printing. The slots
// run in declaration order, which is why the blank-sheet question is met first and the window is
// destroyed only in the last test.
class StickerSheetTest : public QObject {
    Q_OBJECT

private:
    TearvelloWindows windows_;
    std::unique_ptr<CapturedBoxes> boxes_;

    TForm1& form() { return *windows_.Form1; }
    TKSReport& report() { return *form().KSReport1; }

    void type(const char* ad, const char* address, const char* phone)
    {
        form().Edit1->setText(gbk(ad));
        form().Edit2->setText(gbk(address));
        form().Edit3->setText(gbk(phone));
    }

    // Presses print and loads the one prepared page.
    TKSReportPage& print()
    {
        // Cleared so that `shown` holds only the boxes raised by this press.
        boxes_->shown.clear();
        preview_windows::closeWhenShown();
        QTest::mouseClick(form().BitBtn1->widget(), Qt::LeftButton);
        // A box is only logged here, because the blank-sheet test expects one and checks it
        // itself.
        if (!boxes_->shown.empty())
            qWarning("box: %s", platform::gbkToUtf8(boxes_->shown[0].text).c_str());
        // Throws rather than using QCOMPARE, since QCOMPARE's early `return;` cannot compile in a
        // function that returns a reference.
        if (report().EndPages.Count() != 1)
            throw std::runtime_error("expected one prepared page, got " + std::to_string(report().EndPages.Count()));
        return *report().EndPages.LoadPage(0, false);
    }

    void checkTexts(TKSReportPage& page, const std::string& ad, const std::string& address, const std::string& phone)
    {
        QCOMPARE(textOf(*page.FindObject("Memo1")), ad);
        QCOMPARE(textOf(*page.FindObject("Memo2")), address);
        QCOMPARE(textOf(*page.FindObject("Memo3")), phone);
        // Memo4 to Memo31, 28 strips, each carry the phone without its caption. It is taken after
        // the GBK full-width colon, so "联系电话：13912345678" leaves "13912345678".
        for (int i = 4; i <= 31; ++i) {
            const TKSView* strip = page.FindObject("Memo" + std::to_string(i));
            QVERIFY(strip);
            QCOMPARE(textOf(*strip), std::string(phone.substr(phone.find(gbk("："))
                                                              + gbk("：").size())));
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        isolateSettings();
        boxes_ = std::make_unique<CapturedBoxes>();
        windows_ = StartTearvello();
        form().show();
    }

    void placeholdersWhenNothingIsTyped()
    {
        // Asked first; answered 打印, the hint texts print as they are.
        TKSReportPage& page = print();
        // Blank fields raise exactly one question before the sheet is prepared.
        QCOMPARE(boxes_->shown.size(), std::size_t(1));
        QCOMPARE(platform::gbkToUtf8(boxes_->shown[0].text),
                 std::string("广告内容、地址、联系电话还是提示文字，仍要打印吗？"));
        checkTexts(page, gbk("请写广告内容"), gbk("地址：请写地址"), gbk("联系电话：请写电话"));
    }

    void typedTextsReachTheSheet()
    {
        type("开业大酬宾", "人民路88号", "13912345678");
        TKSReportPage& page = print();
        QVERIFY(boxes_->shown.empty());
        checkTexts(page, gbk("开业大酬宾"), gbk("地址：人民路88号"), gbk("联系电话：13912345678"));
    }

    void everyObjectPrintsOneBandTopHigherAtItsLeft()
    {
        type("A", "B", "1");
        TKSReportPage& page = print();
        // The stored template, as the report restored it after preparing.
        const TKSCustomPage& stored = *report().Pages.Page(0);
        int compared = 0;
        for (const TKSView* original : stored.Objects()) {
            if (original->IsBand)
                continue;
            const TKSView* printed = page.FindObject(original->Name());
            QVERIFY2(printed, original->Name().c_str());
            QCOMPARE(printed->umLeft, original->umLeft);
            // Every non-band object keeps its left edge, width and height and moves up 1058 in
            // umTop. Memo4, printed at 121709, therefore stands at 122767 in the template, and
            // Shape1, printed at 8467, stands at 9525.
            QCOMPARE(printed->umTop, original->umTop - 1058);
            QCOMPARE(printed->umWidth, original->umWidth);
            QCOMPARE(printed->umHeight, original->umHeight);
            ++compared;
        }
        // All 35 non-band objects were found, and the page holds exactly 35, so no band and no
        // extra object reaches the printed page.
        QCOMPARE(compared, 35);
        QCOMPARE(static_cast<int>(page.Objects().size()), 35);
        QCOMPARE(page.FindObject("Memo4")->umTop, 121709);
        QCOMPARE(page.FindObject("Shape1")->umTop, 8467);
    }

    void emptyAddressKeepsTheCaption()
    {
        type("Sale", "", "555");
        TKSReportPage& page = print();
        // With nothing typed, the address object still prints its caption with nothing after it.
        QCOMPARE(textOf(*page.FindObject("Memo2")), gbk("地址："));
    }

    void templateIsUnchangedAfterPreparing()
    {
        type("Changed", "Elsewhere", "999");
        print();
        const TKSCustomPage& stored = *report().Pages.Page(0);
        // The typed texts reach only the prepared page; the template keeps its own "123", "234",
        // "345" and the sample phone number.
        QCOMPARE(textOf(*stored.FindObject("Memo1")), std::string("123"));
        QCOMPARE(textOf(*stored.FindObject("Memo2")), std::string("234"));
        QCOMPARE(textOf(*stored.FindObject("Memo3")), std::string("345"));
        QCOMPARE(textOf(*stored.FindObject("Memo4")), std::string(kSamplePhoneNumber));
    }

    void preparingTwiceGivesIdenticalPages()
    {
        type("Twice", "Same street", "12345");
        print();
        // The decompressed page is compared byte for byte, so any state left over from the first
        // preparation would show up as a difference.
        const std::string first = report().EndPages.Page(0)->DecompressedBytes();
        print();
        QCOMPARE(report().EndPages.Page(0)->DecompressedBytes(), first);
    }

    // The commands prepare the sheet without the window: it must be the very
    // sheet the print button prepares. Runs last: the window goes, since the
    // script finds "Form1" among the open windows.
    void windowFreeSheetIsThePrintButtonsSheet()
    {
        struct Typed {
            const char *ad, *address, *phone;
        };
        // The cases cover a normal entry, an empty address, all fields empty, and a two-line
        // advertisement with a long address.
        const Typed cases[] = {{"开业大酬宾", "人民路88号", "13912345678"}, {"Sale", "", "555"}, {"", "", ""},
                               {"两行\n广告", "很长的地址很长的地址很长的地址很长的地址", "0571-88888888"}};
        std::vector<std::string> printed;
        for (const Typed& typed : cases) {
            type(typed.ad, typed.address, typed.phone);
            print();
            printed.push_back(report().EndPages.Page(0)->DecompressedBytes());
        }
        // The window is destroyed first, so the window-free sheet is the one found as "Form1".
        windows_ = {};
        TStickerSheet sheet;
        // The print button printed the empty sheet once asked (the captured box says 打印).
        sheet.AllowBlank = true;
        QCOMPARE(objectmodel::screen::find("Form1"), &sheet);
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            sheet.Edit1->Text = gbk(cases[i].ad);
            sheet.Edit2->Text = gbk(cases[i].address);
            sheet.Edit3->Text = gbk(cases[i].phone);
            // On failure the message shows the report's error text converted to UTF-8.
            QVERIFY2(sheet.PrepareSheet(), platform::gbkToUtf8(sheet.KSReport1->ErrorText).c_str());
            QCOMPARE(sheet.KSReport1->EndPages.Count(), 1);
            // Compared with the bytes the print button produced for the same case index, so the
            // order of `cases` and `printed` must match.
            QVERIFY2(sheet.KSReport1->EndPages.Page(0)->DecompressedBytes() == printed[i], cases[i].ad);
        }
    }
};

QTEST_MAIN(StickerSheetTest)
#include "gui_stickersheet.moc"
