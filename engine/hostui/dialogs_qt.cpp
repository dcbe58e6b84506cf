// Message and input boxes as modal Qt dialogs owned by the active window.
#include "hostui/widgetservices_qt.h"

#include "platform/qtext.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include <vector>

namespace hostui {
namespace {

QMessageBox::Icon iconOf(int flags)
{
    switch (flags & platform::MB_ICONMASK) {
    case platform::MB_ICONERROR: return QMessageBox::Critical;
    case platform::MB_ICONQUESTION: return QMessageBox::Question;
    case platform::MB_ICONWARNING: return QMessageBox::Warning;
    case platform::MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

QMessageBox::StandardButton qtButtonOf(int code)
{
    switch (code) {
    case platform::IDOK: return QMessageBox::Ok;
    case platform::IDCANCEL: return QMessageBox::Cancel;
    case platform::IDABORT: return QMessageBox::Abort;
    case platform::IDRETRY: return QMessageBox::Retry;
    case platform::IDIGNORE: return QMessageBox::Ignore;
    case platform::IDYES: return QMessageBox::Yes;
    // Any code not listed above falls to No.
    default: return QMessageBox::No;
    }
}

} // namespace

int qtMessageBox(std::string_view text, std::string_view caption, int flags)
{
    // NoButton leaves the box empty so that the buttons appear in the order that
    // platform::messageBoxButtons lists them. The active window is the parent, so the box is modal
    // over the window in front.
    QMessageBox box(iconOf(flags), platform::toQString(caption), platform::toQString(text), QMessageBox::NoButton,
                    QApplication::activeWindow());
    std::vector<int> codes = platform::messageBoxButtons(flags);
    for (int code : codes)
        box.addButton(qtButtonOf(code));
    // The default button goes through the same code-to-Qt mapping as the buttons that were added.
    box.setDefaultButton(qtButtonOf(platform::defaultButton(flags)));
    box.exec();
    for (int code : codes) {
        // box.button() finds the Qt button added for each code, so the button that was clicked
        // maps back to its platform code.
        if (box.clickedButton() == box.button(qtButtonOf(code)))
            return code;
    }
    // Closed without a button: the cancel answer when there is one, else the only button.
    for (int code : codes) {
        if (code == platform::IDCANCEL)
            return code;
    }
    // For example, codes {IDOK} give IDOK, but codes {IDYES, IDNO} have no cancel and more than
    // one button, so they give IDCANCEL.
    return codes.size() == 1 ? codes.front() : platform::IDCANCEL;
}

platform::DialogAnswer qtInputBox(std::string_view caption, std::string_view prompt, std::string_view defaultText)
{
    bool ok = false;
    QString text = QInputDialog::getText(QApplication::activeWindow(), platform::toQString(caption), platform::toQString(prompt),
                                         QLineEdit::Normal, platform::toQString(defaultText), &ok);
    // On Cancel the caller gets IDCANCEL together with the default text unchanged, not the edited
    // text.
    return ok ? platform::DialogAnswer{platform::IDOK, platform::fromQString(text)} : platform::DialogAnswer{platform::IDCANCEL, std::string(defaultText)};
}

} // namespace hostui
