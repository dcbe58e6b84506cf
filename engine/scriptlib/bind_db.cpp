// Bindings of group Db: the platform's datasets (TDataSet and the CSV and SQL
// datasets) for reading, seeking and filtering rows from scripts, their
// bookmarks, EDatabaseError, the unit's constants and its event types. The
// datasets are read-only: every change of data is refused with an error.
#include "scriptlib/bind_db.h"

#include "data/csvdataset.h"
#include "data/dataset.h"
#include "data/datasource.h"
#include "data/dbdefs.h"
#include "data/dbfilter.h"
#include "data/sqlquery.h"
#include "objectmodel/reflection_list.h"
#include "objectmodel/reflection_stream.h"
#include "objectmodel/reflection_strings.h"
#include "platform/gbk.h"
#include "script/event.h"
#include "values/variant_format.h"

#include <algorithm>
#include <optional>

// Gives EDatabaseError class info derived from Exception, so that registerDbBindings can register
// it in the Db unit.
TK_DEFINE_PLAIN_CLASS_INFO(EDatabaseError, "EDatabaseError", Exception)

namespace dbbind {

// Builds a 32-bit set mask from three kinds of input: a set value (taken as it is), a plain
// integer (taken as the mask) or a one-dimensional array of element ordinals. Example: the array
// [0, 1] gives 1|2 = 3, which Locate reads as case-insensitive plus partial key.
std::uint32_t setArg(const Variant& value)
{
    if (isSetValue(value))
        return setMaskOf(value);
    if (!value.isArray())
        return static_cast<std::uint32_t>(value.toInteger());
    if (value.dimCount() != 1)
        throw EKSHostError("Sorry.For one-dimensional arrays only.");
    std::uint32_t mask = 0;
    const values::ArrayBound bounds = value.bounds(1);
    // The loop runs from the array's low bound to its high bound inclusive, and at() is given a
    // one-element span holding the index.
    for (int i = bounds.low; i <= bounds.high; ++i) {
        const int element = value.at(std::span<const int>(&i, 1)).toInteger();
        // Elements are limited to 0..31 because each one becomes a bit of the 32-bit mask; 32 is
        // already refused.
        if (element < 0 || element > 31)
            throw EKSHostError("Invalid set element " + std::to_string(element));
        mask |= 1u << element;
    }
    return mask;
}

// Accepts ordinals 0 through FieldType::Graphic. Per the constant list below, ftGraphic is ordinal
// 17, so ftFmtMemo (18) and every later ft constant raise EDatabaseError.
data::FieldType fieldTypeArg(const Variant& value)
{
    const int type = value.toInteger();
    if (type < 0 || type > static_cast<int>(data::FieldType::Graphic))
        throw EDatabaseError("Field type " + std::to_string(type) + " is not supported");
    return static_cast<data::FieldType>(type);
}

} // namespace dbbind

