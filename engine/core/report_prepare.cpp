// TKSReport: the prepare sequence (passes, script, progress, error report),
// and the hand-over of prepared pages to the preview.
#include "core/report.h"

#include "core/report_windows.h"
#include "objects/view.h"
#include "platform/dialogs.h"
#include "platform/gbk.h"
#include "platform/scopeexit.h"
#include "platform/uitext_ids.h"
#include "platform/uitexts.h"
#include "platform/uithread.h"
#include "script/error.h"
#include "script/fm.h"
#include "values/variant_date.h"

#include <cmath>

using values::Variant;

namespace {

// Shows the progress window (when there is one) at the start of a pass.
void showProgress(TKSProgressWindow* window, std::string& prefix, const std::string& caption, bool finalPass)
{
    if (!window)
        return;
    window->SetCaption(caption);
    prefix = platform::loadText(finalPass ? uitext::ProcessingPage : uitext::FirstPass);
    window->SetLine1(prefix + "  1");
    window->Show();
}

bool containsText(const std::string& upperText, const char* what)
{
    return upperText.find(what) != std::string::npos;
}

} // namespace

void TKSReport::ShowReport()
{
    CurReport = this;
    PrepareReport();
    ShowPreparedReport();
}

bool TKSReport::PrepareReport()
{
    if (preparing_)
        return false;
    platform::ScopedValue reentry(preparing_, true);
    const TKSCompressionLevel savedLevel = CompressLevel;
    CurReport = this;
    CurPage = nullptr;
    CurBand = nullptr;
    ErrorFlag = false;
    ErrorText.clear();
    Terminated = false;
    printBackground_ = true;
    appendBlanking_ = false;
    parser_.ScriptCall = false;

    streams::MemoryStream savedTemplate;
    bool saved = false;
    // The template saved below comes back with the trust it has now, whatever
    // its script did meanwhile.
    const bool trusted = TemplateTrusted;
    std::exception_ptr failure;
    try {
        StartDate = values::currentDate();
        StartDateTime = values::currentDateTime();
        StartTime = StartDateTime - std::floor(StartDateTime);
        SelectPrinter(PrinterName);
        StopPages = false;
        PreparedPageNo = 0;
        EndPages.Clear();
        createProgress();
        SaveToStream(savedTemplate);
        saved = true;
        bool noCompression = CompressLevel == kszcNone;
        for (int i = 0; i < Pages.Count() && !noCompression; ++i)
            for (TKSView* view : Pages.Page(i)->Objects())
                if (view->NoCompression() || view->IsVertical)
                    noCompression = true;
        if (noCompression)
            CompressLevel = kszcNone;
        EndPages.Compressed = CompressLevel != kszcNone;
        EndPages.Flag2 = true;
        fire(OnBeginDoc);
        const int passes = doublePass_ ? 2 : 1;
        PreparedPageNo = 0;
        ErrorFlag = false;
        for (int pass = 1; pass <= passes && !Terminated && !ErrorFlag; ++pass) {
            EndPages.Clear();
            finalPass_ = doublePass_ ? pass == 2 : true;
            BuildReport(pass == 1, finalPass_);
        }
        fire(OnEndDoc);
    } catch (...) {
        failure = std::current_exception();
    }

    // Clean-up runs whatever happened above.
    freeProgress();
    if (saved) {
        const bool errorFlag = ErrorFlag;
        const std::string errorText = ErrorText;
        savedTemplate.seek(0);
        try {
            LoadFromStream(savedTemplate);
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
        ErrorFlag = errorFlag;
        ErrorText = errorText;
        TemplateTrusted = trusted;  // the same template came back
    }
    CurPage = nullptr;
    CurBand = nullptr;
    CompressLevel = savedLevel;

    if (ErrorFlag) {
        EndPages.Clear();
        platform::messageBox(ErrorText, platform::loadText(uitext::ErrorCaption), platform::MB_ICONERROR);
    } else if (PageOrder == ksPagePerPage && EndPages.Count() > 0 && Pages.Count() > 1) {
        reorderPages();
    }
    if (failure)
        std::rethrow_exception(failure);
    return !ErrorFlag;
}

void TKSReport::BuildReport(bool firstRun, bool finalPass)
{
    CurReport = this;
    appendBlanking_ = false;
    CurBand = nullptr;
    CurPage = nullptr;
    OnScriptBeginReport = {};
    OnScriptEndReport = {};
    try {
        interpreter_->setPas(Script);
        // The window, and its Cancel, is up before the script runs: a script
        // stuck in its Main or its begin event can be stopped from there.
        showProgress(progress_.get(), progressPrefix_, progressCaption(), finalPass);
        if (firstRun)
            runScript();
        runPass(firstRun, finalPass);
    } catch (const std::exception& error) {
        handlePassError(&error);
    } catch (...) {
        handlePassError(nullptr);
    }
    OnScriptBeginReport = {};
    OnScriptEndReport = {};
    building_ = false;
}

// Compiles the script and runs its Main; the event bindings are bound before
// Main unless the script creates objects in its own creation events.
void TKSReport::runScript()
{
    const bool hasProgram = Script.size() > 1;
    // Only the program's own template, or one the user vouches for, may load
    // libraries and change files.
    interpreter_->AllowExternalRoutines = TemplateTrusted;
    interpreter_->AllowFileChanges = TemplateTrusted;
    if (hasProgram)
        interpreter_->Compile();
    std::string upper;
    for (const std::string& line : Script)
        upper += platform::upperCase(line) + "\r\n";
    const bool runFirst = containsText(upper, ".ONBEFORECREATEOBJECTS") || containsText(upper, ".ONAFTERCREATEOBJECTS");
    auto bindAll = [this, hasProgram] {
        if (!hasProgram)
            return;
        auto handlerFor = [this](const std::string& routine) { return ScriptHandler(routine); };
        for (int i = 0; i < Pages.Count(); ++i) {
            TKSCustomPage* page = Pages.Page(i);
            for (TKSView* view : page->Objects())
                view->BindEvents(handlerFor);
            page->BindEvents(handlerFor);
        }
    };
    if (runFirst) {
        if (hasProgram)
            interpreter_->callRoutine("Main", {});
        bindAll();
    } else {
        bindAll();
        if (hasProgram)
            interpreter_->callRoutine("Main", {});
    }
}

// Every few thousand statements: a long script lets the window system run
// (about 50 times a second, so that the progress window's Cancel is seen)
// and ends with "User break" once the report is terminated, by the user or
// by an error reported meanwhile. A StopReport call (StopPages) stops the
// building, not the script that made it.
void TKSReport::watchScript()
{
    const auto now = std::chrono::steady_clock::now();
    if (now - lastScriptEvents_ >= std::chrono::milliseconds(20)) {
        lastScriptEvents_ = now;
        platform::processPendingEvents();
    }
    if (Terminated && !StopPages)
        throw EKSInterpreterError(kserr::UserBreak);
}

void TKSReport::runPass(bool /*firstRun*/, bool finalPass)
{
    StopPages = false;
    CurBand = nullptr;
    CurPage = nullptr;
    platform::processPendingEvents();
    building_ = true;
    docMode_ = ksdmPreviewing;
    finalPass_ = finalPass;
    EndPages.Clear();
    PreparedPageNo = 0;
    Dictionary.ResetPass();
    fire(OnScriptBeginReport);
    showProgress(progress_.get(), progressPrefix_, progressCaption(), finalPass);
    RunPageLoop();
    EndPages.FinishPage(EndPages.Count() - 1);
    TotalPages = EndPages.Count();
    if (fire(OnScriptEndReport))
        OnScriptEndReport = {};
}

void TKSReport::handlePassError(const std::exception* error)
{
    if (ErrorFlag && !ErrorText.empty()) {
        Terminated = true;  // the error reported first is the one shown
        return;
    }
    if (auto* scriptError = dynamic_cast<const EKSInterpreterError*>(error)) {
        ErrorText = "Script Error:\r\n" + std::to_string(scriptError->code) + ": " + scriptError->message;
        if (scriptError->position >= 0)
            ErrorText += "\r\nat Postion:" + std::to_string(scriptError->position);
    } else if (interpreter_->lastError().code > 0) {
        ErrorText = "Script Error:\r\n" + interpreter_->lastError().message;
    } else if (error && ErrorText.empty()) {
        ErrorText = error->what();  // a page that cannot be built says why
    }
    Terminated = true;
    ErrorFlag = true;
}

void TKSReport::ReportError(const std::string& text)
{
    ErrorText = text;
    ErrorFlag = true;
    Terminated = true;
}

std::string TKSReport::progressCaption() const
{
    std::string caption = platform::loadText(uitext::PreparingReport);
    if (!ReportInfo.ReportTitle.empty())
        caption += " - " + ReportInfo.ReportTitle;
    return caption;
}

void TKSReport::createProgress()
{
    if (OnProgress || !ShowProgress || !ReportWindows())
        return;
    progress_ = ReportWindows()->CreateProgress(*this);
}

void TKSReport::freeProgress()
{
    progress_.reset();
}

void TKSReport::ShowProgressPage(int n)
{
    if (OnProgress) {
        objectmodel::EventArgs args{Variant(n)};
        fire(OnProgress, args);
    } else if (ShowProgress && progress_) {
        std::string line = progressPrefix_ + "  " + std::to_string(n);
        if ((doublePass_ && finalPass_ && !printing_) || exporting_)
            line.append(" ").append(platform::loadText(uitext::PageOf)).append(" ").append(std::to_string(TotalPages));
        progress_->SetLine1(line);
    }
    platform::processPendingEvents();
}

// Interleaves the output of several template pages page by page.
void TKSReport::reorderPages()
{
    int runStart = 0;
    int previous = 0;
    for (int k = 0; k < EndPages.Count(); ++k) {
        const int c = EndPages.Page(k)->TemplatePageNo;
        if (c > 1) {
            if (c != previous)
                runStart = k;
            const long long target = c + static_cast<long long>(Pages.Count()) * (k - runStart) - 1;
            if (target >= 0 && target < EndPages.Count())
                EndPages.Exchange(k, static_cast<int>(target));
        }
        previous = c;
    }
}

std::string TKSReport::PreviewCaption() const
{
    std::string title = ReportInfo.ReportTitle;
    if (title.empty())
        title = FileName.empty() ? platform::loadText(uitext::Untitled) : FileName;
    return platform::loadText(uitext::Preview) + " - " + title;
}

void TKSReport::ShowPreparedReport()
{
    CurReport = this;
    printBackground_ = true;
    if (EndPages.Count() == 0)
        return;
    CurPage = nullptr;
    CurBand = nullptr;
    docMode_ = ksdmPreviewing;
    {
        platform::ScopedValue shown(showing_, true);
        OpenPreview(PreviewCaption());
    }
    platform::processPendingEvents();
}

void TKSReport::OpenPreview(const std::string& caption)
{
    if (ReportWindows())
        ReportWindows()->ShowPreview(*this, caption);
}
