// TKSView, TKSFrameLine, TKSHighlight: construction, published properties,
// named values for the script, pixel geometry, pages and automatic names.
#include "objects/view.h"

#include "objects/custompage.h"
#include "streams/units.h"
#include "values/textutil.h"

#include <charconv>

using objectmodel::ClassInfo;
using values::Variant;

// Function-local static, so the type is built once on first use and every later call returns the
// same object; the names are listed in the order of their values.
const objectmodel::EnumType& brushStyleType()
{
    static const objectmodel::EnumType t("TBrushStyle", {"bsSolid", "bsClear", "bsHorizontal", "bsVertical",
                                                      "bsFDiagonal", "bsBDiagonal", "bsCross", "bsDiagCross"});
    return t;
}

const objectmodel::EnumType& penStyleType()
{
    static const objectmodel::EnumType t("TPenStyle", {"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot",
                                                    "psClear", "psInsideFrame"});
    return t;
}

const objectmodel::EnumType& bandAlignType()
{
    static const objectmodel::EnumType t("TKSBandAlign",
                                      {"ksbaNone", "ksbaLeft", "ksbaRight", "ksbaBottom", "ksbaTop", "ksbaCenter"});
    return t;
}

// --- TKSFrameLine ------------------------------------------------------------

const ClassInfo& TKSFrameLine::staticClassInfo()
{
    // Color is published as an int typed TColor, and Width goes through Width/SetWidth so it reads
    // and writes in the owning view's published unit rather than in micrometres.
    static const ClassInfo info = ClassInfo::define<TKSFrameLine>("TKSFrameLine", &objectmodel::Persistent::staticClassInfo())
        .prop("Visible", &TKSFrameLine::Visible)
        .enumeration("Style", penStyleType(), &TKSFrameLine::Style)
        .prop("Color", [](const TKSFrameLine& f) { return static_cast<int>(f.Color); },
              [](TKSFrameLine& f, int c) { f.Color = c; }).type("TColor")
        .prop("Width", &TKSFrameLine::Width, &TKSFrameLine::SetWidth)
        .prop("DoubleFrame", &TKSFrameLine::DoubleFrame);
    return info;
}

// With an owning view this is the view's published unit (the design unit while designing, else
// screen pixels); a frame line with no view converts straight to screen pixels.
double TKSFrameLine::Width() const { return View ? View->ToPublished(umWidth) : fromMMThousandths(umWidth, ksutScreenPixels); }

void TKSFrameLine::SetWidth(double value)
{
    // Only the path through the view clamps to TKSView::kMaxLength; a frame line with no view
    // stores the converted value as it is.
    umWidth = View ? View->FromPublished(value) : toMMThousandths(value, ksutScreenPixels);
}

void TKSFrameLine::assign(const objectmodel::Persistent& source)
{
    // A source that is not a frame line falls through to the base assign. View is never copied, so
    // the line stays with its own owner.
    auto* other = dynamic_cast<const TKSFrameLine*>(&source);
    if (!other)
        return objectmodel::Persistent::assign(source);
    Visible = other->Visible;
    Style = other->Style;
    Color = other->Color;
    umWidth = other->umWidth;
    DoubleFrame = other->DoubleFrame;
}

// --- TKSHighlight ------------------------------------------------------------

const ClassInfo& TKSHighlight::staticClassInfo()
{
    static const ClassInfo info = ClassInfo::define<TKSHighlight>("TKSHighlight", &objectmodel::Persistent::staticClassInfo())
        .prop("Color", [](const TKSHighlight& h) { return static_cast<int>(h.Color); },
              [](TKSHighlight& h, int c) { h.Color = c; }).type("TColor")
        .prop("Condition", &TKSHighlight::Condition);
    return info;
}

// Highlights start with a black bold font; Color keeps its default of clNone.
TKSHighlight::TKSHighlight()
{
    Font.setColor(graphics::clBlack);
    Font.setStyle(graphics::fsBold);
}

void TKSHighlight::assign(const objectmodel::Persistent& source)
{
    auto* other = dynamic_cast<const TKSHighlight*>(&source);
    if (!other)
        return objectmodel::Persistent::assign(source);
    // Condition is left unchanged.
    Font.assign(other->Font);
    Color = other->Color;
}

