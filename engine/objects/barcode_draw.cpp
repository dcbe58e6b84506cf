// Drawing of TKSBarCodeView: the symbol's modules as filled rectangles whose
// edges are rounded one by one (neighbouring bars share edges at every zoom),
// turned by the rotation, with the human-readable labels in rotated type.
#include "objects/barcode.h"

#include "streams/units.h"

#include <algorithm>
#include <cmath>

namespace {

// The object's rectangle seen upright: u runs along the symbol's width, v down its height.
class Upright {
public:
    Upright(const graphics::Rect& r, int quarter) : r_(r), quarter_(quarter) {}

    bool sideways() const { return quarter_ % 2 == 1; }
    double width() const { return sideways() ? r_.height() : r_.width(); }
    double height() const { return sideways() ? r_.width() : r_.height(); }
    // Device point of (u, v); a quarter turn is counter-clockwise, as rotated text.
    void device(double u, double v, double& x, double& y) const
    {
        switch (quarter_) {
        case 1: x = r_.left + v, y = r_.bottom - u; break;
        case 2: x = r_.right - u, y = r_.bottom - v; break;
        case 3: x = r_.right - v, y = r_.top + u; break;
        default: x = r_.left + u, y = r_.top + v; break;
        }
    }
    graphics::Rect deviceRect(double u0, double v0, double u1, double v1) const
    {
        double x0, y0, x1, y1;
        device(u0, v0, x0, y0);
        device(u1, v1, x1, y1);
        return {roundHalfEven(std::min(x0, x1)), roundHalfEven(std::min(y0, y1)), roundHalfEven(std::max(x0, x1)),
                roundHalfEven(std::max(y0, y1))};
    }
    int escapement() const { return quarter_ == 3 ? -900 : quarter_ * 900; }

private:
    graphics::Rect r_;
    int quarter_;
};

// Modules to pixels. Across the symbol one scale; down it the bars of a
// linear symbol stretch (barScale) while what lies below them keeps the scale.
struct Scale {
    double across = 0, bars = 0, barHeight = 0;
    double left = 0, top = 0;  // the symbol's corner inside the frame

    double u(double x) const { return left + x * across; }
    double v(double y) const
    {
        if (y <= barHeight)
            return top + y * bars;
        return top + barHeight * bars + (y - barHeight) * across;
    }
};

Scale fit(const TKSBarSymbol& symbol, const Upright& frame)
{
    Scale s;
    const double w = frame.width(), h = frame.height();
    const double uniform = std::min(w / symbol.width, h / symbol.height);
    s.across = s.bars = uniform;
    if (!symbol.matrix && symbol.barHeight > 0) {
        s.barHeight = symbol.barHeight;
        const double across = w / symbol.width;
        const double bars = (h - (symbol.height - symbol.barHeight) * across) / symbol.barHeight;
        // Bars shorter than a tenth of their usual height would not scan: the
        // symbol then shrinks as a whole instead.
        if (bars >= across * 0.1)
            s.across = across, s.bars = bars;
    }
    const double contentHeight = symbol.barHeight * s.bars + (symbol.height - symbol.barHeight) * s.across;
    s.left = (w - symbol.width * s.across) / 2;
    s.top = (h - contentHeight) / 2;
    return s;
}

int quarterOf(TKSRotationType rotation)
{
    switch (rotation) {
    case ksrt90: return 1;
    case ksrt180: return 2;
    case ksrt270: return 3;
    default: return 0;
    }
}

graphics::LogicalFont labelFont(int pixels, int escapement)
{
    graphics::LogicalFont font;
    font.faceName = "Arial";
    font.height = -std::max(1, pixels);
    font.charset = graphics::kGbkCharset;  // Chinese data of two-dimensional symbols
    font.escapement = font.orientation = escapement;
    return font;
}

} // namespace

