// Drawing the calibration sheet in printer pixels: rulers whose marks give
// the distance from the paper's edge, printable-area crosses, and the texts.
#include "print/calibrationsheet.h"

#include "platform/uitext_ids.h"
#include "platform/uitexts.h"
#include "print/printer.h"
#include "print/printerlist.h"
#include "print/printunits.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kRulerMm = 30;  // each ruler runs from the edge this far into the page

// Printer pixels of the sheet: the paper's corner, the resolution, and the
// calibration's scale and shift.
struct SheetGeometry {
    double dpiX = 600, dpiY = 600;
    double originX = 0, originY = 0;  // where the paper's corner lands, canvas pixels
    double scale = 1;
    int paperWidthMm = 210, paperHeightMm = 297;

    int x(double mm) const { return int(std::lround(originX + mm * scale * dpiX / 25.4)); }
    int y(double mm) const { return int(std::lround(originY + mm * scale * dpiY / 25.4)); }
    int dx(double mm) const { return int(std::lround(mm * dpiX / 25.4)); }
    int dy(double mm) const { return int(std::lround(mm * dpiY / 25.4)); }
};

std::string withValues(const TKSPrinterCalibration& c)
{
    char values[160];
    std::snprintf(values, sizeof values, "%s %.2f, %s %.2f, %s %d%%", platform::loadText(45370).c_str(),
                  c.umOffsetTop / 10000.0, platform::loadText(45404).c_str(), c.umOffsetLeft / 10000.0,
                  platform::loadText(46863).c_str(), c.Scale);
    std::string text = platform::loadText(uitext::CalibrationOffsets);
    const std::size_t at = text.find("%s");
    return at == std::string::npos ? text + values : text.replace(at, 2, values);
}

void setFont(graphics::Canvas& canvas, int points, bool bold = false)
{
    graphics::Font font;
    const std::string face = platform::loadText(47444);
    if (!face.empty())
        font.setName(face);
    font.setSize(points);
    font.setCharset(134);  // GB2312
    font.setStyle(bold ? graphics::fsBold : 0);
    font.setColor(graphics::clBlack);
    canvas.setFont(font);
}

// Marks every millimetre from the edge inwards: 2 mm long, 4 mm at every
// fifth, 6 mm with the distance written at every tenth, across a spine at
// acrossMm. A vertical ruler measures from the top (or bottom) edge.
void drawRuler(graphics::Canvas& canvas, const SheetGeometry& g, bool vertical, bool fromFarEdge, double acrossMm)
{
    setFont(canvas, 6);
    const double edge = fromFarEdge ? (vertical ? g.paperHeightMm : g.paperWidthMm) : 0;
    const double end = fromFarEdge ? edge - kRulerMm : kRulerMm;
    // The ruler's spine from the edge inwards.
    if (vertical) {
        canvas.moveTo(g.x(acrossMm), g.y(edge));
        canvas.lineTo(g.x(acrossMm), g.y(end));
    } else {
        canvas.moveTo(g.x(edge), g.y(acrossMm));
        canvas.lineTo(g.x(end), g.y(acrossMm));
    }
    for (int mm = 0; mm <= kRulerMm; ++mm) {
        const double length = mm % 10 == 0 ? 6 : mm % 5 == 0 ? 4 : 2;
        const double at = fromFarEdge ? edge - mm : mm;
        if (vertical) {
            const int y = g.y(at);
            canvas.moveTo(g.x(acrossMm - length / 2), y);
            canvas.lineTo(g.x(acrossMm + length / 2), y);
            if (mm % 10 == 0 && mm > 0)
                canvas.textOut(g.x(acrossMm + 4), y - g.dy(1.2), std::to_string(mm));
        } else {
            const int x = g.x(at);
            canvas.moveTo(x, g.y(acrossMm - length / 2));
            canvas.lineTo(x, g.y(acrossMm + length / 2));
            if (mm % 10 == 0 && mm > 0)
                canvas.textOut(x - g.dx(1), g.y(acrossMm + 4), std::to_string(mm));
        }
    }
}

