// The expression editor: one expression (a band's condition, a calculated
// memo's filter, the inside of a memo's brackets) written with the lists of
// the function libraries by category with each function's description, the
// bound fields and the variables at hand; the parser checks it before it is
// taken, and a fault puts the cursor where the parser stopped.
#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
class TKSReport;

namespace designer {

class ExpressionEditor : public QDialog {
    Q_OBJECT
public:
    // fields: "Dataset.\\"field\\"" references of the bound data (GBK).
    ExpressionEditor(const QString& expression, const TKSReport& report, const std::vector<std::string>& fields,
                     QWidget* parent = nullptr);

    QLineEdit* expressionEdit() const { return edit_; }
    // Categories with their functions (the function's call in Qt::UserRole).
    QTreeWidget* functionTree() const { return functions_; }
    // Fields, the template's variables and the built-in ones.
    QTreeWidget* dataTree() const { return data_; }
    QLabel* descriptionLabel() const { return description_; }
    QLabel* statusLabel() const { return status_; }
    QString expression() const;

    // The item of a function by its name, or of a field or variable by its text.
    QTreeWidgetItem* functionItem(const QString& name) const;
    QTreeWidgetItem* dataItem(const QString& text) const;
    // Puts text in at the cursor.
    void insert(const QString& text);
    // Checks the expression; a fault places the cursor and says what it is.
    bool check();
    void accept() override;

private:
    void fillFunctions();
    void fillData(const TKSReport& report, const std::vector<std::string>& fields);

    QLineEdit* edit_;
    QTreeWidget* functions_;
    QTreeWidget* data_;
    QLabel* description_;
    QLabel* status_;
};

} // namespace designer
