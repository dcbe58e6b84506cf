// A one-page report built in code, as the tool's tests need one: A4 portrait,
// the bands and text objects the test places, saved as a template stream.
#pragma once

#include "core/report.h"
#include "core/reportpage.h"
#include "objects/band.h"
#include "objects/memo.h"
#include "streams/stream.h"

#include <QString>

#include <memory>
#include <string>

class ListTemplate {
public:
    ListTemplate() : report_(new TKSReport(&host_)), page_(std::make_unique<TKSReportPage>()), pageView_(page_.get())
    {
        page_->SetName("Page1");
        page_->ParentReport = report_;
        page_->ChangePaper(kCustomPaperSize, 2100, 2970, kDefaultPaperBin, kspoPortrait);
    }

    TKSReport& report() { return *report_; }
    TKSReportPage& page() { return *pageView_; }

    // Lengths in thousandths of a millimetre; bands are 180 mm wide.
    TKSBand& band(int type, const char* name, int top, int height, const char* dataset = "")
    {
        TKSBand& b = pageView_->Adopt(CreateBand(type));
        b.SetName(name);
        b.umTop = top;
        b.umWidth = 180000;
        b.umHeight = height;
        if (*dataset)
            b.SetDataSetName(dataset);
        return b;
    }

    TKSMemoView& memo(const std::string& text, int left, int top, int width, int height)
    {
        TKSMemoView& m = pageView_->Adopt(std::make_unique<TKSMemoView>());
        m.umLeft = left;
        m.umTop = top;
        m.umWidth = width;
        m.umHeight = height;
        m.Memo = {text};
        return m;
    }

    // The page joins the report and the whole is written to path.
    QString save(const QString& path)
    {
        if (page_)
            report_->Pages.Add(std::move(page_));
        streams::FileStream out(path.toStdString(), streams::FileStream::Mode::Create);
        report_->SaveToStream(out);
        return path;
    }

private:
    objectmodel::Component host_;
    TKSReport* report_;  // owned by host_
    std::unique_ptr<TKSReportPage> page_;  // until it joins the report
    TKSReportPage* pageView_;
};
