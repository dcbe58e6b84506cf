// Measuring, drawing and placing of text objects: the line layout on the measuring
// canvas, CalcHeight and MinHeight, Draw with fitted lines, PlaceOnEndPage with merging.
#include "objects/memo.h"

#include "graphics/image_canvas.h"
#include "objects/textlayout_draw.h"
#include "platform/scopeexit.h"
#include "streams/units.h"
#include "values/textutil.h"

#include <cmath>

namespace {

struct MeasuringState {
    std::unique_ptr<graphics::ImageCanvas> own;
    graphics::Canvas* replacement = nullptr;
    std::unique_ptr<TextMeasurer> measurer;
    graphics::Canvas* measurerCanvas = nullptr;
};

MeasuringState& measuringState()
{
    thread_local MeasuringState state;
    return state;
}

int pixelsOf(int mm) { return toScreenPixels(mm, ksutMMThousandths); }

} // namespace

graphics::Canvas& MeasuringCanvas()
{
    MeasuringState& state = measuringState();
    if (state.replacement)
        return *state.replacement;
    if (!state.own)
        state.own = graphics::ImageCanvas::createMeasuringCanvas();
    return *state.own;
}

TextMeasurer& MeasuringMeasurer()
{
    MeasuringState& state = measuringState();
    graphics::Canvas& canvas = MeasuringCanvas();
    if (!state.measurer || state.measurerCanvas != &canvas) {
        state.measurer = std::make_unique<TextMeasurer>(canvas);
        state.measurerCanvas = &canvas;
    }
    return *state.measurer;
}

void SetMeasuringCanvas(graphics::Canvas* canvas)
{
    MeasuringState& state = measuringState();
    state.replacement = canvas;
    state.measurer.reset();
    state.measurerCanvas = nullptr;
}

void TKSCustomMemoView::ScaleExtra(double scaleX)
{
    savedFontScaleWidth_ = FontScaleWidth;
    FontScaleWidth = roundHalfEven(ClampedFontScaleWidth() * std::clamp(scaleX, 0.0, 1000.0));
}

void TKSCustomMemoView::RestoreExtra() { FontScaleWidth = savedFontScaleWidth_; }

int TKSCustomMemoView::PixelsToMM(int pixels) const { return toMMThousandths(pixels, ksutScreenPixels); }

int TKSCustomMemoView::AvailableWidth() const
{
    return spWidth() - 2 * pixelsOf(umGapLeft) - HorizontalFrameInset();
}

int TKSCustomMemoView::AvailableLength() const
{
    return spHeight() - 2 * pixelsOf(umGapTop) - VerticalFrameInset();
}

// ---------------------------------------------------------------- layout

TextLayoutSettings TKSCustomMemoView::LayoutSettings(bool laidOut) const
{
    TextLayoutSettings settings;
    settings.rotation = RotationType;
    settings.wordWrap = Flag(ksf::WordWrap);
    settings.wordBreak = Flag(ksf::WordBreak);
    settings.mangeTag = Flag(ksf::MangeTag);
    settings.designMode = Designing();
    settings.laidOut = laidOut;
    settings.lineSpacing = ClampedLineSpacing();
    settings.characterSpacing = ClampedCharacterSpacing();
    settings.font = Font.logical();
    settings.font.height = screenFontHeight(Font.size());
    return settings;
}

void TKSCustomMemoView::WrapMemo(bool laidOut) { WrapLines(Memo1, laidOut, {}); }

void TKSCustomMemoView::WrapLines(std::span<const std::string> source, bool laidOut, const LineWindow& window)
{
    TextMeasurer& measurer = MeasuringMeasurer();
    TextLayoutSettings settings = LayoutSettings(laidOut);

    if (ScaleFontType == ksstByWidth && !Designing()) {
        settings.available = AvailableWidth();
        if (settings.available > 9) {
            Font.setSize(fitFontSizeToWidth(source, settings, measurer, Font.size()));
            settings.font.height = screenFontHeight(Font.size());
        }
    }
    bool horizontal = RotationType == ksrtNone || RotationType == ksrt360;
    settings.available = horizontal ? AvailableWidth() : AvailableLength();
    if (horizontal && ClampedFontScaleWidth() > 0)
        settings.font.width = ClampedFontScaleWidth();
    settings.keepFrom = window.from;
    settings.keepCount = window.count;
    settings.countAll = window.countAll;
    layoutText(source, settings, measurer, layout_);
    WrappedLines = layout_.lines;
    firstLaidOutLine_ = layout_.firstLine;
    TextHeight = layout_.textHeight;
    LinePitch = layout_.linePitch;
}

