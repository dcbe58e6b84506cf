// Arranging the selected objects: aligned to the first one picked, made its
// size, spread with equal gaps, or restacked. Objects whose Restrictions
// forbid the move or the size keep their place; bands are never arranged.
#pragma once

#include <vector>

class TKSView;
class TKSCustomPage;

namespace designer {

enum class Arrangement {
    AlignLeft, AlignCentreAcross, AlignRight, AlignTop, AlignCentreDown, AlignBottom,
    SameWidth, SameHeight, SameSize,
    DistributeAcross, DistributeDown,
    BringToFront, SendToBack,
};

// How many objects (not bands) the arrangement needs selected to do anything.
int objectsNeeded(Arrangement arrangement);

// Arranges the selection on its page; true when anything changed. The first
// object of the selection is the one the others are aligned to and sized as.
bool arrange(TKSCustomPage& page, const std::vector<TKSView*>& selection, Arrangement arrangement);

} // namespace designer
