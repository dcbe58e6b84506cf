// Measuring a text object's text without drawing it: the room inside its
// drawing rectangle and what a text takes of it at a given size.
#include "objects/memo.h"

#include "objects/textlayout_draw.h"

#include <algorithm>

TKSTextRoom TKSCustomMemoView::TextRoom() const
{
    const bool horizontal = RotationType == ksrtNone || RotationType == ksrt360;
    return horizontal ? TKSTextRoom{AvailableWidth(), AvailableLength()}
                      : TKSTextRoom{AvailableLength(), AvailableWidth()};
}

TKSTextExtent TKSCustomMemoView::MeasureText(const std::vector<std::string>& text, int pointSize,
                                             std::uint32_t layoutFlags) const
{
    TextLayoutSettings settings = LayoutSettings(false);
    settings.wordWrap = (layoutFlags & ksf::WordWrap) != 0;
    settings.wordBreak = (layoutFlags & ksf::WordBreak) != 0;
    settings.mangeTag = (layoutFlags & ksf::MangeTag) != 0;
    settings.font.height = screenFontHeight(pointSize);
    const bool horizontal = RotationType == ksrtNone || RotationType == ksrt360;
    settings.available = horizontal ? AvailableWidth() : AvailableLength();
    if (horizontal && ClampedFontScaleWidth() > 0)
        settings.font.width = ClampedFontScaleWidth();
    TextLayoutResult layout;
    layoutText(text, settings, MeasuringMeasurer(), layout);
    if (endsWithLaidOutMarker(layout.lines))
        layout.lines.pop_back();

    // Each line is drawn fitted to its width on the measuring canvas: that
    // width is what it takes on any device.
    TextDrawSettings drawing;
    drawing.font = Font;
    drawing.font.setSize(pointSize);
    drawing.fontScaleWidth = ClampedFontScaleWidth();
    drawing.characterSpacing = ClampedCharacterSpacing();
    drawing.lineSpacing = ClampedLineSpacing();
    drawing.rotation = RotationType;
    drawing.mangeTag = settings.mangeTag;
    TextPainter painter(MeasuringCanvas(), MeasuringMeasurer(), drawing);
    TKSTextExtent extent;
    extent.Lines = int(layout.lines.size());
    for (const std::string& line : layout.lines)
        extent.Along = std::max(extent.Along, painter.referenceWidth(line));
    extent.Across = extent.Lines > 0 ? layout.textHeight : 0;
    return extent;
}
