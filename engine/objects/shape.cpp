// TKSShapeView: stream part and drawing of the thirteen figures.
#include "objects/shape.h"

#include "streams/streamio.h"
#include "streams/units.h"

using objectmodel::ClassInfo;

namespace {
const objectmodel::EnumType& shapeTypeType()
{
    // Names are listed in the order of TKSShapeType, so each name lines up with its enum value.
    static const objectmodel::EnumType t("TKSShapeType",
        {"ksskRectangle", "ksskRoundRectangle", "ksskEllipse", "ksskTriangle", "ksskDiagonal1", "ksskDiagonal2",
         "ksskSquare", "ksskRoundSquare", "ksskCircle", "ksHorLine", "ksRightAndLeft", "ksTopAndBottom", "ksVertLine"});
    return t;
}
} // namespace

const ClassInfo& TKSShapeView::staticClassInfo()
{
    static const ClassInfo info = [] {
        auto b = ClassInfo::define<TKSShapeView>("TKSShapeView", &TKSReportView::staticClassInfo());
        b.enumeration("Shape", shapeTypeType(), &TKSShapeView::Shape);
        // Pen and Brush are published as sub-objects whose setters copy into the fields with
        // assign. They are marked notStored because the shape's own stream part writes their
        // values.
        b.object("Pen", objectmodel::PenObject::staticClassInfo(), &TKSShapeView::PenObject,
                 [](TKSShapeView& v, objectmodel::PenObject* pen) { v.Pen.assign(*pen); }).notStored();
        b.object("Brush", objectmodel::BrushObject::staticClassInfo(), &TKSShapeView::BrushObject,
                 [](TKSShapeView& v, objectmodel::BrushObject* brush) { v.Brush.assign(*brush); }).notStored();
        addFlagProperty<TKSShapeView>(b, "ReprintOnOverFlow", ksf::ReprintOnOverFlow);
        addFlagProperty<TKSShapeView>(b, "Printable", ksf::Printable);
        addCommonViewProperties<TKSShapeView>(b);
        return b;
    }();
    return info;
}

TKSShapeView::TKSShapeView()
{
    ObjectType = gtShape;
    BaseName = "Shape";
    Pen = {graphics::clBlack, 1, graphics::PenStyle::Solid, graphics::PenMode::Copy, graphics::PenCap::Flat};
    Brush = {graphics::clWhite, graphics::BrushStyle::Solid};
}

void TKSShapeView::LoadFromStream(streams::Stream& s)
{
    // After the common record comes a part version word, then the shape byte, the pen colour,
    // mode, style and width, and the brush colour and style, in the order SaveToStream writes
    // them.
    TKSReportView::LoadFromStream(s);
    (void)readWord(s);  // every part version reads alike
    Shape = static_cast<TKSShapeType>(readByte(s));
    Pen.color = readColour(s);
    Pen.mode = static_cast<graphics::PenMode>(readByte(s));
    Pen.style = static_cast<graphics::PenStyle>(readByte(s));
    Pen.width = readInteger(s);
    Brush.color = readColour(s);
    Brush.style = static_cast<graphics::BrushStyle>(readByte(s));
}

void TKSShapeView::SaveToStream(streams::Stream& s)
{
    TKSReportView::SaveToStream(s);
    // The part version word is written as 0.
    writeWord(s, 0);
    writeByte(s, Shape);
    writeColour(s, Pen.color);
    writeByte(s, static_cast<std::uint8_t>(Pen.mode));
    writeByte(s, static_cast<std::uint8_t>(Pen.style));
    writeInteger(s, Pen.width);
    writeColour(s, Brush.color);
    writeByte(s, static_cast<std::uint8_t>(Brush.style));
}

