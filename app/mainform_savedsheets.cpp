// TForm1's sheets kept for reuse (常用纸样): the typed texts saved under a
// name, chosen again from a list to fill the fields, renamed and deleted.
// The list is read from the store once, at the start, and then kept in step
// with each change the window makes.
#include "mainform.h"

#include "savedsheets.h"

#include "platform/dialogs.h"
#include "platform/gbk.h"
#include "platform/qtext.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QToolButton>

namespace {

// Prompts and captions are written here in UTF-8 and converted with this helper before they reach
// the platform dialogs, which are given GBK text throughout.
std::string gbk(const char* utf8) { return platform::utf8ToGbk(utf8); }

const char* const kCaption = "常用纸样";

void warn(const std::string& text)
{
    platform::messageBox(text, gbk(kCaption), platform::MB_OK | platform::MB_ICONWARNING);
}

bool askToReplace(const std::string& name)
{
    // True only for Yes; MB_DEFBUTTON2 makes No the default, so pressing Enter keeps the existing
    // sheet.
    return platform::messageBox(gbk("已经有名为“") + name + gbk("”的常用纸样，要替换它吗？"), gbk(kCaption),
                                platform::MB_YESNO | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2)
           == platform::IDYES;
}

// Asks for a name; empty when cancelled or refused (with the reason).
std::string askName(const std::string& prompt, std::string name)
{
    if (!platform::inputQuery(gbk(kCaption), prompt, name))
        return {};
    name = TidySavedSheetName(name);
    // A non-empty problem text is both the refusal and the message shown, so callers never need to
    // report it again.
    if (const std::string problem = SavedSheetNameProblem(name); !problem.empty()) {
        warn(problem);
        return {};
    }
    return name;
}

} // namespace

void TForm1::buildSavedSheets()
{
    SavedSheetsBox = new QComboBox(widget());
    SavedSheetsBox->setObjectName(QStringLiteral("SavedSheetsBox"));
    SavedSheetsBox->setPlaceholderText(QStringLiteral("选一个常用纸样"));
    SavedSheetsBox->setToolTip(QStringLiteral("选一个存下的常用纸样，它的文字填进上面的框里"));
    SavedSheetsBox->setGeometry(8, 5, 140, 24);
    SavedSheetsBox->setMaxVisibleItems(20);
    // Each item's data holds the stored name bytes, while its text is the converted display form;
    // every later lookup goes through the data, so names match byte for byte.
    for (const std::string& name : SavedSheetNames())
        SavedSheetsBox->addItem(platform::toQString(name), QByteArray::fromStdString(name));
    // Nothing is chosen at the start, so the placeholder shows and Rename and Delete begin
    // disabled.
    SavedSheetsBox->setCurrentIndex(-1);
    // activated fires only on the user's choice, so the setCurrentIndex calls in listKeptSheet and
    // elsewhere never refill the fields.
    QObject::connect(SavedSheetsBox, &QComboBox::activated, widget(), [this](int index) { useSavedSheet(index); });

    SavedSheetsButton = new QToolButton(widget());
    SavedSheetsButton->setObjectName(QStringLiteral("SavedSheetsButton"));
    SavedSheetsButton->setText(QString::fromUtf8(kCaption));
    SavedSheetsButton->setPopupMode(QToolButton::InstantPopup);
    SavedSheetsButton->setGeometry(152, 5, 68, 24);
    auto* menu = new QMenu(SavedSheetsButton);
    KeepSheetAction = menu->addAction(QStringLiteral("保存为常用纸样…"));
    KeepSheetAction->setObjectName(QStringLiteral("KeepSheetAction"));
    RenameKeptSheetAction = menu->addAction(QStringLiteral("重命名…"));
    RenameKeptSheetAction->setObjectName(QStringLiteral("RenameKeptSheetAction"));
    DeleteKeptSheetAction = menu->addAction(QStringLiteral("删除"));
    DeleteKeptSheetAction->setObjectName(QStringLiteral("DeleteKeptSheetAction"));
    SavedSheetsButton->setMenu(menu);
    QObject::connect(KeepSheetAction, &QAction::triggered, widget(), [this] { KeepSheet(); });
    QObject::connect(RenameKeptSheetAction, &QAction::triggered, widget(), [this] { RenameKeptSheet(); });
    QObject::connect(DeleteKeptSheetAction, &QAction::triggered, widget(), [this] { DeleteKeptSheet(); });
    auto followChoice = [this] {
        const bool chosen = SavedSheetsBox->currentIndex() >= 0;
        RenameKeptSheetAction->setEnabled(chosen);
        DeleteKeptSheetAction->setEnabled(chosen);
    };
    QObject::connect(SavedSheetsBox, &QComboBox::currentIndexChanged, widget(), followChoice);
    // Run once by hand because no currentIndexChanged is emitted for the initial state.
    followChoice();
}

