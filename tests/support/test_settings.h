// Tests keep the settings store in a temporary folder of their own, so that
// a test run never reads or writes the user's settings.
#pragma once

#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

inline void isolateSettings()
{
    static QTemporaryDir dir;
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
}
