// TKSBarCodeView: a barcode or QR code whose data is the object's text (with
// bracketed expressions), drawn as dark rectangles scaled into its rectangle.
#pragma once

#include "objects/barcode_symbol.h"
#include "objects/memo_types.h"
#include "objects/view.h"

#include <optional>

class TKSBarCodeView : public TKSReportView {
public:
    TK_CLASS_INFO
    static constexpr int kPartVersion = 1;
    static constexpr int kMaxQuietZone = 100;  // modules

    TKSBarCodeView();

    TKSSymbology Symbology = ksbcQRCode;
    TKSQRLevel QRLevel = ksqlM;
    int QuietZone = -1;  // modules on each side; -1 the symbology's standard quiet zone
    bool ShowText = true;
    TKSRotationType RotationType = ksrtNone;  // ksrt360 draws upright

    // The data: the text's lines joined by CR LF.
    std::string BarText() const;
    TKSBarOptions Options() const;
    // The symbol of the current text and options, encoded once per change;
    // EKSBarCodeError for data the symbology cannot carry.
    const TKSBarSymbol& Symbol(std::string_view text) const;

    void LoadFromStream(streams::Stream& s) override;
    void SaveToStream(streams::Stream& s) override;
    // Refuses data the symbology cannot carry through the report's error handling.
    void PlaceOnEndPage(streams::Stream& s) override;
    void Draw(graphics::Canvas& canvas) override;

private:
    struct Encoded {
        std::string text;
        TKSBarOptions options;
        TKSBarSymbol symbol;
    };
    mutable std::optional<Encoded> encoded_;

    void DrawSymbol(graphics::Canvas& canvas, const TKSBarSymbol& symbol) const;
    void DrawRefusal(graphics::Canvas& canvas, const std::string& message) const;
};

void RegisterBarCodeView();
