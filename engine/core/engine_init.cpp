// Engine initialisation: one global settings object, function and script
// registrations, and the hidden dialog parent window.
#include "core/engine_init.h"

#include "core/bind_engine.h"
#include "core/report.h"
#include "expr/stdfunctions.h"
#include "objects/barcode.h"
#include "objects/calcmemo.h"
#include "objects/memo.h"
#include "platform/application.h"
#include "platform/widgetservices.h"
#include "script/adapter.h"
#include "scriptlib/bindings.h"


using objectmodel::ClassInfo;

namespace {

// Lives until the process ends: windows may still name it while the
// program's statics are torn down, so it is never destroyed.
TKSApplication*& applicationSlot()
{
    static TKSApplication* application = nullptr;
    return application;
}

hostui::Form*& dialogFormSlot()
{
    static hostui::Form* form = nullptr;
    return form;
}

// Runs while the widget application is being torn down, before its widgets go.
void freeDialogForm()
{
    platform::destroyForm(dialogFormSlot());
    dialogFormSlot() = nullptr;
}

// The script vocabulary of the global registry: the language's groups, then
// the engine's (runs once).
void registerScriptBindings()
{
    RegisterScriptBindings();
    registerEngineBindings(TKSInterpreterAdapter::global());
}

// Engine classes that stored forms create by name.
void registerEngineClasses()
{
    TKSReport::staticClassInfo();
    TKSPreviewOptions::staticClassInfo();
    TKSSaveReportOptions::staticClassInfo();
    // Text objects are created by type code when templates and prepared pages load.
    RegisterMemoView();
    RegisterCalcMemoView();
    // Barcodes are stored by class name (type 100).
    RegisterBarCodeView();
}

// Made when the program has windows (it registered the host controls, which
// installs the widget services); the core itself never links the widgets.
void createDialogForm()
{
    if (dialogFormSlot() || !platform::widgetApplicationExists())
        return;
    dialogFormSlot() = platform::createHiddenForm("KSDialogForm");
    if (dialogFormSlot())
        platform::atApplicationTeardown(freeDialogForm);
}

} // namespace

const ClassInfo& TKSApplication::staticClassInfo()
{
    static const ClassInfo info = ClassInfo::define<TKSApplication>("TKSApplication", &Component::staticClassInfo())
        .prop("KSExtendFormPath", &TKSApplication::KSExtendFormPath)
        .prop("KSLocalizedPropertyNames", &TKSApplication::KSLocalizedPropertyNames).byDefault(false);
    return info;
}

TKSApplication::TKSApplication() : KSExtendFormPath(ApplicationPath()) {}

std::string ApplicationPath()
{
    return platform::applicationDirectory() + "\\";
}

TKSApplication& KSApplication()
{
    TKSApplication*& slot = applicationSlot();
    if (!slot)
        slot = new TKSApplication();
    return *slot;
}

hostui::Form* KSDialogForm()
{
    createDialogForm();
    return dialogFormSlot();
}

void InitTabellomatics()
{
    static bool done = false;
    if (!done) {
        done = true;
        KSApplication();
        registerEngineClasses();
        registerScriptBindings();
        RegisterStdFunctionLibrary();
    }
    createDialogForm();
}
