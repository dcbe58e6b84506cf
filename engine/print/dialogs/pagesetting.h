// TKSPageSetting: the page settings that travel between the preview and the
// page setup dialog: paper, orientation, bin, margins and report options.
#pragma once

#include "objectmodel/reflection.h"
#include "print/printtypes.h"

#include <array>
#include <string>

enum TKSMarginSide : int { ksmsLeft, ksmsTop, ksmsRight, ksmsBottom };

class TKSPageSetting : public objectmodel::Object {
public:
    TK_CLASS_INFO

    std::string Title;  // the report's title (GBK)
    int PageSize = kA4PaperSize;  // paper code
    // Tenths of a millimetre, as oriented.
    int PageWidth = 2100, PageHeight = 2970;
    TKSPageOrientation PageOrientation() const { return orientation_; }
    // A value other than the current one exchanges width and height.
    void SetPageOrientation(TKSPageOrientation orientation);
    int PageBin = kDefaultPaperBin;
    bool Taoda = false;

    // Millimetres. Negative (and non-finite) values are ignored.
    double Margin(TKSMarginSide side) const { return margins_[side]; }
    void SetMargin(TKSMarginSide side, double millimetres);
    double MarginLeft() const { return Margin(ksmsLeft); }
    double MarginTop() const { return Margin(ksmsTop); }
    double MarginRight() const { return Margin(ksmsRight); }
    double MarginBottom() const { return Margin(ksmsBottom); }

    bool PrintToPrevPage = false;
    bool UnlimitedHeight = false;
    bool DoublePass = false;
    int ColumnCount() const { return columnCount_; }
    // Values below 1 are ignored.
    void SetColumnCount(int count);
    double ColumnGap() const { return columnGap_; }  // millimetres
    // Negative (and non-finite) values are ignored.
    void SetColumnGap(double millimetres);
    std::string PrinterName;  // the printer list's name (GBK)
    bool ColorPrint = false;
    bool AutoPageLength = false;
    bool ConvertNulls = false;

private:
    TKSPageOrientation orientation_ = kspoPortrait;
    std::array<double, 4> margins_{};
    int columnCount_ = 1;
    double columnGap_ = 0;
};
