// What the benchmarks share: the offscreen application the engine's canvases
// and windows need, and the process's peak memory.
#pragma once

#include <QApplication>
#include <QGuiApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/resource.h>

namespace bench {

// The application runs offscreen; made once, it lives for the run.
template <class Application>
void makeOffscreenApp()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    new Application(argc, argv);
}

inline void ensureGuiApp()
{
    if (!QCoreApplication::instance())
        makeOffscreenApp<QGuiApplication>();
}

// For benchmarks that open windows. Windows keep their settings (preview
// zoom, printer calibrations); they go to a temporary store, not the user's.
inline void ensureWidgetApp()
{
    if (QCoreApplication::instance())
        return;
    makeOffscreenApp<QApplication>();
    static QTemporaryDir settings;
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
}

// Peak resident set size of the process so far, in KiB.
inline long peakResidentKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace bench
