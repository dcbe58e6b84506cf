// How views draw in design mode: at the zoom of the template designer and
// from the pixel origin of the page's printable area on its surface. The
// designer sets it before it draws; without one, scale 1 at 0, 0.
#pragma once

struct TKSDesignTransform {
    double Scale = 1.0;
    int OffsetX = 0, OffsetY = 0;
};

TKSDesignTransform DesignTransform();
void SetDesignTransform(const TKSDesignTransform& transform);
