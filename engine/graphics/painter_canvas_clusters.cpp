// PainterCanvas's lines that must be shaped whole: their clusters, kept for
// the few lines used last, and the advances measuring gives them.
#include "graphics/painter_canvas.h"

#include <algorithm>
#include <cmath>

namespace graphics {
namespace {

// When the cache is full, the entry at the front is dropped before a new line is added; the front
// is always the line used least recently.
constexpr std::size_t kShapedLines = 16;

} // namespace

// An empty list of glyphs gives false.
bool PainterCanvas::contextual(const std::vector<const Glyph*>& glyphs)
{
    return std::any_of(glyphs.begin(), glyphs.end(), [](const Glyph* g) { return g->contextual; });
}

// A line is found by its joined text together with its direction. The returned reference points
// into shapedLines_ and stays usable only until that vector next changes, for example at the next
// call or when ensureFont clears it.
const std::vector<TextCluster>& PainterCanvas::clustersOf(const std::vector<const Glyph*>& glyphs,
                                                          bool rightToLeft)
{
    QString text;
    for (const Glyph* g : glyphs)
        text += g->text;
    for (auto it = shapedLines_.begin(); it != shapedLines_.end(); ++it) {
        if (it->rightToLeft == rightToLeft && it->text == text) {
            // Moving the hit to the back keeps the vector ordered from least to most recently
            // used.
            std::rotate(it, it + 1, shapedLines_.end());
            return shapedLines_.back().clusters;
        }
    }
    std::vector<QString> characters;
    characters.reserve(glyphs.size());
    for (const Glyph* g : glyphs)
        characters.push_back(g->text);
    if (shapedLines_.size() >= kShapedLines)
        shapedLines_.erase(shapedLines_.begin());
    shapedLines_.push_back({text, rightToLeft, shapeClusters(qfont_, characters, rightToLeft)});
    return shapedLines_.back().clusters;
}

// Each cluster's width is rounded and stored on its first character, and the other characters of
// the cluster get 0. For example, a cluster of characters 2 to 4 that is 17.6 wide gives advances
// 18, 0, 0. Clusters whose first character lies past the end are skipped.
std::vector<int> PainterCanvas::clusterAdvances(const std::vector<const Glyph*>& glyphs)
{
    std::vector<int> advances(glyphs.size(), 0);
    for (const TextCluster& cluster : clustersOf(glyphs, false))
        if (std::size_t(cluster.firstCharacter) < advances.size())
            advances[std::size_t(cluster.firstCharacter)] = int(std::lround(cluster.width));
    return advances;
}

} // namespace graphics
