/*
 * Gathers snap lines once per drag from the page's visible objects that are not moving. For each
 * rectangle it then picks, per axis, the smallest shift within reach that puts a moving line onto
 * a gathered line. The shift moves only the moving edges. Every gathered line that the shifted
 * moving lines then sit on exactly becomes a guide spanning both rectangles.
 */
#include "designer/snapguides.h"

#include "objects/custompage.h"
#include "objects/view.h"

#include <algorithm>
#include <cstdlib>

namespace designer {

namespace {

using Line = SnapTargets::Line;

// The lines along one axis: x lines (vertical) or y lines (horizontal).
void addLines(std::vector<Line>& out, const SnapRect& r, bool vertical, bool centres)
{
    if (vertical) {
        out.push_back({r.left, r});
        out.push_back({r.right, r});
        if (centres)
            out.push_back({(r.left + r.right) / 2, r});
    } else {
        out.push_back({r.top, r});
        out.push_back({r.bottom, r});
        if (centres)
            out.push_back({(r.top + r.bottom) / 2, r});
    }
}

// The best shift of the moving positions onto a line, within reach.
std::optional<int> bestShift(const std::vector<Line>& lines, const std::vector<int>& moving, int reach)
{
    // Ties keep the first pair found, in moving-position order and then line order. For example,
    // lines at 1200 and 4900 with left 1000, right 5000 and reach 300 give shifts 200 and -100,
    // and -100 wins.
    std::optional<int> best;
    for (int position : moving)
        for (const Line& line : lines) {
            const int shift = line.position - position;
            if (std::abs(shift) <= reach && (!best || std::abs(shift) < std::abs(*best)))
                best = shift;
        }
    return best;
}

} // namespace

SnapTargets::SnapTargets(const TKSCustomPage& page, const std::vector<TKSView*>& moving)
{
    for (const TKSView* view : page.Objects()) {
        // Hidden views and the dragged ones are skipped, so an object never snaps to itself.
        if (!view->Visible || std::find(moving.begin(), moving.end(), view) != moving.end())
            continue;
        const SnapRect r{view->umLeft, view->umTop, view->umLeft + view->umWidth, view->umTop + view->umHeight};
        // Bands lend their edges, not their centres.
        addLines(xs_, r, true, !view->IsBand);
        addLines(ys_, r, false, !view->IsBand);
    }
}

SnapTargets::Result SnapTargets::snap(const SnapRect& rect, const Edges& edges, int reach) const
{
    Result result;
    // A reach of zero or less turns snapping off: no shift and no guides.
    if (reach <= 0)
        return result;
    const std::vector<Line>& xs = xs_;
    const std::vector<Line>& ys = ys_;
    auto movingX = [&edges](const SnapRect& r) {
        std::vector<int> out;
        if (edges.left) out.push_back(r.left);
        if (edges.centreX) out.push_back((r.left + r.right) / 2);
        if (edges.right) out.push_back(r.right);
        return out;
    };
    auto movingY = [&edges](const SnapRect& r) {
        std::vector<int> out;
        if (edges.top) out.push_back(r.top);
        if (edges.centreY) out.push_back((r.top + r.bottom) / 2);
        if (edges.bottom) out.push_back(r.bottom);
        return out;
    };
    const std::optional<int> shiftX = bestShift(xs, movingX(rect), reach);
    const std::optional<int> shiftY = bestShift(ys, movingY(rect), reach);
    result.dx = shiftX.value_or(0);
    result.dy = shiftY.value_or(0);

    // The rectangle as it ends up: only its moving lines shift.
    SnapRect moved = rect;
    auto shiftEdges = [](int& low, int& high, bool lowMoves, bool highMoves, int by) {
        if (lowMoves) low += by;
        if (highMoves) high += by;
    };
    // A centre move shifts both edges. Sizing by the right handle alone moves only right, so dx =
    // 5 widens the rectangle by 5.
    shiftEdges(moved.left, moved.right, edges.left || edges.centreX, edges.right || edges.centreX, result.dx);
    shiftEdges(moved.top, moved.bottom, edges.top || edges.centreY, edges.bottom || edges.centreY, result.dy);

    auto addGuides = [&result](const std::vector<Line>& lines, const std::vector<int>& positions, bool vertical,
                               const SnapRect& self) {
        for (const Line& line : lines) {
            // Only exact positions count, so the line met by the snap and any other line at the
            // same position both get guides.
            if (std::find(positions.begin(), positions.end(), line.position) == positions.end())
                continue;
            SnapGuide guide{vertical, line.position, 0, 0};
            if (vertical) {
                // The guide spans from the smaller top to the larger bottom of both rectangles,
                // covering the gap between them.
                guide.from = std::min(self.top, line.owner.top);
                guide.to = std::max(self.bottom, line.owner.bottom);
            } else {
                guide.from = std::min(self.left, line.owner.left);
                guide.to = std::max(self.right, line.owner.right);
            }
            // Several objects giving the same position and extent yield one guide.
            if (std::find(result.guides.begin(), result.guides.end(), guide) == result.guides.end())
                result.guides.push_back(guide);
        }
    };
    // An axis that found no shift draws no guides, even where lines already coincide.
    if (shiftX)
        addGuides(xs, movingX(moved), true, moved);
    if (shiftY)
        addGuides(ys, movingY(moved), false, moved);
    return result;
}

} // namespace designer