void TKSBarCodeView::Draw(graphics::Canvas& canvas)
{
    AlignInBand(&canvas);
    Memo1 = Memo;
    BeginDraw();
    ShowBackground();
    const std::string text = BarText();
    if (!DrawRect.isEmpty() && !text.empty()) {
        // Views never raise while drawing: data refused here (a damaged or
        // hand-made file) is drawn as a refusal, never as a blank.
        try {
            DrawSymbol(canvas, Symbol(text));
        } catch (const std::exception& error) {
            DrawRefusal(canvas, error.what());
        }
    }
    ShowFrame();
    EndDraw();
}

void TKSBarCodeView::DrawSymbol(graphics::Canvas& canvas, const TKSBarSymbol& symbol) const
{
    if (symbol.width <= 0 || symbol.height <= 0)
        return;
    const Upright frame(DrawRect, quarterOf(RotationType));
    const Scale s = fit(symbol, frame);

    const graphics::Brush oldBrush = canvas.brush();
    canvas.setBrush({graphics::clBlack, graphics::BrushStyle::Solid});
    for (const TKSBarRect& bar : symbol.bars) {
        const graphics::Rect r = frame.deviceRect(s.u(bar.x), s.v(bar.y), s.u(bar.x + bar.width), s.v(bar.y + bar.height));
        if (!r.isEmpty())
            canvas.fillRect(r);
    }
    canvas.setBrush(oldBrush);
    if (symbol.labels.empty())
        return;

    const graphics::LogicalFont oldFont = canvas.logicalFont();
    const graphics::Color oldColor = canvas.textColor();
    const auto oldMode = canvas.backgroundMode();
    canvas.setTextColor(graphics::clBlack);
    canvas.setBackgroundMode(graphics::BackgroundMode::Transparent);
    const double symbolWidth = symbol.width * s.across;
    for (const TKSBarLabel& label : symbol.labels) {
        int pixels = roundHalfEven(label.size * s.across);
        if (pixels < 1 || label.text.empty())
            continue;
        canvas.selectFont(labelFont(pixels, frame.escapement()));
        int width = canvas.textExtent(label.text).cx;
        // The line under a two-dimensional symbol may be longer than the symbol is wide.
        if (symbol.matrix && width > symbolWidth && width > 0) {
            pixels = static_cast<int>(pixels * symbolWidth / width);
            canvas.selectFont(labelFont(pixels, frame.escapement()));
            width = canvas.textExtent(label.text).cx;
        }
        const double anchor = s.u(label.x);
        const double left = label.align == 1 ? anchor : label.align == 2 ? anchor - width : anchor - width / 2.0;
        const double top = s.v(label.baseline) - canvas.textMetrics().ascent;
        double x, y;
        frame.device(left, top, x, y);
        canvas.extTextOut(roundHalfEven(x), roundHalfEven(y), graphics::etoClipped, &DrawRect, label.text);
    }
    canvas.selectFont(oldFont);
    canvas.setTextColor(oldColor);
    canvas.setBackgroundMode(oldMode);
}

// A red cross over the rectangle and the reason in small type.
void TKSBarCodeView::DrawRefusal(graphics::Canvas& canvas, const std::string& message) const
{
    const graphics::Rect& r = DrawRect;
    const graphics::Pen oldPen = canvas.pen();
    canvas.setPen({graphics::clRed, 1, graphics::PenStyle::Solid});
    canvas.moveTo(r.left, r.top);
    canvas.lineTo(r.right, r.bottom);
    canvas.moveTo(r.left, r.bottom);
    canvas.lineTo(r.right, r.top);
    canvas.setPen(oldPen);

    const graphics::LogicalFont oldFont = canvas.logicalFont();
    const graphics::Color oldColor = canvas.textColor();
    const auto oldMode = canvas.backgroundMode();
    canvas.selectFont(labelFont(std::max(1, roundHalfEven(12 * ScaleY)), 0));
    canvas.setTextColor(graphics::clRed);
    canvas.setBackgroundMode(graphics::BackgroundMode::Transparent);
    canvas.extTextOut(r.left + 1, r.top + 1, graphics::etoClipped, &r, message);
    canvas.selectFont(oldFont);
    canvas.setTextColor(oldColor);
    canvas.setBackgroundMode(oldMode);
}
