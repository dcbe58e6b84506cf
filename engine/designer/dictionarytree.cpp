/*
 * Builds the designer's data tree and turns mouse gestures on it into signals. refresh fills three
 * top-level groups: the host's datasets with their fields, the report dictionary's variables and
 * the built-in variables. Each node under them is tagged with its kind, dataset and field in item
 * data roles. The mouse handlers read those tags back: a drag that is let go emits dropped with
 * the names and the screen position, and a double click emits expressionChosen. Group headers
 * carry no kind tag, so they can be neither dragged nor double clicked.
 */
#include "designer/dictionarytree.h"

#include "designer/expressionsources.h"

#include "core/report.h"
#include "designer/databinding.h"
#include "designer/texts.h"
#include "platform/qtext.h"

#include <QApplication>
#include <QMouseEvent>

namespace designer {

namespace {

// Nodes without kKindRole data are group headers, and the handlers below test isValid on it to
// tell them apart.
const int kKindRole = Qt::UserRole + 1;
const int kDatasetRole = Qt::UserRole + 2;
const int kFieldRole = Qt::UserRole + 3;

// The names are stored as raw bytes, so dataOf returns the same engine strings byte for byte.
QTreeWidgetItem* item(QTreeWidgetItem* parent, const QString& caption, DictionaryTree::Kind kind,
                      const std::string& dataset, const std::string& field)
{
    auto* node = new QTreeWidgetItem(parent, {caption});
    node->setData(0, kKindRole, int(kind));
    node->setData(0, kDatasetRole, QByteArray::fromStdString(dataset));
    node->setData(0, kFieldRole, QByteArray::fromStdString(field));
    return node;
}

std::string dataOf(const QTreeWidgetItem* node, int role) { return node->data(0, role).toByteArray().toStdString(); }

} // namespace

DictionaryTree::DictionaryTree(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setToolTip(uiText(text::TipDictionary, "把数据集拖到数据栏上绑定数据；把字段拖到栏上生成文本对象"));
}

void DictionaryTree::refresh(TKSReport& report, const objectmodel::Component* host)
{
    // clear deletes every item, so any pointer taken earlier from datasetItem or fieldItem is gone
    // after a refresh.
    clear();
    auto* datasets = new QTreeWidgetItem(this, {uiText(text::DictDatasets, "数据集")});
    if (host)
        for (const DataBinding& binding : boundData(*host)) {
            // A field node also stores its dataset's name, so a dropped or double clicked field
            // carries both.
            QTreeWidgetItem* set = item(datasets, platform::toQString(binding.name), Kind::Dataset, binding.name, {});
            for (const std::string& field : datasetFields(*host, binding.name))
                item(set, platform::toQString(field), Kind::Field, binding.name, field);
        }
    auto* variables = new QTreeWidgetItem(this, {uiText(text::DictVariables, "变量")});
    for (const TKSDictionary::Entry& entry : report.Dictionary.Variables)
        item(variables, platform::toQString(entry.Name), Kind::Variable, {}, entry.Name);
    auto* builtIns = new QTreeWidgetItem(this, {uiText(text::DictBuiltIns, "系统变量")});
    for (const QString& name : builtInVariables())
        item(builtIns, name, Kind::Variable, {}, name.toStdString());
    expandAll();
}

QTreeWidgetItem* DictionaryTree::datasetItem(const QString& dataset) const
{
    for (QTreeWidgetItemIterator it(const_cast<DictionaryTree*>(this)); *it; ++it)
        if ((*it)->data(0, kKindRole).toInt() == int(Kind::Dataset) && (*it)->text(0) == dataset && (*it)->parent())
            return *it;
    return nullptr;
}

QTreeWidgetItem* DictionaryTree::fieldItem(const QString& dataset, const QString& field) const
{
    QTreeWidgetItem* set = datasetItem(dataset);
    for (int i = 0; set && i < set->childCount(); ++i)
        if (set->child(i)->text(0) == field)
            return set->child(i);
    return nullptr;
}

void DictionaryTree::mousePressEvent(QMouseEvent* event)
{
    QTreeWidget::mousePressEvent(event);
    QTreeWidgetItem* node = itemAt(event->pos());
    // Only a left press on a tagged node arms a drag; any other press clears pressed_, so later
    // moves go to the base class.
    pressed_ = node && node->data(0, kKindRole).isValid() && event->button() == Qt::LeftButton ? node : nullptr;
    pressAt_ = event->pos();
    dragging_ = false;
}

void DictionaryTree::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressed_) {
        QTreeWidget::mouseMoveEvent(event);
        return;
    }
    // With a drag distance of 10, a move 10 pixels right and 0 down starts the drag. Grabbing the
    // mouse keeps move and release events coming here after the pointer leaves the tree.
    if (!dragging_ && (event->pos() - pressAt_).manhattanLength() >= QApplication::startDragDistance()) {
        dragging_ = true;
        viewport()->setCursor(Qt::DragCopyCursor);
        viewport()->grabMouse();
    }
}

void DictionaryTree::mouseReleaseEvent(QMouseEvent* event)
{
    if (dragging_) {
        viewport()->releaseMouse();
        viewport()->unsetCursor();
        dragging_ = false;
        // A variable can be dragged, but letting it go emits nothing.
        const auto kind = Kind(pressed_->data(0, kKindRole).toInt());
        if (kind != Kind::Variable)
            Q_EMIT dropped(kind, dataOf(pressed_, kDatasetRole), dataOf(pressed_, kFieldRole),
                           viewport()->mapToGlobal(event->pos()));
        pressed_ = nullptr;
        return;
    }
    // A press that never became a drag ends here, and the base class handles it as a normal click.
    pressed_ = nullptr;
    QTreeWidget::mouseReleaseEvent(event);
}

void DictionaryTree::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeWidgetItem* node = itemAt(event->pos());
    if (!node || !node->data(0, kKindRole).isValid())
        return;
    const auto kind = Kind(node->data(0, kKindRole).toInt());
    const std::string field = dataOf(node, kFieldRole);
    // Dataset Orders and field Qty give Orders."Qty"; a variable gives its bare name; a dataset
    // node gives nothing.
    if (kind == Kind::Field)
        Q_EMIT expressionChosen(dataOf(node, kDatasetRole) + ".\"" + field + "\"");
    else if (kind == Kind::Variable)
        Q_EMIT expressionChosen(field);
}

} // namespace designer
