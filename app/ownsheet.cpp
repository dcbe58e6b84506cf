/*
 * Keeps the shop's own sheet as one file under the generic data location and moves templates
 * between a report and a byte string. Loading checks the bytes on a throwaway report before
 * touching the target, so a failed load leaves the target untouched. Reading refuses files over 64
 * MB, writing makes the folder first and hands the whole byte string to OutputFile, and removing
 * accepts a file that is already gone.
 */
#include "ownsheet.h"

#include "core/report.h"
#include "platform/outputfile.h"
#include "platform/qtext.h"
#include "streams/stream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// A template of ten thousand objects takes a few megabytes; more is no sheet.
constexpr qint64 kMostSheetBytes = qint64(64) << 20;

QString ownSheetFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/Tearvello/纸样.ksf");
}

} // namespace

std::string OwnSheetPath() { return platform::fromQString(ownSheetFile()); }

bool OwnSheetExists() { return QFileInfo(ownSheetFile()).isFile(); }

std::string SheetTemplateBytes(const TKSReport& report)
{
    streams::MemoryStream stream;
    report.SaveToStream(stream);
    return stream.toString();
}

bool LoadSheetTemplate(TKSReport& report, const std::string& bytes, std::string& error)
{
    // Tried on a report of its own first: a damaged file must not take the
    // sheet in use with it.
    try {
        TKSReport trial;
        streams::MemoryStream probe(bytes);
        // The signature check and the trial load share this probe stream; the target is later
        // loaded from a fresh stream that starts at the first byte.
        if (!TKSReport::IsTemplateStream(probe)) {
            error = platform::fromQString(QStringLiteral("不是报表模板"));
            return false;
        }
        trial.LoadFromStream(probe);
        // The engine reports a bad template through ErrorFlag rather than by throwing; thrown
        // exceptions are caught below.
        if (trial.ErrorFlag) {
            error = trial.ErrorText;
            return false;
        }
        streams::MemoryStream stream(bytes);
        report.LoadFromStream(stream);
    } catch (const std::exception& failure) {
        error = failure.what();
        return false;
    }
    return true;
}

bool ReadOwnSheet(std::string& bytes, std::string& error)
{
    QFile file(ownSheetFile());
    if (!file.open(QIODevice::ReadOnly)) {
        error = platform::fromQString(file.errorString());
        return false;
    }
    // Checked before readAll, so an oversized file is never read into memory.
    if (file.size() > kMostSheetBytes) {
        error = platform::fromQString(QStringLiteral("文件太大，不是纸样"));
        return false;
    }
    const QByteArray data = file.readAll();
    bytes.assign(data.constData(), std::size_t(data.size()));
    return true;
}

bool WriteOwnSheet(const std::string& bytes, std::string& error)
{
    const QString path = ownSheetFile();
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        error = platform::fromQString(QStringLiteral("无法建立文件夹 ") + QFileInfo(path).absolutePath());
        return false;
    }
    platform::OutputFile out(platform::fromQString(path));
    if (out.writeWhole(bytes))
        return true;
    error = out.error();
    return false;
}

bool RemoveOwnSheet(std::string& error)
{
    QFile file(ownSheetFile());
    // A missing file counts as removed, so restoring when no file exists still succeeds.
    if (!file.exists() || file.remove())
        return true;
    error = platform::fromQString(file.errorString());
    return false;
}