void TKSCustomMemoView::ShrinkFontToHeight(bool laidOut) { ShrinkFontToHeight(Memo1, laidOut, {}); }

void TKSCustomMemoView::ShrinkFontToHeight(std::span<const std::string> source, bool laidOut, const LineWindow& window)
{
    const int available = std::abs(DrawRect.height() - 2 * pixelsOf(umGapTop));
    if (Font.size() < 5 || TextHeight <= available)
        return;
    // The text gets shorter with the size: halving between a size that is
    // too tall and 4 (what is left when even 5 is too tall) wraps the text a
    // dozen times at most, whatever size a damaged record asks for.
    int fitting = 4, tooTall = Font.size();
    while (tooTall - fitting > 1) {
        const int middle = fitting + (tooTall - fitting) / 2;
        Font.setSize(middle);
        WrapLines(source, laidOut, window);
        (TextHeight <= available ? fitting : tooTall) = middle;
    }
    Font.setSize(fitting);
    WrapLines(source, laidOut, window);
}

namespace {

void trimTrailingBlanks(std::vector<std::string>& lines)
{
    for (std::string& line : lines)
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
}

} // namespace

bool TKSCustomMemoView::HighlightActive()
{
    if (Highlight.Condition.empty() || !ParentReport || ParentReport->AppendBlanking())
        return false;
    try {
        values::Variant value = ParentReport->EvaluateExpression(*this, Highlight.Condition);
        return !value.isNull() && !value.isEmpty() && value.toDouble() != 0;
    } catch (const std::exception& error) {
        ParentReport->ReportError(error.what());  // the normal font and fill stay
        return false;
    }
}

int TKSCustomMemoView::CalcHeight()
{
    if (!Visible)
        return 0;
    BeginDraw();
    platform::ScopeExit endDraw([this, font = Font] {
        Font = font;
        EndDraw();
    });
    DrawMode = ksdmAll;
    CalcText();
    DrawMode = ksdmAfterCalcHeight;
    if (HighlightActive())
        Font = Highlight.Font;
    int height = 0;
    if (!Memo1.empty()) {
        WrapMemo(false);
        Memo1 = WrappedLines;
        if (Flag(ksf::WordWrap))
            trimTrailingBlanks(Memo1);
        height = PixelsToMM(2 * pixelsOf(umGapTop) + TextHeight + VerticalFrameInset());
    }
    CalculatedHeight = height;
    return height;
}

int TKSCustomMemoView::MinHeight()
{
    int lines = int(Memo1.size()) - (endsWithLaidOutMarker(Memo1) ? 1 : 0);
    MinimumHeight = PixelsToMM(lines * LinePitch) + PixelsToMM(2 * pixelsOf(umGapTop) + VerticalFrameInset());
    return MinimumHeight;
}

// ---------------------------------------------------------------- drawing

void TKSCustomMemoView::SetAutoWidth(graphics::Canvas& canvas)
{
    std::string text;
    for (std::size_t i = 0; i < Memo.size(); ++i) {
        if (i)
            text += "\r\n";
        text += Memo[i];
    }
    TextDrawSettings settings;
    settings.font = Font;
    settings.scaleX = ScaleX;
    settings.scaleY = ScaleY;
    settings.printing = DocMode() == ksdmPrinting;
    TextPainter painter(canvas, MeasuringMeasurer(), settings);
    canvas.selectFont(painter.outputFont(Font.size(), 0));
    canvas.setTextCharacterExtra(roundHalfEven(ClampedCharacterSpacing() * ScaleX));
    int measured = canvas.textExtent(text).cx;
    canvas.setTextCharacterExtra(0);
    SetspWidth(roundHalfEven(2 * pixelsOf(umGapLeft) + measured / ScaleX + HorizontalFrameInset()
                             - 2 * ClampedCharacterSpacing()));
}

