// TKSShapeView: rectangles, ellipses, triangles and lines drawn with the object's
// own pen and brush (the sticker sheet frames its upper part with them).
#pragma once

#include "objectmodel/reflection_graphics.h"
#include "objects/view.h"

enum TKSShapeType : std::uint8_t {
    ksskRectangle, ksskRoundRectangle, ksskEllipse, ksskTriangle, ksskDiagonal1, ksskDiagonal2, ksskSquare,
    ksskRoundSquare, ksskCircle, ksHorLine, ksRightAndLeft, ksTopAndBottom, ksVertLine
};

class TKSShapeView : public TKSReportView {
public:
    TK_CLASS_INFO
    TKSShapeView();

    TKSShapeType Shape = ksskRectangle;
    // Published as sub-objects, so scripts change them in place.
    objectmodel::PenObject Pen;      // width in pixels; the mode is stored but not used
    objectmodel::BrushObject Brush;  // white, solid
    objectmodel::PenObject* PenObject() const { return const_cast<objectmodel::PenObject*>(&Pen); }
    objectmodel::BrushObject* BrushObject() const { return const_cast<objectmodel::BrushObject*>(&Brush); }

    bool DesignerQuery() const override { return false; }
    std::string GetViewCaption() const override { return "[Shape]"; }
    void LoadFromStream(streams::Stream& s) override;
    void SaveToStream(streams::Stream& s) override;
    void Draw(graphics::Canvas& canvas) override;

private:
    void DrawFigure(graphics::Canvas& canvas) const;
};
