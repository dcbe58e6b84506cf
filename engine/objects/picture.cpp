// TKSPictureView: stream part, placing (files and binary fields) and drawing.
#include "objects/picture.h"

#include "graphics/draw_graphic.h"
#include "graphics/picture_record.h"
#include "platform/uitexts.h"
#include "streams/streamio.h"
#include "streams/units.h"


using objectmodel::ClassInfo;

namespace {
const objectmodel::EnumType& pictureSourceType()
{
    static const objectmodel::EnumType t("TKSPictureSource", {"kspsPicture", "kspsFileName"});
    return t;
}
const objectmodel::EnumType& blobTypeType()
{
    static const objectmodel::EnumType t("TKSBlobType", {"ksbtBitmap", "ksbtMetafile", "ksbtIcon", "ksbtJPEG", "ksbtGIF", "ksbtAuto"});
    return t;
}
const objectmodel::EnumType& pictureFormatType()
{
    static const objectmodel::EnumType t("TKSPictureFormat", {"kspfBorland", "kspfMicrosoft", "kspfAuto"});
    return t;
}
} // namespace

const ClassInfo& TKSPictureView::staticClassInfo()
{
    // Picture is notStored because its bytes travel in the stream part; assigning it copies into
    // PictureObject, whose onChange then loads Picture. Setting DataField replaces Memo with that
    // single line.
    static const ClassInfo info = [] {
        using P = TKSPictureView;
        auto b = ClassInfo::define<P>("TKSPictureView", &TKSReportView::staticClassInfo());
        b.enumeration("PictureSource", pictureSourceType(), &P::PictureSource)
            .enumeration("PictureFormat", pictureFormatType(), &P::PictureFormat)
            .enumeration("BlobType", blobTypeType(), &P::BlobType)
            .object("Picture", objectmodel::Picture::staticClassInfo(), &P::PictureObject,
                    [](P& v, objectmodel::Picture* p) { v.PictureObject()->assign(*p); }).notStored()
            .prop("DataField", [](const P& v) { return v.Memo.empty() ? std::string() : v.Memo.front(); },
                  [](P& v, std::string text) { v.Memo = {std::move(text)}; });
        addFlagProperty<P>(b, "PictureCenter", ksf::PictureCenter);
        addFlagProperty<P>(b, "PictureRatio", ksf::PictureRatio);
        addFlagProperty<P>(b, "PictureStretched", ksf::PictureStretched);
        addFlagProperty<P>(b, "Transparent", ksf::Transparent);
        addFlagProperty<P>(b, "DirectDraw", ksf::DirectDraw);
        addFlagProperty<P>(b, "ReprintOnOverFlow", ksf::ReprintOnOverFlow);
        addCommonViewProperties<P>(b);
        return b;
    }();
    return info;
}

void TKSPictureView::DefinePopupMenu(TKSDesignMenu& menu)
{
    // Each entry shows the current state of its flag and toggles that flag when chosen.
    auto entry = [this](int caption, std::uint32_t bit, bool enabled) {
        return TKSDesignMenuEntry{platform::loadText(caption), Flag(bit), enabled,
                                  [this, bit] { SetFlag(bit, !Flag(bit)); }};
    };
    menu.push_back(entry(47190, ksf::PictureStretched, true));
    menu.push_back(entry(47197, ksf::PictureCenter, true));
    // The ratio entry is enabled only while stretched, since TargetRect uses the ratio only
    // together with stretching.
    menu.push_back(entry(47198, ksf::PictureRatio, Flag(ksf::PictureStretched)));
}

TKSPictureView::TKSPictureView()
{
    ObjectType = ksgtPicture;
    BaseName = "Picture";
    Flags |= ksf::PictureStretched | ksf::PictureRatio;
    // Edits to the mirror load Picture, except while PictureObject refreshes the mirror itself
    // under syncingPicture_, which would reload the same bytes.
    pictureObject_.onChange = [this] {
        if (!syncingPicture_)
            TakePictureObject();
    };
}

