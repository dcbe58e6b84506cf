// Qt's PDF writer maps glyphs back to text only for characters up to U+FFFF:
// text beyond (CJK extension B and later, emoji) would be drawn but neither
// extractable nor searchable. The glyph log of the drawing names those
// characters, and an incremental update of the finished file adds them to the
// fonts' ToUnicode maps.
#pragma once

#include "graphics/glyph_log.h"

#include <QByteArray>
#include <QIODevice>

namespace platform {

// Passes every write on to the target; from startCapture() on, keeps a copy
// of what is written (the writer puts fonts, maps and trailer last).
class PdfTailCapture : public QIODevice {
public:
    explicit PdfTailCapture(QIODevice& target);
    void startCapture();
    const QByteArray& captured() const { return captured_; }
    qint64 captureStart() const { return captureStart_; }
    qint64 written() const { return written_; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override;

private:
    QIODevice& target_;
    bool capturing_ = false;
    qint64 captureStart_ = 0;
    qint64 written_ = 0;
    QByteArray captured_;
};

// The bytes to append to a PDF file of fileSize bytes whose last part is tail: new ToUnicode maps with the logged characters their
// fonts lack, a cross-reference section and a trailer. Empty when nothing is
// missing, or when the file or a font does not look as expected (a font whose
// mapped glyphs disagree with the log is left alone rather than mislabelled).
QByteArray toUnicodeUpdate(const QByteArray& tail, qint64 fileSize, const GlyphLog& log);

} // namespace platform