// --- TKSView -------------------------------------------------------------------

namespace {

// The set of TKSRestriction (bit n: element n).
const objectmodel::SetType& restrictionsType()
{
    // The element order matches the bit values of TKSRestriction: ksrtDontModify = 1 is bit 0
    // (element 0), and ksrtDontEditMemo = 16 is bit 4 (element 4).
    static const objectmodel::EnumType element(
        "TKSRestriction", {"ksrtDontModify", "ksrtDontSize", "ksrtDontMove", "ksrtDontDelete", "ksrtDontEditMemo"});
    static const objectmodel::SetType set{"TKSRestrictions", &element};
    return set;
}

} // namespace

const ClassInfo& TKSView::staticClassInfo()
{
    // The Memo getter needs const_cast because MemoObject is non-const. The setter passes on
    // whatever dynamic_cast gives. Restrictions is published as an int set and truncated to 8 bits
    // on write.
    static const ClassInfo info = ClassInfo::define<TKSView>("TKSView", &TKSCustomView::staticClassInfo())
        .object("Memo", objectmodel::Strings::staticClassInfo(),
                [](const TKSView& v) -> objectmodel::Object* { return const_cast<TKSView&>(v).MemoObject(); },
                [](TKSView& v, objectmodel::Object* lines) {
                    v.SetMemoObject(dynamic_cast<const objectmodel::Strings*>(lines));
                })
        .set("Restrictions", restrictionsType(), [](const TKSView& v) { return static_cast<int>(v.Restrictions); },
             [](TKSView& v, int r) { v.Restrictions = static_cast<std::uint8_t>(r); });
    return info;
}

TKSView::TKSView() = default;
TKSView::~TKSView() = default;

// Any side other than 0, 1 or 2, including negative values, returns BottomFrame.
TKSFrameLine& TKSView::Frame(int side)
{
    switch (side) {
    case 0: return LeftFrame;
    case 1: return TopFrame;
    case 2: return RightFrame;
    default: return BottomFrame;
    }
}

// Notifies only after the base class has stored the name.
void TKSView::SetName(std::string name)
{
    TKSCustomView::SetName(std::move(name));
    NotifyChanged();
}

// Without a report a view counts as running: it is being drawn or placed by a caller.
int TKSView::DocMode() const { return ParentReport ? ParentReport->DocMode() : ksdmPreviewing; }

namespace {

// Drops the last two characters of the joined text; text shorter than two characters, such as that
// of an empty list, is returned unchanged.
std::string joinedWithoutLastBreak(const std::vector<std::string>& lines)
{
    std::string text = joinLines(lines);
    if (text.size() >= 2)
        text.resize(text.size() - 2);
    return text;
}

// These conversions do not clamp; the callers below apply ClampedLength.
int pixels(int mm) { return toScreenPixels(mm, ksutMMThousandths); }
int fromPixels(int px) { return toMMThousandths(px, ksutScreenPixels); }

} // namespace

int TKSView::spLeft() const { return pixels(umLeft); }
int TKSView::spTop() const { return pixels(umTop); }
int TKSView::spWidth() const { return pixels(umWidth); }
int TKSView::spHeight() const { return pixels(umHeight); }
// Unlike SetLeft and the other published setters, the pixel setters ignore Restrictions; they only
// clamp to plus or minus kMaxLength.
void TKSView::SetspLeft(int px) { umLeft = ClampedLength(fromPixels(px)); }
void TKSView::SetspTop(int px) { umTop = ClampedLength(fromPixels(px)); }
void TKSView::SetspWidth(int px) { umWidth = ClampedLength(fromPixels(px)); }
void TKSView::SetspHeight(int px) { umHeight = ClampedLength(fromPixels(px)); }

double TKSView::ToPublished(int mm) const
{
    // Without a report, DocMode is previewing, so the unit is screen pixels either way.
    TKSUnitType unit = ParentReport && Designing() ? designUnit() : ksutScreenPixels;
    return fromMMThousandths(mm, unit);
}

int TKSView::FromPublished(double value) const
{
    TKSUnitType unit = ParentReport && Designing() ? designUnit() : ksutScreenPixels;
    return ClampedLength(toMMThousandths(value, unit));
}

