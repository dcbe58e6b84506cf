// Printing the sheet as the user does, through the test print server's PDF
// queue: the print button, the preview's print, OK in the print dialog. The
// PDF the queue wrote, or empty (with the reason as warnings) when the
// report did not send exactly one job.
#pragma once

#include "mainform.h"

#include "core/report.h"
#include "platform/gbk.h"
#include "preview/preview.h"
#include "preview/previewform.h"
#include "print/dialogs/printdialog.h"
#include "support/preview_windows.h"
#include "support/shown_print_dialog.h"
#include "widgets/toolbar.h"

#include <QFile>
#include <QThread>
#include <QtTest>

#include <string>

inline std::string printSheetToQueue(TForm1& form)
{
    preview_windows::whenShown([&](TKSPreviewForm& preview) {
        QTRY_VERIFY(preview.Preview->Ready());
        testdialogs::whenPrintDialogShown([](TKSPrintDialogForm& dialog) { dialog.btnOK->press(); });
        preview.btnPrint->click();
    });
    form.BitBtn1->press();
    const TKSReport& report = *form.KSReport1;
    if (report.PrintJobIds.size() != 1) {
        qWarning("jobs: %d", int(report.PrintJobIds.size()));
        return {};
    }
    const std::string pdf = TK_SOURCE_DIR "/build/cups/pdf/tk-pdf/job-" + std::to_string(report.PrintJobIds[0]) + ".pdf";
    for (int i = 0; i < 200 && !QFile::exists(QString::fromStdString(pdf)); ++i)
        QThread::msleep(50);
    return pdf;
}