void TKSShapeView::Draw(graphics::Canvas& canvas)
{
    AlignInBand(&canvas);
    Memo1 = Memo;
    BeginDraw();
    // FillColor is cleared around ShowBackground so no background fill is drawn, then restored so
    // the stored value survives drawing.
    graphics::Color fill = FillColor;
    FillColor = graphics::clNone;  // a shape paints no background of its own
    ShowBackground();
    FillColor = fill;

    // The canvas pen, brush and background mode are saved here and restored after the figure, so
    // later drawing on the same canvas is unaffected.
    graphics::Pen oldPen = canvas.pen();
    graphics::Brush oldBrush = canvas.brush();
    auto oldMode = canvas.backgroundMode();
    graphics::Pen pen = Pen;
    // The pen width is scaled by ScaleX, rounded half-even and kept at least one pixel. For
    // example, width 1 at ScaleX 0.4 rounds to 0 and becomes 1, and width 3 at ScaleX 2.5 gives
    // 7.5, which rounds to 8.
    pen.width = std::max(1, roundHalfEven(Pen.width * ScaleX));
    pen.cap = graphics::PenCap::Square;
    pen.mode = graphics::PenMode::Copy;
    if (pen.style > graphics::PenStyle::InsideFrame)
        pen.style = graphics::PenStyle::Solid;  // unknown stored styles
    canvas.setPen(pen);
    canvas.setBrush(Brush);
    canvas.setBackgroundMode(graphics::BackgroundMode::Opaque);
    DrawFigure(canvas);
    canvas.setPen(oldPen);
    canvas.setBrush(oldBrush);
    canvas.setBackgroundMode(oldMode);
    EndDraw();
}

void TKSShapeView::DrawFigure(graphics::Canvas& c) const
{
    // Coordinates come from the stored thousandths of a millimetre converted to screen pixels, not
    // from DrawRect. Closed figures extend one pixel right and down. Square, rounded square and
    // circle use the shorter side m anchored at the top-left corner, with corner radius m/4; a
    // 100×60 pixel box gives m 60 and radius 15.
    auto pix = [](int mm) { return roundHalfEven(fromMMThousandths(mm, ksutScreenPixels)); };
    int x1 = pix(umLeft), y1 = pix(umTop), x2 = pix(umLeft + umWidth), y2 = pix(umTop + umHeight);
    int w = pix(umWidth), h = pix(umHeight), m = std::min(w, h);
    auto line = [&c](int ax, int ay, int bx, int by) {
        c.moveTo(ax, ay);
        c.lineTo(bx, by);
    };
    switch (Shape) {
    case ksskRectangle: c.rectangle(x1, y1, x2 + 1, y2 + 1); break;
    case ksskRoundRectangle: c.roundRect(x1, y1, x2 + 1, y2 + 1, m / 4, m / 4); break;
    case ksskEllipse: c.ellipse(x1, y1, x2 + 1, y2 + 1); break;
    case ksskTriangle: {
        // The apex is at the top middle and the base lies along the bottom edge. The fill point is
        // the centre of the box.
        int xm = x1 + (x2 - x1) / 2;
        c.moveTo(x2, y2);
        c.lineTo(x1, y2);
        c.lineTo(xm, y1);
        c.lineTo(x2, y2);
        // Keyed on clNone, which matches no pixel: the interior stays as it is.
        c.floodFill(xm, y1 + (y2 - y1) / 2, graphics::clNone, graphics::FloodFillMode::Surface);
        break;
    }
    case ksskDiagonal1: line(x1, y2, x2, y1); break;
    case ksskDiagonal2: line(x1, y1, x2, y2); break;
    case ksskSquare: c.rectangle(x1, y1, x1 + m, y1 + m); break;
    case ksskRoundSquare: c.roundRect(x1, y1, x1 + m, y1 + m, m / 4, m / 4); break;
    case ksskCircle: c.ellipse(x1, y1, x1 + m, y1 + m); break;
    case ksHorLine: line(x1, y1 + h / 2, x2, y1 + h / 2); break;
    // The right and bottom lines are drawn one pixel inside x2 and y2, so both lines fall within
    // the figure's own pixel span.
    case ksRightAndLeft: line(x1, y1, x1, y2), line(x2 - 1, y1, x2 - 1, y2); break;
    case ksTopAndBottom: line(x1, y1, x2, y1), line(x1, y2 - 1, x2, y2 - 1); break;
    case ksVertLine: line(x1 + w / 2, y1, x1 + w / 2, y2); break;
    default: break;
    }
}