void TKSCustomMemoView::DrawRuling(graphics::Canvas& canvas)
{
    graphics::Pen pen;
    pen.color = TopFrame.Color;
    pen.width = roundHalfEven(ScaleY);
    canvas.setPen(pen);
    int fontHeight = std::abs(canvas.logicalFont().height);
    int pitch = roundHalfEven(ClampedLineSpacing() * ScaleY) + fontHeight;
    if (pitch <= 0)
        return;
    int left = spLeft(), top = spTop(), width = spWidth(), height = spHeight();
    for (int k = 0; k < height / pitch; ++k) {
        int y = top + pixelsOf(umGapTop) + roundHalfEven(2 * ScaleY) + k * pitch + fontHeight;
        canvas.moveTo(left, y);
        canvas.lineTo(left + width - 1, y);
    }
}

void TKSCustomMemoView::DrawText(graphics::Canvas& canvas)
{
    TextDrawSettings settings;
    settings.drawRect = DrawRect;
    settings.gapLeft = pixelsOf(umGapLeft);
    settings.gapTop = pixelsOf(umGapTop);
    settings.scaleX = ScaleX;
    settings.scaleY = ScaleY;
    settings.font = Font;
    settings.fontScaleWidth = FontScaleWidth;
    settings.lineSpacing = ClampedLineSpacing();
    settings.characterSpacing = ClampedCharacterSpacing();
    settings.textHeight = TextHeight;
    settings.rotation = RotationType;
    settings.hAlign = HAlign;
    settings.vAlign = VAlign;
    settings.mangeTag = Flag(ksf::MangeTag);
    settings.rightToLeft = Flag(ksf::RightToLeft);
    settings.printing = DocMode() == ksdmPrinting;
    settings.measuring = Measuring;
    settings.displayBeginLine = DisplayBeginLine;
    settings.displayEndLine = DisplayEndLine;
    settings.lineOffset = Measuring ? 0 : firstLaidOutLine_;  // measuring walks whole texts
    TextExportHook hook;
    if (Exporting && ExportHook)
        hook = [this](int x, int y, std::string_view text) { ExportHook(DrawRect, x, y, text); };
    TextPainter painter(canvas, MeasuringMeasurer(), settings);
    LinesDrawn = painter.draw(Memo1, hook);
}

namespace {

// Texts shorter than this are laid out whole however little of them shows.
constexpr std::size_t kWindowedTextBytes = 16 * 1024;

bool longerThan(std::span<const std::string> lines, std::size_t bytes)
{
    std::size_t total = 0;
    for (const std::string& line : lines)
        if ((total += line.size() + 1) > bytes)
            return true;
    return false;
}

} // namespace

TKSCustomMemoView::LineWindow TKSCustomMemoView::VisibleLines(bool heightKnown) const
{
    // As the painter places horizontal lines (device pixels): the lines it
    // would draw, one more on either side.
    const int fontPart = roundHalfEven(std::abs(Font.height()) * ScaleY);
    const int pitch = fontPart + roundHalfEven(ClampedLineSpacing() * ScaleY);
    if (pitch <= 0 || (VAlign != ksvTop && !heightKnown))
        return {};
    const auto [L, T, R, B] = DrawRect;
    const int h = roundHalfEven(TextHeight * ScaleY);
    const int gapTop = pixelsOf(umGapTop);
    const long long top = VAlign == ksvTop ? T + gapTop : VAlign == ksvCenter ? T + (B - T - h - 1) / 2 : B - h - gapTop - 1;
    const long long reach = 2LL * std::max(fontPart, pitch) + 2;
    const long long firstShown = std::max(0LL, (T - reach - top) / pitch - 1);
    const long long lastShown = (B + reach - top) / pitch + 1;
    LineWindow window;
    const long long start = DisplayBeginLine >= 0 && DisplayEndLine >= 0 ? DisplayBeginLine : 0;
    if (lastShown < firstShown)
        window.count = 0;
    else {
        window.from = std::size_t(start + firstShown);
        window.count = std::size_t(lastShown - firstShown + 1);
    }
    window.countAll = false;
    return window;
}

