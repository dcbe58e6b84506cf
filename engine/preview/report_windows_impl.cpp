// The preview layer's answers to the report core's window requests.
#include "preview/report_windows_impl.h"

#include "core/report.h"
#include "preview/progress.h"

#include <QApplication>

namespace {

bool canShowWindows()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

class PreviewWindows : public TKSReportWindows {
public:
    std::unique_ptr<TKSProgressWindow> CreateProgress(TKSReport& report) override
    {
        if (!canShowWindows())
            return nullptr;
        auto form = std::make_unique<TKSProgressForm>();
        form->SetReport(&report);
        return form;
    }

    void ShowPreview(TKSReport& /*report*/, const std::string& /*caption*/) override {}
};

} // namespace

void InstallReportWindows()
{
    static PreviewWindows windows;
    SetReportWindows(&windows);
}
