// Prints the MIME type and icon name the desktop's shared-mime-info database
// gives each file (name and content together), one tab-separated line a file.
#include <QMimeDatabase>
#include <QString>

#include <cstdio>

int main(int argc, char** argv)
{
    const QMimeDatabase database;
    for (int i = 1; i < argc; ++i) {
        const QMimeType type = database.mimeTypeForFile(QString::fromLocal8Bit(argv[i]));
        std::printf("%s\t%s\t%s\n", argv[i], qPrintable(type.name()), qPrintable(type.iconName()));
    }
    return 0;
}
