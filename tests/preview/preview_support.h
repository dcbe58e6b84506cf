// Shared helpers of the preview tests: reports whose prepared pages are made
// by hand (paper, margins, objects with hyperlinks, outline entries), a host
// window of fixed size for a preview control, and the two together.
#pragma once

#include "core/endpages.h"
#include "core/engine_init.h"
#include "core/report.h"
#include "export/standard_exports.h"
#include "objects/memo.h"
#include "preview/drawpanel.h"
#include "preview/preview.h"
#include "widgets/scrollbox.h"

#include <QApplication>
#include <QImage>
#include <QtTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace preview_test {

// A4 portrait in screen pixels, as the engine converts it.
inline constexpr int kA4Width = 794;
inline constexpr int kA4Height = 1123;

struct ObjectSpec {
    std::string name;
    int left, top, width, height;  // thousandths of a millimetre, inside the margins
    std::string text;
    std::string url;
};

inline std::unique_ptr<TKSReportPage> a4Paper(int margin = 10000)
{
    auto paper = std::make_unique<TKSReportPage>(9, 2100, 2970, kDefaultPaperBin, kspoPortrait);
    paper->MarginLeft = paper->MarginTop = paper->MarginRight = paper->MarginBottom = margin;
    return paper;
}

inline void writeObject(streams::Stream& s, const ObjectSpec& spec)
{
    TKSMemoView memo;
    memo.SetName(spec.name);
    memo.umLeft = spec.left;
    memo.umTop = spec.top;
    memo.umWidth = spec.width;
    memo.umHeight = spec.height;
    memo.Url = spec.url;
    memo.Memo1 = {spec.text};
    memo.WriteObjectRecord(s);
}

using ObjectsOf = std::function<std::vector<ObjectSpec>(int pageIndex)>;

// One object "Page<n>" reading "Page <n>" at the top left of page n.
inline std::vector<ObjectSpec> pageTitle(int index)
{
    return {{"Page" + std::to_string(index + 1), 0, 0, 50000, 10000, "Page " + std::to_string(index + 1), {}}};
}

// Appends `count` pages of the paper, each with the objects given for it
// (objectsOf(pageIndex)), and finishes the last page.
inline void addPages(TKSReport& report, TKSReportPage& paper, int count, const ObjectsOf& objectsOf = pageTitle)
{
    for (int i = 0; i < count; ++i) {
        TKSEndPage& page = report.EndPages.Add(paper, 1);
        for (const ObjectSpec& spec : objectsOf(i))
            writeObject(page.Stream(), spec);
    }
    report.EndPages.FinishPage(report.EndPages.Count() - 1);
}

struct PagesToMake {
    int count = 1;
    ObjectsOf objectsOf = pageTitle;
    int margin = 10000;
};

// A report whose prepared pages are A4 pages made by addPages.
struct PagesReport {
    TKSReport report;
    std::unique_ptr<TKSReportPage> paper;
    explicit PagesReport(const PagesToMake& pages) : paper(a4Paper(pages.margin))
    {
        addPages(report, *paper, pages.count, pages.objectsOf);
    }
};

// A preview control alone in a window whose client area has the given size.
struct HostedPreview {
    TKSPreview preview;
    HostedPreview(int width, int height)
    {
        preview.widget()->resize(width, height);
        preview.widget()->show();
        QVERIFY(QTest::qWaitForWindowExposed(preview.widget()));
    }
    TKSDrawPanel& panel() { return preview.DrawPanel(); }
    int pw() { return panel().width(); }
    int ph() { return panel().height(); }
    // Resizes so that the drawing panel gets exactly this size.
    void setPanelSize(int width, int height)
    {
        QWidget* w = preview.widget();
        w->resize(w->width() + width - pw(), w->height() + height - ph());
        QTRY_COMPARE(pw(), width);
        QTRY_COMPARE(ph(), height);
    }
    // What the panel shows now, painted as on screen.
    QImage grab() { return panel().grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

// Such a report connected to a hosted preview control. The panel gets the
// size `panel` (when given) before the report is laid out in it.
struct PreviewedPages : PagesReport, HostedPreview {
    PreviewedPages(const PagesToMake& pages, QSize window, QSize panel = {})
        : PagesReport(pages), HostedPreview(window.width(), window.height())
    {
        if (panel.isValid())
            setPanelSize(panel.width(), panel.height());
        preview.Connect(&report);
    }
};

inline void ensureEngine()
{
    InitTabellomatics();
    RegisterStandardExportFilters();
}

} // namespace preview_test
