// The print-anyway question as a message box whose buttons say what they do:
// "OK" and "Cancel" would not tell which of them prints.
#include "printquestion.h"

#include "platform/dialogs.h"
#include "platform/gbk.h"
#include "platform/qtext.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

bool AskPrintAnyway(const std::string& question)
{
    const std::string caption = platform::utf8ToGbk("打印前请确认");
    if (platform::dialogMode() != platform::DialogMode::Qt || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return platform::messageBox(question, caption,
                                    platform::MB_OKCANCEL | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2)
               == platform::IDOK;
    QMessageBox box(QMessageBox::Question, platform::toQString(caption), platform::toQString(question),
                    QMessageBox::NoButton, QApplication::activeWindow());
    QPushButton* print = box.addButton(QStringLiteral("打印"), QMessageBox::AcceptRole);
    QPushButton* back = box.addButton(QStringLiteral("返回修改"), QMessageBox::RejectRole);
    box.setDefaultButton(back);
    box.setEscapeButton(back);
    box.exec();
    return box.clickedButton() == print;
}
