// Qt's translation of its own texts: qtbase_zh_CN from Qt's translations
// folder, whatever the system's language, since every other text of the
// program is Chinese.
#include "preview/qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

void InstallQtTranslations()
{
    // Owned by the application: it goes with it, and a later application
    // object gets a translator of its own.
    static QPointer<QTranslator> installed;
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || installed)
        return;
    auto* translator = new QTranslator(application);
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
}
