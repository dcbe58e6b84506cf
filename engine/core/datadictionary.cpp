// TKSDataDictionary: the alias table read row by row from its data source.
#include "core/datadictionary.h"

#include "platform/gbk.h"

using objectmodel::ClassInfo;

// Publishes the three column names as the persistent properties TableName, FieldName and
// FieldAlias; the class information is built once, on the first call.
const ClassInfo& TKSFieldFieldNames::staticClassInfo()
{
    using F = TKSFieldFieldNames;
    static const ClassInfo info = ClassInfo::define<F>("TKSFieldFieldNames", &objectmodel::Persistent::staticClassInfo())
                                      .prop("TableName", &F::TableName)
                                      .prop("FieldName", &F::FieldName)
                                      .prop("FieldAlias", &F::FieldAlias);
    return info;
}

// Copies the three column names from another TKSFieldFieldNames; any other kind of source is
// handed to the base class's assign.
void TKSFieldFieldNames::assign(const objectmodel::Persistent& source)
{
    auto* other = dynamic_cast<const TKSFieldFieldNames*>(&source);
    if (!other) {
        objectmodel::Persistent::assign(source);
        return;
    }
    TableName = other->TableName;
    FieldName = other->FieldName;
    FieldAlias = other->FieldAlias;
}

const ClassInfo& TKSDataDictionary::staticClassInfo()
{
    using D = TKSDataDictionary;
    // The getter exposes the dictionary's own FieldFieldNames member; the setter copies the given
    // object into it with assign, so the dictionary keeps its own instance, and an object of
    // another class is ignored.
    static const ClassInfo info =
        ClassInfo::define<D>("TKSDataDictionary", &TKSComponent::staticClassInfo())
            .object("FieldFieldNames", TKSFieldFieldNames::staticClassInfo(),
                    [](const D& d) -> objectmodel::Object* { return const_cast<TKSFieldFieldNames*>(&d.FieldFieldNames); },
                    [](D& d, objectmodel::Object* names) {
                        if (auto* n = dynamic_cast<TKSFieldFieldNames*>(names))
                            d.FieldFieldNames.assign(*n);
                    })
            .object("DataSet", data::DataSet::staticClassInfo(), &D::DataSet, &D::SetDataSet);
    return info;
}

TKSDataDictionary::TKSDataDictionary(objectmodel::Component* owner) : TKSComponent(owner) {}

// Clearing the data source on destruction releases the reference held in source_.
TKSDataDictionary::~TKSDataDictionary() { SetDataSet(nullptr); }

void TKSDataDictionary::notification(objectmodel::Component* component, Operation operation)
{
    TKSComponent::notification(component, operation);
    // Every notification also reaches source_.forget together with its operation.
    source_.forget(component, operation);
}

// Opens the source if it is not active, finds the three columns by their configured names and
// gives empty text when any is missing; then every row is read from the first, so looking up
// dataset Orders and field Total compares each row's joined text with Orders;Total and stops at
// the first match, leaving the table on that row or at its end.
std::string TKSDataDictionary::FieldAlias(std::string_view dataset, std::string_view field)
{
    if (!source_)
        return {};
    data::DataSet& table = *source_;
    if (!table.active())
        table.open();
    const int tableColumn = table.fieldIndex(FieldFieldNames.TableName);
    const int fieldColumn = table.fieldIndex(FieldFieldNames.FieldName);
    const int aliasColumn = table.fieldIndex(FieldFieldNames.FieldAlias);
    if (tableColumn < 0 || fieldColumn < 0 || aliasColumn < 0)
        return {};
    const std::string wanted = std::string(dataset) + ";" + std::string(field);
    for (table.first(); !table.eof(); table.next()) {
        const std::string row =
            table.columnField(tableColumn).asString() + ";" + table.columnField(fieldColumn).asString();
        if (platform::compareTextIgnoreCase(row, wanted) == 0)
            return table.columnField(aliasColumn).asString();
    }
    return {};
}