namespace {
// Refuses only when a report's designer switch is on. Example: with Restrictions = ksrtDontMove
// (4), SetLeft is refused and SetWidth is allowed; with ksrtDontModify (1), both are refused.
bool refused(const TKSView& v, std::uint8_t restriction)
{
    return v.ParentReport && v.ParentReport->DesignerOn() && (v.Restrictions & (ksrtDontModify | restriction));
}
} // namespace

double TKSView::Left() const { return ToPublished(umLeft); }
double TKSView::Top() const { return ToPublished(umTop); }
double TKSView::Width() const { return ToPublished(umWidth); }
double TKSView::Height() const { return ToPublished(umHeight); }
double TKSView::GapLeft() const { return ToPublished(umGapLeft); }
double TKSView::GapTop() const { return ToPublished(umGapTop); }
void TKSView::SetGapLeft(double value) { umGapLeft = FromPublished(value); }
void TKSView::SetGapTop(double value) { umGapTop = FromPublished(value); }

void TKSView::SetLeft(double value)
{
    // A refused write is dropped silently; the stored value stays.
    if (!refused(*this, ksrtDontMove))
        umLeft = FromPublished(value);
}

void TKSView::SetTop(double value)
{
    if (!refused(*this, ksrtDontMove))
        umTop = FromPublished(value);
}

void TKSView::SetWidth(double value)
{
    if (!refused(*this, ksrtDontSize))
        umWidth = FromPublished(value);
}

void TKSView::SetHeight(double value)
{
    if (!refused(*this, ksrtDontSize))
        umHeight = FromPublished(value);
}

// Only the first working line counts. An empty Memo1 gives "" for text values and 0 otherwise. A
// non-text view whose line is empty once 01 bytes are removed also gives 0; any other line is
// returned as a string, and the As* names convert it.
Variant TKSView::ViewValue() const
{
    if (Memo1.empty())
        return IsTextValue ? Variant(std::string()) : Variant(0);
    std::string line = Memo1.front();
    std::erase(line, '\x01');
    if (!IsTextValue && line.empty())
        return Variant(0);
    return Variant(std::move(line));
}

bool TKSView::GetPropValue(std::string_view name, const TKSPropArgs& args, Variant& value)
{
    // Names are matched exactly, so callers pass them in upper case. Each handled name returns
    // true; any other name goes to the base class.
    if (name == "MEMO") {
        value = joinedWithoutLastBreak(Memo);
    } else if (name == "MEMO1") {
        value = joinedWithoutLastBreak(Memo1);
    } else if (name == "ASSTRING" || name == "TEXT") {
        value = joinedWithoutLastBreak(Memo1);
    } else if (name == "VALUE" || name == "CALCVALUE") {
        value = ViewValue();
    } else if (name == "ASFLOAT" || name == "ASNUMBER" || name == "ASDATE" || name == "ASTIME" || name == "ASDATETIME") {
        // All date and time names share the floating-point conversion.
        value = ViewValue().toDouble();
    } else if (name == "ASINTEGER") {
        value = ViewValue().toInteger();
    } else if (name == "ASBOOLEAN") {
        value = ViewValue().toBool();
    } else if (name == "SPLEFT" || name == "SPTOP" || name == "SPWIDTH" || name == "SPHEIGHT") {
        value = name == "SPLEFT" ? spLeft() : name == "SPTOP" ? spTop() : name == "SPWIDTH" ? spWidth() : spHeight();
    } else if (name == "SETSPBOUNDS") {
        void (TKSView::*setters[])(int) = {&TKSView::SetspLeft, &TKSView::SetspTop, &TKSView::SetspWidth,
                                           &TKSView::SetspHeight};
        // Arguments map in order to left, top, width and height. Fewer than four set only the
        // first ones, and any beyond four are ignored; for example, two arguments move the view
        // and leave its size as it was.
        for (std::size_t i = 0; i < args.size() && i < 4; ++i)
            (this->*setters[i])(args[i].toInteger());
        value = Variant();
    } else if (name == "SETFRAMEVISIBLE") {
        // With no argument every frame side is hidden.
        bool on = !args.empty() && args[0].toBool();
        for (int side = 0; side < 4; ++side)
            Frame(side).Visible = on;
        value = Variant();
    } else {
        return TKSCustomView::GetPropValue(name, args, value);
    }
    return true;
}

