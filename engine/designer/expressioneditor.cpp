/*
 * A dialog for editing one expression: a line edit above two trees, one of functions by category
 * and one of bound data by group, with a description label and a status label. Double clicking a
 * leaf inserts the text stored in its kInsertRole at the cursor. Choosing a function shows its
 * description. check converts the edit's text to engine bytes and runs checkExpression on it.
 * accept keeps the dialog open while a non-blank expression fails that check.
 */
#include "designer/expressioneditor.h"

#include "designer/expressioncheck.h"
#include "designer/expressionsources.h"
#include "designer/texts.h"
#include "platform/qtext.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <map>

namespace designer {

namespace {

const int kInsertRole = Qt::UserRole;
const int kDescriptionRole = Qt::UserRole + 1;

// Only leaves match, so a group header with the same text as a field or variable is never
// returned.
QTreeWidgetItem* findItem(const QTreeWidget* tree, const QString& text)
{
    QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree));
    for (; *it; ++it)
        if ((*it)->childCount() == 0 && (*it)->text(0) == text)
            return *it;
    return nullptr;
}

} // namespace

ExpressionEditor::ExpressionEditor(const QString& expression, const TKSReport& report,
                                   const std::vector<std::string>& fields, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(uiText(text::ExpressionEditorTitle, "表达式编辑器"));
    edit_ = new QLineEdit(expression);
    edit_->setObjectName("expression");
    functions_ = new QTreeWidget;
    functions_->setObjectName("functions");
    functions_->setHeaderLabel(uiText(text::FunctionsHeader, "函数"));
    functions_->setToolTip(uiText(text::TipFunctions, "双击一个函数，把它插入到光标处"));
    data_ = new QTreeWidget;
    data_->setObjectName("data");
    data_->setHeaderLabel(uiText(text::DictionaryTitle, "数据字典"));
    data_->setToolTip(uiText(text::TipExpressionData, "双击一个字段或变量，把它插入到光标处"));
    description_ = new QLabel;
    description_->setWordWrap(true);
    description_->setMinimumHeight(40);
    status_ = new QLabel;
    status_->setWordWrap(true);
    fillFunctions();
    fillData(report, fields);

    // Headers and items with no insert text are ignored.
    auto insertChosen = [this](QTreeWidgetItem* item) {
        if (item && item->childCount() == 0 && !item->data(0, kInsertRole).toString().isEmpty())
            insert(item->data(0, kInsertRole).toString());
    };
    connect(functions_, &QTreeWidget::itemDoubleClicked, this, insertChosen);
    connect(data_, &QTreeWidget::itemDoubleClicked, this, insertChosen);
    // A null current item empties the description.
    connect(functions_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        description_->setText(item ? item->data(0, kDescriptionRole).toString() : QString());
    });

    auto* checkButton = new QPushButton(uiText(text::CheckExpression, "检查表达式"));
    checkButton->setObjectName("check");
    connect(checkButton, &QPushButton::clicked, this, &ExpressionEditor::check);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(uiText(text::Ok, "确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(uiText(text::Cancel, "取消"));
    buttons->addButton(checkButton, QDialogButtonBox::ActionRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &ExpressionEditor::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ExpressionEditor::reject);

    auto* lists = new QHBoxLayout;
    // Functions get 3 parts of the width to data's 2, and the lists take the spare height through
    // a stretch of 1.
    lists->addWidget(functions_, 3);
    lists->addWidget(data_, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(edit_);
    layout->addLayout(lists, 1);
    layout->addWidget(description_);
    layout->addWidget(status_);
    layout->addWidget(buttons);
    resize(640, 480);
    edit_->setFocus();
}

void ExpressionEditor::fillFunctions()
{
    // Categories in the order the libraries first name them.
    std::map<QString, QTreeWidgetItem*> categories;
    for (const FunctionEntry& entry : libraryFunctions()) {
        // One header per category name, so categories with the same name in different libraries
        // share one header.
        QTreeWidgetItem*& category = categories[entry.category];
        if (!category) {
            category = new QTreeWidgetItem(functions_, {entry.category});
            // Headers are enabled but cannot be selected.
            category->setFlags(Qt::ItemIsEnabled);
        }
        auto* item = new QTreeWidgetItem(category, {entry.name});
        item->setData(0, kInsertRole, entry.call);
        item->setData(0, kDescriptionRole, entry.description);
        item->setToolTip(0, entry.description);
    }
}

void ExpressionEditor::fillData(const TKSReport& report, const std::vector<std::string>& fields)
{
    // Fields and variables go in as bracketed operands: names with blanks or
    // Chinese letters are then read whole.
    auto group = [this](int textId, const char* builtIn, const QStringList& names) {
        // An empty list adds no header at all; with no bound fields, for example, there is no
        // datasets group.
        if (names.isEmpty())
            return;
        auto* top = new QTreeWidgetItem(data_, {uiText(textId, builtIn)});
        top->setFlags(Qt::ItemIsEnabled);
        for (const QString& name : names) {
            auto* item = new QTreeWidgetItem(top, {name});
            // The field reference Orders."Qty" is inserted as [Orders."Qty"].
            item->setData(0, kInsertRole, "[" + name + "]");
        }
        top->setExpanded(true);
    };
    QStringList fieldNames;
    for (const std::string& field : fields)
        fieldNames << platform::toQString(field);
    group(text::DictDatasets, "数据集", fieldNames);
    group(text::DictVariables, "变量", templateVariables(report));
    group(text::DictBuiltIns, "系统变量", builtInVariables());
}

QString ExpressionEditor::expression() const
{
    return edit_->text();
}

QTreeWidgetItem* ExpressionEditor::functionItem(const QString& name) const
{
    // Listed maybe with its arguments: "Copy(<S>,<N>,<N>)".
    QTreeWidgetItemIterator it(functions_);
    for (; *it; ++it)
        if ((*it)->childCount() == 0 && ((*it)->text(0) == name || (*it)->text(0).startsWith(name + "(")))
            return *it;
    return nullptr;
}

QTreeWidgetItem* ExpressionEditor::dataItem(const QString& text) const
{
    return findItem(data_, text);
}

void ExpressionEditor::insert(const QString& text)
{
    edit_->insert(text);
    edit_->setFocus();
}

bool ExpressionEditor::check()
{
    // The parser works on engine bytes, so the fault's byte offset is turned back into a character
    // index. The cursor is then clamped to the length of the edit's text.
    const std::string text = platform::fromQString(edit_->text());
    const auto problem = checkExpression(text);
    if (!problem) {
        status_->setText(uiText(text::ExpressionOk, "表达式正确。"));
        return true;
    }
    const int at = problemCharacter(text, *problem);
    edit_->setFocus();
    edit_->setCursorPosition(std::min(at, int(edit_->text().size())));
    status_->setText(problemMessage(at, *problem));
    return false;
}

void ExpressionEditor::accept()
{
    // An empty expression is a condition removed: nothing to check.
    if (!edit_->text().trimmed().isEmpty() && !check())
        return;
    // Reached only when the text is blank or the check passed; a failed check has already placed
    // the cursor and written the message.
    QDialog::accept();
}

} // namespace designer
