// The display guard: a Qt message handler that turns the fatal message of a
// window system that cannot be opened into a plain message and exit status 1.
#include "platform/displayguard.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

// Set while a guard lives; the handler runs in the thread making the application object.
struct GuardState {
    std::string message;
    std::string reasons;  // what Qt's platform layer said, "; "-separated
    QtMessageHandler previous = nullptr;
};
GuardState* guard = nullptr;

void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", guard->message.c_str());
        if (!guard->reasons.empty())
            std::fprintf(stderr, "  (%s)\n", guard->reasons.c_str());
        std::fflush(stderr);
        // Qt's state is half made: nothing may run on the way out.
        std::_Exit(1);
    }
    if (context.category && std::strncmp(context.category, "qt.qpa", 6) == 0) {
        if (!guard->reasons.empty())
            guard->reasons += "; ";
        guard->reasons += text.toStdString();
        return;
    }
    if (guard->previous)
        guard->previous(type, context, text);
    else
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

} // namespace

DisplayGuard::DisplayGuard(std::string message)
{
    guard = new GuardState{std::move(message), {}, nullptr};
    guard->previous = qInstallMessageHandler(handleMessage);
}

DisplayGuard::~DisplayGuard()
{
    qInstallMessageHandler(guard->previous);
    delete guard;
    guard = nullptr;
}

std::string namedDisplay(const char* none)
{
    for (const char* name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"})
        if (const QByteArray value = qgetenv(name); !value.isEmpty())
            return std::string(name) + "=" + value.toStdString();
    return none;
}

} // namespace platform