bool TKSView::SetPropValue(std::string_view name, const Variant& value)
{
    // Every typed name writes the design text Memo, while reading ASSTRING or TEXT gives the
    // working text Memo1; only MEMO1 writes Memo1.
    if (name == "MEMO" || name == "ASSTRING" || name == "TEXT" || name == "ASFLOAT" || name == "ASNUMBER"
        || name == "ASDATE" || name == "ASTIME" || name == "ASDATETIME" || name == "ASINTEGER" || name == "ASBOOLEAN") {
        Memo = splitLines(value.toString());
    } else if (name == "MEMO1") {
        Memo1 = splitLines(value.toString());
    } else if (name == "SPLEFT") {
        SetspLeft(value.toInteger());
    } else if (name == "SPTOP") {
        SetspTop(value.toInteger());
    } else if (name == "SPWIDTH") {
        SetspWidth(value.toInteger());
    } else if (name == "SPHEIGHT") {
        SetspHeight(value.toInteger());
    } else {
        return TKSCustomView::SetPropValue(name, value);
    }
    return true;
}

objectmodel::Object* TKSView::GetPropObject(std::string_view name)
{
    if (name == "PARENTPAGE")
        return ParentPage;
    return TKSCustomView::GetPropObject(name);
}

// Setting the page it already has does nothing.
void TKSView::SetParentPage(TKSCustomPage* page)
{
    if (page == ParentPage)
        return;
    // A view on no page is adopted: its creator hands over ownership with this call.
    std::unique_ptr<TKSView> self = ParentPage ? ParentPage->RemoveObject(this) : std::unique_ptr<TKSView>(this);
    if (!page) {
        (void)self.release();  // detached: the caller owns it again
        return;
    }
    page->AddObject(std::move(self));
    // The report is taken from the new page after the page owns the view.
    ParentReport = page->ParentReport;
    if (AutoName && !PreparedForm)
        SetAutoName();
}

// Names are checked against the whole report when there is one, else against the page; with
// neither, the first candidate wins. The view's own current name counts as taken if the lookup
// finds it. Example: View1 and View2 exist, so the view becomes View3.
void TKSView::SetAutoName()
{
    auto taken = [this](const std::string& name) {
        if (ParentReport)
            return ParentReport->FindObject(name) != nullptr;
        return ParentPage && ParentPage->FindObject(name) != nullptr;
    };
    for (int n = 1;; ++n) {
        std::string name = BaseName + std::to_string(n);
        if (!taken(name)) {
            TKSCustomView::SetName(std::move(name));
            break;
        }
    }
    NotifyChanged();
}

void TKSView::AssignView(TKSView& source)
{
    ObjectType = source.ObjectType;
    // Both flags are cleared before saving, so the data is copied in the non-prepared form; the
    // source keeps its cleared flag afterwards.
    source.PreparedForm = false;
    PreparedForm = false;
    streams::MemoryStream buffer;
    source.SaveToStream(buffer);
    buffer.seek(0);
    // Loading replaces this view's stored data with the source's, and the name is copied after
    // that, so the two views end up with the same name.
    LoadFromStream(buffer);
    SetName(source.Name());
}

// The argument is ignored; the region is the view's pixel rectangle.
graphics::Region TKSView::GetClipRgn(bool) const { return graphics::Region(spLeft(), spTop(), spWidth(), spHeight()); }

double TKSView::FramePixels(int side) const
{
    // const_cast only reaches the non-const Frame accessor; nothing is modified.
    return fromMMThousandths(const_cast<TKSView*>(this)->Frame(side).umWidth, ksutScreenPixels);
}

// Hidden sides take no space. Example: a frame 2 pixels wide gives round(1) = 1, and a double
// frame adds round(4) = 4, for an inset of 5.
int TKSView::FrameInset(int side) const
{
    const TKSFrameLine& f = const_cast<TKSView*>(this)->Frame(side);
    if (!f.Visible)
        return 0;
    double w = FramePixels(side);
    int inset = roundHalfEven(w / 2);
    if (f.DoubleFrame)
        inset += roundHalfEven(2 * w);
    return inset;
}
