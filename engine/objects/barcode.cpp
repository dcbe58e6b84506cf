// TKSBarCodeView: published properties, the stream part of both forms, placing
// (data a symbology cannot carry stops the report) and its registration.
#include "objects/barcode.h"

#include "objects/memo.h"
#include "objects/viewfactory.h"
#include "streams/streamio.h"
#include "values/textutil.h"

#include <algorithm>

using objectmodel::ClassInfo;

namespace {
const objectmodel::EnumType& symbologyType()
{
    static const objectmodel::EnumType t("TKSSymbology", {"ksbcQRCode", "ksbcCode128", "ksbcEAN13", "ksbcEAN8",
                                                       "ksbcUPCA", "ksbcCode39", "ksbcDataMatrix", "ksbcPDF417"});
    return t;
}
const objectmodel::EnumType& qrLevelType()
{
    static const objectmodel::EnumType t("TKSQRLevel", {"ksqlL", "ksqlM", "ksqlQ", "ksqlH"});
    return t;
}
int clampedQuietZone(int modules) { return std::clamp(modules, -1, TKSBarCodeView::kMaxQuietZone); }
} // namespace

const ClassInfo& TKSBarCodeView::staticClassInfo()
{
    static const ClassInfo info = [] {
        using B = TKSBarCodeView;
        auto b = ClassInfo::define<B>("TKSBarCodeView", &TKSReportView::staticClassInfo());
        b.enumeration("Symbology", symbologyType(), &B::Symbology)
            .enumeration("QRLevel", qrLevelType(), &B::QRLevel)
            .prop("QuietZone", [](const B& v) { return v.QuietZone; },
                  [](B& v, int modules) { v.QuietZone = clampedQuietZone(modules); })
            .prop("ShowText", &B::ShowText)
            .enumeration("RotationType", rotationTypeType(), &B::RotationType)
            .prop("DataField", [](const B& v) { return v.Memo.empty() ? std::string() : v.Memo.front(); },
                  [](B& v, std::string text) { v.Memo = {std::move(text)}; });
        addFlagProperty<B>(b, "Printable", ksf::Printable);
        addFlagProperty<B>(b, "ReprintOnOverFlow", ksf::ReprintOnOverFlow);
        addCommonViewProperties<B>(b);
        return b;
    }();
    return info;
}

TKSBarCodeView::TKSBarCodeView()
{
    BaseName = "BarCode";  // ObjectType stays 100: stored by class name
}

std::string TKSBarCodeView::BarText() const
{
    std::string text;
    for (std::size_t i = 0; i < Memo1.size(); ++i)
        text += (i ? "\r\n" : "") + Memo1[i];
    return text;
}

TKSBarOptions TKSBarCodeView::Options() const { return {Symbology, QRLevel, QuietZone, ShowText}; }

const TKSBarSymbol& TKSBarCodeView::Symbol(std::string_view text) const
{
    const TKSBarOptions options = Options();
    if (!encoded_ || encoded_->text != text || encoded_->options != options) {
        encoded_.reset();
        encoded_ = Encoded{std::string(text), options, EncodeBarCode(options, text)};
    }
    return encoded_->symbol;
}

void TKSBarCodeView::LoadFromStream(streams::Stream& s)
{
    TKSReportView::LoadFromStream(s);
    (void)readWord(s);  // part version 1; later versions append behind these fields
    // Bytes outside the enumerations are kept: such an object reports its
    // symbology as unknown instead of printing another one.
    Symbology = static_cast<TKSSymbology>(readByte(s));
    QRLevel = static_cast<TKSQRLevel>(readByte(s));
    RotationType = static_cast<TKSRotationType>(readByte(s));
    ShowText = readBoolean(s);
    QuietZone = clampedQuietZone(readInteger(s));
}

void TKSBarCodeView::SaveToStream(streams::Stream& s)
{
    TKSReportView::SaveToStream(s);
    writeWord(s, kPartVersion);
    writeByte(s, Symbology);
    writeByte(s, QRLevel);
    writeByte(s, RotationType);
    writeBoolean(s, ShowText);
    writeInteger(s, QuietZone);
}

void TKSBarCodeView::PlaceOnEndPage(streams::Stream& s)
{
    AlignInBand(ParentReport ? ParentReport->DrawingCanvas() : Canvas);
    Memo1 = Memo;
    objectmodel::EventArgs none;
    OnBeforePrint(this, none);
    ExpandMemoLines();
    if (ParentReport)
        ParentReport->FireBeforePrint(Memo1, *this);
    if (!Visible)
        return;
    // An empty text (an empty field, an appended blank row) prints no symbol,
    // as an empty text object prints nothing. Any other data must encode here:
    // a refusal raised now stops the report instead of printing a blank.
    const std::string text = BarText();
    if (!text.empty())
        (void)Symbol(text);
    WriteObjectRecord(s);
}

void RegisterBarCodeView()
{
    RegisterAddInObject("TKSBarCodeView", [] { return std::make_unique<TKSBarCodeView>(); });
}