objectmodel::Picture* TKSPictureView::PictureObject() const
{
    auto* self = const_cast<TKSPictureView*>(this);
    const std::string& bytes = Picture ? Picture->bytes() : std::string();
    // The mirror is rewritten only when the bytes differ; a missing Picture compares as empty
    // bytes.
    if (bytes != pictureObject_.data()) {
        self->syncingPicture_ = true;
        pictureObject_.setData(bytes);
        self->syncingPicture_ = false;
    }
    return &pictureObject_;
}

void TKSPictureView::TakePictureObject()
{
    std::string bytes = pictureObject_.data();
    // Empty data removes the picture; otherwise the kind is sniffed from the bytes.
    if (bytes.empty()) {
        Picture.reset();
        return;
    }
    LoadBlob(bytes, DetectKind(bytes));
}

void TKSPictureView::ClearContents()
{
    Picture.reset();
    TKSReportView::ClearContents();
}

void TKSPictureView::LoadFromStream(streams::Stream& s)
{
    TKSReportView::LoadFromStream(s);
    // Version 0 parts end after the picture, so they get ksbtAuto and kspfBorland.
    unsigned version = readWord(s);
    PictureSource = static_cast<TKSPictureSource>(readByte(s));
    Picture = readPicture(s);
    BlobType = ksbtAuto;
    PictureFormat = kspfBorland;
    if (version >= 1) {
        BlobType = static_cast<TKSBlobType>(readByte(s));
        PictureFormat = static_cast<TKSPictureFormat>(readByte(s));
    }
}

void TKSPictureView::SaveToStream(streams::Stream& s)
{
    TKSReportView::SaveToStream(s);
    // Both trailing bytes are always written, so readers take the version 1 branch for them.
    writeWord(s, kPartVersion);
    writeByte(s, PictureSource);
    writePicture(s, Picture.get());
    writeByte(s, BlobType);
    writeByte(s, PictureFormat);
}

