// Message and input boxes as modal Qt dialogs owned by the active window.
#include "hostui/widgetservices_qt.h"

#include "platform/qtext.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include <vector>

namespace platform {
namespace {

QMessageBox::Icon iconOf(int flags)
{
    switch (flags & MB_ICONMASK) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

QMessageBox::StandardButton qtButtonOf(int code)
{
    switch (code) {
    case IDOK: return QMessageBox::Ok;
    case IDCANCEL: return QMessageBox::Cancel;
    case IDABORT: return QMessageBox::Abort;
    case IDRETRY: return QMessageBox::Retry;
    case IDIGNORE: return QMessageBox::Ignore;
    case IDYES: return QMessageBox::Yes;
    default: return QMessageBox::No;
    }
}

} // namespace

int qtMessageBox(std::string_view text, std::string_view caption, int flags)
{
    QMessageBox box(iconOf(flags), toQString(caption), toQString(text), QMessageBox::NoButton,
                    QApplication::activeWindow());
    std::vector<int> codes = messageBoxButtons(flags);
    for (int code : codes)
        box.addButton(qtButtonOf(code));
    box.setDefaultButton(qtButtonOf(defaultButton(flags)));
    box.exec();
    for (int code : codes) {
        if (box.clickedButton() == box.button(qtButtonOf(code)))
            return code;
    }
    // Closed without a button: the cancel answer when there is one, else the only button.
    for (int code : codes) {
        if (code == IDCANCEL)
            return code;
    }
    return codes.size() == 1 ? codes.front() : IDCANCEL;
}

DialogAnswer qtInputBox(std::string_view caption, std::string_view prompt, std::string_view defaultText)
{
    bool ok = false;
    QString text = QInputDialog::getText(QApplication::activeWindow(), toQString(caption), toQString(prompt),
                                         QLineEdit::Normal, toQString(defaultText), &ok);
    return ok ? DialogAnswer{IDOK, fromQString(text)} : DialogAnswer{IDCANCEL, std::string(defaultText)};
}

} // namespace platform