namespace {

using namespace bind;
using dbbind::guarded;
using dbbind::kUnit;
using data::DataSet;
using data::Field;

// Used by the operations that make no sense on a closed dataset: Refresh, setting Bookmark or
// RecNo, GotoBookmark, CheckBrowseMode and Resync.
DataSet& activeDataSet(TKSInterpreterArgs& a)
{
    DataSet& data = self<DataSet>(a);
    if (!data.active())
        throw EDatabaseError("Cannot perform this operation on a closed dataset " + data.title());
    return data;
}

// A field by position or by name, as Fields[i] and FieldValues['x'] take them.
Field& fieldOf(DataSet& data, const Variant& key)
{
    // A string key is looked up by name and any other key by integer position. Lookup failures
    // pass through guarded.
    return guarded([&]() -> Field& { return key.isString() ? data.fieldByName(key.toString()) : data.field(key.toInteger()); });
}

// FieldValues['a;b'] reads both fields as an array.
Variant fieldValues(DataSet& data, const Variant& key)
{
    // Any non-string key, or a name without ';', yields a single value. Example: 'a;b' yields a
    // two-element array, in the order the names were written.
    if (!key.isString() || key.toString().find(';') == std::string::npos)
        return fieldOf(data, key).value();
    std::vector<Variant> values;
    for (const std::string& name : data::splitFieldNames(key.toString()))
        values.push_back(fieldOf(data, Variant(name)).value());
    return Variant::arrayOf(std::move(values));
}

// ---------------------------------------------------------------- bookmarks

// A bookmark is the row's number: GetBookmark hands it out as a pointer
// (row + 1, nil for none), Bookmark as its text.
std::optional<std::int64_t> bookmarkRow(const Variant& mark)
{
    // A pointer payload of 5 means row 4; a payload of 0 (nil) means no bookmark.
    if (isPointerValue(mark))
        return mark.payload() > 0 ? std::optional<std::int64_t>(mark.payload() - 1) : std::nullopt;
    if (mark.isString()) {
        // Text must parse as a positive integer: "5" gives row 4, while "0", a negative number or
        // unparsable text give none.
        auto n = values::parseInteger(mark.toString());
        return n && *n > 0 ? std::optional<std::int64_t>(*n - 1) : std::nullopt;
    }
    return std::nullopt;
}

// A row that has already been read exists without the cursor moving. Otherwise moveToRow reads
// ahead to the row, and the saved place is restored, so the cursor ends where it started either
// way.
bool rowExists(DataSet& data, std::int64_t row)
{
    if (row < data.rowsRead())
        return true;
    const DataSet::Place back = data.place();
    const bool exists = data.moveToRow(row);
    data.returnTo(back);
    return exists;
}

// On failure the saved place is restored before throwing, so a failed GotoBookmark or RecNo
// assignment leaves the cursor where it was.
void gotoRow(DataSet& data, std::optional<std::int64_t> row)
{
    const DataSet::Place back = data.place();
    if (!row || !data.moveToRow(*row)) {
        data.returnTo(back);
        throw EDatabaseError("Record not found in dataset " + data.title());
    }
}

void registerBookmarks(ClassBinder& b)
{
    b.get("GetBookmark", 0, [](Variant& v, TKSInterpreterArgs& a) {
        DataSet& data = self<DataSet>(a);
        // A closed dataset or one at EOF gives payload 0, which bookmarkRow reads back as no
        // bookmark.
        v = makePointerValue(data.active() && !data.eof() ? static_cast<std::intptr_t>(data.position() + 1) : 0);
    });
    b.get("Bookmark", 0, [](Variant& v, TKSInterpreterArgs& a) {
        DataSet& data = self<DataSet>(a);
        v = Variant(data.active() && !data.eof() ? std::to_string(data.position() + 1) : std::string());
    });
    b.set("Bookmark", [](Variant& v, TKSInterpreterArgs& a) { gotoRow(activeDataSet(a), bookmarkRow(v)); });
    b.get("GotoBookmark", 1, [](Variant&, TKSInterpreterArgs& a) { gotoRow(activeDataSet(a), bookmarkRow(a.arg(0))); });
    b.get("BookmarkValid", 1, [](Variant& v, TKSInterpreterArgs& a) {
        DataSet& data = self<DataSet>(a);
        const auto row = bookmarkRow(a.arg(0));
        // The checks short-circuit: a closed dataset or an unreadable bookmark answers false
        // without touching the rows.
        v = Variant(data.active() && row && guarded([&] { return rowExists(data, *row); }));
    });
    // Nothing is allocated for a bookmark.
    b.get("FreeBookmark", 1, [](Variant&, TKSInterpreterArgs&) {});
    b.get("CompareBookmarks", 2, [](Variant& v, TKSInterpreterArgs& a) {
        const auto left = bookmarkRow(a.arg(0)), right = bookmarkRow(a.arg(1));
        // A missing bookmark counts as -1, so it sorts before every row, and two missing bookmarks
        // compare equal. Example: nil against row 0 gives -1.
        const std::int64_t l = left ? *left : -1, r = right ? *right : -1;
        v = Variant(l < r ? -1 : l > r ? 1 : 0);
    });
}

// ---------------------------------------------------------------- searching

// Whether the current row's `fields` hold `keys` (one value per field).
bool rowMatches(const std::vector<Field*>& fields, const std::vector<Variant>& keys, bool caseInsensitive,
                bool partial)
{
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const Variant& value = fields[i]->value();
        const Variant& key = keys[i];
        // Null and empty are treated alike. Two null values match; a null on only one side fails
        // the row.
        const bool valueNull = value.isNull() || value.isEmpty(), keyNull = key.isNull() || key.isEmpty();
        if (valueNull || keyNull) {
            if (valueNull != keyNull)
                return false;
            continue;
        }
        // If either side is a string, both are compared as text. With partial set, the row's text
        // only has to start with the key: 'Sm' matches 'Smith', but 'Smith' does not match 'Sm'.
        if (value.isString() || key.isString()) {
            std::string have = value.toString(), want = key.toString();
            if (caseInsensitive) {
                have = platform::upperCase(have);
                want = platform::upperCase(want);
            }
            if (partial ? have.compare(0, want.size(), want) != 0 : have != want)
                return false;
            continue;
        }
        // Non-text values are compared for equality, and a comparison that throws platform::Error
        // counts as no match instead of ending the search.
        try {
            if (!values::compare(values::VarCompare::Equal, value, key))
                return false;
        } catch (const platform::Error&) {
            return false;
        }
    }
    return true;
}

