// The sheet's QR code: encoded once to learn its module count, sized at the
// module the reading distance asks for, placed inside the upper frame at its
// right, and put on the template (with the text lines narrowed) while a
// sheet is prepared.
#include "stickercode.h"

#include "core/report.h"
#include "objects/barcode.h"
#include "objects/custompage.h"
#include "objects/memo.h"
#include "values/textutil.h"

#include <memory>

namespace {

// The upper frame is drawn by two horizontal lines; the text lines in it all
// end where the advertisement ends.
constexpr const char* kFrameTop = "Shape1";
constexpr const char* kFrameBottom = "Shape2";
constexpr const char* kTextLine = "Memo1";

// The inside of the frame, from below its top line to its bottom line, and
// the right end of its text lines.
struct Frame {
    int top = 0, bottom = 0, right = 0;
};

std::optional<Frame> frameOf(TKSReport& report)
{
    const TKSView* top = report.FindObject(kFrameTop);
    const TKSView* bottom = report.FindObject(kFrameBottom);
    const TKSView* text = report.FindObject(kTextLine);
    if (!top || !bottom || !text)
        return std::nullopt;
    return Frame{top->umTop + top->umHeight, bottom->umTop, text->umLeft + text->umWidth};
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool overlaps(const TKSView& view, const StickerCode& code)
{
    return view.umTop < code.top + code.side && code.top < view.umTop + view.umHeight && view.umLeft < code.left
           && view.umLeft + view.umWidth > code.left;
}

} // namespace

// ASCII blanks never occur inside a GBK character, so the bytes can be cut.
// Line breaks become CR LF: the code object joins its lines so, and the
// planned symbol must be the printed one.
std::string CodeText(const std::string& typed)
{
    std::size_t begin = 0, end = typed.size();
    while (begin < end && isBlank(typed[begin]))
        ++begin;
    while (end > begin && isBlank(typed[end - 1]))
        --end;
    const std::vector<std::string> lines = splitLines(std::string_view(typed).substr(begin, end - begin));
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += (i ? "\r\n" : "") + lines[i];
    return text;
}

std::optional<StickerCode> PlanStickerCode(TKSReport& report, const std::string& typed)
{
    StickerCode code;
    code.text = CodeText(typed);
    if (code.text.empty())
        return StickerCode{};
    const std::optional<Frame> frame = frameOf(report);
    if (!frame)
        return std::nullopt;
    try {
        const TKSBarSymbol symbol = EncodeBarCode({ksbcQRCode, kCodeLevel, kCodeQuietModules, false}, code.text);
        code.modules = static_cast<int>(symbol.modules.size());
    } catch (const EKSBarCodeError&) {
        return std::nullopt;  // more than any QR code of this level carries
    }
    code.side = (code.modules + 2 * kCodeQuietModules) * kCodeModuleMicrons;
    if (code.side > frame->bottom - frame->top)
        return std::nullopt;
    code.left = frame->right - code.side;
    code.top = frame->top + (frame->bottom - frame->top - code.side) / 2;
    return code;
}

StickerCodeScope::StickerCodeScope(TKSReport& report, const StickerCode& code) : report_(report)
{
    if (!code.Present())
        return;
    TKSView* anchor = report.FindObject(kTextLine);
    if (!anchor || !anchor->ParentPage)
        return;
    TKSCustomPage& page = *anchor->ParentPage;
    for (TKSView* view : page.Objects()) {
        if (dynamic_cast<TKSCustomMemoView*>(view) && overlaps(*view, code)) {
            widths_.emplace_back(view->Name(), view->umWidth);
            view->umWidth = code.left - view->umLeft;
        }
    }
    auto made = std::make_unique<TKSBarCodeView>();
    made->AutoName = false;
    made->SetName(kCodeObjectName);
    TKSBarCodeView& view = page.Adopt(std::move(made));
    view.Symbology = ksbcQRCode;
    view.QRLevel = kCodeLevel;
    view.QuietZone = kCodeQuietModules;
    view.ShowText = false;
    // The typed text is data, not a template text: brackets in a link are not expressions.
    view.SetFlag(ksf::TextOnly, true);
    view.Memo = splitLines(code.text);
    view.umLeft = code.left;
    view.umTop = code.top;
    view.umWidth = view.umHeight = code.side;
    placed_ = true;
}

StickerCodeScope::~StickerCodeScope()
{
    if (placed_) {
        if (TKSView* view = report_.FindObject(kCodeObjectName); view && view->ParentPage)
            (void)view->ParentPage->RemoveObject(view);
    }
    for (const auto& [name, width] : widths_)
        if (TKSView* view = report_.FindObject(name))
            view->umWidth = width;
}
