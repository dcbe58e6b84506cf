// The designer window's arrangement commands (align, same size, distribute,
// restack) and the context menu of the page: the object's own entries, the
// clipboard, and the arrangements.
#include "designer/designerwindow.h"

#include "designer/arrange.h"
#include "designer/document.h"
#include "designer/pagecanvas.h"
#include "designer/restrictions.h"
#include "designer/texts.h"
#include "objects/view.h"
#include "platform/qtext.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace designer {

namespace {

// Builds the Arrange menu from one table of commands and enables each command by how many non-band
// objects are selected. Every action runs arrangeSelection, which arranges the selection on the
// document's current page and commits one undo step only when something moved. The page's context
// menu starts with the single selected view's own popup entries, then adds the window's cut, copy,
// paste and delete actions and the same arrange actions, found again by object name through
// action(). updateArrangeActions is the only code here that sets their enabled state, so it runs
// again each time a context menu is built.
struct ArrangeCommand {
    const char* name;
    Arrangement arrangement;
    int textId;
    const char* builtIn;
};

// The table's order is the menu order; name becomes the action's object name, which action(name)
// looks up, and builtIn is the fallback text given to uiText with textId.
const ArrangeCommand kArrangeCommands[] = {
    {"alignLeft", Arrangement::AlignLeft, text::ActAlignLeft, "左对齐"},
    {"alignCentreAcross", Arrangement::AlignCentreAcross, text::ActAlignCentreAcross, "水平居中对齐"},
    {"alignRight", Arrangement::AlignRight, text::ActAlignRight, "右对齐"},
    {"alignTop", Arrangement::AlignTop, text::ActAlignTop, "顶端对齐"},
    {"alignCentreDown", Arrangement::AlignCentreDown, text::ActAlignCentreDown, "垂直居中对齐"},
    {"alignBottom", Arrangement::AlignBottom, text::ActAlignBottom, "底端对齐"},
    {"sameWidth", Arrangement::SameWidth, text::ActSameWidth, "同宽"},
    {"sameHeight", Arrangement::SameHeight, text::ActSameHeight, "同高"},
    {"sameSize", Arrangement::SameSize, text::ActSameSize, "同样大小"},
    {"distributeAcross", Arrangement::DistributeAcross, text::ActDistributeAcross, "水平等距分布"},
    {"distributeDown", Arrangement::DistributeDown, text::ActDistributeDown, "垂直等距分布"},
    {"bringToFront", Arrangement::BringToFront, text::ActBringToFront, "移到最前"},
    {"sendToBack", Arrangement::SendToBack, text::ActSendToBack, "移到最后"},
};

// Separators between the groups: after the alignments, the sizes, the spreads.
bool groupEndsAfter(const char* name)
{
    // Copied into std::string so the names are compared by content, not by the addresses of the
    // literals.
    const std::string n = name;
    return n == "alignBottom" || n == "sameSize" || n == "distributeDown";
}

} // namespace

void DesignerWindow::buildArrangeActions()
{
    QMenu* menu = menuBar()->addMenu(uiText(text::MenuArrange, "排列(&R)"));
    menu->setObjectName("arrangeMenu");
    for (const ArrangeCommand& command : kArrangeCommands) {
        // Parented to the window, so one action can sit both in the menu bar and in every context
        // menu built later.
        auto* a = new QAction(uiText(command.textId, command.builtIn), this);
        a->setObjectName(QString::fromLatin1(command.name));
        a->setStatusTip(a->text());
        // Copied out of the table so the lambda holds only the enum value.
        const Arrangement arrangement = command.arrangement;
        connect(a, &QAction::triggered, this, [this, arrangement] { arrangeSelection(arrangement); });
        menu->addAction(a);
        if (groupEndsAfter(command.name))
            menu->addSeparator();
    }
    // Sets the first enabled state from the selection as it is when the menus are built.
    updateArrangeActions();
}

void DesignerWindow::updateArrangeActions()
{
    // Bands are not counted: two memos and one band count as 2, which is then compared with
    // objectsNeeded for each command.
    int objects = 0;
    for (const TKSView* view : document_->selection())
        objects += view->IsBand ? 0 : 1;
    for (const ArrangeCommand& command : kArrangeCommands)
        if (QAction* a = action(command.name))
            a->setEnabled(objects >= objectsNeeded(command.arrangement));
}

bool DesignerWindow::arrangeSelection(Arrangement arrangement)
{
    TKSCustomPage* page = document_->page();
    // arrange answers false when nothing moved; then nothing is committed, so no empty undo step
    // is recorded.
    if (!page || !arrange(*page, document_->selection(), arrangement))
        return false;
    document_->commit();
    refreshAll();
    return true;
}

std::unique_ptr<QMenu> DesignerWindow::contextMenu()
{
    auto menu = std::make_unique<QMenu>(this);
    const std::vector<TKSView*>& selection = document_->selection();
    // Entries of the object itself appear only for exactly one selected view; with none or
    // several, the menu starts with the clipboard actions.
    if (selection.size() == 1) {
        TKSDesignMenu entries;
        selection.front()->DefinePopupMenu(entries);
        for (TKSDesignMenuEntry& entry : entries) {
            QAction* a = menu->addAction(platform::toQString(entry.caption));
            a->setCheckable(true);
            a->setChecked(entry.checked);
            // An entry the object enables still shows disabled when the object may not be
            // modified.
            a->setEnabled(entry.enabled && mayModify(*selection.front()));
            // toggle is copied into the lambda because entries is gone once the menu is built;
            // each click commits its own undo step.
            connect(a, &QAction::triggered, this, [this, toggle = entry.toggle] {
                toggle();
                document_->commit();
                refreshAll();
            });
        }
        if (!entries.empty())
            menu->addSeparator();
    }
    // The window's own actions are added rather than new ones, so they keep the enabled state and
    // shortcuts they have in the main menus.
    for (const char* name : {"cut", "copy", "paste", "delete"})
        menu->addAction(action(name));
    menu->addSeparator();
    QMenu* arrangeMenu = menu->addMenu(uiText(text::MenuArrange, "排列(&R)"));
    // Run before the arrange actions are added, so their enabled state matches the selection at
    // the moment the menu opens.
    updateArrangeActions();
    for (const ArrangeCommand& command : kArrangeCommands) {
        arrangeMenu->addAction(action(command.name));
        if (groupEndsAfter(command.name))
            arrangeMenu->addSeparator();
    }
    return menu;
}

void DesignerWindow::showContextMenu(QPoint globalPos)
{
    std::unique_ptr<QMenu> menu = contextMenu();
    // exec blocks until the menu closes; the menu is then deleted, while the shared actions stay
    // with the window.
    menu->exec(globalPos);
}

} // namespace designer
