// The application object's facts over QCoreApplication.
#include "platform/application.h"

#include "platform/qtext.h"

#include <QApplication>
#include <QDir>

namespace platform {

bool widgetApplicationExists()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

std::string applicationDirectory()
{
    QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return fromQString(QDir::toNativeSeparators(dir));
}

void atApplicationTeardown(void (*routine)()) { qAddPostRoutine(routine); }

} // namespace platform