// A cross at each corner of the area the printer can mark (not moved by the
// calibration: it shows the device itself).
void drawPrintableCorners(graphics::Canvas& canvas, const SheetGeometry& g, const graphics::DeviceMetrics& device)
{
    const int arm = g.dx(4);
    const int right = std::max(0, device.printableSize.cx - 1), bottom = std::max(0, device.printableSize.cy - 1);
    for (const graphics::Point corner : {graphics::Point{0, 0}, graphics::Point{right, 0}, graphics::Point{0, bottom},
                                         graphics::Point{right, bottom}}) {
        canvas.moveTo(corner.x - arm, corner.y);
        canvas.lineTo(corner.x + arm + 1, corner.y);
        canvas.moveTo(corner.x, corner.y - arm);
        canvas.lineTo(corner.x, corner.y + arm + 1);
    }
}

void drawTexts(graphics::Canvas& canvas, const SheetGeometry& g, const std::string& printerName,
               const TKSPrinterCalibration& calibration)
{
    // Between the top ruler and the side rulers (at half height).
    const double left = 40;
    double top = 45;
    setFont(canvas, 16, true);
    canvas.textOut(g.x(left), g.y(top), platform::loadText(uitext::CalibrationTitle));
    setFont(canvas, 10);
    top += 12;
    canvas.textOut(g.x(left), g.y(top), platform::loadText(uitext::CalibrationPrinter) + " " + printerName);
    top += 7;
    canvas.textOut(g.x(left), g.y(top), withValues(calibration));
    top += 7;
    // The instruction is long: it is cut into lines that fit between the rulers.
    const std::string howTo = platform::loadText(uitext::CalibrationHowTo);
    const int width = g.x(g.paperWidthMm - left) - g.x(left);
    std::size_t start = 0;
    while (start < howTo.size()) {
        const graphics::TextFit fit = canvas.textExtentFit(howTo.substr(start), width);
        const std::size_t bytes = std::max<std::size_t>(std::size_t(fit.bytes), 1);
        canvas.textOut(g.x(left), g.y(top), howTo.substr(start, bytes));
        start += bytes;
        top += 6;
    }
}

} // namespace

TKSCalibrationResult PrintCalibrationSheet(TKSPrinter& printer, const TKSPrinterCalibration& calibration)
{
    TKSCalibrationResult result;
    std::shared_ptr<TKSPrinterInfo> info = printer.PrinterInfo();
    const std::string printerName = info ? info->DeviceName() : std::string();
    printer.SetTitle(platform::loadText(uitext::CalibrationTitle));
    printer.SetCopies(1);
    printer.SetPrinterInfo(printer.PaperSize(), 0, 0, true, kspoPortrait, -1);
    if (!printer.BeginDoc()) {
        result.Error = printer.LastError();
        return result;
    }
    printer.BeginPage();
    graphics::Canvas& canvas = printer.Canvas();
    const graphics::DeviceMetrics device = printer.DeviceMetrics();
    const TKSPrinterMargins margins = printer.PrintableMargins();
    SheetGeometry g;
    g.dpiX = device.dpiX;
    g.dpiY = device.dpiY;
    g.scale = calibration.Scale / 100.0;
    g.originX = -margins.Left + calibration.umOffsetLeft / 1000.0 * device.dpiX / 25.4;
    g.originY = -margins.Top + calibration.umOffsetTop / 1000.0 * device.dpiY / 25.4;
    g.paperWidthMm = printer.PaperWidth() / 10;
    g.paperHeightMm = printer.PaperHeight() / 10;

    canvas.setPen({graphics::clBlack, std::max(1, device.dpiX / 150)});
    canvas.setBackgroundMode(graphics::BackgroundMode::Transparent);
    drawRuler(canvas, g, true, false, g.paperWidthMm / 2.0);      // top edge
    drawRuler(canvas, g, true, true, g.paperWidthMm / 2.0);       // bottom edge
    drawRuler(canvas, g, false, false, g.paperHeightMm / 2.0);    // left edge
    drawRuler(canvas, g, false, true, g.paperHeightMm / 2.0);     // right edge
    drawPrintableCorners(canvas, g, device);
    drawTexts(canvas, g, printerName, calibration);
    printer.EndPage();
    if (!printer.EndDoc()) {
        result.Error = printer.LastError();
        return result;
    }
    result.Printed = true;
    result.JobId = printer.LastJobId();
    return result;
}
