// The dictionary as a tree: the bound datasets with their fields, the
// template's variables and the built-in ones. A dataset or a field dragged
// out of the tree is dropped where the mouse is let go (the window hands it
// to the page under it).
#pragma once

#include <QPoint>
#include <QTreeWidget>

#include <string>

class TKSReport;
namespace objectmodel {
class Component;
}

namespace designer {

class DictionaryTree : public QTreeWidget {
    Q_OBJECT
public:
    enum class Kind { Dataset, Field, Variable };

    explicit DictionaryTree(QWidget* parent = nullptr);

    // Lists what the report and the data host (may be null) offer.
    void refresh(TKSReport& report, const objectmodel::Component* host);
    // The item of a dataset, or of one of its fields; null when not listed.
    QTreeWidgetItem* datasetItem(const QString& dataset) const;
    QTreeWidgetItem* fieldItem(const QString& dataset, const QString& field) const;

Q_SIGNALS:
    // A dataset or field let go at a screen position (engine texts, GBK).
    void dropped(Kind kind, const std::string& dataset, const std::string& field, QPoint globalPosition);
    // Double click on a field or variable: its bracketed expression.
    void expressionChosen(const std::string& expression);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QTreeWidgetItem* pressed_ = nullptr;
    QPoint pressAt_;
    bool dragging_ = false;
};

} // namespace designer
