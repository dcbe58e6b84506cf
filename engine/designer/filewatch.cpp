/*
 * Reports edits made to one file from outside by comparing a SHA-256 of its bytes with the last
 * known one, after a quiet spell. watch() records the absolute path and its hash, and watches both
 * the file and its folder. Every signal from either restarts the single-shot timer, so a burst of
 * writes leads to a single look(). look() emits removedFromDisk once per disappearance, or
 * changedOnDisk when the hash differs. stop() clears the path, so a late timeout does nothing.
 */
#include "designer/filewatch.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace designer {

namespace {

constexpr int kSettleMs = 250;

} // namespace

FileWatch::FileWatch(QObject* parent) : QObject(parent)
{
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    connect(&settle_, &QTimer::timeout, this, &FileWatch::look);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] { settle_.start(); });
    // A file replaced by a rename is seen through its folder.
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { settle_.start(); });
}

QByteArray FileWatch::fingerprint(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

void FileWatch::watch(const QString& path)
{
    stop();
    path_ = QFileInfo(path).absoluteFilePath();
    known_ = fingerprint(path_);
    gone_ = false;
    watcher_.addPath(path_);
    watcher_.addPath(QFileInfo(path_).absolutePath());
}

void FileWatch::stop()
{
    settle_.stop();
    if (!watcher_.files().isEmpty())
        watcher_.removePaths(watcher_.files());
    if (!watcher_.directories().isEmpty())
        watcher_.removePaths(watcher_.directories());
    path_.clear();
    known_.clear();
}

void FileWatch::look()
{
    if (path_.isEmpty())
        return;
    if (!QFileInfo::exists(path_)) {
        if (!gone_) {
            gone_ = true;
            Q_EMIT removedFromDisk();
        }
        return;
    }
    gone_ = false;
    // A file replaced by a rename is a new file to the watcher.
    if (!watcher_.files().contains(path_))
        watcher_.addPath(path_);
    // A file that cannot be opened hashes to an empty array, which differs from any real hash, so
    // it counts as changed.
    const QByteArray now = fingerprint(path_);
    if (now == known_)
        return;
    known_ = now;
    Q_EMIT changedOnDisk();
}

} // namespace designer
