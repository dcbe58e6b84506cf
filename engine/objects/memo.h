// The text objects TKSCustomMemoView and TKSMemoView: fields, stream part, expansion
// of the design text, measuring for stretching, drawing and placing on prepared pages.
#pragma once

#include <algorithm>

#include "graphics/font.h"
#include "objects/memo_types.h"
#include "objects/textlayout.h"
#include "objects/view.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

// Repeated-value handling of a text object.
class TKSRepeatedOptions : public objectmodel::Persistent {
public:
    TK_CLASS_INFO
    std::string MasterMemoView;
    bool SuppressRepeated = false;
    bool MergeRepeated = false;
    bool MergeStretchedHeight = false;

    void assign(const objectmodel::Persistent& source) override;
};

// Room for text inside a text object's drawing rectangle, and what a text
// takes of it, in pixels at 96 pixels per inch: along the lines (the width;
// the height for text turned by 90 or 270 degrees) and across them.
struct TKSTextRoom {
    int Along = 0;
    int Across = 0;
};
struct TKSTextExtent {
    int Lines = 0;   // lines after the layout
    int Along = 0;   // the longest line, as wide as it is drawn on every device
    int Across = 0;  // lines x pitch - line spacing
};

class TKSCustomMemoView : public TKSStretcheableView {
public:
    TK_CLASS_INFO
    static constexpr int kStreamVersion = 3;

    TKSCustomMemoView();

    int DisplayBeginLine = -1;
    int DisplayEndLine = -1;
    TKSCustomMemoView* MasterMemo = nullptr;  // resolved by Prepare; not owned
    std::vector<std::string> WrappedLines;
    graphics::Font Font;
    TKSHighlight Highlight;
    int LineSpacing = 2;
    int CharacterSpacing = 0;
    // The spacings as layout uses them: stored values are kept as read, but
    // no text is laid out with more than this many pixels between lines or
    // characters, so damaged values cannot overflow the arithmetic.
    static constexpr int kMaxSpacing = 10000;
    int ClampedLineSpacing() const { return std::clamp(LineSpacing, -kMaxSpacing, kMaxSpacing); }
    int ClampedCharacterSpacing() const { return std::clamp(CharacterSpacing, -kMaxSpacing, kMaxSpacing); }
    TKSRotationType RotationType = ksrtNone;
    TKSScaleFontType ScaleFontType = ksstNone;
    TKSRepeatedOptions RepeatedOptions;
    TKSHAlign HAlign = kshLeft;
    TKSVAlign VAlign = ksvTop;
    // Average character width in pixels (0: the font's own). Values outside
    // 0 .. kMaxFontScaleWidth are taken as the nearest end, when read and
    // when applied (a script may set any number).
    int FontScaleWidth = 0;
    static constexpr int kMaxFontScaleWidth = 4096;
    int ClampedFontScaleWidth() const { return std::clamp(FontScaleWidth, 0, kMaxFontScaleWidth); }
    std::string LastValue;
    std::string LastPrintedText;
    int LastPageNo = -1;
    bool ValueChanged = false;
    int TextHeight = 0;
    std::int64_t MergeStreamPos = 0;
    int MergeTop = 0;
    // The record a merge rewrites: where it ends and the font and fill it was
    // written with (see PlaceOnEndPage).
    std::int64_t MergeRecordEnd = 0;
    graphics::Font MergeFont;
    graphics::Color MergeFill = 0;
    int LinesDrawn = 0;
    int LinePitch = 0;
    bool Measuring = false;
    bool Exporting = false;

    // Setting copies the given object.
    void SetFont(const graphics::Font& font) { Font.assign(font); }
    // Font as the published "TFont" object.
    objectmodel::FontObject* FontObject() { return fontMirror_.get(Font); }
    void SetFontObject(const objectmodel::FontObject* font) { fontMirror_.set(Font, font); }
    void SetRepeatedOptions(const TKSRepeatedOptions& options) { RepeatedOptions.assign(options); }
    // Also derives the format record.
    void SetDisplayFormat(std::string text);