void TKSCustomMemoView::Draw(graphics::Canvas& canvas)
{
    Canvas = &canvas;
    Measuring = false;
    if (Flag(ksf::AutoWidth) && !Designing())
        SetAutoWidth(canvas);
    AlignInBand(&canvas);
    firstLaidOutLine_ = 0;
    if (Memo.empty()) {
        Memo1.clear();
    } else {
        const bool laidOut = endsWithLaidOutMarker(Memo);
        const std::span<const std::string> source(Memo.data(), Memo.size() - (laidOut ? 1 : 0));
        const double scaleX = ScaleX, scaleY = ScaleY;
        const bool running = DocMode() == ksdmPrinting || DocMode() == ksdmPreviewing;
        const bool shrinks = running && ScaleFontType == ksstByHeight;
        // Lines the rectangle cuts off are never laid out: a text of millions
        // of lines costs what shows. Lines that are exported or designed stay
        // whole, and so do short texts: finding the window places the object
        // twice more, which costs a list's one-line cells more than it saves.
        const bool clipped =
            RotationType == ksrtNone && !Exporting && !Designing() && longerThan(source, kWindowedTextBytes);
        const bool needsHeight = !clipped || shrinks || VAlign != ksvTop;
        const LineWindow counted{0, needsHeight && clipped ? 0 : SIZE_MAX, true};
        ScaleX = ScaleY = 1.0;
        BeginDraw();
        if (needsHeight) {
            WrapLines(source, laidOut, counted);
            if (shrinks)
                ShrinkFontToHeight(source, laidOut, counted);
        }
        EndDraw();
        ScaleX = scaleX;
        ScaleY = scaleY;
        if (clipped) {
            BeginDraw();
            const LineWindow window = VisibleLines(needsHeight);
            EndDraw();
            const int textHeight = TextHeight;
            ScaleX = ScaleY = 1.0;
            BeginDraw();
            WrapLines(source, laidOut, window);
            EndDraw();
            ScaleX = scaleX;
            ScaleY = scaleY;
            if (needsHeight)
                TextHeight = textHeight;  // of the whole text, which places it
        }
        if (endsWithLaidOutMarker(WrappedLines))
            WrappedLines.pop_back();
        Memo1 = WrappedLines;
    }
    BeginDraw();
    ShowBackground();
    ShowFrame();
    if (Flag(ksf::Underlines)) {
        TextDrawSettings settings;
        settings.font = Font;
        settings.scaleY = ScaleY;
        settings.printing = DocMode() == ksdmPrinting;
        canvas.selectFont(TextPainter(canvas, MeasuringMeasurer(), settings).outputFont(Font.size(), 0));
        DrawRuling(canvas);
    }
    if (!Memo1.empty())
        DrawText(canvas);
    canvas.setTextCharacterExtra(0);
    EndDraw();
}

void TKSCustomMemoView::ExportData()
{
    Exporting = true;
    platform::ScopeExit exported([this] { Exporting = false; });
    Draw(MeasuringCanvas());
}

// ---------------------------------------------------------------- placing

bool TKSCustomMemoView::MergesWithPrevious() const
{
    bool blanking = ParentReport && ParentReport->AppendBlanking();
    int pageNo = CurrentPageNo ? CurrentPageNo() : 0;
    return !(blanking && !Flag(ksf::PrintAtAppendBlank)) && RepeatedOptions.SuppressRepeated
        && RepeatedOptions.MergeRepeated && pageNo == LastPageNo && joinLines(Memo1) == LastValue
        && (!MasterMemo || !MasterMemo->ValueChanged);
}

