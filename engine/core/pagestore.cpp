// TKSPageStore: page bytes appended to a private temporary file and read
// back by position.
#include "core/pagestore.h"

#include "core/report_error.h"
#include "platform/fileerror.h"
#include "platform/qtext.h"

#include <QDir>

#include <algorithm>
#include <cerrno>

TKSPageStore::Slot TKSPageStore::Write(std::string_view bytes)
{
    // Checks the room left against the limit; the min keeps the subtraction from wrapping once
    // size_ has reached maxBytes_. Example: with 10 bytes left, an 11-byte write throws and
    // nothing is written.
    if (bytes.size() > maxBytes_ - std::min(size_, maxBytes_))
        throw EKSReportError("The prepared pages take more than " + std::to_string(maxBytes_ >> 20)
                             + " MiB of temporary disk space: the report is too large (or its data never ends)");
    if (!open_) {
        // QTemporaryFile creates the file exclusively, readable by the user only.
        file_.setFileTemplate(QDir::tempPath() + QStringLiteral("/tabellomatics-pages-XXXXXX"));
        if (!file_.open())
            throw EKSReportError("No temporary file for prepared pages: "
                                 + platform::fromQString(file_.errorString()));
        open_ = true;
    }
    // The slot is taken before size_ grows, so its offset is where these bytes start.
    const Slot slot{size_, bytes.size()};
    errno = 0;
    if (!file_.seek(qint64(size_)) || file_.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
        throw EKSReportError("Prepared pages cannot be written to " + platform::fromQString(file_.fileName()) + ": "
                             + platform::fileErrorText(file_, errno));
    // size_ grows only after a full write, so any bytes from a failed write are overwritten by the
    // next write, which seeks to size_.
    size_ += bytes.size();
    return slot;
}

std::string TKSPageStore::Read(const Slot& slot)
{
    std::string bytes(slot.size, '\0');
    // Only ranges lying wholly inside the bytes written so far are read, and a short read also
    // throws.
    if (!open_ || slot.offset + slot.size > size_ || !file_.seek(qint64(slot.offset))
        || file_.read(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
        throw EKSReportError("Prepared pages cannot be read back from " + platform::fromQString(file_.fileName()));
    return bytes;
}
