// Option objects of the report component: published properties and copying.
#include "core/report_options.h"

#include <stdexcept>

using objectmodel::ClassInfo;
using objectmodel::EnumType;
using objectmodel::SetType;

// Names are listed in ordinal order, so a stored 0 is pzDefault.
const EnumType& previewZoomType()
{
    static const EnumType type("TKSPreviewZoom", {"pzDefault", "pzPageWidth", "pzOnePage", "pzTwoPages"});
    return type;
}

const SetType& previewButtonsType()
{
    // The element names are in ordinal order; pbDesign names the element whose bit
    // EditPreparedReport tests in PreviewButtons.
    static const EnumType element("TKSPreviewButton", {"pbZoom", "pbLoad", "pbSave", "pbPrint", "pbFind",
                                                       "pbPageSetup", "pbExit", "pbDesign", "pbSaveToXLS"});
    static const SetType type{"TKSPreviewButtons", &element};
    return type;
}

const EnumType& unitTypeType()
{
    static const EnumType type("TKSUnitType", {"ksutScreenPixels", "ksutInches", "ksutMillimeters", "ksutMMThousandths"});
    return type;
}

// The border pen starts dashed, while DrawBorder still defaults to false.
TKSPreviewOptions::TKSPreviewOptions()
{
    borderPen_.color = graphics::Color(16711680);  // blue
    borderPen_.style = graphics::PenStyle::Dash;
}

const ClassInfo& TKSPreviewOptions::staticClassInfo()
{
    // RulerUnit's default of 0 is ksutScreenPixels, the first unit name; BorderPen is published as
    // a sub-object with SetBorderPen as its writer.
    static const ClassInfo info = ClassInfo::define<TKSPreviewOptions>("TKSPreviewOptions", &Persistent::staticClassInfo())
        .enumeration("RulerUnit", unitTypeType(), &TKSPreviewOptions::RulerUnit, &TKSPreviewOptions::RulerUnit)
        .byDefault(0)
        .prop("RulerVisible", &TKSPreviewOptions::RulerVisible).byDefault(false)
        .prop("DrawBorder", &TKSPreviewOptions::DrawBorder).byDefault(false)
        .object("BorderPen", TKSPen::staticClassInfo(), &TKSPreviewOptions::BorderPen, &TKSPreviewOptions::SetBorderPen);
    return info;
}

// Another kind of source is handed to the base class; preview options are copied field by field,
// the pen through its own assign so this object keeps its own pen.
void TKSPreviewOptions::assign(const objectmodel::Persistent& source)
{
    auto* options = dynamic_cast<const TKSPreviewOptions*>(&source);
    if (!options)
        return Persistent::assign(source);
    RulerUnit = options->RulerUnit;
    RulerVisible = options->RulerVisible;
    DrawBorder = options->DrawBorder;
    borderPen_.assign(options->borderPen_);
}

const ClassInfo& TKSSaveReportOptions::staticClassInfo()
{
    // RegistryPath defaults to kReportSettingsKey and IniFileName has no default; UseRegistry
    // starts true.
    static const ClassInfo info =
        ClassInfo::define<TKSSaveReportOptions>("TKSSaveReportOptions", &Persistent::staticClassInfo())
            .prop("AutoLoadSaveSetting", &TKSSaveReportOptions::AutoLoadSaveSetting).byDefault(false)
            .prop("UseRegistry", &TKSSaveReportOptions::UseRegistry).byDefault(true)
            .prop("IniFileName", &TKSSaveReportOptions::IniFileName)
            .prop("RegistryPath", &TKSSaveReportOptions::RegistryPath)
            .byDefault(std::string(kReportSettingsKey));
    return info;
}

// Copies the four settings from another save options object; any other source goes to the base
// class.
void TKSSaveReportOptions::assign(const objectmodel::Persistent& source)
{
    auto* options = dynamic_cast<const TKSSaveReportOptions*>(&source);
    if (!options)
        return Persistent::assign(source);
    AutoLoadSaveSetting = options->AutoLoadSaveSetting;
    UseRegistry = options->UseRegistry;
    IniFileName = options->IniFileName;
    RegistryPath = options->RegistryPath;
}