// The two vectors are parallel: keys[i] is the value looked for in fields[i]. keySearch enforces
// that they have equal length.
struct KeySearch {
    std::vector<Field*> fields;
    std::vector<Variant> keys;
};

KeySearch keySearch(DataSet& data, const std::string& keyFields, const Variant& keyValues)
{
    KeySearch search;
    // Searching opens a closed dataset first, so Locate and Lookup work on a dataset that was
    // never opened.
    guarded([&] {
        if (!data.active())
            data.open();
        for (const std::string& name : data::splitFieldNames(keyFields))
            search.fields.push_back(&data.fieldByName(name));
    });
    if (search.fields.empty())
        throw EDatabaseError("No key fields given");
    // A single key value is allowed only for a single key field. Example: 'a;b' with one scalar
    // value raises "2 key fields but 1 key values".
    if (keyValues.isArray()) {
        if (keyValues.dimCount() != 1)
            throw EDatabaseError("Key values must be a one-dimensional array");
        const values::ArrayBound bounds = keyValues.bounds(1);
        for (int i = bounds.low; i <= bounds.high; ++i)
            search.keys.push_back(keyValues.at(std::span<const int>(&i, 1)));
    } else {
        search.keys.push_back(keyValues);
    }
    if (search.keys.size() != search.fields.size())
        throw EDatabaseError(std::to_string(search.fields.size()) + " key fields but " +
                             std::to_string(search.keys.size()) + " key values");
    return search;
}

// Moves to the first row (passing the filter) that holds the keys; stays
// put and answers false when none does.
bool locate(DataSet& data, const KeySearch& search, bool caseInsensitive, bool partial)
{
    const DataSet::Place back = data.place();
    return guarded([&] {
        // The scan begins at first(), so a matching row before the current one is found as well.
        for (data.first(); !data.eof(); data.next())
            if (rowMatches(search.fields, search.keys, caseInsensitive, partial))
                return true;
        data.returnTo(back);
        return false;
    });
}