// A merged repeat grows the record of its first copy instead of adding one:
// that record, already followed by the records of other objects, is written
// again over itself with the height that spans the copies. This is safe only
// while the new record has exactly the old one's length; it differs only in
// fixed-width numbers (top, height) when it is written with the first copy's
// text, font and fill - a highlight that switched since may have swapped in a
// font whose name has another length, so the first copy's font is used. The
// length is checked before anything is overwritten; should it still differ,
// the copy is written as a record of its own (false).
bool TKSCustomMemoView::RewriteMergedRecord(streams::Stream& s)
{
    const std::int64_t position = s.position();
    const int height = umHeight, top = umTop;
    const graphics::Font font = Font;
    const graphics::Color fill = FillColor;
    platform::ScopeExit restore([&] {
        umHeight = height;
        umTop = top;
        Font = font;
        FillColor = fill;
    });
    umHeight = height + top - MergeTop;
    umTop = MergeTop;
    Font = MergeFont;
    FillColor = MergeFill;
    const std::vector<std::string> lines = Memo1;
    Memo1 = splitLines(LastPrintedText);
    // End positions inside a record are absolute but of fixed width, so a
    // copy written elsewhere has the same length as one written in place.
    streams::MemoryStream trial;
    WriteObjectRecord(trial);
    if (trial.size() != MergeRecordEnd - MergeStreamPos) {
        Memo1 = lines;
        return false;
    }
    s.seek(MergeStreamPos);
    WriteObjectRecord(s);
    s.seek(position);
    return true;
}

void TKSCustomMemoView::PlaceOnEndPage(streams::Stream& s)
{
    Measuring = true;
    graphics::Canvas& measuring = MeasuringCanvas();
    AlignInBand(&measuring);
    bool scripted = ParentReport != nullptr;  // a report may always have bound handlers
    if (Visible || OnBeforePrint || scripted)
        CalcText();
    if (!Visible) {
        DrawMode = ksdmAll;
        Measuring = false;
        return;
    }
    graphics::Font savedFont = Font;
    graphics::Color savedFill = FillColor;
    struct Restore {
        TKSCustomMemoView& view;
        graphics::Font font;
        graphics::Color fill;
        ~Restore()
        {
            view.Font = font;
            view.FillColor = fill;
            view.DrawMode = ksdmAll;
            view.Measuring = false;
        }
    } restore{*this, savedFont, savedFill};
    if (HighlightActive()) {
        Font = Highlight.Font;
        FillColor = Highlight.Color;
    }
    if (DrawMode == ksdmPart) {
        BeginDraw();
        if (Flag(ksf::WordWrap))
            trimTrailingBlanks(Memo1);
        std::vector<std::string> lines = Memo1;
        if (endsWithLaidOutMarker(lines))
            lines.pop_back();
        std::swap(Memo1, lines);
        DrawText(measuring);
        std::swap(Memo1, lines);
        WrappedLines = Memo1;
        if (LinesDrawn < int(Memo1.size()))
            Memo1.resize(std::size_t(LinesDrawn));
        EndDraw();
    }
    // Only repeated values compare texts: a field of megabytes is not joined for nothing.
    const std::string text = RepeatedOptions.SuppressRepeated ? joinLines(Memo1) : std::string();
    bool repeat = false;
    if (RepeatedOptions.SuppressRepeated && !RepeatedOptions.MergeRepeated && text == LastValue) {
        Memo1.clear();
        repeat = true;
    }
    if (MergesWithPrevious() && RewriteMergedRecord(s)) {
        ValueChanged = false;
    } else {
        ValueChanged = true;
        MergeStreamPos = s.position();
        MergeTop = umTop;
        WriteObjectRecord(s);
        MergeRecordEnd = s.position();
        MergeFont = Font;
        MergeFill = FillColor;
        if (RepeatedOptions.SuppressRepeated && !repeat) {
            LastValue = text;
            LastPrintedText = text;
            LastPageNo = CurrentPageNo ? CurrentPageNo() : 0;
        }
    }
    if (DrawMode == ksdmPart) {
        std::size_t drawn = std::min(WrappedLines.size(), std::size_t(std::max(LinesDrawn, 0)));
        Memo1.assign(WrappedLines.begin() + std::ptrdiff_t(drawn), WrappedLines.end());
    }
}