graphics::Rect TKSPictureView::TargetRect(int pw, int ph) const
{
    const graphics::Rect& d = DrawRect;
    int dw = d.width(), dh = d.height();
    graphics::Rect r;
    bool stretched = Flag(ksf::PictureStretched), ratio = Flag(ksf::PictureRatio);
    if (stretched && ratio) {
        // With a 200x100 rect and a 50x50 picture, kx=4 and ky=2; because kx>=ky the width becomes
        // 50*2=100 and the height stays at the full 100.
        double kx = double(dw) / pw, ky = double(dh) / ph;
        if (kx >= ky)
            r = {d.left, d.top, d.left + roundHalfEven(pw * ky), d.bottom};
        else
            r = {d.left, d.top, d.right, d.top + roundHalfEven(ph * kx)};
    } else if (stretched) {
        // Stretch without ratio fills the rect and skips centering.
        return d;
    } else {
        // Unstretched, the picture keeps its own size times ScaleX and ScaleY, anchored at the
        // top-left.
        r = {d.left, d.top, d.left + roundHalfEven(pw * ScaleX), d.top + roundHalfEven(ph * ScaleY)};
    }
    if (Flag(ksf::PictureCenter)) {
        // A picture larger than the rect gets negative offsets, so it overflows evenly and the
        // clip set in Draw cuts it.
        int dx = (dw - r.width()) / 2, dy = (dh - r.height()) / 2;
        r = {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
    }
    return r;
}

void TKSPictureView::Draw(graphics::Canvas& canvas)
{
    AlignInBand(&canvas);
    BeginDraw();
    auto pix = [](int mm) { return roundHalfEven(fromMMThousandths(mm, ksutScreenPixels)); };
    // The clip is the mm bounds in pixels, widened by the full frame width on the left and top and
    // by half plus one on the right and bottom.
    int x1 = pix(umLeft), y1 = pix(umTop), x2 = pix(umLeft + umWidth), y2 = pix(umTop + umHeight);
    int w[4];
    for (int side = 0; side < 4; ++side)
        w[side] = roundHalfEven(FramePixels(side));
    canvas.intersectClipRect({x1 - w[0], y1 - w[1], x2 + w[2] / 2 + 1, y2 + w[3] / 2 + 1});

    // An inverted rect skips the background and picture, but the frame is still drawn.
    if (DrawRect.right >= DrawRect.left && DrawRect.bottom >= DrawRect.top) {
        ShowBackground();
        const graphics::Graphic* g = Picture.get();
        // Empty and zero-size graphics are skipped, which also keeps TargetRect from dividing by
        // zero.
        if (g && !g->empty() && g->width() > 0 && g->height() > 0)
            drawGraphic(canvas, TargetRect(g->width(), g->height()), *g, DrawingToPrinter, Flag(ksf::DirectDraw),
                        Flag(ksf::Transparent));
    }
    // The clip is lifted before ShowFrame.
    canvas.selectClipRegion(std::nullopt);
    ShowFrame();
    EndDraw();
}

void TKSPictureView::PlaceOnEndPage(streams::Stream& s)
{
    AlignInBand(Canvas);
    // Memo1 is the working copy that the before-print handlers may change; Memo stays as designed.
    Memo1 = Memo;
    if (BoundField && BoundField->IsBinary())
        GetBlob();
    // Handlers run before the visibility check, so they can hide the object.
    if (ParentReport)
        ParentReport->FireBeforePrint(Memo1, *this);
    if (!Visible)
        return;
    // For file sources the first line is expanded and loaded; Picture is reset first, so an empty
    // path or a failed load leaves no picture.
    if (PictureSource == kspsFileName && !Memo1.empty()) {
        std::string path = ExpandText(Memo1.front());
        Picture.reset();
        try {
            if (!path.empty())
                Picture = graphics::Graphic::fromFile(path);
        } catch (const std::exception&) {
            Picture.reset();  // a missing or unreadable file leaves the picture empty
        }
    }
    WriteObjectRecord(s);
}

TKSBlobType TKSPictureView::DetectKind(std::string_view b)
{
    auto starts = [&](std::string_view prefix) { return b.substr(0, prefix.size()) == prefix; };
    // Each of these two-letter signatures maps to bitmap, and so does GIF, because LoadBlob has no
    // GIF kind.
    for (std::string_view two : {"BM", "BA", "CI", "CP", "IC", "PT"})
        if (starts(two))
            return ksbtBitmap;
    if (starts("GIF"))
        return ksbtBitmap;
    // JPEG needs both the leading pair and the trailing pair, so truncated data falls through to
    // bitmap.
    if (starts("\xFF\xD8") && b.size() > 4 && b.substr(b.size() - 2) == "\xFF\xD9")
        return ksbtJPEG;
    if (starts(std::string_view("\x00\x00\x01\x00", 4)))
        return ksbtIcon;
    if (starts("\xD7\xCD\xC6\x9A") || starts(std::string_view("\x01\x00\x00\x00\x78\x00", 6)))
        return ksbtMetafile;
    // The fallback is bitmap; this never returns ksbtAuto or ksbtGIF.
    return ksbtBitmap;
}

namespace {
std::uint32_t le32(std::string_view b, std::size_t at)
{
    // Little-endian; the caller must ensure that at+3 is inside b.
    return std::uint8_t(b[at]) | (std::uint32_t(std::uint8_t(b[at + 1])) << 8)
         | (std::uint32_t(std::uint8_t(b[at + 2])) << 16) | (std::uint32_t(std::uint8_t(b[at + 3])) << 24);
}
void put32(std::string& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>(v >> (8 * i)));
}
} // namespace