void registerSearches(ClassBinder& b)
{
    b.get("Locate", 3, [](Variant& v, TKSInterpreterArgs& a) {
        DataSet& data = self<DataSet>(a);
        const KeySearch search = keySearch(data, text(a, 0), a.arg(1));
        const std::uint32_t options = dbbind::setArg(a.arg(2));
        // Bit 1 is loCaseInsensitive (ordinal 0) and bit 2 is loPartialKey (ordinal 1), following
        // the order of the constants registered below.
        v = Variant(locate(data, search, options & 1, options & 2));
    });
    b.get("Lookup", 3, [](Variant& v, TKSInterpreterArgs& a) {
        DataSet& data = self<DataSet>(a);
        const KeySearch search = keySearch(data, text(a, 0), a.arg(1));
        const std::vector<std::string> results = data::splitFieldNames(text(a, 2));
        const DataSet::Place back = data.place();
        v = Variant::null();
        // Lookup always searches exactly and case-sensitively, and answers null when no row
        // matches.
        if (locate(data, search, false, false)) {
            std::vector<Variant> values;
            for (const std::string& name : results)
                values.push_back(fieldOf(data, Variant(name)).value());
            // A single result field yields its value itself; several fields yield an array in the
            // order they were named.
            v = values.size() == 1 ? values.front() : Variant::arrayOf(std::move(values));
        }
        // locate stays on the match when it finds one, so this restore is what keeps Lookup from
        // moving the cursor, unlike Locate.
        data.returnTo(back);
    });
    // The Find... calls apply the filter text whether or not Filtered is set.
    auto find = [](bool fromStart, bool forward, bool wholeWay) {
        return [=](Variant& v, TKSInterpreterArgs& a) {
            DataSet& data = self<DataSet>(a);
            guarded([&] {
                if (!data.active())
                    data.open();
                // An empty filter text can compile to an empty test, which the loop below treats
                // as letting every row pass.
                const DataSet::RowFilter test = data::compileFilter(data.filterText(), data.filterOptions());
                const DataSet::Place back = data.place();
                // At EOF, here is the number of rows read, one past the last row, so FindPrior
                // then considers every row that has been read.
                const std::int64_t here = data.eof() ? data.rowsRead() : data.position();
                std::int64_t found = -1;
                // Backward searches read forward and keep the last match, so
                // that no row is re-read from the source twice.
                const std::int64_t from = forward ? (fromStart ? 0 : here + 1) : 0;
                for (bool more = data.moveToRow(from); more; more = data.moveToRow(data.position() + 1)) {
                    // FindPrior stops on reaching the current row; FindLast reads to the end.
                    // Example: on row 5, FindPrior tests rows 0 to 4 and keeps the last one that
                    // passes.
                    if (!forward && !wholeWay && data.position() >= here)
                        break;
                    if (!test || test(data)) {
                        found = data.position();
                        if (forward)
                            break;
                    }
                }
                // The result is kept on the dataset, so the Found property reports the outcome of
                // the last Find call.
                data.Found = found >= 0;
                if (data.Found)
                    data.moveToRow(found);
                else
                    data.returnTo(back);
            });
            v = Variant(data.Found);
        };
    };
    b.get("FindFirst", 0, find(true, true, false))
        .get("FindNext", 0, find(false, true, false))
        .get("FindPrior", 0, find(false, false, false))
        .get("FindLast", 0, find(false, false, true))
        .get("Found", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<DataSet>(a).Found); });
    b.get("Filter", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<DataSet>(a).filterText()); })
        .set("Filter", [](Variant& v, TKSInterpreterArgs& a) { guarded([&] { self<DataSet>(a).setFilterText(v.toString()); }); })
        .get("Filtered", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<DataSet>(a).filtered()); })
        .set("Filtered", [](Variant& v, TKSInterpreterArgs& a) { guarded([&] { self<DataSet>(a).setFiltered(v.toBool()); }); })
        .get("FilterOptions", 0, [](Variant& v, TKSInterpreterArgs& a) { v = makeSetValue(self<DataSet>(a).filterOptions()); })
        .set("FilterOptions", [](Variant& v, TKSInterpreterArgs& a) {
            const std::uint32_t mask = dbbind::setArg(v);
            // Only bits 1 and 2 are kept, that is foCaseInsensitive and foNoPartialCompare; any
            // other set elements are dropped.
            guarded([&] { self<DataSet>(a).setFilterOptions(mask & 3); });
        });
}

