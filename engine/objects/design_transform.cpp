#include "objects/design_transform.h"

namespace {
// Everything draws on the user-interface thread: one value serves.
TKSDesignTransform current;
} // namespace

TKSDesignTransform DesignTransform() { return current; }

void SetDesignTransform(const TKSDesignTransform& transform) { current = transform; }