std::string TKSPictureView::Unwrap(std::string_view b)
{
    // Every offset is checked: damaged wrappers keep the bytes as they are.
    if (b.size() < 20)
        return std::string(b);
    // The layout is a header length h at bytes 2-3, a NUL-ended name at h+12, a data length at
    // h+21+L and data at h+25+L; with h=20 and "DIB" (L=3), the length is at 44 and the data at
    // 48.
    std::size_t h = std::uint8_t(b[2]) | (std::size_t(std::uint8_t(b[3])) << 8);
    std::uint32_t objectType = le32(b, 4);
    std::size_t nameAt = h + 12;
    if (nameAt >= b.size())
        return std::string(b);
    std::size_t nameEnd = b.find('\0', nameAt);
    if (nameEnd == std::string_view::npos)
        return std::string(b);
    std::string_view className = b.substr(nameAt, nameEnd - nameAt);
    std::size_t L = className.size();
    if (h + 25 + L > b.size())
        return std::string(b);
    std::uint32_t n = le32(b, h + 21 + L);
    // The data is clamped to the bytes that remain, so an overstated length reads no further than
    // the end.
    std::string data(b.substr(h + 25 + L, std::min<std::size_t>(n, b.size() - (h + 25 + L))));
    // A bare DIB gets a 14-byte header in front: "BM", the total size, and 8 zero bytes.
    if (objectType == 3 && className == "DIB") {
        std::string header = "BM";
        put32(header, static_cast<std::uint32_t>(data.size() + 14));
        header.append(8, '\0');
        data = header + data;
    } else if (objectType == 3 && className == "METAFILEPICT") {
        // The old-style metafile behind the 8-byte header is kept as it is: this
        // platform has no converter to enhanced metafiles.
        data = data.size() > 8 ? data.substr(8) : std::string();
    }
    // An 8-byte prefix of this pattern followed by "BM" is dropped, so the data starts at the
    // bitmap signature.
    if (data.size() >= 10 && data.compare(0, 4, std::string_view("\x01\x00\x00\x01", 4)) == 0
        && data.compare(8, 2, "BM") == 0)
        data.erase(0, 8);
    return data;
}

void TKSPictureView::GetBlob()
{
    // Blanking, no field and a null field all leave no picture.
    if ((ParentReport && ParentReport->AppendBlanking()) || !BoundField || BoundField->IsNull()) {
        Picture.reset();
        return;
    }
    // This pair loads the raw bytes with no unwrapping or sniffing, and a load error reaches the
    // caller.
    if (PictureFormat == kspfBorland && BlobType == ksbtBitmap) {
        LoadBlob(BoundField->Bytes(), ksbtBitmap);
        return;
    }
    std::string bytes = BoundField->Bytes();
    // Unwrapping applies only to the Microsoft and Auto formats when the first two bytes match.
    if ((PictureFormat == kspfMicrosoft || PictureFormat == kspfAuto) && bytes.size() >= 2 && bytes[0] == '\x15'
        && bytes[1] == '\x1C') {
        bytes = Unwrap(bytes);
    }
    TKSBlobType kind = BlobType == ksbtAuto ? DetectKind(bytes) : BlobType;
    try {
        LoadBlob(bytes, kind);
    } catch (const std::exception&) {
        // A failed bitmap load is swallowed, and Picture keeps what it held before.
        if (kind == ksbtBitmap)
            return;
        // Any other failed kind is retried once as a bitmap.
        LoadBlob(std::move(bytes), ksbtBitmap);  // a second failure reaches the caller
    }
}

void TKSPictureView::LoadBlob(std::string bytes, TKSBlobType kind)
{
    using K = graphics::GraphicKind;
    K graphicKind;
    switch (kind) {
    case ksbtBitmap: graphicKind = K::Bitmap; break;
    case ksbtMetafile: graphicKind = K::Metafile; break;
    case ksbtIcon: graphicKind = K::Icon; break;
    case ksbtJPEG: graphicKind = K::Jpeg; break;
    // ksbtGIF, ksbtAuto and any other value clear the picture.
    default: Picture.reset(); return;  // GIF has no graphic class here
    }
    auto g = std::make_unique<graphics::Graphic>(graphicKind);
    g->loadFromBytes(std::move(bytes));
    // Picture is replaced only after loadFromBytes returns; if it throws, the old picture stays.
    Picture = std::move(g);
}
