// The system's reason in place of Qt's "Unknown error".
#include "platform/fileerror.h"

#include "platform/qtext.h"

#include <QCoreApplication>
#include <QFileDevice>

#include <cstring>

namespace platform {

std::string fileErrorText(const QFileDevice& file, int systemError)
{
    const QString text = file.errorString();
    // Qt's text is compared in its translated form, so a translated "Unknown error" is caught as
    // well.
    const bool wordless = file.error() == QFileDevice::NoError || text.isEmpty()
                          || text == QCoreApplication::translate("QIODevice", "Unknown error");
    // A systemError of 0 means no errno was taken, so Qt's words are kept even when they say
    // nothing.
    if (wordless && systemError != 0)
        return std::strerror(systemError);
    return fromQString(text);
}

} // namespace platform