std::string TForm1::ChosenKeptSheet() const
{
    const int index = SavedSheetsBox->currentIndex();
    // Empty means nothing is chosen, and every caller treats an empty name as "do nothing".
    return index < 0 ? std::string() : SavedSheetsBox->itemData(index).toByteArray().toStdString();
}

void TForm1::useSavedSheet(int index)
{
    if (index < 0)
        return;
    const std::string name = SavedSheetsBox->itemData(index).toByteArray().toStdString();
    const std::optional<StickerTexts> texts = ReadSavedSheet(name);
    if (!texts) {
        // Deleted meanwhile, by another window of the program.
        SavedSheetsBox->removeItem(index);
        SavedSheetsBox->setCurrentIndex(-1);
        return warn(gbk("常用纸样“") + name + gbk("”已经不在了。"));
    }
    Edit1->setText(texts->ad);
    Edit2->setText(texts->address);
    Edit3->setText(texts->phone);
    Edit6->setText(texts->qr);
    fillHiddenFields();
}

// The name's place in the list, which stays sorted as SavedSheetNames sorts it.
void TForm1::listKeptSheet(const std::string& name)
{
    const QByteArray data = QByteArray::fromStdString(name);
    // A name already listed, as after replacing a sheet, is only selected, so the list never holds
    // it twice.
    int at = SavedSheetsBox->findData(data);
    if (at < 0) {
        const QString text = platform::toQString(name);
        at = 0;
        // Linear insertion by locale order of the shown text: with "Apple" and "Pear" listed,
        // "Fig" passes "Apple", stops at "Pear" and goes in at index 1.
        while (at < SavedSheetsBox->count() && QString::localeAwareCompare(SavedSheetsBox->itemText(at), text) < 0)
            ++at;
        SavedSheetsBox->insertItem(at, text, data);
    }
    SavedSheetsBox->setCurrentIndex(at);
}

void TForm1::KeepSheet()
{
    // The chosen sheet's name is offered, so keeping changes to it is a confirm followed by the
    // replace question.
    const std::string name = askName(gbk("把现在的文字存为常用纸样，名字："), ChosenKeptSheet());
    if (name.empty())
        return;
    // The store is asked rather than the list, so a sheet saved meanwhile by another window also
    // gets the replace question.
    if (SavedSheetExists(name) && !askToReplace(name))
        return;
    WriteSavedSheet(name, TypedTexts());
    listKeptSheet(name);
}

void TForm1::RenameKeptSheet()
{
    const std::string from = ChosenKeptSheet();
    if (from.empty())
        return;
    const std::string to = askName(gbk("常用纸样“") + from + gbk("”的新名字："), from);
    if (to.empty() || to == from)
        return;
    // When the target already exists and is replaced, listKeptSheet finds its entry and selects it
    // instead of adding a second one.
    if (SavedSheetExists(to) && !askToReplace(to))
        return;
    RenameSavedSheet(from, to);
    // The old entry is found by its data, not by the current index, and removed before the new
    // name is placed.
    SavedSheetsBox->removeItem(SavedSheetsBox->findData(QByteArray::fromStdString(from)));
    listKeptSheet(to);
}

void TForm1::DeleteKeptSheet()
{
    const std::string name = ChosenKeptSheet();
    if (name.empty())
        return;
    if (platform::messageBox(gbk("删除常用纸样“") + name + gbk("”吗？"), gbk(kCaption),
                             platform::MB_YESNO | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2)
        != platform::IDYES)
        return;
    RemoveSavedSheet(name);
    // The current index is the deleted sheet's, since ChosenKeptSheet read it; resetting to -1
    // stops a neighbour from being selected and disables Rename and Delete.
    SavedSheetsBox->removeItem(SavedSheetsBox->currentIndex());
    SavedSheetsBox->setCurrentIndex(-1);
}
