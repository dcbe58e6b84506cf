/*
 * A dialog that edits a view's Memo lines as one text. Helpers insert fields, variables and
 * library functions wrapped in brackets. The constructor fills the combo boxes from the given
 * fields, the report's variables and the function libraries. accept() runs check() on the
 * bracketed expressions and only then writes the lines back and emits applied. The expression
 * editor opens alongside, and an expression it accepts is inserted at the cursor.
 */
#include "designer/memoeditor.h"

#include "core/report.h"
#include "designer/expressioneditor.h"
#include "designer/expressionsources.h"
#include "designer/texts.h"
#include "objects/view.h"
#include "platform/qtext.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace designer {

namespace {

// Joins the Memo lines with newlines for the text box; no lines give an empty text.
QString joinLines(const std::vector<std::string>& lines)
{
    QStringList out;
    for (const std::string& line : lines)
        out << platform::toQString(line);
    return out.join('\n');
}

std::vector<std::string> splitLines(const QString& text)
{
    std::vector<std::string> lines;
    for (const QString& line : text.split('\n'))
        lines.push_back(platform::fromQString(line));
    // Splitting an empty text yields one empty string, so it is cleared here: an empty memo keeps
    // zero lines, not one empty line.
    if (text.isEmpty())
        lines.clear();
    return lines;
}

} // namespace

MemoEditor::MemoEditor(TKSView& view, TKSReport& report, const std::vector<std::string>& fields, QWidget* parent)
    : QDialog(parent), view_(view), report_(report), fieldList_(fields)
{
    setWindowTitle(uiText(text::MemoEditorTitle, "文本编辑") + " - " + platform::toQString(view.Name()));
    text_ = new QPlainTextEdit(joinLines(view.Memo));
    fields_ = new QComboBox;
    for (const std::string& field : fields)
        fields_->addItem(platform::toQString(field));
    variables_ = new QComboBox;
    variables_->addItems(templateVariables(report));
    variables_->addItems(builtInVariables());
    functions_ = new QComboBox;
    description_ = new QLabel;
    description_->setWordWrap(true);
    fillFunctions();
    status_ = new QLabel;

    auto* insertField = new QPushButton(uiText(text::InsertField, "插入字段"));
    auto* insertVariable = new QPushButton(uiText(text::InsertVariable, "插入变量"));
    auto* insertFunction = new QPushButton(uiText(text::InsertFunction, "插入函数"));
    auto* checkButton = new QPushButton(uiText(text::CheckExpression, "检查表达式"));
    auto* expressionButton = new QPushButton(uiText(text::ExpressionEditorButton, "表达式…"));
    expressionButton->setObjectName("expressionEditor");
    expressionButton->setToolTip(uiText(text::TipExpressionEditor, "在表达式编辑器中写一个表达式，插入到光标处"));
    insertField->setObjectName("insertField");
    insertVariable->setObjectName("insertVariable");
    insertFunction->setObjectName("insertFunction");
    checkButton->setObjectName("check");
    connect(insertField, &QPushButton::clicked, this, [this] {
        if (!fields_->currentText().isEmpty())
            insertExpression(fields_->currentText());
    });
    connect(insertVariable, &QPushButton::clicked, this, [this] {
        if (!variables_->currentText().isEmpty())
            insertExpression(variables_->currentText());
    });
    // Inserts the item's data, which is the call form (such as the name with "()"), not the shown
    // text with its category.
    connect(insertFunction, &QPushButton::clicked, this, [this] {
        if (!functions_->currentText().isEmpty())
            insertExpression(functions_->currentData().toString());
    });
    connect(checkButton, &QPushButton::clicked, this, &MemoEditor::check);
    connect(expressionButton, &QPushButton::clicked, this, &MemoEditor::openExpressionEditor);

    auto* inserts = new QGridLayout;
    inserts->addWidget(fields_, 0, 0);
    inserts->addWidget(insertField, 0, 1);
    inserts->addWidget(variables_, 1, 0);
    inserts->addWidget(insertVariable, 1, 1);
    inserts->addWidget(functions_, 2, 0);
    inserts->addWidget(insertFunction, 2, 1);
    inserts->addWidget(description_, 3, 0, 1, 2);
    inserts->addWidget(expressionButton, 4, 0);
    inserts->addWidget(checkButton, 4, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(uiText(text::Ok, "确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(uiText(text::Cancel, "取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &MemoEditor::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &MemoEditor::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    layout->addLayout(inserts);
    layout->addWidget(status_);
    layout->addWidget(buttons);
    resize(520, 420);
}

void MemoEditor::fillFunctions()
{
    for (const FunctionEntry& entry : libraryFunctions()) {
        // The shown text is the name with its category, the data is the call text, and the tooltip
        // holds the description, which describe copies into the label below.
        functions_->addItem(entry.name + "  (" + entry.category + ")", entry.call);
        functions_->setItemData(functions_->count() - 1, entry.description, Qt::ToolTipRole);
    }
    auto describe = [this](int index) { description_->setText(functions_->itemData(index, Qt::ToolTipRole).toString()); };
    connect(functions_, &QComboBox::currentIndexChanged, this, describe);
    describe(functions_->currentIndex());
}

void MemoEditor::insertExpression(const QString& expression)
{
    // Every insert is wrapped in square brackets, the form checkBracketedText checks: inserting
    // Price gives [Price] at the cursor.
    text_->insertPlainText("[" + expression + "]");
    text_->setFocus();
}

bool MemoEditor::check()
{
    const std::string text = platform::fromQString(text_->toPlainText());
    const auto problem = checkBracketedText(text);
    if (!problem) {
        status_->setText(uiText(text::ExpressionOk, "表达式正确。"));
        return true;
    }
    // problemCharacter turns the fault's place in the GBK engine text into a character index in
    // the editor.
    const int at = problemCharacter(text, *problem);
    QTextCursor cursor = text_->textCursor();
    // Clamped to the text length, so the cursor never lands past the end.
    cursor.setPosition(std::min(at, int(text_->toPlainText().size())));
    text_->setTextCursor(cursor);
    text_->setFocus();
    status_->setText(problemMessage(at, *problem));
    return false;
}

void MemoEditor::openExpressionEditor()
{
    // A previous expression editor is deleted before a new one is made, so this dialog has at most
    // one open.
    delete expressionEditor_;
    expressionEditor_ = new ExpressionEditor(QString(), report_, fieldList_, this);
    expressionEditor_->setAttribute(Qt::WA_DeleteOnClose);
    connect(expressionEditor_, &QDialog::accepted, this, [this] {
        if (expressionEditor_ && !expressionEditor_->expression().isEmpty())
            insertExpression(expressionEditor_->expression());
    });
    // open() shows it window-modal and returns at once; the insertion happens later, in the
    // accepted handler.
    expressionEditor_->open();
}

void MemoEditor::accept()
{
    // A failed check leaves the dialog open with the cursor on the fault, and the memo unchanged.
    if (!check())
        return;
    view_.Memo = splitLines(text_->toPlainText());
    Q_EMIT applied();
    QDialog::accept();
}

} // namespace designer
