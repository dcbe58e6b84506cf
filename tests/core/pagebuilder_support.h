// Fixture of the page-builder tests: templates built in code, prepared, and
// read back by loading the prepared pages' objects.
#pragma once

#include "core/engine_init.h"
#include "core/report.h"
#include "core/reportdataset.h"
#include "core/reportpage.h"
#include "objects/band.h"
#include "objects/memo.h"
#include "platform/dialogs.h"
#include "script/values.h"
#include "streams/units.h"
#include "support/gui_app.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pagebuilder_test {

using values::Variant;

// Row height of every band built by addRows, in the thousandths of a millimetre that all positions
// here use; tests count how many of these rows fit on a page.
constexpr int kLine = 10000;  // 10 mm rows

// One object read back from a prepared page: its memo lines joined with "|", plus its umLeft,
// umTop and umHeight copied as plain values.
struct Printed {
    std::string text;
    int left, top;
    int height = 0;
};

class PageBuilderTest : public ::testing::Test {
protected:
    // Runs once for the suite, before any test: the GUI application is ensured first, then the
    // engine is initialised.
    static void SetUpTestSuite()
    {
        ensureGuiApp();
        InitTabellomatics();
    }

    objectmodel::Component host;
    TKSReport* report = new TKSReport(&host);
    // Every dialog the engine raises is answered at once with a default DialogAnswer, and its text
    // is kept in messages so a test can check it afterwards.
    platform::ScopedDialogHook boxes{[this](const platform::DialogRequest& request) {
        messages.push_back(request.text);
        return platform::DialogAnswer{};
    }};
    std::vector<std::string> messages;

    void SetUp() override { report->ShowProgress = false; }

    // The page is moved into report->Pages and a reference is handed back, so it is usable only
    // while this report lives; a test that deletes the report must add its pages again.
    TKSReportPage& addPage(const char* name = "Page1")
    {
        auto page = std::make_unique<TKSReportPage>();
        page->SetName(name);
        page->ParentReport = report;
        page->ChangePaper(kCustomPaperSize, 2100, 2970, kDefaultPaperBin, kspoPortrait);  // A4
        TKSReportPage& ref = *page;
        report->Pages.Add(std::move(page));
        return ref;
    }
    TKSBand& addBand(TKSReportPage& page, int type, const std::string& name, int top, int height)
    {
        TKSBand& ref = page.Adopt(CreateBand(type));
        ref.SetName(name);
        ref.umLeft = 0;
        ref.umTop = top;
        ref.umWidth = 180000;
        ref.umHeight = height;
        return ref;
    }
    // Memos are 50000 wide, and the default height of 8000 keeps a memo inside a kLine band. The
    // text becomes one memo line even if it holds line breaks, so callers that want several lines
    // assign Memo themselves.
    TKSMemoView& addMemo(TKSReportPage& page, const std::string& text, int left, int top, int height = 8000)
    {
        TKSMemoView& ref = page.Adopt(std::make_unique<TKSMemoView>());
        ref.umLeft = left;
        ref.umTop = top;
        ref.umWidth = 50000;
        ref.umHeight = height;
        ref.Memo = {text};
        return ref;
    }
    // A data band of `rows` records holding one memo with `text`.
    TKSBand& addRows(TKSReportPage& page, const std::string& name, int rows, int top, const std::string& text)
    {
        TKSBand& band = addBand(page, ksbtMasterData, name, top, kLine);
        // The tests rely on a dataset name that is a number giving that many records; for example,
        // "3" prints the band three times.
        band.SetDataSetName(std::to_string(rows));
        addMemo(page, text, 1000, top);
        return band;
    }

    bool prepare() { return report->PrepareReport(); }
    int pages() const { return report->EndPages.Count(); }
    // Each page is loaded, copied into Printed values and freed again, so nothing returned points
    // into the page. A page that cannot be loaded gives an empty list.
    std::vector<Printed> objects(int index)
    {
        std::vector<Printed> result;
        TKSReportPage* page = report->EndPages.LoadPage(index, false);
        if (!page)
            return result;
        for (TKSView* v : page->Objects()) {
            std::string text;
            for (const std::string& line : v->Memo)
                text += (text.empty() ? "" : "|") + line;
            result.push_back({text, v->umLeft, v->umTop, v->umHeight});
        }
        report->EndPages.FreePage(index);
        return result;
    }
    std::vector<std::string> texts(int index)
    {
        std::vector<std::string> result;
        for (const Printed& p : objects(index))
            result.push_back(p.text);
        return result;
    }
    // Rows per prepared page whose text starts with `prefix`.
    std::vector<int> rowsPerPage(const std::string& prefix)
    {
        std::vector<int> counts;
        for (int i = 0; i < pages(); ++i) {
            int n = 0;
            // rfind(prefix, 0) == 0 is a starts-with test, and the bool adds 0 or 1, so the prefix
            // "row" also counts "row 12".
            for (const std::string& t : texts(i))
                n += t.rfind(prefix, 0) == 0;
            counts.push_back(n);
        }
        return counts;
    }
};

// A dataset whose field "V" comes from a table of values, read through the report's OnGetValue.
struct TableData {
    TKSUserDataset* dataset;
    std::vector<std::string> values;
};

// The handlers capture a raw pointer to the table, so the static list keeps every table alive
// until the program ends. Each call replaces report.OnGetValue, so only the last table installed
// answers "V".
inline TableData& installTable(objectmodel::Component& host, TKSReport& report, std::vector<std::string> values,
                        const char* name = "Data1")
{
    static std::vector<std::unique_ptr<TableData>> tables;
    auto table = std::make_unique<TableData>();
    table->dataset = new TKSUserDataset(&host);
    table->dataset->setName(name);
    table->values = std::move(values);
    TableData* t = table.get();
    t->dataset->OnCheckEOF.code = [t](objectmodel::Object*, objectmodel::EventArgs& args) {
        // An empty table is at EOF already at RecordNo 0, which gives a dataset with no records.
        args[0] = Variant(t->dataset->RecordNo >= int(t->values.size()));
    };
    report.OnGetValue.code = [t](objectmodel::Object*, objectmodel::EventArgs& args) {
        const int i = t->dataset->RecordNo;
        // Names other than "V" and record numbers outside the table leave args[1] untouched.
        if (args[0].toString() == "V" && i >= 0 && i < int(t->values.size()))
            args[1] = Variant(t->values[std::size_t(i)]);
    };
    tables.push_back(std::move(table));
    return *t;
}

} // namespace pagebuilder_test