    // --- Virtual operations
    bool GetPropValue(std::string_view name, const TKSPropArgs& args, values::Variant& value) override;
    bool SetPropValue(std::string_view name, const values::Variant& value) override;
    void Prepare() override;
    void LoadFromStream(streams::Stream& s) override;
    void SaveToStream(streams::Stream& s) override;
    void Draw(graphics::Canvas& canvas) override;
    void PlaceOnEndPage(streams::Stream& s) override;
    void GetBlob() override;
    void ExportData() override;
    virtual int CalcHeight();
    virtual int MinHeight();
    virtual void CalcText();
    virtual void ExpandMemo();

    // Lines of a layout to keep (see TextLayoutSettings): all by default.
    struct LineWindow {
        std::size_t from = 0;
        std::size_t count = SIZE_MAX;
        bool countAll = true;
    };
    // Line layout of Memo1 into WrappedLines, TextHeight and LinePitch on the
    // measuring canvas; laidOut: Memo1 carried the marker line (already removed).
    void WrapMemo(bool laidOut);
    // The same of any lines, keeping only the window's lines in WrappedLines
    // (TextHeight counts the lines the layout went through).
    void WrapLines(std::span<const std::string> source, bool laidOut, const LineWindow& window);
    // ksstByHeight: the largest size from the current one down to 5 at which
    // the wrapped text fits DrawRect's height (4 when none does), wrapped.
    void ShrinkFontToHeight(bool laidOut);
    void ShrinkFontToHeight(std::span<const std::string> source, bool laidOut, const LineWindow& window);

    // The room inside the drawing rectangle: gaps and frame lines taken off.
    TKSTextRoom TextRoom() const;
    // How a text lays out at a point size with the given layout options
    // (ksf::WordWrap, WordBreak, MangeTag) in place of the object's own,
    // measured as drawing fits its lines; the object is left unchanged.
    // Lines drawn character by character (ksrt180, ksrt360) are measured as
    // whole lines.
    TKSTextExtent MeasureText(const std::vector<std::string>& text, int pointSize, std::uint32_t layoutFlags) const;

    // The report's prepared-page number for merging (no report: 0).
    std::function<int()> CurrentPageNo;
    // Receives the drawn lines while exporting.
    std::function<void(const graphics::Rect&, int x, int y, std::string_view text)> ExportHook;

protected:
    std::string ExpressionValueText(std::string_view expression) override;
    void MakeFontHeightNegative() override;
    void ScaleExtra(double scaleX) override;
    void RestoreExtra() override;

private:
    // The layout options of the object at 96 pixels per inch.
    TextLayoutSettings LayoutSettings(bool laidOut) const;
    int AvailableWidth() const;
    int AvailableLength() const;
    bool HighlightActive();
    bool MergesWithPrevious() const;
    bool RewriteMergedRecord(streams::Stream& s);
    void DrawText(graphics::Canvas& canvas);
    // The lines of a horizontal layout that can reach DrawRect when drawn:
    // what Draw keeps of a text of any length.
    LineWindow VisibleLines(bool heightKnown) const;
    std::size_t firstLaidOutLine_ = 0;  // the number of WrappedLines' first line in its layout
    void DrawRuling(graphics::Canvas& canvas);
    void SetAutoWidth(graphics::Canvas& canvas);
    int PixelsToMM(int pixels) const;

    int savedFontScaleWidth_ = 0;
    TextLayoutResult layout_;

private:
    TKSFontMirror fontMirror_;
};

class TKSMemoView : public TKSCustomMemoView {
public:
    TK_CLASS_INFO
};

// The 8 x 8 canvas at 96 pixels per inch all text is laid out on, with its width
// cache. One per thread, created on first use; tests may put another in its place.
graphics::Canvas& MeasuringCanvas();
TextMeasurer& MeasuringMeasurer();
void SetMeasuringCanvas(graphics::Canvas* canvas);  // null: back to the built-in one

// Enumeration types of the published text-object properties.
const objectmodel::EnumType& rotationTypeType();
const objectmodel::EnumType& scaleFontTypeType();

// Registers TKSMemoView with the object factory for type code 0.
void RegisterMemoView();
