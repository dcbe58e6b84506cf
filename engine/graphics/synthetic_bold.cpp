#include "graphics/synthetic_bold.h"

#include <QFont>
#include <QTransform>

#include <unordered_map>

namespace graphics {

namespace {

// Above the size where Qt's font engine stops emboldening faces without a
// bold, so the outlines come out as the face has them.
constexpr double kDesignPixels = 1024;
// Bounds what a thread keeps of a face's outlines.
constexpr std::size_t kMaxOutlines = 4096;

// Set when the thread's outlines are gone: canvases that outlive them (a
// static one ends after the thread's objects) must not touch them. Plain,
// so it stays readable to the thread's end.
thread_local bool keptOutlinesGone = false;

struct KeptOutlines {
    QRawFont asked;  // the font asked about last, and whether it needs emboldening
    bool askedNeeds = false;
    QRawFont font;    // the run's font, as asked for
    QRawFont design;  // the same face at a size the engine never emboldens
    double scale = 1;
    std::unordered_map<quint32, QPainterPath> outlines;  // at design size

    ~KeptOutlines() { keptOutlinesGone = true; }
};

KeptOutlines* kept()
{
    if (keptOutlinesGone)
        return nullptr;
    thread_local KeptOutlines outlines;
    return &outlines;
}

// Colour faces (bitmap strikes, coloured layers) are drawn as they are: a
// stroke in the text's colour would paint over their pictures.
bool hasColourGlyphs(const QRawFont& font)
{
    for (const char* table : {"CBLC", "sbix", "COLR"})
        if (!font.fontTable(table).isEmpty())
            return true;
    return false;
}

bool emboldened(const QRawFont& font) { return !faceIsBold(font) && !hasColourGlyphs(font); }

} // namespace

bool faceIsBold(const QRawFont& font)
{
    // The header's macStyle, bit 0: bold.
    const QByteArray head = font.fontTable("head");
    if (head.size() < 46)
        return font.weight() >= QFont::Bold;  // no header to ask: trust what the engine says
    return (static_cast<unsigned char>(head[45]) & 1) != 0;
}

bool needsSyntheticBold(const QRawFont& font)
{
    if (!font.isValid() || font.weight() < QFont::Bold)
        return false;
    KeptOutlines* held = kept();
    if (!held)
        return emboldened(font);
    // Runs of one font follow each other: its answer is kept.
    if (!(font == held->asked)) {
        held->askedNeeds = emboldened(font);
        held->asked = font;
    }
    return held->askedNeeds;
}

QPainterPath glyphOutlines(const QRawFont& font, const quint32* glyphs, const QPointF* positions, int count,
                           std::vector<int>* bare)
{
    KeptOutlines* held = kept();
    if (!held)
        return {};
    KeptOutlines& k = *held;
    if (!(font == k.font) || k.outlines.size() > kMaxOutlines) {
        k.font = font;
        k.design = font;
        k.design.setPixelSize(kDesignPixels);
        k.scale = font.pixelSize() / kDesignPixels;
        k.outlines.clear();
    }
    QPainterPath path;
    for (int i = 0; i < count; ++i) {
        auto found = k.outlines.find(glyphs[i]);
        if (found == k.outlines.end())
            found = k.outlines.emplace(glyphs[i], k.design.pathForGlyph(glyphs[i])).first;
        if (found->second.isEmpty()) {
            if (bare)
                bare->push_back(i);
            continue;
        }
        QTransform place;
        place.translate(positions[i].x(), positions[i].y());
        place.scale(k.scale, k.scale);
        path.addPath(place.map(found->second));
    }
    return path;
}

void releaseGlyphOutlines()
{
    KeptOutlines* held = kept();
    if (!held)
        return;
    held->outlines.clear();
    held->asked = QRawFont();
    held->font = QRawFont();
    held->design = QRawFont();
}

} // namespace graphics
