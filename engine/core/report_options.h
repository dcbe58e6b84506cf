// Option objects of the report component: the preview's options (with its
// border pen) and where per-report print settings are kept.
#pragma once

#include "objectmodel/reflection_graphics.h"

#include "graphics/colors.h"
#include "objectmodel/reflection.h"
#include "streams/units.h"

#include <string>

// Preview zoom the preview opens with, and the preview's buttons (a set).
enum TKSPreviewZoom : int { pzDefault, pzPageWidth, pzOnePage, pzTwoPages };
enum TKSPreviewButton : int { pbZoom, pbLoad, pbSave, pbPrint, pbFind, pbPageSetup, pbExit, pbDesign, pbSaveToXLS };
inline constexpr unsigned ksPreviewButtonsDefault = 383;  // all but pbDesign

// Pen styles stored in a pen (TPenStyle).
enum TKSPenStyle : int { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };

const objectmodel::EnumType& previewZoomType();
const objectmodel::SetType& previewButtonsType();
const objectmodel::EnumType& unitTypeType();

// A pen as the preview draws its page border with it ("TPen").
using TKSPen = objectmodel::PenObject;

class TKSPreviewOptions : public objectmodel::Persistent {
public:
    TK_CLASS_INFO
    TKSPreviewOptions();

    TKSUnitType RulerUnit = ksutScreenPixels;
    bool RulerVisible = false;
    bool DrawBorder = false;
    TKSPen* BorderPen() const { return &borderPen_; }
    void SetBorderPen(TKSPen* pen) { borderPen_.assign(*pen); }

    // Copies all four options.
    void assign(const objectmodel::Persistent& source) override;

private:
    mutable TKSPen borderPen_;
};

class TKSSaveReportOptions : public objectmodel::Persistent {
public:
    TK_CLASS_INFO
    bool AutoLoadSaveSetting = false;
    // Where reports keep their print settings in the user's store.
    static constexpr const char* kReportSettingsKey = "Tabellomatics\\ReportSettings\\";
    bool UseRegistry = true;
    std::string IniFileName;
    std::string RegistryPath = kReportSettingsKey;
    void assign(const objectmodel::Persistent& source) override;
};