// ---------------------------------------------------------------- navigation and fields

void registerNavigation(ClassBinder& b)
{
    // Turns a parameterless DataSet member function into a binding that runs through guarded,
    // which is how Open through Last are bound.
    auto move = [](void (DataSet::*step)()) {
        return [step](Variant&, TKSInterpreterArgs& a) { guarded([&] { (self<DataSet>(a).*step)(); }); };
    };
    b.get("Open", 0, move(&DataSet::open))
        .get("Close", 0, move(&DataSet::close))
        .get("First", 0, move(&DataSet::first))
        .get("Next", 0, move(&DataSet::next))
        .get("Prior", 0, move(&DataSet::prior))
        .get("Last", 0, move(&DataSet::last))
        .get("Refresh", 0, [](Variant&, TKSInterpreterArgs& a) { guarded([&] { activeDataSet(a).refresh(); }); })
        .get("MoveBy", 1, [](Variant& v, TKSInterpreterArgs& a) {
            DataSet& data = self<DataSet>(a);
            const int distance = integer(a, 0);
            int moved = 0;
            guarded([&] {
                // A forward step counts only when it lands on a row. Example: on row 8 of 10 rows,
                // MoveBy(5) reaches row 9, then EOF, and returns 1.
                for (int i = 0; i < distance && !data.eof(); ++i) {
                    data.next();
                    if (!data.eof())
                        ++moved;
                }
                // Backward steps stop once prior() leaves the cursor at BOF on the same position
                // it had; every other step counts -1.
                for (int i = 0; i > distance; --i) {
                    const DataSet::Place before = data.place();
                    data.prior();
                    if (data.bof() && data.position() == before.position)
                        break;
                    --moved;
                }
            });
            v = Variant(moved);
        })
        .get("EOF", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<DataSet>(a).eof()); })
        .get("BOF", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<DataSet>(a).bof()); })
        .get("Active", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<DataSet>(a).active()); })
        .set("Active", [](Variant& v, TKSInterpreterArgs& a) { guarded([&] { self<DataSet>(a).setActive(v.toBool()); }); })
        .get("State", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(int(data::stateOf(&self<DataSet>(a)))); })
        .get("IsEmpty", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<DataSet>(a).isEmpty()); })
        .get("IsSequenced", 0, [](Variant& v, TKSInterpreterArgs&) { v = Variant(true); })
        .get("RecNo", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<DataSet>(a).recNo()); })
        .set("RecNo", [](Variant& v, TKSInterpreterArgs& a) {
            const int recNo = v.toInteger();
            // RecNo counts from 1, so 0 and negative values are passed on as no row and raise
            // "Record not found".
            gotoRow(activeDataSet(a), recNo > 0 ? std::optional<std::int64_t>(recNo - 1) : std::nullopt);
        })
        // Rows stream in: the count is known once the end was read, else -1.
        // Filtered, it counts the rows that pass (read again from the start).
        .get("RecordCount", 0, [](Variant& v, TKSInterpreterArgs& a) {
            DataSet& data = self<DataSet>(a);
            if (!data.active() || !data.exhausted()) {
                v = Variant(-1);
                return;
            }
            if (!data.filtered()) {
                v = Variant(static_cast<long long>(data.rowsRead()));
                return;
            }
            // Counting walks the dataset, so the saved place is restored afterwards and reading
            // RecordCount leaves the cursor where it was.
            const DataSet::Place back = data.place();
            long long count = 0;
            guarded([&] {
                for (data.first(); !data.eof(); data.next())
                    ++count;
                data.returnTo(back);
            });
            v = Variant(count);
        });
}

