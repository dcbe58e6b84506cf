// Spreadsheet cell texts: escaping the format's own escapes, cutting to its limit.
#include "documents/xlsxtext.h"

#include <vector>

namespace documents {
namespace {

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// "_xHHHH_" at i, the form a reader decodes into one character.
bool escapeAt(const QString& text, qsizetype i)
{
    if (i + 7 > text.size() || text[i] != u'_' || text[i + 1] != u'x' || text[i + 6] != u'_')
        return false;
    for (qsizetype k = i + 2; k < i + 6; ++k)
        if (!isHexDigit(text[k]))
            return false;
    return true;
}

} // namespace

QString SpreadsheetCellText(const QString& text)
{
    QString stored;
    stored.reserve(text.size());
    // Where each character of the text begins in `stored`: a cut falls there,
    // never inside an escape or a surrogate pair.
    std::vector<qsizetype> starts;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!text[i].isLowSurrogate())
            starts.push_back(stored.size());
        if (escapeAt(text, i))
            stored += QStringLiteral("_x005F");
        stored += text[i];
    }
    if (stored.size() <= kMaxCellTextUnits)
        return stored;
    qsizetype cut = 0;
    for (qsizetype start : starts) {
        if (start > kMaxCellTextUnits - 1)
            break;
        cut = start;
    }
    stored.truncate(cut);
    stored += QChar(kCutMark);
    return stored;
}

} // namespace documents
