// GlyphLog: drawn glyphs per face by first use, and the PostScript name read
// from a font's name table (the name PDF writers give the embedded face).
#include "graphics/glyph_log.h"

#include <QByteArray>

namespace platform {

namespace {

unsigned be16(const QByteArray& data, qsizetype at)
{
    if (at < 0 || at + 2 > data.size())
        return 0;
    return (unsigned(static_cast<unsigned char>(data[at])) << 8) | static_cast<unsigned char>(data[at + 1]);
}

} // namespace

std::string postscriptNameOf(const QRawFont& font)
{
    const QByteArray name = font.fontTable("name");
    const unsigned count = be16(name, 2);
    const unsigned strings = be16(name, 4);
    for (unsigned i = 0; i < count; ++i) {
        const qsizetype record = 6 + qsizetype(i) * 12;
        if (record + 12 > name.size())
            break;
        const unsigned platformId = be16(name, record), encoding = be16(name, record + 2);
        if (be16(name, record + 6) != 6)
            continue;
        const qsizetype length = be16(name, record + 8);
        const qsizetype offset = qsizetype(strings) + be16(name, record + 10);
        if (offset + length > name.size())
            continue;
        std::string text;
        if (platformId == 3 || platformId == 0) {  // UTF-16BE; PostScript names are ASCII
            for (qsizetype k = 0; k + 1 < length; k += 2)
                text += char(be16(name, offset + k) & 0x7F);
        } else if (platformId == 1 && encoding == 0) {
            text.assign(name.constData() + offset, std::size_t(length));
        }
        if (!text.empty())
            return text;
    }
    return {};
}

GlyphLog::Face& GlyphLog::faceOf(const QRawFont& font)
{
    for (const auto& [raw, index] : seen_)
        if (raw == font)
            return faces_[index];
    // Sizes of one face share one subset in a PDF file: one entry per name.
    const std::string name = postscriptNameOf(font);
    std::size_t index = faces_.size();
    for (std::size_t i = 0; i < faces_.size(); ++i)
        if (!name.empty() && faces_[i].postscriptName == name)
            index = i;
    if (index == faces_.size())
        faces_.push_back(Face{name, font, {0}, {{0, 0}}, {}});
    seen_.emplace_back(font, index);
    return faces_[index];
}

void GlyphLog::add(const QRawFont& font, const QList<quint32>& glyphs, const QString& text)
{
    Face& face = faceOf(font);
    bool first = true;
    for (quint32 glyph : glyphs) {
        if (face.position.emplace(glyph, face.order.size()).second)
            face.order.push_back(glyph);
        if (first && !text.isEmpty())
            face.text.emplace(glyph, text);
        first = false;
    }
}

} // namespace platform
