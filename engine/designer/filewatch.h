// Watching the template file open in the designer: a change on disk by
// someone else (its bytes differ from those last opened or saved here) or
// its removal is reported once the writer is done; the designer's own saves
// are not reported.
#pragma once

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

namespace designer {

class FileWatch : public QObject {
    Q_OBJECT
public:
    explicit FileWatch(QObject* parent = nullptr);

    // Watches the file, its bytes as they are now taken as known.
    void watch(const QString& path);
    void stop();
    const QString& path() const { return path_; }

Q_SIGNALS:
    // The file's bytes are not the known ones any more (they become known).
    void changedOnDisk();
    // The file is gone.
    void removedFromDisk();

private:
    void look();
    static QByteArray fingerprint(const QString& path);

    QFileSystemWatcher watcher_;
    QTimer settle_;  // writers often touch a file several times
    QString path_;
    QByteArray known_;
    bool gone_ = false;
};

} // namespace designer
