#include "designer/memoeditor.h"

#include "core/report.h"
#include "designer/expressioncheck.h"
#include "designer/texts.h"
#include "expr/functionlibrary.h"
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
    if (text.isEmpty())
        lines.clear();
    return lines;
}

const char* const kBuiltIns[] = {"_KS_Page", "_KS_TotalPages", "_KS_Line", "_KS_Date", "_KS_Time", "_KS_DateTime"};

} // namespace

MemoEditor::MemoEditor(TKSView& view, TKSReport& report, const std::vector<std::string>& fields, QWidget* parent)
    : QDialog(parent), view_(view), report_(report)
{
    setWindowTitle(uiText(text::MemoEditorTitle, "文本编辑") + " - " + platform::toQString(view.Name()));
    text_ = new QPlainTextEdit(joinLines(view.Memo));
    fields_ = new QComboBox;
    for (const std::string& field : fields)
        fields_->addItem(platform::toQString(field));
    variables_ = new QComboBox;
    for (const TKSDictionary::Entry& entry : report.Dictionary.Variables)
        variables_->addItem(platform::toQString(entry.Name));
    for (const char* name : kBuiltIns)
        variables_->addItem(QString::fromLatin1(name));
    functions_ = new QComboBox;
    description_ = new QLabel;
    description_->setWordWrap(true);
    fillFunctions();
    status_ = new QLabel;

    auto* insertField = new QPushButton(uiText(text::InsertField, "插入字段"));
    auto* insertVariable = new QPushButton(uiText(text::InsertVariable, "插入变量"));
    auto* insertFunction = new QPushButton(uiText(text::InsertFunction, "插入函数"));
    auto* checkButton = new QPushButton(uiText(text::CheckExpression, "检查表达式"));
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
    connect(insertFunction, &QPushButton::clicked, this, [this] {
        if (!functions_->currentText().isEmpty())
            insertExpression(functions_->currentData().toString());
    });
    connect(checkButton, &QPushButton::clicked, this, &MemoEditor::check);

    auto* inserts = new QGridLayout;
    inserts->addWidget(fields_, 0, 0);
    inserts->addWidget(insertField, 0, 1);
    inserts->addWidget(variables_, 1, 0);
    inserts->addWidget(insertVariable, 1, 1);
    inserts->addWidget(functions_, 2, 0);
    inserts->addWidget(insertFunction, 2, 1);
    inserts->addWidget(description_, 3, 0, 1, 2);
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
    for (TKSCustomFunctionLibrary* library : FunctionLibraries())
        for (const TKSFunctionDesc& desc : library->FunctionDescs()) {
            // The call as it is inserted: the name and a "()" to fill in.
            const QString name = platform::toQString(desc.FuncName);
            const QString call = name.contains('(') ? name : name + "()";
            functions_->addItem(name + "  (" + platform::toQString(desc.Category) + ")", call);
            functions_->setItemData(functions_->count() - 1, platform::toQString(desc.Description), Qt::ToolTipRole);
        }
    auto describe = [this](int index) { description_->setText(functions_->itemData(index, Qt::ToolTipRole).toString()); };
    connect(functions_, &QComboBox::currentIndexChanged, this, describe);
    describe(functions_->currentIndex());
}

void MemoEditor::insertExpression(const QString& expression)
{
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
    // Bytes of engine text up to the fault, as characters of the editor.
    const int at = platform::toQString(text.substr(0, problem->offset)).size();
    QTextCursor cursor = text_->textCursor();
    cursor.setPosition(std::min(at, int(text_->toPlainText().size())));
    text_->setTextCursor(cursor);
    text_->setFocus();
    status_->setText(uiText(text::ExpressionError, "表达式错误（第 %1 个字符）：%2")
                         .arg(at + 1)
                         .arg(platform::toQString(problem->message)));
    return false;
}

void MemoEditor::accept()
{
    if (!check())
        return;
    view_.Memo = splitLines(text_->toPlainText());
    Q_EMIT applied();
    QDialog::accept();
}

} // namespace designer
