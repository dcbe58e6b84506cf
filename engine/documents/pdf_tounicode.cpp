// ToUnicode completion of Qt's PDF files: the tail capture, the reading of the
// fonts' maps and the trailer, the check of the log against what Qt mapped,
// and the incremental update with the missing characters.
#include "documents/pdf_tounicode.h"

#include <QRegularExpression>

#include <map>
#include <optional>

namespace platform {

// Opens itself write-only and unbuffered at construction, so every write reaches writeData at once
// and the offsets it counts match the target's.
PdfTailCapture::PdfTailCapture(QIODevice& target) : target_(target)
{
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

void PdfTailCapture::startCapture()
{
    capturing_ = true;
    // Records how many bytes the target already holds, so captured() is the target's content from
    // offset captureStart() on, up to the last write.
    captureStart_ = written_;
}

qint64 PdfTailCapture::writeData(const char* data, qint64 length)
{
    // Only the bytes the target accepted are counted and copied, so written_ and the capture stay
    // in step with the target even after a short or failed write.
    const qint64 done = target_.write(data, length);
    if (done > 0) {
        written_ += done;
        if (capturing_)
            captured_.append(data, done);
    }
    return done;
}

namespace {

// Unicode text of a map entry's hex string (UTF-16BE).
QString utf16Of(QByteArrayView hex)
{
    // Reads the bytes as big-endian 16-bit units: "00410042" gives "AB", and a surrogate pair such
    // as "D840DC00" yields two units that form one character; an odd last byte is dropped.
    const QByteArray bytes = QByteArray::fromHex(hex.toByteArray());
    QString text;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        text += QChar(char16_t((static_cast<unsigned char>(bytes[i]) << 8) | static_cast<unsigned char>(bytes[i + 1])));
    return text;
}

QByteArray hexOf(const QString& text)
{
    // Writes each UTF-16 unit as four upper-case hex digits, so 'A' gives "0041" and a character
    // beyond U+FFFF gives its two surrogates, eight digits.
    QByteArray hex;
    for (QChar c : text)
        hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return hex;
}

// CID -> text of the entries of a ToUnicode map (bfchar and bfrange, both forms).
std::map<unsigned, QString> mappedCids(const QByteArray& cmap)
{
    std::map<unsigned, QString> mapped;
    static const QRegularExpression section(QStringLiteral("begin(bfchar|bfrange)(.*?)endbf(char|range)"),
                                            QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression token(QStringLiteral("<([0-9A-Fa-f]*)>|\\[|\\]"));
    // Latin-1 keeps every byte as one character, so the hex tokens come through unchanged whatever
    // else the stream holds.
    const QString text = QString::fromLatin1(cmap);
    for (auto it = section.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const bool range = m.captured(1) == QLatin1String("bfrange");
        // Each section becomes a flat list of tokens: bfchar reads them in pairs, bfrange in
        // triples whose third item is a hex string or a bracketed list.
        std::vector<QString> items;  // hex strings; "[" and "]" kept as markers
        for (auto t = token.globalMatch(m.captured(2)); t.hasNext();) {
            const QRegularExpressionMatch tm = t.next();
            items.push_back(tm.captured(0).startsWith(u'<') ? tm.captured(1) : tm.captured(0));
        }
        std::size_t i = 0;
        while (i < items.size()) {
            if (!range) {
                // A dangling source code with no target ends the section; a later entry for the
                // same CID overwrites an earlier one.
                if (i + 1 >= items.size())
                    break;
                mapped[items[i].toUInt(nullptr, 16)] = utf16Of(items[i + 1].toLatin1());
                i += 2;
                continue;
            }
            if (i + 2 >= items.size())
                break;
            const unsigned first = items[i].toUInt(nullptr, 16), last = items[i + 1].toUInt(nullptr, 16);
            i += 2;
            // Array form: successive CIDs from first take the listed strings in turn; items past
            // last are skipped, and the final increment steps over the "]".
            if (items[i] == QLatin1String("[")) {
                ++i;
                for (unsigned cid = first; i < items.size() && items[i] != QLatin1String("]"); ++cid, ++i)
                    if (cid <= last)
                        mapped[cid] = utf16Of(items[i].toLatin1());
                ++i;
            } else {
                // Base form: each CID gets the base text with its last unit raised by one per
                // step, so <0003> <0005> <0041> maps 3, 4 and 5 to "A", "B" and "C". The 0x10000
                // bound caps the range's length, and an empty base maps nothing.
                QString base = utf16Of(items[i++].toLatin1());
                for (unsigned cid = first; cid <= last && cid - first < 0x10000 && !base.isEmpty(); ++cid) {
                    mapped[cid] = base;
                    base.back() = QChar(char16_t(base.back().unicode() + 1));
                }
            }
        }
    }
    return mapped;
}

// The face of the log that the font's mapped glyphs agree with: each CID Qt
// mapped is, in the log's order, the glyph the face's cmap gives that text.
const GlyphLog::Face* matchingFace(const GlyphLog& log, const std::string& name, const std::map<unsigned, QString>& mapped)
{
    // Several logged faces may share a PostScript name; the first whose glyphs agree with every
    // checked entry is chosen, and a map with only skipped entries agrees with the first face of
    // that name.
    for (const GlyphLog::Face& face : log.faces()) {
        if (face.postscriptName != name)
            continue;
        bool agrees = true;
        for (const auto& [cid, text] : mapped) {
            // Qt names a glyph by the first code point that reaches it (a tab
            // for the blank's glyph): control characters prove nothing.
            if (cid == 0 || text.isEmpty() || text.front().unicode() < 0x20)
                continue;
            const QList<quint32> glyphs = face.font.glyphIndexesForString(text.left(1));
            // A CID beyond the logged order, or a first character the face has no glyph for, rules
            // the face out.
            if (cid >= face.order.size() || glyphs.isEmpty() || glyphs.front() != face.order[cid]) {
                agrees = false;
                break;
            }
        }
        if (agrees)
            return &face;
    }
    return nullptr;
}

struct StreamObject {
    qsizetype dataStart = 0;
    qsizetype length = 0;
};

// "N 0 obj << /Length L >> stream" of an uncompressed stream object within tail.
std::optional<StreamObject> findStream(const QByteArray& tail, int object)
{
    const QByteArray head = QByteArray::number(object) + " 0 obj";
    // The match must start a line (or the tail), so looking for object 5 does not stop inside "15
    // 0 obj".
    for (qsizetype at = tail.indexOf(head); at >= 0; at = tail.indexOf(head, at + 1)) {
        if (at > 0 && tail[at - 1] != '\n' && tail[at - 1] != '\r')
            continue;
        const qsizetype stream = tail.indexOf("stream", at);
        // Only the first object heading that starts a line is examined; if its dictionary lacks a
        // direct /Length or has a /Filter, the search gives up rather than trying a later heading.
        if (stream < 0)
            return std::nullopt;
        const QByteArray dict = tail.mid(at, stream - at);
        static const QRegularExpression lengthKey(QStringLiteral("/Length (\\d+)"));
        const QRegularExpressionMatch m = lengthKey.match(QString::fromLatin1(dict));
        if (!m.hasMatch() || dict.contains("/Filter"))
            return std::nullopt;
        // Skips the "stream" keyword and then an optional CR and LF, so the data starts after
        // either end-of-line form.
        qsizetype data = stream + 6;
        if (data < tail.size() && tail[data] == '\r')
            ++data;
        if (data < tail.size() && tail[data] == '\n')
            ++data;
        const qsizetype length = m.captured(1).toLongLong();
        // The stream must lie wholly inside the tail; a length running past its end means the
        // object cannot be rewritten from what was captured.
        if (data + length > tail.size())
            return std::nullopt;
        return StreamObject{data, length};
    }
    return std::nullopt;
}

QByteArray completedMap(const QByteArray& cmap, const GlyphLog::Face& face, const std::map<unsigned, QString>& mapped)
{
    std::vector<QByteArray> entries;
    // CID 0 is never added, matching its skip in matchingFace; only CIDs the map lacks and whose
    // logged glyph has non-empty text become bfchar entries.
    for (std::size_t cid = 1; cid < face.order.size(); ++cid) {
        if (mapped.count(unsigned(cid)))
            continue;
        const auto text = face.text.find(face.order[cid]);
        if (text == face.text.end() || text->second.isEmpty())
            continue;
        entries.push_back("<" + QByteArray::number(qulonglong(cid), 16).rightJustified(4, '0').toUpper() + "> <"
                          + hexOf(text->second) + ">\n");
    }
    const qsizetype end = cmap.lastIndexOf("endcmap");
    if (entries.empty() || end < 0)
        return {};
    QByteArray blocks;
    // For example, 250 missing entries give blocks of 100, 100 and 50, each with its count in
    // front.
    for (std::size_t i = 0; i < entries.size(); i += 100) {  // at most 100 entries a block
        const std::size_t n = std::min<std::size_t>(100, entries.size() - i);
        blocks += QByteArray::number(qulonglong(n)) + " beginbfchar\n";
        for (std::size_t k = i; k < i + n; ++k)
            blocks += entries[k];
        blocks += "endbfchar\n";
    }
    // The new blocks go in front of the map's last "endcmap", leaving its other content in place.
    return cmap.left(end) + blocks + cmap.mid(end);
}

std::optional<int> intAfter(const QByteArray& text, const char* key)
{
    // Takes the last occurrence and reads the first token after it: "/Root 1 0 R" gives 1, and
    // "startxref\n12345" gives 12345 once trimmed and split at space and line feed.
    const qsizetype at = text.lastIndexOf(key);
    if (at < 0)
        return std::nullopt;
    bool ok = false;
    const int value = text.mid(at + qsizetype(qstrlen(key))).trimmed().split(' ').front().split('\n').front().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

QByteArray toUnicodeUpdate(const QByteArray& tail, qint64 fileSize, const GlyphLog& log)
{
    // The tail must hold the file's last trailer and its startxref value; without /Size, /Root or
    // startxref the update cannot point back at the file and nothing is produced.
    const qsizetype trailer = tail.lastIndexOf("trailer");
    if (trailer < 0)
        return {};
    const QByteArray trailerText = tail.mid(trailer);
    const std::optional<int> size = intAfter(trailerText, "/Size");
    const std::optional<int> root = intAfter(trailerText, "/Root");
    const std::optional<int> info = intAfter(trailerText, "/Info");
    const std::optional<int> previous = intAfter(trailerText, "startxref");
    if (!size || !root || !previous)
        return {};

    QByteArray body;
    std::vector<std::pair<int, qint64>> offsets;
    static const QRegularExpression type0(
        QStringLiteral("/Subtype\\s*/Type0\\s*/BaseFont\\s*/([^\\s/>]+)[^>]*?/ToUnicode\\s+(\\d+)\\s+0\\s+R"));
    for (auto it = type0.globalMatch(QString::fromLatin1(tail.left(trailer))); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const int object = m.captured(2).toInt();
        const std::optional<StreamObject> stream = findStream(tail, object);
        if (!stream)
            continue;
        const QByteArray cmap = tail.mid(stream->dataStart, stream->length);
        const std::map<unsigned, QString> mapped = mappedCids(cmap);
        const GlyphLog::Face* face = matchingFace(log, m.captured(1).toStdString(), mapped);
        if (!face)
            continue;
        const QByteArray completed = completedMap(cmap, *face, mapped);
        if (completed.isEmpty())
            continue;
        // Each rewritten map keeps its object number, so the update's newer definition replaces
        // the old one and /Size needs no change. The offset counts from the file's end, as the
        // update is appended there.
        offsets.emplace_back(object, fileSize + body.size());
        body += QByteArray::number(object) + " 0 obj\n<< /Length " + QByteArray::number(completed.size())
                + " >>\nstream\n" + completed + "\nendstream\nendobj\n";
    }
    if (offsets.empty())
        return {};
    QByteArray update = "\n" + body;
    for (auto& entry : offsets)
        entry.second += 1;  // the line feed in front
    // Taken before "xref" is appended, so startxref points at the first byte of the keyword.
    const qint64 xref = fileSize + update.size();
    update += "xref\n";
    // One subsection of one entry per object, since the rewritten object numbers need not be
    // consecutive.
    for (const auto& [object, offset] : offsets)
        update += QByteArray::number(object) + " 1\n" + QByteArray::number(offset).rightJustified(10, '0')
                  + " 00000 n \n";
    update += "trailer\n<<\n/Size " + QByteArray::number(*size) + "\n/Root " + QByteArray::number(*root) + " 0 R\n";
    if (info)
        update += "/Info " + QByteArray::number(*info) + " 0 R\n";
    // /Prev chains this section to the file's previous cross-reference section, so objects the
    // update does not touch are still found there.
    update += "/Prev " + QByteArray::number(*previous) + "\n>>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return update;
}

} // namespace platform
