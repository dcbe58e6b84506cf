// TForm1's sheet menu: the shop owner designs a sheet of the shop's own from
// a copy of the one in use, or goes back to the built-in template.
#include "mainform.h"

#include "ownsheet.h"
#include "sheetpicture.h"

#include "designer/install.h"
#include "platform/dialogs.h"
#include "platform/gbk.h"

#include <QAction>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

namespace {

std::string gbk(const char* utf8) { return platform::utf8ToGbk(utf8); }

} // namespace

void TForm1::buildSheetMenu()
{
    SheetButton = new QToolButton(widget());
    SheetButton->setObjectName(QStringLiteral("SheetButton"));
    SheetButton->setText(QStringLiteral("纸样"));
    SheetButton->setToolTip(QStringLiteral("改动纸样的排版，或者恢复程序自带的纸样"));
    SheetButton->setPopupMode(QToolButton::InstantPopup);
    SheetButton->setGeometry(SheetPicture->left() + 196, 235, 104, 24);
    auto* menu = new QMenu(SheetButton);
    DesignSheetAction = menu->addAction(QStringLiteral("设计纸样"));
    DesignSheetAction->setObjectName(QStringLiteral("DesignSheetAction"));
    RestoreSheetAction = menu->addAction(QStringLiteral("恢复默认纸样"));
    RestoreSheetAction->setObjectName(QStringLiteral("RestoreSheetAction"));
    RestoreSheetAction->setEnabled(false);
    SheetButton->setMenu(menu);
    QObject::connect(DesignSheetAction, &QAction::triggered, widget(), [this] { DesignSheet(); });
    QObject::connect(RestoreSheetAction, &QAction::triggered, widget(), [this] { RestoreDefaultSheet(); });
    designer::InstallReportDesigner();
}

void TForm1::loadOwnSheetAtStart()
{
    if (!OwnSheetExists())
        return;
    std::string bytes, error;
    if (ReadOwnSheet(bytes, error) && useSheet(bytes, false, error))
        return;
    // The window first, then the reason: the shop can still print with the
    // built-in sheet, and the file stays for whoever wants to look at it.
    const std::string text = gbk("自己的纸样无法读取，现在用程序自带的纸样。\n") + OwnSheetPath() + "\n" + error;
    QTimer::singleShot(0, widget(), [text] {
        platform::messageBox(text, gbk("纸样"), platform::MB_OK | platform::MB_ICONWARNING);
    });
}

bool TForm1::useSheet(const std::string& bytes, bool builtIn, std::string& error)
{
    const std::string before = SheetTemplateBytes(*KSReport1);
    if (!LoadSheetTemplate(*KSReport1, bytes, error))
        return false;
    if (!LoadSheetTemplate(*liveReport_, bytes, error)) {
        std::string ignored;
        LoadSheetTemplate(*KSReport1, before, ignored);  // both reports keep one sheet
        return false;
    }
    if (builtIn) {
        KSReport1->VouchForTemplate();  // the program's own
        liveReport_->VouchForTemplate();
    }
    ownSheet_ = !builtIn;
    RestoreSheetAction->setEnabled(ownSheet_);
    scheduleLiveSheet();
    return true;
}

void TForm1::DesignSheet()
{
    if (showingReport_) {
        platform::messageBox(gbk("请先关闭预览窗口，再设计纸样。"), gbk("纸样"), platform::MB_OK | platform::MB_ICONINFORMATION);
        return;
    }
    // A copy owned by the window, so that its script finds the window's
    // fields when the designer previews it; the sheet in use stays as it is
    // until the designer closes with changes kept.
    auto copy = std::make_unique<TKSReport>(this);
    std::string error;
    if (!LoadSheetTemplate(*copy, SheetTemplateBytes(*KSReport1), error))
        return void(platform::messageBox(error, gbk("纸样"), platform::MB_OK | platform::MB_ICONERROR));
    if (!designer::DesignReportTemplate(*copy))
        return;
    const std::string bytes = SheetTemplateBytes(*copy);
    copy.reset();
    if (!WriteOwnSheet(bytes, error) || !useSheet(bytes, false, error))
        platform::messageBox(gbk("纸样没有保存，仍用原来的纸样。\n") + error, gbk("纸样"),
                             platform::MB_OK | platform::MB_ICONERROR);
}

void TForm1::RestoreDefaultSheet()
{
    if (!ownSheet_)
        return;
    if (platform::messageBox(gbk("删除自己设计的纸样，恢复程序自带的纸样吗？"), gbk("纸样"),
                             platform::MB_YESNO | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2)
        != platform::IDYES)
        return;
    std::string error;
    if (!RemoveOwnSheet(error) || !useSheet(builtInSheet_, true, error))
        platform::messageBox(gbk("无法恢复默认纸样。\n") + error, gbk("纸样"), platform::MB_OK | platform::MB_ICONERROR);
}
