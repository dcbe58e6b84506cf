/*
 * Builds the property tree for a selection from the first object's reflection info. It keeps only
 * properties every object has with the same kind and type, recurses into inline sub-objects up to
 * two levels, and then appends event rows. Each row stores its dotted path under kPathRole, so
 * row() and editorOf() can find it. Editors write through write(), writeSetBit() or bindEvent(),
 * which set the value on every inspected object and then emit edited() from a zero-delay timer, so
 * the owner can rebuild the grid with inspect(). rebuilding_ blocks writes while inspect() fills
 * the tree.
 */
#include "designer/inspector.h"

#include "designer/colourbox.h"
#include "designer/scriptroutines.h"
#include "designer/texts.h"
#include "objectmodel/reflection.h"
#include "objects/view.h"
#include "platform/dialogs.h"
#include "platform/qtext.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QToolButton>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>
#include <climits>

namespace designer {

namespace {

using objectmodel::Object;
using objectmodel::PropInfo;
using objectmodel::PropKind;

// addRow ignores class properties at this depth: a class at the top (depth 0) expands to depth 1,
// one inside it to depth 2, and nothing deeper.
constexpr int kMaxDepth = 2;  // Font.Style, LeftFrame.Color: deep enough
// Item data role holding a row's path, such as "Font.Size"; event rows store the plain event name.
const int kPathRole = Qt::UserRole + 1;

// The property of that name in every object, of one kind; null when one lacks it.
bool sharedBy(const PropInfo& prop, const std::vector<Object*>& objects)
{
    // Compared by name, kind and type name, so a property that is TColor in one object and Integer
    // in another is left out.
    for (const Object* object : objects) {
        const PropInfo* other = objectmodel::findProperty(*object, prop.name());
        if (!other || other->kind() != prop.kind() || other->typeName() != prop.typeName())
            return false;
    }
    return true;
}

// Sub-objects edited in place (fonts, frame lines, pens, brushes); lists,
// pictures and components are left to their own editors.
bool isInlineObject(const Object* object)
{
    // A null sub-object is never inline, which makes addRow drop the whole row.
    return object && object->inheritsFrom("TPersistent") && !object->inheritsFrom("TStrings") &&
           !object->inheritsFrom("TPicture") && !object->inheritsFrom("TComponent") &&
           !object->inheritsFrom("TGraphic");
}

bool isShown(const PropInfo& prop)
{
    switch (prop.kind()) {
    case PropKind::Integer:
    case PropKind::Enumeration:
    case PropKind::Char:
    case PropKind::Float:
    case PropKind::String:
    case PropKind::Set:
    case PropKind::Int64:
    case PropKind::Class: return true;
    default: return false;  // events, interfaces, variants and form-only data
    }
}

// The value every object holds, or nothing when they differ.
std::optional<values::Variant> commonValue(const PropInfo& prop, const std::vector<Object*>& objects)
{
    // Values are compared by their string form, and the first object's value is the one kept;
    // sharedBy has already made sure every object has the property.
    std::optional<values::Variant> common;
    for (Object* object : objects) {
        values::Variant value = objectmodel::findProperty(*object, prop.name())->get(*object);
        if (!common)
            common = value;
        else if (common->toString() != value.toString())
            return std::nullopt;
    }
    return common;
}

} // namespace

Inspector::Inspector(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(2);
    setHeaderLabels({uiText(text::Property, "属性"), uiText(text::Value, "值")});
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    setToolTip(uiText(text::TipInspector, "所选对象的属性；选中多个对象时显示共同的属性，修改对全部生效"));
    setRootIsDecorated(true);
}

void Inspector::inspect(std::vector<Object*> objects)
{
    // While this is true, any write, writeSetBit or bindEvent reached as old editors go and new
    // ones get their start values returns at once.
    rebuilding_ = true;
    objects_ = std::move(objects);
    clear();
    if (!objects_.empty())
        addProperties(invisibleRootItem(), objects_, QString(), 0);
    rebuilding_ = false;
}

void Inspector::addProperties(QTreeWidgetItem* parent, const Objects& objects, const QString& prefix, int depth)
{
    // Rows follow the first object's property order; the other objects only need to share each
    // property.
    for (const PropInfo* prop : objects.front()->classInfo().properties()) {
        if (!isShown(*prop) || !sharedBy(*prop, objects))
            continue;
        // Names are one per object: several objects share no name to edit.
        if (objects.size() > 1 && depth == 0 && prop->name() == "Name")
            continue;
        const QString path = prefix + QString::fromLatin1(prop->name().c_str());
        addRow(parent, *prop, objects, path, depth);
    }
    // The events last, each bound to a procedure of the script or to none.
    if (depth > 0 || !scriptProcedures)
        return;
    // Only top-level rows get events, and only when scriptProcedures is set.
    for (const PropInfo* prop : objects.front()->classInfo().properties()) {
        if (prop->kind() != PropKind::Method || !sharedBy(*prop, objects))
            continue;
        // If any selected object is not a TKSPersistent, the return leaves the loop and no event
        // rows are added at all.
        if (std::any_of(objects.begin(), objects.end(), [](Object* o) { return !dynamic_cast<TKSPersistent*>(o); }))
            return;
        // An event whose type eventParameters gives no parameter list for gets no row.
        if (const std::optional<std::string> parameters = eventParameters(prop->typeName()))
            addEventRow(parent, *prop, objects, *parameters);
    }
}

void Inspector::addEventRow(QTreeWidgetItem* parent, const PropInfo& prop, const Objects& objects,
                            const std::string& parameters)
{
    const QString name = QString::fromLatin1(prop.name().c_str());
    auto* item = new QTreeWidgetItem(parent, {name});
    item->setData(0, kPathRole, name);
    item->setToolTip(0, uiText(text::TipEvent, "事件：选脚本中的一个过程，或新建一个空过程"));
    // common ends as the last object's binding, and mixed turns true once two differ: bindings A,
    // A, B give mixed.
    std::optional<std::string> common;
    bool mixed = false;
    for (Object* object : objects) {
        const std::string routine = dynamic_cast<TKSPersistent*>(object)->EventBinding(prop.name());
        mixed = mixed || (common && *common != routine);
        common = routine;
    }
    auto* box = new QComboBox;
    // The first item is empty and carries no data, so choosing it binds the event to an empty
    // name.
    box->addItem(QString());
    for (const std::string& routine : scriptProcedures())
        box->addItem(platform::toQString(routine), platform::toQString(routine));
    // A binding whose procedure has gone from the script still shows.
    if (!mixed && common && !common->empty() && box->findData(platform::toQString(*common)) < 0)
        box->addItem(platform::toQString(*common), platform::toQString(*common));
    // A new procedure is offered for a single object only, since newProcedure is given one object.
    if (newProcedure && objects.size() == 1)
        box->addItem(uiText(text::NewProcedure, "（新建过程）"), QStringLiteral("<new>"));
    // A mixed binding shows no item (index -1); a binding not found among the items falls back to
    // the empty first item.
    box->setCurrentIndex(mixed ? -1 : std::max(0, box->findData(platform::toQString(common.value_or(std::string())))));
    box->setEnabled(!locked(prop));
    const PropInfo* p = &prop;
    connect(box, &QComboBox::activated, this, [this, p, objects, box, parameters](int index) {
        const QString chosen = box->itemData(index).toString();
        if (chosen == QStringLiteral("<new>")) {
            // An empty answer means no procedure was added, and the binding is left as it was.
            const std::string routine = newProcedure(*objects.front(), p->name(), parameters);
            if (!routine.empty())
                bindEvent(*p, objects, routine);
            return;
        }
        bindEvent(*p, objects, platform::fromQString(chosen));
    });
    setItemWidget(item, 1, box);
}

void Inspector::bindEvent(const PropInfo& prop, const Objects& objects, const std::string& routine)
{
    if (rebuilding_)
        return;
    for (Object* object : objects)
        dynamic_cast<TKSPersistent*>(object)->SetEventBinding(prop.name(), routine);
    // Deferred so that edited(), which may rebuild the grid and delete this combo box, runs after
    // the box's signal is over.
    QTimer::singleShot(0, this, [this] { Q_EMIT edited(); });
}

void Inspector::addRow(QTreeWidgetItem* parent, const PropInfo& prop, const Objects& objects, const QString& path,
                       int depth)
{
    // A class property becomes a branch only when every object's sub-object is inline and all are
    // of one class; otherwise the property gets no row at all.
    if (prop.kind() == PropKind::Class) {
        if (depth >= kMaxDepth)
            return;
        Objects subObjects;
        for (Object* object : objects) {
            Object* sub = objectmodel::findProperty(*object, prop.name())->getObject(*object);
            if (!isInlineObject(sub) || (!subObjects.empty() && sub->classInfo().name() != subObjects.front()->classInfo().name()))
                return;
            subObjects.push_back(sub);
        }
        auto* item = new QTreeWidgetItem(parent, {QString::fromLatin1(prop.name().c_str())});
        item->setData(0, kPathRole, path);
        // Sub-object paths extend the parent's path with a dot: Font, then Font.Style.
        addProperties(item, subObjects, path + ".", depth + 1);
        return;
    }
    auto* item = new QTreeWidgetItem(parent, {QString::fromLatin1(prop.name().c_str())});
    item->setData(0, kPathRole, path);
    if (QWidget* editor = makeEditor(item, prop, objects)) {
        // Read-only or locked properties still show their value, in a disabled editor.
        editor->setEnabled(!prop.isReadOnly() && !locked(prop));
        setItemWidget(item, 1, editor);
    }
}

bool Inspector::locked(const PropInfo& prop) const
{
    // Restrictions stay editable, or a locked object could never be unlocked.
    if (prop.name() == "Restrictions")
        return false;
    // A single selected view with ksrtDontModify in its Restrictions locks the property for the
    // whole selection.
    for (const Object* object : objects_)
        if (auto* view = dynamic_cast<const TKSView*>(object); view && (view->Restrictions & ksrtDontModify))
            return true;
    return false;
}

QWidget* Inspector::makeEditor(QTreeWidgetItem* item, const PropInfo& prop, const Objects& objects)
{
    const std::optional<values::Variant> value = commonValue(prop, objects);
    const PropInfo* p = &prop;
    if (prop.isBoolean()) {
        auto* box = new QCheckBox;
        // Objects that disagree give a tristate box that shows partially checked; a click writes
        // the box's new state to all of them.
        box->setTristate(!value);
        box->setCheckState(!value ? Qt::PartiallyChecked : value->toBool() ? Qt::Checked : Qt::Unchecked);
        connect(box, &QCheckBox::clicked, this, [this, p, objects](bool on) { write(*p, objects, values::Variant(on)); });
        return box;
    }
    if (prop.kind() == PropKind::Enumeration && prop.enumType()) {
        auto* box = new QComboBox;
        for (const std::string& name : prop.enumType()->values())
            box->addItem(QString::fromLatin1(name.c_str()));
        // The combo index is used as the enumeration's ordinal in the order of
        // enumType()->values(); -1 shows nothing for a mixed value.
        box->setCurrentIndex(value ? value->toInteger() : -1);
        connect(box, &QComboBox::activated, this, [this, p, objects](int index) { write(*p, objects, values::Variant(index)); });
        return box;
    }
    if (prop.kind() == PropKind::Set && prop.enumType()) {
        const auto& elements = prop.enumType()->values();
        // Each element becomes a child row whose check box stands for the bit at that element's
        // position: with mask 5, the first and third elements are checked. The parent row shows
        // the mask as a read-only number, empty when the objects differ.
        const int mask = value ? value->toInteger() : 0;
        for (int bit = 0; bit < int(elements.size()); ++bit) {
            auto* child = new QTreeWidgetItem(item, {QString::fromLatin1(elements[std::size_t(bit)].c_str())});
            child->setData(0, kPathRole, item->data(0, kPathRole).toString() + "." +
                                             QString::fromLatin1(elements[std::size_t(bit)].c_str()));
            auto* box = new QCheckBox;
            box->setChecked(value && (mask & (1 << bit)));
            box->setEnabled(!locked(prop));
            // Only that one bit is changed in each object, so each object's other bits stay as
            // they were, even when their masks differ.
            connect(box, &QCheckBox::clicked, this, [this, p, objects, bit](bool on) { writeSetBit(*p, objects, bit, on); });
            setItemWidget(child, 1, box);
        }
        auto* summary = new QLineEdit(value ? QString::number(mask) : QString());
        summary->setReadOnly(true);
        return summary;
    }
    if (prop.kind() == PropKind::Integer && prop.typeName() == "TColor") {
        auto* box = new ColourBox;
        if (value)
            box->setColour(value->toInteger());
        connect(box, &ColourBox::colourChosen, this, [this, p, objects](int colour) { write(*p, objects, values::Variant(colour)); });
        return box;
    }
    if (prop.kind() == PropKind::Integer) {
        auto* box = new QSpinBox;
        // A mixed value is set to the minimum, which the special value text then shows as a blank.
        box->setRange(INT_MIN, INT_MAX);
        box->setSpecialValueText(value ? QString() : QStringLiteral(" "));
        box->setValue(value ? value->toInteger() : INT_MIN);
        // The start value is captured, so leaving the box unchanged writes nothing; a mixed box
        // left at the minimum stays unwritten.
        connect(box, &QSpinBox::editingFinished, this, [this, p, objects, box, start = box->value()] {
            if (box->value() != start)
                write(*p, objects, values::Variant(box->value()));
        });
        return box;
    }
    if (prop.kind() == PropKind::Float) {
        auto* box = new QDoubleSpinBox;
        // Four decimals for inches, two for other units.
        box->setDecimals(designUnit() == ksutInches ? 4 : 2);
        box->setRange(-1e7, 1e7);
        box->setValue(value ? value->toDouble() : 0);
        // A mixed value clears the box so it reads empty; the text comparison then catches any
        // value typed in.
        if (!value)
            box->clear();
        connect(box, &QDoubleSpinBox::editingFinished, this, [this, p, objects, box, start = box->text()] {
            if (box->text() != start)
                write(*p, objects, values::Variant(box->value()));
        });
        return box;
    }
    // Every other kind is edited as text, including Int64, Char, and enumerations or sets without
    // type info.
    auto* edit = new QLineEdit(value ? platform::toQString(value->toString()) : QString());
    if (!value)
        edit->setPlaceholderText(uiText(text::MixedValues, "（多个值）"));
    connect(edit, &QLineEdit::editingFinished, this, [this, p, objects, edit, start = edit->text()] {
        if (edit->text() != start)
            write(*p, objects, values::Variant(platform::fromQString(edit->text())));
    });
    if (!editExpression || !holdsExpression(prop.name()))
        return edit;
    // A condition or filter: the text, and a button for the expression editor.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(edit, 1);
    auto* more = new QToolButton;
    more->setObjectName("expressionButton");
    more->setText(QStringLiteral("…"));
    more->setToolTip(uiText(text::TipExpressionEditor, "在表达式编辑器中写一个表达式"));
    layout->addWidget(more);
    // The expression editor starts from the box's current text, and an accepted expression is
    // written straight to the objects, not through the line edit.
    connect(more, &QToolButton::clicked, this, [this, p, objects, edit] {
        editExpression(edit->text(), [this, p, objects](const QString& expression) {
            write(*p, objects, values::Variant(platform::fromQString(expression)));
        });
    });
    return row;
}

void Inspector::write(const PropInfo& prop, const Objects& objects, const values::Variant& value)
{
    if (rebuilding_)
        return;
    // An object of no size cannot be seen or picked again on the page.
    if ((prop.name() == "Width" || prop.name() == "Height") && prop.kind() == PropKind::Float && value.toDouble() <= 0) {
        platform::messageBox(platform::fromQString(uiText(text::SizeNotPositive, "宽度和高度必须大于 0。")),
                             platform::fromQString(uiText(text::Title, "报表设计器")),
                             platform::MB_OK | platform::MB_ICONWARNING);
        QTimer::singleShot(0, this, [this] { Q_EMIT edited(); });  // shows the old value again
        return;
    }
    // confirmRename asks only for a single object whose current name the script uses; answering No
    // keeps the old name.
    if (prop.name() == "Name" && !confirmRename(objects, value)) {
        QTimer::singleShot(0, this, [this] { Q_EMIT edited(); });  // shows the old name again
        return;
    }
    // Objects are set in order; at the first failure the message is shown and the rest are
    // skipped, so earlier objects keep the new value.
    for (Object* object : objects) {
        try {
            objectmodel::findProperty(*object, prop.name())->set(*object, value);
        } catch (const std::exception& error) {
            platform::messageBox(platform::fromQString(uiText(text::PropertyFailed, "无法设置属性 %1：%2")
                                                           .arg(QString::fromLatin1(prop.name().c_str()),
                                                                platform::toQString(error.what()))),
                                 platform::fromQString(uiText(text::Title, "报表设计器")),
                                 platform::MB_OK | platform::MB_ICONERROR);
            break;
        }
    }
    // The grid is rebuilt from the new values once the editor's signal is over.
    QTimer::singleShot(0, this, [this] { Q_EMIT edited(); });
}

bool Inspector::holdsExpression(const std::string& propertyName)
{
    for (const char* name : {"GroupCondition", "PrintCondition", "NewPageCondition", "Filter", "ResultExpression"})
        if (propertyName == name)
            return true;
    return false;
}

bool Inspector::confirmRename(const Objects& objects, const values::Variant& value)
{
    // Without the script check, or with several objects selected, a rename is never questioned.
    if (!namedByScript || objects.size() != 1)
        return true;
    const std::string oldName = objectmodel::findProperty(*objects.front(), "Name")->get(*objects.front()).toString();
    if (oldName == value.toString() || !namedByScript(oldName))
        return true;
    const QString question = uiText(text::RenameNamedByScript,
                                    "脚本用名字“%1”找这个对象。改名后脚本就找不到它了。仍要改名吗？")
                                 .arg(platform::toQString(oldName));
    // No is the default button, so pressing Enter keeps the name.
    return platform::messageBox(platform::fromQString(question),
                                platform::fromQString(uiText(text::Title, "报表设计器")),
                                platform::MB_YESNO | platform::MB_ICONWARNING | platform::MB_DEFBUTTON2)
           == platform::IDYES;
}

void Inspector::writeSetBit(const PropInfo& prop, const Objects& objects, int bit, bool on)
{
    if (rebuilding_)
        return;
    for (Object* object : objects) {
        const PropInfo* own = objectmodel::findProperty(*object, prop.name());
        int mask = own->get(*object).toInteger();
        // Setting bit 2 turns mask 1 into 5; clearing it turns 5 back into 1.
        mask = on ? (mask | (1 << bit)) : (mask & ~(1 << bit));
        own->set(*object, values::Variant(mask));
    }
    QTimer::singleShot(0, this, [this] { Q_EMIT edited(); });
}

QTreeWidgetItem* Inspector::row(const QString& path) const
{
    // Walks every item depth first and returns the first one whose stored path matches; set
    // elements have paths such as "Font.Style.fsBold".
    QTreeWidgetItemIterator it(const_cast<Inspector*>(this));
    for (; *it; ++it)
        if ((*it)->data(0, kPathRole).toString() == path)
            return *it;
    return nullptr;
}

QWidget* Inspector::editorOf(const QString& path) const
{
    QTreeWidgetItem* item = row(path);
    return item ? itemWidget(item, 1) : nullptr;
}

} // namespace designer
