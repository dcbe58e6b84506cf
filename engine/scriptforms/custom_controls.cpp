// The plain graphic and windowed controls and the data module: class tables
// and the empty widgets behind the controls.
#include "scriptforms/custom_controls.h"

#include <QWidget>

using objectmodel::ClassInfo;

// TKSPlainControl and TKSPlainWinControl define no class table here. Each builds an empty QWidget
// with the same starting bounds as the graphic control.
TKSPlainControl::TKSPlainControl(Component* owner) : Control(owner, new QWidget, graphics::clBtnFace)
{
    setBounds(0, 0, 65, 65);
}

TKSPlainWinControl::TKSPlainWinControl(Component* owner) : WinControl(owner, new QWidget, graphics::clBtnFace, true)
{
    setBounds(0, 0, 65, 65);
}

// The macro defines TKSGraphicControl's class table: the script name TGraphicControl with Control
// as its base.
TK_DEFINE_PLAIN_CLASS_INFO(TKSGraphicControl, "TGraphicControl", Control)

TKSGraphicControl::TKSGraphicControl(Component* owner) : Control(owner, new QWidget, graphics::clBtnFace)
{
    setBounds(0, 0, 65, 65);
}

const ClassInfo& TKSCustomControl::staticClassInfo()
{
    static const ClassInfo info = hostui::withTabProperties(
        ClassInfo::define<TKSCustomControl>("TCustomControl", &WinControl::staticClassInfo()));
    return info;
}

TKSCustomControl::TKSCustomControl(Component* owner) : WinControl(owner, new QWidget, graphics::clBtnFace, true)
{
    setBounds(0, 0, 65, 65);
}

// QWidget::repaint paints at once rather than scheduling a paint. Without a widget, paint does
// nothing.
void TKSCustomControl::paint()
{
    if (widget())
        widget()->repaint();
}

TK_DEFINE_PLAIN_CLASS_INFO(TKSDataModule, "TDataModule", Component)

namespace {
std::vector<TKSDataModule*>& dataModules()
{
    // The list is a function-local static, so it exists at the first data module's construction
    // whatever the static initialization order.
    static std::vector<TKSDataModule*> modules;
    return modules;
}
} // namespace

TKSDataModule::TKSDataModule(objectmodel::Component* owner) : Component(owner)
{
    // Appending here and erasing in the destructor keep all() to the live modules, in creation
    // order.
    dataModules().push_back(this);
}

TKSDataModule::~TKSDataModule()
{
    // std::erase removes every entry equal to this, so a destroyed module never stays in the list.
    std::erase(dataModules(), this);
}

const std::vector<TKSDataModule*>& TKSDataModule::all()
{
    return dataModules();
}
