// The inspector: one property grid over the published properties of the
// selection (the engine's reflection), with an editor per property type.
// With several objects selected it shows the properties they share; a
// value they disagree on shows empty, and an edit applies to all of them.
#pragma once

#include "values/variant.h"

#include <QTreeWidget>

#include <functional>
#include <vector>

namespace objectmodel {
class Object;
class PropInfo;
}

namespace designer {

class Inspector : public QTreeWidget {
    Q_OBJECT
public:
    explicit Inspector(QWidget* parent = nullptr);

    // Shows the common properties of the objects (none: an empty grid).
    void inspect(std::vector<objectmodel::Object*> objects);
    const std::vector<objectmodel::Object*>& inspected() const { return objects_; }
    // The row of a property by its path ("Font.Size"), null when not shown.
    QTreeWidgetItem* row(const QString& path) const;
    // The editor of that row (a line edit, spin box, check box, combo box).
    QWidget* editorOf(const QString& path) const;

    // Whether the report's script names an object (renaming it asks first);
    // unset: nothing is asked.
    std::function<bool(const std::string& name)> namedByScript;
    // Opens the expression editor on a condition or filter; `done` gets the
    // expression when it is accepted. Unset: such properties are plain texts.
    std::function<void(const QString& expression, std::function<void(const QString&)> done)> editExpression;
    // The script's procedures an event may be bound to; unset: no events shown.
    std::function<std::vector<std::string>()> scriptProcedures;
    // Adds an empty procedure with those parameters for the object's event to
    // the script and answers its name (empty: none was added).
    std::function<std::string(objectmodel::Object& object, const std::string& event, const std::string& parameters)>
        newProcedure;
    // Whether a property holds an expression ("GroupCondition", "Filter"...).
    static bool holdsExpression(const std::string& propertyName);

Q_SIGNALS:
    // A value was written to the inspected objects (one undo step).
    void edited();

private:
    using Objects = std::vector<objectmodel::Object*>;
    void addProperties(QTreeWidgetItem* parent, const Objects& objects, const QString& prefix, int depth);
    void addRow(QTreeWidgetItem* parent, const objectmodel::PropInfo& prop, const Objects& objects,
                const QString& path, int depth);
    QWidget* makeEditor(QTreeWidgetItem* item, const objectmodel::PropInfo& prop, const Objects& objects);
    void write(const objectmodel::PropInfo& prop, const Objects& objects, const values::Variant& value);
    bool confirmRename(const Objects& objects, const values::Variant& value);
    void addEventRow(QTreeWidgetItem* parent, const objectmodel::PropInfo& prop, const Objects& objects,
                     const std::string& parameters);
    void bindEvent(const objectmodel::PropInfo& prop, const Objects& objects, const std::string& routine);
    void writeSetBit(const objectmodel::PropInfo& prop, const Objects& objects, int bit, bool on);
    bool locked(const objectmodel::PropInfo& prop) const;

    Objects objects_;
    bool rebuilding_ = false;
};

} // namespace designer