void registerFieldAccess(ClassBinder& b)
{
    auto values = [](Variant& v, TKSInterpreterArgs& a) { v = fieldValues(self<DataSet>(a), a.arg(0)); };
    // Writing FieldValues or the default property is refused like every other change of data.
    auto refuse = [](Variant&, TKSInterpreterArgs& a) { guarded([&] { self<DataSet>(a).refuseChange(); }); };
    b.get("FieldCount", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<DataSet>(a).fieldCount()); })
        .indexedGet("Fields", 1, [](Variant& v, TKSInterpreterArgs& a) {
            // The index is wrapped as an integer Variant, so fieldOf looks the field up by
            // position.
            v = makeObjectValue(&fieldOf(self<DataSet>(a), Variant(integer(a, 0))));
        })
        .get("FieldByName", 1, [](Variant& v, TKSInterpreterArgs& a) {
            // The name is wrapped as a string, so even a name that looks like a number is looked
            // up by name.
            v = makeObjectValue(&fieldOf(self<DataSet>(a), Variant(text(a, 0))));
        })
        .get("FindField", 1, [](Variant& v, TKSInterpreterArgs& a) {
            // Unlike FieldByName, this calls findField directly instead of going through fieldOf
            // and guarded.
            v = makeObjectValue(self<DataSet>(a).findField(text(a, 0)));
        })
        .get("GetFieldNames", 1, [](Variant&, TKSInterpreterArgs& a) {
            // The given Strings object's lines are replaced with the field names.
            objectArg<objectmodel::Strings>(a, 0)->setLines(self<DataSet>(a).fieldNames());
        })
        .get("GetFieldList", 2, [](Variant&, TKSInterpreterArgs& a) {
            auto* list = objectArg<objectmodel::List>(a, 0);
            // Fields are appended to the list in the order named; the list's existing entries are
            // kept.
            for (const std::string& name : data::splitFieldNames(text(a, 1)))
                list->add(makeObjectValue(&fieldOf(self<DataSet>(a), Variant(name))));
        })
        .indexedGet("FieldValues", 1, values)
        .indexedSet("FieldValues", 1, refuse)
        .defaultGet(1, values)
        .defaultSet(1, refuse)
        .get("FieldDefs", 0, [](Variant& v, TKSInterpreterArgs& a) { v = makeObjectValue(&self<DataSet>(a).fieldDefs()); })
        .set("FieldDefs", [](Variant& v, TKSInterpreterArgs& a) {
            auto* source = dynamic_cast<objectmodel::Persistent*>(objectOf(v));
            if (!source)
                invalidCast();
            // The dataset keeps its own FieldDefs object and copies the source into it with
            // assign, instead of replacing it.
            guarded([&] { self<DataSet>(a).fieldDefs().assign(*source); });
        })
        .get("DefaultFields", 0, [](Variant& v, TKSInterpreterArgs&) { v = Variant(true); })
        .get("RecordSize", 0, [](Variant& v, TKSInterpreterArgs& a) {
            DataSet& data = self<DataSet>(a);
            int size = 0;
            // The record size is the sum of each field's dataSize.
            for (int i = 0; i < data.fieldCount(); ++i)
                size += data.field(i).dataSize();
            v = Variant(size);
        })
        .get("AutoCalcFields", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<DataSet>(a).AutoCalcFields); })
        .set("AutoCalcFields", [](Variant& v, TKSInterpreterArgs& a) { self<DataSet>(a).AutoCalcFields = v.toBool(); });
}

