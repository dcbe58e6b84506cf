// Clusters from Qt's text layout. Qt shows no cluster map, but the glyphs it
// gives for one character start at that character's cluster: characters
// whose first glyph is the same glyph at the same place share a cluster.
#include "graphics/text_clusters.h"

#include <QGlyphRun>
#include <QTextLayout>

#include <algorithm>
#include <limits>

namespace graphics {
namespace {

constexpr double kUnboundedWidth = 1e9;

char32_t codePoint(const QString& character)
{
    if (character.isEmpty())
        return 0;
    if (character.size() > 1 && character[0].isHighSurrogate() && character[1].isLowSurrogate())
        return QChar::surrogateToUcs4(character[0], character[1]);
    return character[0].unicode();
}

bool isMark(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing: return true;
    default: return false;
    }
}

bool takesOrderFromNeighbours(char32_t c)
{
    switch (QChar::direction(c)) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirAN:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirLRE:
    case QChar::DirLRO:
    case QChar::DirPDF:
    case QChar::DirRLI:
    case QChar::DirLRI:
    case QChar::DirFSI:
    case QChar::DirPDI: return true;
    default: return false;
    }
}

// Scripts whose letters join, reorder or form conjuncts.
bool isComplexScript(char32_t c)
{
    switch (QChar::script(c)) {
    case QChar::Script_Arabic:
    case QChar::Script_Syriac:
    case QChar::Script_Thaana:
    case QChar::Script_Nko:
    case QChar::Script_Mandaic:
    case QChar::Script_Mongolian:
    case QChar::Script_Devanagari:
    case QChar::Script_Bengali:
    case QChar::Script_Gurmukhi:
    case QChar::Script_Gujarati:
    case QChar::Script_Oriya:
    case QChar::Script_Tamil:
    case QChar::Script_Telugu:
    case QChar::Script_Kannada:
    case QChar::Script_Malayalam:
    case QChar::Script_Sinhala:
    case QChar::Script_Thai:
    case QChar::Script_Lao:
    case QChar::Script_Tibetan:
    case QChar::Script_Myanmar:
    case QChar::Script_Khmer:
    case QChar::Script_Balinese:
    case QChar::Script_Javanese:
    case QChar::Script_TaiTham:
    case QChar::Script_Hangul: return true;
    default: return false;
    }
}

// Joiners, emoji modifiers and flags, tags: invisible alone, they change
// the glyph of their neighbours.
bool joinsNeighbours(char32_t c)
{
    return c == 0x200C || c == 0x200D || (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0x1F1E6 && c <= 0x1F1FF)
           || (c >= 0xE0020 && c <= 0xE007F);
}

// Where a piece of a line ends: after kMaxShapedCharacters, or before a
// combining mark that would make a cluster longer than kMaxMarksInCluster.
std::size_t pieceEnd(const std::vector<QString>& characters, std::size_t begin)
{
    int marks = 0;
    for (std::size_t i = begin; i < characters.size(); ++i) {
        if (i - begin >= std::size_t(kMaxShapedCharacters))
            return i;
        if (!isMark(codePoint(characters[i])))
            marks = 0;
        else if (++marks > kMaxMarksInCluster && i > begin)
            return i;
    }
    return characters.size();
}

// The first glyph Qt gives for a character: where its cluster starts.
struct Lead {
    bool found = false;
    QRawFont font;
    quint32 glyph = 0;
    QPointF at;
    bool operator==(const Lead& other) const
    {
        return found && other.found && glyph == other.glyph && at == other.at && font == other.font;
    }
};

Lead leadOf(const QTextLine& line, int start, int length)
{
    for (const QGlyphRun& run : line.glyphRuns(start, length)) {
        const QList<quint32> glyphs = run.glyphIndexes();
        if (!glyphs.isEmpty())
            return {true, run.rawFont(), glyphs.front(), run.positions().front()};
    }
    return {};
}

// The cluster's glyphs relative to its left edge, which is stored in `left`.
TextCluster clusterOf(const QTextLine& line, int start, int length, double& leftEdge)
{
    TextCluster cluster;
    double left = std::numeric_limits<double>::max(), right = std::numeric_limits<double>::lowest();
    const QList<QGlyphRun> runs = line.glyphRuns(start, length);
    for (const QGlyphRun& run : runs) {
        left = std::min(left, run.boundingRect().left());
        right = std::max(right, run.boundingRect().right());
    }
    if (runs.isEmpty())
        left = right = line.cursorToX(start);
    cluster.width = std::max(0.0, right - left);
    leftEdge = left;
    const QPointF origin(left, line.ascent());
    for (const QGlyphRun& run : runs) {
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        GlyphPart part{run.rawFont(), std::vector<quint32>(glyphs.begin(), glyphs.end()), {}, {}};
        for (const QPointF& at : positions)
            part.positions.push_back(at - origin);
        cluster.parts.push_back(std::move(part));
    }
    return cluster;
}

// Qt's stand-in for characters no installed face has: no font tables, and
// a glyph even for a noncharacter.
bool isStandInBox(const QRawFont& font)
{
    if (!font.isValid())
        return true;
    if (!font.fontTable("head").isEmpty() || !font.fontTable("cmap").isEmpty())
        return false;
    const QList<quint32> glyphs = font.glyphIndexesForString(QStringLiteral("\uFFFF"));
    return glyphs.isEmpty() || glyphs.front() != 0;
}

