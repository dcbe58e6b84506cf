// Snapping a dragged or sized rectangle to the edges and centres of the
// other objects and of the bands, and the guide lines that show which
// lines it met. Lengths are thousandths of a millimetre on the page.
#pragma once

#include <optional>
#include <vector>

class TKSView;
class TKSCustomPage;

namespace designer {

// A rectangle on the page.
struct SnapRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// A line the snapped rectangle lies on: vertical at x = position (from, to
// along y) or horizontal at y = position (from, to along x).
struct SnapGuide {
    bool vertical = true;
    int position = 0;
    int from = 0, to = 0;
    bool operator==(const SnapGuide&) const = default;
};

// The lines of the page that dragged objects are drawn to: every edge and
// centre of the objects not being dragged, and the edges of the bands.
class SnapTargets {
public:
    SnapTargets() = default;
    SnapTargets(const TKSCustomPage& page, const std::vector<TKSView*>& moving);

    // Which of a rectangle's lines may move (a move: all; sizing: the edges
    // the handle drags).
    struct Edges {
        bool left = true, centreX = true, right = true;
        bool top = true, centreY = true, bottom = true;
    };
    struct Result {
        int dx = 0, dy = 0;  // to add to the rectangle's moving lines
        std::vector<SnapGuide> guides;
    };
    // The smallest shift along each axis, no more than `reach`, that puts
    // one of the rectangle's moving lines on a target line; the guides of
    // every target line the shifted rectangle then lies on.
    Result snap(const SnapRect& rect, const Edges& edges, int reach) const;
    bool empty() const { return xs_.empty(); }

    // A line of a still object, and that object (for the guide's extent).
    struct Line {
        int position;
        SnapRect owner;
    };

private:
    // Made once a drag, looked through at every mouse move.
    std::vector<Line> xs_, ys_;
};

} // namespace designer