// Changes of data are refused; the browse-state members do what they do
// on data that is never edited.
void registerChanges(ClassBinder& b)
{
    auto refuse = [](Variant&, TKSInterpreterArgs& a) { guarded([&] { self<DataSet>(a).refuseChange(); }); };
    // All nine editing calls, with or without an argument, go to refuseChange, so each one raises
    // an error instead of doing nothing.
    for (const char* change : {"Append", "Insert", "Edit", "Post", "Delete", "ClearFields", "UpdateRecord"})
        b.get(change, 0, refuse);
    for (const char* change : {"AppendRecord", "InsertRecord", "SetFields"})
        b.get(change, 1, refuse);
    b.get("CanModify", 0, [](Variant& v, TKSInterpreterArgs&) { v = Variant(false); })
        .get("Modified", 0, [](Variant& v, TKSInterpreterArgs&) { v = Variant(false); })
        // Nothing is ever pending: Cancel has nothing to undo.
        .get("Cancel", 0, [](Variant&, TKSInterpreterArgs&) {})
        .get("CheckBrowseMode", 0, [](Variant&, TKSInterpreterArgs& a) { activeDataSet(a); })
        .get("Resync", 1, [](Variant&, TKSInterpreterArgs& a) { activeDataSet(a); })
        .get("ControlsDisabled", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<DataSet>(a).ControlsDisabled > 0); })
        .get("DisableControls", 0, [](Variant&, TKSInterpreterArgs& a) { ++self<DataSet>(a).ControlsDisabled; })
        .get("EnableControls", 0, [](Variant&, TKSInterpreterArgs& a) {
            DataSet& data = self<DataSet>(a);
            // The counter is clamped at zero, so an extra EnableControls cannot make a later
            // DisableControls ineffective.
            data.ControlsDisabled = std::max(0, data.ControlsDisabled - 1);
        })
        .get("IsLinkedTo", 1, [](Variant& v, TKSInterpreterArgs& a) {
            auto* source = objectArg<data::DataSource>(a, 0, true);
            // A nil data source answers false.
            v = Variant(source && source->isLinkedTo(&self<DataSet>(a)));
        })
        // Our datasets follow a master dataset directly, never through a data source.
        .get("DataSource", 0, [](Variant& v, TKSInterpreterArgs&) { v = makeObjectValue(nullptr); })
        // Text is kept as it is: Dest := Src, answering its length.
        .get("Translate", 3, [](Variant& v, TKSInterpreterArgs& a) {
            const std::string source = text(a, 0);
            setVar(a, 1, Variant(source));
            v = Variant(static_cast<int>(source.size()));
        }, {0, kstype::VarParam, 0})
        // A read stream over a binary field's bytes, kept alive while the script holds it.
        .get("CreateBlobStream", 2, [](Variant& v, TKSInterpreterArgs& a) {
            Field* field = objectArg<Field>(a, 0);
            // The field has to belong to this very dataset and be a binary field.
            if (field->dataSetOrNull() != &self<DataSet>(a) || !field->isBlob())
                throw EKSHostError("TDataSet.CreateBlobStream: the field is no binary field of this dataset");
            // Any mode other than 0 (bmRead) is refused; bmWrite is 1 and bmReadWrite is 2 in the
            // constants below.
            if (integer(a, 1) != 0)
                guarded([&] { field->refuseChange(); });
            auto stream = std::make_shared<objectmodel::MemoryStreamObject>(field->asString());
            v = makeObjectValue(stream.get(), stream);
        });
    // These members are registered with a reason, so scripts that use them get that reason instead
    // of a missing-member error.
    b.unavailable("ActiveBuffer", 0, why::kRawMemory)
        .unavailable("Designer", 0, "the fields designer is not part of this program")
        .unavailable("GetCurrentRecord", 1, why::kRawMemory);
    // The dataset's position is its cursor: there is no second one to bring in step.
    b.get("CursorPosChanged", 0, [](Variant&, TKSInterpreterArgs&) {})
        .get("UpdateCursorPos", 0, [](Variant&, TKSInterpreterArgs&) {});
}

void registerDataSet(TKSInterpreterAdapter& r)
{
    // Every member group goes onto the one DataSet binder; the CSV and SQL classes get only their
    // own Create.
    ClassBinder b(r, DataSet::staticClassInfo());
    registerNavigation(b);
    registerFieldAccess(b);
    registerBookmarks(b);
    registerSearches(b);
    registerChanges(b);
}

