// The application object's facts over QCoreApplication.
#include "platform/application.h"

#include "platform/qtext.h"

#include <QCoreApplication>
#include <QDir>

namespace platform {

bool widgetApplicationExists()
{
    // By class name: asking by type would tie every program to the widget library.
    const QCoreApplication* application = QCoreApplication::instance();
    return application && application->inherits("QApplication");
}

std::string applicationDirectory()
{
    QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return fromQString(QDir::toNativeSeparators(dir));
}

void atApplicationTeardown(void (*routine)()) { qAddPostRoutine(routine); }

} // namespace platform
