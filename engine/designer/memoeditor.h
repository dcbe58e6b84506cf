// The text editor of a memo (its ShowEditor in the designer): the design
// text with buttons that insert fields, variables and library functions,
// and a check of every bracketed expression before the text is taken.
#pragma once

#include "designer/expressioneditor.h"

#include <QDialog>
#include <QPointer>

#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class TKSReport;
class TKSView;

namespace designer {


class MemoEditor : public QDialog {
    Q_OBJECT
public:
    // fields: "Dataset.\"field\"" references offered for insertion (GBK).
    MemoEditor(TKSView& view, TKSReport& report, const std::vector<std::string>& fields, QWidget* parent = nullptr);

    QPlainTextEdit* textEdit() const { return text_; }
    QComboBox* fieldBox() const { return fields_; }
    QComboBox* variableBox() const { return variables_; }
    QComboBox* functionBox() const { return functions_; }
    QLabel* statusLabel() const { return status_; }
    // Checks the expressions; on a fault the cursor goes to its place and
    // the status line says what it is. True when all are good.
    bool check();
    // Inserts "[text]" at the cursor.
    void insertExpression(const QString& expression);
    // Takes the text into the memo when its expressions are good.
    void accept() override;
    // The expression editor; its expression goes in at the cursor when accepted.
    void openExpressionEditor();
    ExpressionEditor* expressionEditor() const { return expressionEditor_; }

Q_SIGNALS:
    // The memo's text was changed (one undo step).
    void applied();

private:
    void fillFunctions();

    TKSView& view_;
    TKSReport& report_;
    std::vector<std::string> fieldList_;
    QPlainTextEdit* text_;
    QComboBox* fields_;
    QComboBox* variables_;
    QComboBox* functions_;
    QLabel* description_;
    QLabel* status_;
    QPointer<ExpressionEditor> expressionEditor_;
};

} // namespace designer
