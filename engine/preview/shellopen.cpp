// Opening hyperlinks through QDesktopServices: addresses and file names
// alike, or handing them to the hook a test installed.
#include "preview/shellopen.h"

#include "platform/qtext.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

std::function<void(const std::string&)>& shellHook()
{
    static std::function<void(const std::string&)> hook;
    return hook;
}

} // namespace

bool ShellOpen(const std::string& target)
{
    if (shellHook()) {
        shellHook()(target);
        return true;
    }
    const QUrl url = QUrl::fromUserInput(platform::toQString(target));
    return url.isValid() && QDesktopServices::openUrl(url);
}

void SetShellOpenHook(std::function<void(const std::string&)> hook)
{
    shellHook() = std::move(hook);
}
