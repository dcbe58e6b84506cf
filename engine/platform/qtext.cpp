// Engine text <-> QString through UTF-8 (the conversion itself is gbk.cpp's).
#include "platform/qtext.h"

#include "platform/gbk.h"

#include <cstdio>

namespace platform {

// Converts in two steps, first to UTF-8 with gbkToUtf8 and then to QString; the explicit length
// passes an embedded NUL byte through instead of ending the text there.
QString toQString(std::string_view gbk)
{
    std::string utf8 = gbkToUtf8(gbk);
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

std::string fromQString(const QString& text)
{
    QByteArray utf8 = text.toUtf8();
    return utf8ToGbk(std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

std::string qStringProblem(const QString& text)
{
    // Scans UTF-16 units and reports only the first problem found; a valid high/low pair is
    // skipped as a whole.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        // Reached by a low surrogate with no high one before it, or by a high one not followed by
        // a low one, for example a lone 0xD83D gives "U+D83D".
        if (c.isSurrogate()) {
            char name[16];
            std::snprintf(name, sizeof name, "U+%04X", unsigned(c.unicode()));
            return std::string("the unpaired surrogate ") + name + " is no character";
        }
    }
    return {};
}

} // namespace platform