void registerConstants(TKSInterpreterAdapter& r)
{
    // Each list gives its names in ordinal order. The Locate and filter option masks above rely on
    // that order.
    ordinals(r, kUnit, {"dsInactive", "dsBrowse", "dsEdit", "dsInsert", "dsSetKey", "dsCalcFields", "dsFilter",
                        "dsNewValue", "dsOldValue", "dsCurValue"});
    ordinals(r, kUnit, {"deFieldChange", "deRecordChange", "deDataSetChange", "deDataSetScroll", "deLayoutChange",
                        "deUpdateRecord", "deUpdateState", "deCheckBrowseMode", "dePropertyChange",
                        "deFieldListChange", "deFocusControl"});
    ordinals(r, kUnit, {"usUnmodified", "usModified", "usInserted", "usDeleted"});
    // The first eighteen are data::FieldType's ordinals.
    ordinals(r, kUnit, {"ftUnknown", "ftString", "ftSmallint", "ftInteger", "ftWord", "ftBoolean", "ftFloat",
                        "ftCurrency", "ftBCD", "ftDate", "ftTime", "ftDateTime", "ftBytes", "ftVarBytes", "ftAutoInc",
                        "ftBlob", "ftMemo", "ftGraphic", "ftFmtMemo", "ftParadoxOle", "ftDBaseOle", "ftTypedBinary",
                        "ftCursor"});
    ordinals(r, kUnit, {"fkData", "fkCalculated", "fkLookup", "fkInternalCalc"});
    ordinals(r, kUnit, {"ixPrimary", "ixUnique", "ixDescending", "ixCaseInsensitive", "ixExpression"});
    ordinals(r, kUnit, {"bfCurrent", "bfBOF", "bfEOF", "bfInserted"});
    ordinals(r, kUnit, {"gmCurrent", "gmNext", "gmPrior"});
    ordinals(r, kUnit, {"grOK", "grBOF", "grEOF", "grError"});
    ordinals(r, kUnit, {"rmExact", "rmCenter"});
    ordinals(r, kUnit, {"daFail", "daAbort", "daRetry"});
    ordinals(r, kUnit, {"ukModify", "ukInsert", "ukDelete"});
    ordinals(r, kUnit, {"bmRead", "bmWrite", "bmReadWrite"});
    ordinals(r, kUnit, {"loCaseInsensitive", "loPartialKey"});
    ordinals(r, kUnit, {"foCaseInsensitive", "foNoPartialCompare"});
}

} // namespace

void registerDbBindings(TKSInterpreterAdapter& r)
{
    // All four classes are registered in the unit before any members are bound.
    for (const objectmodel::ClassInfo* c : {&DataSet::staticClassInfo(), &data::CsvDataSet::staticClassInfo(),
                                         &data::SqlQuery::staticClassInfo(), &EDatabaseError::staticClassInfo()})
        r.RegisterHostClass(kUnit, c);
    registerDataSet(r);
    dbbind::registerFields(r);
    dbbind::registerDescriptions(r);
    dbbind::registerLinks(r);
    ClassBinder(r, data::CsvDataSet::staticClassInfo()).get("Create", 1, [](Variant& v, TKSInterpreterArgs& a) {
        // The owner argument may be nil, and it is passed to the dataset's constructor as it is.
        v = makeObjectValue(new data::CsvDataSet(objectArg<objectmodel::Component>(a, 0, true)));
    });
    ClassBinder(r, data::SqlQuery::staticClassInfo()).get("Create", 1, [](Variant& v, TKSInterpreterArgs& a) {
        v = makeObjectValue(new data::SqlQuery(objectArg<objectmodel::Component>(a, 0, true)));
    });
    registerConstants(r);
    // The data sources raise no events; handlers of these types pass their
    // arguments in order like every other event.
    for (const char* event : {"TFieldNotifyEvent", "TFieldGetTextEvent", "TFieldSetTextEvent", "TDataChangeEvent",
                              "TDataSetNotifyEvent", "TDataSetErrorEvent", "TFilterRecordEvent"})
        r.RegisterEventHandler(kUnit, event, &TKSInterpreterEvent::standardHandler);
}