bool isBlank(const QString& text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

// A blank between characters that no face has is shaped with them, and Qt
// draws it as one more box: it is drawn as the blank it is, in the face
// that has it, and as wide as that blank.
void unboxBlank(const QFont& font, TextCluster& cluster)
{
    if (!isBlank(cluster.text) || cluster.parts.empty()
        || !std::all_of(cluster.parts.begin(), cluster.parts.end(),
                        [](const GlyphPart& part) { return isStandInBox(part.font); }))
        return;
    QTextLayout layout(cluster.text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (!line.isValid())
        return;
    line.setLineWidth(kUnboundedWidth);
    layout.endLayout();
    std::vector<GlyphPart> parts;
    for (const QGlyphRun& run : line.glyphRuns()) {
        if (isStandInBox(run.rawFont()))
            return;
        const QList<quint32> glyphs = run.glyphIndexes();
        GlyphPart part{run.rawFont(), std::vector<quint32>(glyphs.begin(), glyphs.end()), {}, {}};
        for (const QPointF& at : run.positions())
            part.positions.push_back(at - QPointF(0, line.ascent()));
        parts.push_back(std::move(part));
    }
    cluster.parts = std::move(parts);
    cluster.width = line.horizontalAdvance();
}

void dealCharacters(TextCluster& cluster, std::vector<QString>::const_iterator first,
                    std::vector<QString>::const_iterator last)
{
    std::size_t glyphs = 0;
    for (const GlyphPart& part : cluster.parts)
        glyphs += part.glyphs.size();
    const std::size_t characters = std::size_t(last - first);
    const std::size_t carriers = std::min(glyphs, characters);
    std::size_t index = 0;
    for (GlyphPart& part : cluster.parts) {
        part.texts.assign(part.glyphs.size(), QString());
        for (QString& text : part.texts) {
            if (index + 1 < carriers) {
                text = first[std::ptrdiff_t(index)];
            } else if (index + 1 == carriers) {
                for (auto it = first + std::ptrdiff_t(index); it != last; ++it)
                    text += *it;
            }
            ++index;
        }
    }
}

// One piece of a line, its clusters in visual order appended to `out`.
void shapePiece(const QFont& font, const std::vector<QString>& characters, std::size_t begin, std::size_t end,
                bool rightToLeft, std::vector<TextCluster>& out)
{
    QString text;
    std::vector<int> starts;
    for (std::size_t i = begin; i < end; ++i) {
        starts.push_back(int(text.size()));
        text += characters[i];
    }
    starts.push_back(int(text.size()));

    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(kUnboundedWidth);
    layout.endLayout();

    const std::size_t count = end - begin;
    std::vector<TextCluster> clusters;
    std::vector<double> lefts;
    Lead previous;
    std::size_t first = 0;
    const auto close = [&](std::size_t last) {
        if (last == first)
            return;
        double left = 0;
        TextCluster cluster = line.isValid() ? clusterOf(line, starts[first], starts[last] - starts[first], left)
                                             : TextCluster{};
        lefts.push_back(left);
        cluster.firstCharacter = int(begin + first);
        cluster.characters = int(last - first);
        for (std::size_t k = first; k < last; ++k)
            cluster.text += characters[begin + k];
        unboxBlank(font, cluster);
        dealCharacters(cluster, characters.begin() + std::ptrdiff_t(begin + first),
                       characters.begin() + std::ptrdiff_t(begin + last));
        clusters.push_back(std::move(cluster));
    };
    for (std::size_t k = 0; k < count; ++k) {
        const Lead lead = line.isValid() ? leadOf(line, starts[k], starts[k + 1] - starts[k]) : Lead{};
        // A character without glyphs of its own (a joiner) stays with the one before.
        const bool continues = k > 0 && (lead == previous || !lead.found);
        if (!continues) {
            close(k);
            first = k;
        }
        if (lead.found)
            previous = lead;
    }
    close(count);

    // Visual order: by the clusters' left edges (the layout placed them).
    std::vector<std::size_t> order(clusters.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return lefts[a] < lefts[b]; });
    for (std::size_t i : order)
        out.push_back(std::move(clusters[i]));
}

} // namespace

bool needsContext(const QString& character)
{
    const char32_t c = codePoint(character);
    return c > 0x7F && (isMark(c) || takesOrderFromNeighbours(c) || isComplexScript(c) || joinsNeighbours(c));
}

bool joinsPrevious(const QString& previous, const QString& character)
{
    constexpr int kViramaClass = 9;
    const char32_t before = codePoint(previous), c = codePoint(character);
    return isMark(c) || joinsNeighbours(c) || c == 0xFE0F || before == 0x200D
           || (isMark(before) && QChar::combiningClass(before) == kViramaClass && isComplexScript(c));
}

std::vector<TextCluster> shapeClusters(const QFont& font, const std::vector<QString>& characters, bool rightToLeft)
{
    QFont plain = font;  // lines are drawn by the canvas itself
    plain.setUnderline(false);
    plain.setStrikeOut(false);
    std::vector<std::pair<std::size_t, std::size_t>> pieces;
    for (std::size_t begin = 0; begin < characters.size();) {
        const std::size_t end = pieceEnd(characters, begin);
        pieces.emplace_back(begin, end);
        begin = end;
    }
    // A right-to-left paragraph starts at the right.
    if (rightToLeft)
        std::reverse(pieces.begin(), pieces.end());
    std::vector<TextCluster> clusters;
    for (const auto& [begin, end] : pieces)
        shapePiece(plain, characters, begin, end, rightToLeft, clusters);
    return clusters;
}

} // namespace graphics
