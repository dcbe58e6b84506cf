// Bindings of group Classes: TList, TPersistent, TStrings / TStringList,
// the streams, TComponent, their constants and the notify and help events.
#include "script/memory_budget.h"
#include "scriptlib/bind_util.h"
#include "scriptlib/bindings.h"

#include "objectmodel/component.h"
#include "objectmodel/formtext.h"
#include "objectmodel/reflection_list.h"
#include "objectmodel/reflection_stream.h"
#include "objectmodel/reflection_strings.h"
#include "platform/gbk.h"
#include "script/event.h"
#include "script/function.h"
#include "script/symbols.h"

#include <algorithm>

namespace {

using namespace bind;
using objectmodel::List;
using objectmodel::Strings;

constexpr const char* kUnit = "Classes";

// --- TList ----------------------------------------------------------------------------

// Merge sort of `items` by `before` (a script routine may answer anything:
// the merge stays within bounds whatever the answers are).
template <class Before> void mergeSort(std::vector<Variant>& items, Before before)
{
    // This is a bottom-up merge. Each pass merges neighbouring runs of `width` items, [low, mid)
    // and [mid, high), into buffer, and the width doubles each time. With 5 items the passes merge
    // pairs (0,1) (2,3) (4), then (0..3) (4), then (0..4). The loop stops at width 8.
    std::vector<Variant> buffer(items.size());
    for (std::size_t width = 1; width < items.size(); width *= 2) {
        for (std::size_t low = 0; low < items.size(); low += 2 * width) {
            const std::size_t mid = std::min(low + width, items.size());
            const std::size_t high = std::min(low + 2 * width, items.size());
            std::size_t i = low, j = mid, k = low;
            // The right item is taken only when it is strictly before the left one, so equal items
            // keep their order. i and j only move forward inside their own runs, so the indices
            // stay in bounds whatever `before` answers.
            while (i < mid && j < high)
                buffer[k++] = before(items[j], items[i]) ? items[j++] : items[i++];
            while (i < mid)
                buffer[k++] = items[i++];
            while (j < high)
                buffer[k++] = items[j++];
        }
        // Every pass writes each index from 0 to size-1 into buffer, so swapping gives the merged
        // pass in items. The old contents left in buffer are overwritten by the next pass.
        items.swap(buffer);
    }
}

// Sort(Compare): `Compare(Item1, Item2)` is a script function named by the
// argument, negative when Item1 goes first. The items are sorted as a copy:
// a routine that raises leaves the list as it was, and one that frees or
// resizes the list is reported instead of writing into it.
void sortList(Variant&, TKSInterpreterArgs& a)
{
    List& list = self<List>(a);
    // Only a TKSInterpreterFunction can call a script routine by name; any other interpreter is
    // refused.
    auto* script = dynamic_cast<TKSInterpreterFunction*>(a.interpreter);
    if (!script)
        throw EKSHostError("TList.Sort: only a script can sort by a script routine");
    // The compare routine is named by a text value, not passed as a routine value.
    if (a.arg(0).type() != values::varString)
        throw EKSHostError("TList.Sort: name the compare function (a text such as 'CompareItems')");
    const std::string routine = a.arg(0).toString();
    // Known before the first call: a call of an unknown name would first
    // start the interpreter afresh when no routine runs.
    if (!script->adapter().findSourceRoutine(script->currentUnit(), internSymbol(routine)))
        throw EKSInterpreterError(kserr::Undeclared, -1, routine);
    // Holding the list's life record lets each compare call be followed by a check of whether the
    // list still exists. After a free, `list` must not be touched.
    const std::shared_ptr<const objectmodel::ObjectLife> life = list.life();
    const int count = list.count();
    // The budget is charged for two copies of the items: `items` and the merge buffer in
    // mergeSort.
    scriptmemory::require(2 * std::int64_t(count) * std::int64_t(sizeof(Variant)));
    std::vector<Variant> items;
    items.reserve(std::size_t(count));
    // The items are copied out first, so the list itself is untouched until every compare call has
    // returned.
    for (int i = 0; i < count; ++i)
        items.push_back(list.item(i));
    mergeSort(items, [&](const Variant& x, const Variant& y) {
        const Variant order =
            script->callRoutine(script->currentInstance(), script->currentUnit(), routine, nullptr, {x, y});
        // This is checked after every call, so a free made by the script stops the sort at once,
        // before any further compare.
        if (!life->alive)
            throw EKSHostError("TList.Sort: the compare routine freed the list");
        // A negative answer puts x first. Zero or positive keeps the current order, since the
        // merge takes the right item only on true.
        return order.toInteger() < 0;
    });
    // The size is checked again only at the end. A routine that adds and then removes items passes
    // this check, and its items are overwritten by the sorted copy.
    if (list.count() != count)
        throw EKSHostError("TList.Sort: the compare routine changed the list's size");
    for (int i = 0; i < count; ++i)
        list.setItem(i, std::move(items[std::size_t(i)]));
}

void registerList(TKSInterpreterAdapter& r)
{
    const objectmodel::ClassInfo& cls = List::staticClassInfo();
    r.RegisterHostClass(kUnit, &cls);
    // item and setItem are shared by the Items property and the default indexed property.
    auto item = [](Variant& v, TKSInterpreterArgs& a) { v = self<List>(a).item(integer(a, 0)); };
    auto setItem = [](Variant& v, TKSInterpreterArgs& a) { self<List>(a).setItem(integer(a, 0), v); };
    ClassBinder(r, cls)
        .get("Create", 0, [](Variant& v, TKSInterpreterArgs&) { v = makeObjectValue(new List); })
        .get("Add", 1, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<List>(a).add(a.arg(0))); })
        .get("Clear", 0, [](Variant&, TKSInterpreterArgs& a) { self<List>(a).clear(); })
        .get("Delete", 1, [](Variant&, TKSInterpreterArgs& a) { self<List>(a).remove(integer(a, 0)); })
        .get("Exchange", 2, [](Variant&, TKSInterpreterArgs& a) { self<List>(a).exchange(integer(a, 0), integer(a, 1)); })
        .get("Expand", 0, [](Variant& v, TKSInterpreterArgs& a) {
            List& list = self<List>(a);
            // Expand grows the capacity only when the list is full: by 16 when the capacity is
            // above 8, otherwise by 4. A full list of capacity 8 goes to 12, and a full one of 12
            // goes to 28.
            if (list.count() == list.capacity())
                list.setCapacity(list.capacity() + (list.capacity() > 8 ? 16 : 4));
            // Expand answers the list object itself, or an empty value when the call's object is
            // not an object value.
            v = objectOf(a.object) ? a.object : Variant();
        })
        .get("First", 0, [](Variant& v, TKSInterpreterArgs& a) { v = self<List>(a).item(0); })
        .get("Last", 0, [](Variant& v, TKSInterpreterArgs& a) { v = self<List>(a).item(self<List>(a).count() - 1); })
        .get("IndexOf", 1, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<List>(a).indexOf(a.arg(0))); })
        .get("Insert", 2, [](Variant&, TKSInterpreterArgs& a) { self<List>(a).insert(integer(a, 0), a.arg(1)); })
        .get("Move", 2, [](Variant&, TKSInterpreterArgs& a) { self<List>(a).move(integer(a, 0), integer(a, 1)); })
        .get("Remove", 1, [](Variant& v, TKSInterpreterArgs& a) {
            List& list = self<List>(a);
            // Remove answers the index the item had, or -1 when it was absent. Only the first
            // equal item is removed.
            const int index = list.indexOf(a.arg(0));
            if (index >= 0)
                list.remove(index);
            v = Variant(index);
        })
        .get("Pack", 0, [](Variant&, TKSInterpreterArgs& a) { self<List>(a).pack(); })
        .get("Capacity", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<List>(a).capacity()); })
        .set("Capacity", [](Variant& v, TKSInterpreterArgs& a) { self<List>(a).setCapacity(v.toInteger()); })
        .get("Count", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<List>(a).count()); })
        .set("Count", [](Variant& v, TKSInterpreterArgs& a) { self<List>(a).setCount(v.toInteger()); })
        .indexedGet("Items", 1, item)
        .indexedSet("Items", 1, setItem)
        .defaultGet(1, item)
        .defaultSet(1, setItem)
        .get("Sort", 1, sortList)
        // The raw item array has no address a script could use.
        .unavailable("List", 0, why::kRawMemory);
}

// --- TPersistent and TStrings ------------------------------------------------------------

// A sorted list keeps its order: lines go where they sort, never to an index.
void refuseOnSorted(const Strings& s)
{
    // Only a StringList can be sorted, so a plain Strings always passes this check.
    const auto* list = dynamic_cast<const objectmodel::StringList*>(&s);
    if (list && list->sorted())
        throw objectmodel::StringListError("Operation not allowed on sorted list");
}

void setLine(Strings& s, int index, std::string text)
{
    refuseOnSorted(s);
    s.setLine(index, std::move(text));
}

void insertLine(Strings& s, int index, std::string text, Variant object = {})
{
    refuseOnSorted(s);
    s.insert(index, std::move(text), std::move(object));
}

// Deleting is allowed on sorted lists, because removing a line cannot break the order.
void deleteLine(Strings& s, int index) { s.remove(index); }

int addLine(Strings& s, std::string text, Variant object = {})
{
    // A StringList's own addLine chooses where the line goes and what index to answer. Any other
    // Strings appends, so its answer is count-1.
    if (auto* list = dynamic_cast<objectmodel::StringList*>(&s))
        return list->addLine(std::move(text), std::move(object));
    s.add(std::move(text), std::move(object));
    return s.count() - 1;
}

// Lines without an object answer nil.
Variant objectAt(const Strings& s, int index)
{
    const Variant& held = s.object(index);
    // An empty stored value becomes a nil object value, so scripts can compare it with nil.
    return held.isEmpty() ? makeObjectValue(nullptr) : held;
}

int indexOf(const Strings& s, std::string_view text)
{
    // Whole lines are compared ignoring case, and the first match wins.
    for (int i = 0; i < s.count(); ++i)
        if (platform::compareTextIgnoreCase(s.lines()[std::size_t(i)], text) == 0)
            return i;
    return -1;
}

std::string nameOf(std::string_view line)
{
    // The name is the text before the first '='. A line without '=' gives an empty name, and so
    // does a line like "=x".
    const std::size_t eq = line.find('=');
    return eq == std::string_view::npos ? std::string() : std::string(line.substr(0, eq));
}

int indexOfName(const Strings& s, std::string_view name)
{
    for (int i = 0; i < s.count(); ++i) {
        const std::string& line = s.lines()[std::size_t(i)];
        // Requiring an '=' keeps lines without one from matching an empty name. "Host=a" matches
        // both "host" and "HOST".
        if (line.find('=') != std::string::npos && platform::compareTextIgnoreCase(nameOf(line), name) == 0)
            return i;
    }
    return -1;
}

std::string valueOf(const Strings& s, std::string_view name)
{
    const int i = indexOfName(s, name);
    if (i < 0)
        return {};
    const std::string& line = s.lines()[std::size_t(i)];
    // Everything after the first '=' is the value, so "a=b=c" gives "b=c". A missing name gives an
    // empty text.
    return line.substr(line.find('=') + 1);
}

// Values[Name] := '' removes the entry; otherwise it is replaced or appended.
void setValueOf(Strings& s, const std::string& name, const std::string& value)
{
    const int i = indexOfName(s, name);
    // An empty value deletes the entry, which also works on sorted lists. Replacing an entry goes
    // through setLine and is refused on sorted lists. Appending goes through addLine, which places
    // the line by the list's own rules.
    if (value.empty()) {
        if (i >= 0)
            deleteLine(s, i);
    } else if (i >= 0) {
        setLine(s, i, name + "=" + value);
    } else {
        addLine(s, name + "=" + value);
    }
}

// Items with blanks, commas or quotes are double-quoted, quotes doubled.
std::string commaText(const Strings& s)
{
    std::string out;
    for (const std::string& line : s.lines()) {
        if (!out.empty())
            out += ',';
        // An item is quoted when it is empty, has a blank, a comma or a double quote, or has a
        // control byte 1 to 31. Bytes above 127 are negative in a signed char and never force
        // quoting. For example, the line say "hi" is written as "say ""hi""".
        const bool quote = line.empty() || line.find_first_of(" ,\"") != std::string::npos
                           || std::any_of(line.begin(), line.end(), [](char c) { return c > 0 && c < ' '; });
        if (!quote) {
            out += line;
            continue;
        }
        out += '"';
        for (char c : line)
            out += c == '"' ? std::string("\"\"") : std::string(1, c);
        out += '"';
    }
    return out;
}

// Commas and blanks separate items; quoted items keep them.
void setCommaText(Strings& s, std::string_view text)
{
    // Any byte up to ' ' counts as a blank here, including tab and line breaks.
    std::vector<std::string> items;
    std::size_t i = 0;
    auto skipBlanks = [&] {
        while (i < text.size() && static_cast<unsigned char>(text[i]) <= ' ')
            ++i;
    };
    skipBlanks();
    while (i < text.size()) {
        std::string item;
        // Inside quotes a doubled quote becomes one quote and a single quote closes the item. A
        // quote that is never closed takes the rest of the text. Text right after a closing quote,
        // before a separator, starts the next item.
        if (text[i] == '"') {
            ++i;
            while (i < text.size()) {
                if (text[i] == '"') {
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        item += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
        } else {
            // An unquoted item ends at a comma or a blank, so "a b" gives two items. ",," gives an
            // empty item, because this loop stops at once.
            while (i < text.size() && text[i] != ',' && static_cast<unsigned char>(text[i]) > ' ')
                item += text[i++];
        }
        items.push_back(std::move(item));
        skipBlanks();
        // A trailing comma adds one last empty item, even with only blanks after it. "a, b," gives
        // a, b and an empty text, while "a, b" gives two items.
        if (i < text.size() && text[i] == ',') {
            ++i;
            skipBlanks();
            if (i == text.size())
                items.emplace_back();
        }
    }
    // All lines are replaced in one step, and an empty text gives an empty list.
    s.setLines(std::move(items));
}

// Texts a script adds to a list, and bytes it writes beyond a stream's end,
// come out of the script memory budget.
void requireText(const Variant& value)
{
    // A text is charged its length plus 32 bytes. Any other value is charged a flat 64.
    scriptmemory::require(std::int64_t(value.isString() ? value.stringValue().size() : 32) + 32);
}

void requireGrowth(objectmodel::StreamObject& target, std::int64_t bytes)
{
    streams::Stream& stream = target.stream();
    // Only the bytes a write would add past the current end are charged. Writing 10 bytes at
    // position 95 of a 100-byte stream asks for 5.
    scriptmemory::require(stream.position() + bytes - stream.size());
}

void loadFromFile(Strings& s, const std::string& path)
{
    // The whole file is read at once. The budget is charged for its size before the buffer is
    // made.
    streams::FileStream file(path, streams::FileStream::Mode::Read);
    scriptmemory::require(file.size());
    std::string bytes(std::size_t(file.size()), '\0');
    file.readExact(bytes.data(), bytes.size());
    s.setText(bytes);
}

void saveToFile(const Strings& s, const std::string& path)
{
    // Create mode is used, so the file holds exactly the list's text afterwards.
    streams::FileStream file(path, streams::FileStream::Mode::Create);
    const std::string text = s.text();
    file.write(text.data(), text.size());
}

void registerPersistent(TKSInterpreterAdapter& r)
{
    ClassBinder(r, objectmodel::Persistent::staticClassInfo())
        .get("Assign", 1, [](Variant&, TKSInterpreterArgs& a) {
            self<objectmodel::Persistent>(a).assign(*objectArg<objectmodel::Persistent>(a, 0));
        })
        .get("GetNamePath", 0, [](Variant& v, TKSInterpreterArgs& a) {
            auto& o = self<objectmodel::Persistent>(a);
            // A component with a name answers that name; any other object, or a component with an
            // empty name, answers its class name.
            const auto* component = dynamic_cast<const objectmodel::Component*>(&o);
            v = Variant(component && !component->name().empty() ? component->name() : o.className());
        });
}

void registerStrings(TKSInterpreterAdapter& r)
{
    r.RegisterHostClass(kUnit, &Strings::staticClassInfo());
    r.RegisterHostClass(kUnit, &objectmodel::StringList::staticClassInfo());
    auto line = [](Variant& v, TKSInterpreterArgs& a) {
        Strings& s = self<Strings>(a);
        // The index is checked against the count first, so a bad index raises a range error rather
        // than reading.
        List::checkIndex(integer(a, 0), s.count());
        v = Variant(s.line(integer(a, 0)));
    };
    auto storeLine = [](Variant& v, TKSInterpreterArgs& a) {
        // The text is charged before it is stored, so a refused charge changes nothing.
        requireText(v);
        setLine(self<Strings>(a), integer(a, 0), v.toString());
    };
    auto add = [](Variant& v, TKSInterpreterArgs& a) {
        requireText(a.arg(0));
        v = Variant(addLine(self<Strings>(a), text(a, 0)));
    };
    auto insert = [](Variant&, TKSInterpreterArgs& a) {
        requireText(a.arg(1));
        insertLine(self<Strings>(a), integer(a, 0), text(a, 1));
    };
    auto remove = [](Variant&, TKSInterpreterArgs& a) { deleteLine(self<Strings>(a), integer(a, 0)); };
    auto clear = [](Variant&, TKSInterpreterArgs& a) { self<Strings>(a).clear(); };
    auto exchange = [](Variant&, TKSInterpreterArgs& a) { self<Strings>(a).exchange(integer(a, 0), integer(a, 1)); };
    auto indexOfLine = [](Variant& v, TKSInterpreterArgs& a) { v = Variant(indexOf(self<Strings>(a), text(a, 0))); };
    auto object = [](Variant& v, TKSInterpreterArgs& a) { v = objectAt(self<Strings>(a), integer(a, 0)); };
    auto noChangeBatching = [](Variant&, TKSInterpreterArgs& a) { self<Strings>(a); };
    // Capacity reads Count; a capacity below Count is refused, others accepted.
    ClassBinder(r, Strings::staticClassInfo())
        .get("Assign", 1, [](Variant&, TKSInterpreterArgs& a) {
            const auto* source = objectArg<objectmodel::Persistent>(a, 0);
            // The source's size is charged only when it is a Strings; other sources go to assign
            // without a charge.
            if (const auto* lines = dynamic_cast<const Strings*>(source))
                scriptmemory::require(lines->bytes());
            self<Strings>(a).assign(*source);
        })
        // The lines grow as they are added: the capacity is the count, and
        // only a capacity that would drop lines is an error.
        .get("Capacity", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<Strings>(a).count()); })
        .set("Capacity", [](Variant& v, TKSInterpreterArgs& a) {
            // Only a value below Count raises. Any other value is accepted and has no effect.
            if (v.toInteger() < self<Strings>(a).count())
                throw platform::RangeError("List capacity out of bounds (" + std::to_string(v.toInteger()) + ")");
        })
        .get("Add", 1, add)
        .get("AddObject", 2, [](Variant& v, TKSInterpreterArgs& a) {
            requireText(a.arg(0));
            v = Variant(addLine(self<Strings>(a), text(a, 0), a.arg(1)));
        })
        .get("Append", 1, add)
        .get("AddStrings", 1, [](Variant&, TKSInterpreterArgs& a) {
            Strings& s = self<Strings>(a);
            const Strings& more = *objectArg<Strings>(a, 0);
            // The whole other list is charged once, before anything is added.
            scriptmemory::require(more.bytes());
            // A copy first: a list may add itself.
            const Strings copy(more);
            // Each line goes through addLine, so a sorted destination places the lines by its own
            // rules and keeps their objects.
            for (int i = 0; i < copy.count(); ++i)
                addLine(s, copy.line(i), copy.object(i));
        })
        // Changes are not batched here: every change already updates its owner at once.
        .get("BeginUpdate", 0, noChangeBatching)
        .get("EndUpdate", 0, noChangeBatching)
        .get("Clear", 0, clear)
        .get("Delete", 1, remove)
        .get("Equals", 1, [](Variant& v, TKSInterpreterArgs& a) {
            // Only the texts are compared; the attached objects play no part.
            v = Variant(self<Strings>(a).lines() == objectArg<Strings>(a, 0)->lines());
        })
        .get("Exchange", 2, exchange)
        .get("IndexOf", 1, indexOfLine)
        .get("IndexOfObject", 1, [](Variant& v, TKSInterpreterArgs& a) {
            v = Variant(self<Strings>(a).indexOfObject(a.arg(0)));
        })
        .get("IndexOfName", 1, [](Variant& v, TKSInterpreterArgs& a) {
            v = Variant(indexOfName(self<Strings>(a), text(a, 0)));
        })
        .get("Insert", 2, insert)
        .get("InsertObject", 3, [](Variant&, TKSInterpreterArgs& a) {
            requireText(a.arg(1));
            insertLine(self<Strings>(a), integer(a, 0), text(a, 1), a.arg(2));
        })
        .get("Move", 2, [](Variant&, TKSInterpreterArgs& a) {
            // Move is refused on a sorted list, just as indexed stores and inserts are.
            refuseOnSorted(self<Strings>(a));
            self<Strings>(a).move(integer(a, 0), integer(a, 1));
        })
        .get("LoadFromFile", 1, [](Variant&, TKSInterpreterArgs& a) { loadFromFile(self<Strings>(a), text(a, 0)); })
        .get("SaveToFile", 1, [](Variant&, TKSInterpreterArgs& a) { saveToFile(self<Strings>(a), text(a, 0)); }, {},
             kHostCallChangesFiles)
        .get("LoadFromStream", 1, [](Variant&, TKSInterpreterArgs& a) {
            objectmodel::StreamObject* stream = objectArg<objectmodel::StreamObject>(a, 0);
            // Everything from the stream's position to its end is charged and read, and it
            // replaces all lines.
            scriptmemory::require(stream->stream().remaining());
            self<Strings>(a).setText(stream->read(stream->stream().remaining()));
        })
        .get("SaveToStream", 1, [](Variant&, TKSInterpreterArgs& a) {
            objectArg<objectmodel::StreamObject>(a, 0)->write(self<Strings>(a).text());
        })
        .get("CommaText", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(commaText(self<Strings>(a))); })
        .set("CommaText", [](Variant& v, TKSInterpreterArgs& a) {
            requireText(v);
            setCommaText(self<Strings>(a), v.toString());
        })
        .get("Count", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<Strings>(a).count()); })
        .indexedGet("Names", 1, [](Variant& v, TKSInterpreterArgs& a) {
            Strings& s = self<Strings>(a);
            List::checkIndex(integer(a, 0), s.count());
            v = Variant(nameOf(s.line(integer(a, 0))));
        })
        .indexedGet("Values", 1, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(valueOf(self<Strings>(a), text(a, 0))); })
        .indexedSet("Values", 1, [](Variant& v, TKSInterpreterArgs& a) {
            setValueOf(self<Strings>(a), text(a, 0), v.toString());
        })
        .indexedGet("Objects", 1, object)
        .indexedSet("Objects", 1, [](Variant& v, TKSInterpreterArgs& a) {
            self<Strings>(a).setObject(integer(a, 0), v);
        })
        .indexedGet("Strings", 1, line)
        .indexedSet("Strings", 1, storeLine)
        .defaultGet(1, line)
        .defaultSet(1, storeLine)
        .get("Text", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<Strings>(a).text()); })
        .set("Text", [](Variant& v, TKSInterpreterArgs& a) {
            requireText(v);
            self<Strings>(a).setText(v.toString());
        })
        // The adapter serves component-object clients, which this platform has not.
        .unavailable("StringsAdapter", 0, why::kCom, true);

    using objectmodel::StringList;
    ClassBinder(r, StringList::staticClassInfo())
        .get("Create", 0, [](Variant& v, TKSInterpreterArgs&) { v = makeObjectValue(new StringList); })
        .get("Add", 1, add)
        .get("Clear", 0, clear)
        .get("Delete", 1, remove)
        .get("Exchange", 2, exchange)
        .get("IndexOf", 1, indexOfLine)
        .get("Insert", 2, insert)
        .get("Sort", 0, [](Variant&, TKSInterpreterArgs& a) { self<StringList>(a).sort(StringList::lessText); })
        // Find on a sorted list: true when found; Index is the match or the insertion point.
        .get("Find", 2, [](Variant& v, TKSInterpreterArgs& a) {
            // Index is a var parameter: it is filled after Find answers, whether or not the text
            // was found.
            int index = 0;
            v = Variant(self<StringList>(a).find(text(a, 0), index));
            setVar(a, 1, Variant(index));
        }, {256, kstype::VarParam | 3})
        .get("Sorted", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<StringList>(a).sorted()); })
        .set("Sorted", [](Variant& v, TKSInterpreterArgs& a) { self<StringList>(a).setSorted(v.toBool()); })
        .get("Duplicates", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<StringList>(a).duplicates()); })
        .set("Duplicates", [](Variant& v, TKSInterpreterArgs& a) {
            self<StringList>(a).setDuplicates(v.toInteger());
        });
}

// --- Streams -------------------------------------------------------------------------

// A component in a stream: its window description (objectmodel/formtext.h)
// behind a 32-bit little-endian byte count, so that a reader knows where it
// ends. A resource header may precede it: byte FF, word 10 (raw data), the
// upper-case name ending in a zero byte, word 1030 hex and the 32-bit size
// of what follows.
std::string countBytes(std::uint32_t n)
{
    // The low byte comes first. 0x1234 becomes the bytes 34 12 00 00.
    return {char(n & 0xFF), char((n >> 8) & 0xFF), char((n >> 16) & 0xFF), char(n >> 24)};
}

std::string readExactly(objectmodel::StreamObject& stream, std::int64_t count)
{
    // A negative count or one beyond the remaining bytes raises, so callers never get a short
    // read.
    if (count < 0 || count > stream.stream().remaining())
        throw streams::StreamError("Stream read error");
    return stream.read(count);
}

std::uint32_t readCount(objectmodel::StreamObject& stream)
{
    const std::string bytes = readExactly(stream, 4);
    std::uint32_t n = 0;
    // The value is built from the last byte down, which undoes countBytes. The bytes 34 12 00 00
    // give 0x1234.
    for (int i = 3; i >= 0; --i)
        n = (n << 8) | static_cast<unsigned char>(bytes[std::size_t(i)]);
    return n;
}

std::string componentRecord(const objectmodel::Component& component)
{
    // The record is the byte count of the text followed by the text, which readComponent takes
    // apart in the same order.
    const std::string text = objectmodel::writeForm(component);
    return countBytes(std::uint32_t(text.size())) + text;
}

std::string resourceHeader(const std::string& name, std::size_t size)
{
    return std::string("\xFF\x0A\x00", 3) + platform::upperCase(name) + std::string("\x00\x30\x10", 3)
           + countBytes(std::uint32_t(size));
}

void writeBytes(objectmodel::StreamObject& stream, const std::string& bytes)
{
    // The bytes are charged before they are written, so a refused charge leaves the stream
    // unchanged.
    requireGrowth(stream, std::int64_t(bytes.size()));
    stream.write(bytes);
}

void readResourceHeader(objectmodel::StreamObject& stream)
{
    // Only the 3-byte prefix is checked. The name is skipped up to its zero byte, and the 2-byte
    // word and the 32-bit size are read and discarded. The component's own count then says where
    // it ends.
    if (readExactly(stream, 3) != std::string("\xFF\x0A\x00", 3))
        throw streams::StreamError("Invalid stream format");
    while (readExactly(stream, 1)[0] != '\0') {
    }
    readExactly(stream, 2);
    readCount(stream);
}

// Reads the next component into `instance` (scripts pass the component to
// fill: one made here would have no owner to free it).
Variant readComponent(objectmodel::StreamObject& stream, TKSInterpreterArgs& a)
{
    // A nil argument gets through objectArg and reaches the check below, which gives the message
    // that names the cause.
    objectmodel::Component* instance = objectArg<objectmodel::Component>(a, 0, true);
    if (!instance)
        throw EKSHostError("ReadComponent needs the component to read into");
    const std::uint32_t size = readCount(stream);
    // The budget is charged for the stated size before the bytes are read. readExactly then
    // refuses a size larger than what remains.
    scriptmemory::require(std::int64_t(size));
    objectmodel::readForm(readExactly(stream, size), *instance);
    // The answer is the same value the script passed in, now filled.
    return a.arg(0);
}

// A descendant is written whole: reading it back gives the same component
// with or without its ancestor.
void registerComponentStreaming(ClassBinder b)
{
    using objectmodel::Component;
    using objectmodel::StreamObject;
    // record serializes whichever argument index it is given.
    auto record = [](TKSInterpreterArgs& a, int i) { return componentRecord(*objectArg<Component>(a, i)); };
    auto withHeader = [record](TKSInterpreterArgs& a) {
        // With a header, the name is argument 0 and the component is argument 1.
        const std::string bytes = record(a, 1);
        return resourceHeader(text(a, 0), bytes.size()) + bytes;
    };
    b.get("WriteComponent", 1, [record](Variant&, TKSInterpreterArgs& a) {
        writeBytes(self<StreamObject>(a), record(a, 0));
    });
    b.get("WriteDescendent", 2, [record](Variant&, TKSInterpreterArgs& a) {
        // The ancestor argument is resolved, and nil is allowed, but the bytes written are the
        // same as WriteComponent's.
        objectArg<Component>(a, 1, true);
        writeBytes(self<StreamObject>(a), record(a, 0));
    });
    b.get("WriteComponentRes", 2, [withHeader](Variant&, TKSInterpreterArgs& a) {
        writeBytes(self<StreamObject>(a), withHeader(a));
    });
    b.get("WriteDescendentRes", 3, [withHeader](Variant&, TKSInterpreterArgs& a) {
        // As with WriteDescendent, the ancestor at argument 2 is resolved but does not change the
        // output.
        objectArg<Component>(a, 2, true);
        writeBytes(self<StreamObject>(a), withHeader(a));
    });
    b.get("ReadComponent", 1, [](Variant& v, TKSInterpreterArgs& a) { v = readComponent(self<StreamObject>(a), a); });
    b.get("ReadComponentRes", 1, [](Variant& v, TKSInterpreterArgs& a) {
        // The header is skipped first, then the component is read exactly as ReadComponent reads
        // it.
        readResourceHeader(self<StreamObject>(a));
        v = readComponent(self<StreamObject>(a), a);
    });
    b.get("ReadResHeader", 0, [](Variant&, TKSInterpreterArgs& a) { readResourceHeader(self<StreamObject>(a)); });
}

void registerStreams(TKSInterpreterAdapter& r)
{
    using objectmodel::StreamObject;
    for (const objectmodel::ClassInfo* c :
         {&StreamObject::staticClassInfo(), &objectmodel::FileStreamObject::staticClassInfo(),
          &objectmodel::MemoryStreamObject::staticClassInfo(), &objectmodel::StringStreamObject::staticClassInfo()})
        r.RegisterHostClass(kUnit, c);
    const int var = kstype::VarParam;
    auto read = [](Variant& v, TKSInterpreterArgs& a) {
        // Read answers the number of bytes actually read, which can be fewer than asked, and
        // stores them in the var parameter Buffer.
        const std::string bytes = self<StreamObject>(a).read(a.arg(1).toInt64());
        v = Variant(int(bytes.size()));
        setVar(a, 0, Variant(bytes));
    };
    auto write = [](Variant& v, TKSInterpreterArgs& a) {
        const std::string bytes = text(a, 0);
        // A negative count writes nothing, and a count beyond the text is cut to its length. With
        // "abc" and a count of 10, 3 bytes are written and 3 is answered.
        const std::size_t n = std::min(bytes.size(), std::size_t(std::max(0, integer(a, 1))));
        requireGrowth(self<StreamObject>(a), std::int64_t(n));
        self<StreamObject>(a).write(std::string_view(bytes).substr(0, n));
        v = Variant(int(n));
    };
    auto seek = [](Variant& v, TKSInterpreterArgs& a) {
        v = Variant((long long)self<StreamObject>(a).seek(a.arg(0).toInt64(), integer(a, 1)));
    };
    ClassBinder(r, StreamObject::staticClassInfo())
        .get("Read", 2, read, {var, 3})
        .get("Write", 2, write)
        .get("ReadBuffer", 2, [read](Variant& v, TKSInterpreterArgs& a) {
            read(v, a);
            // ReadBuffer turns a short read into an error; the bytes read so far have already been
            // stored in Buffer.
            if (v.toInteger() != integer(a, 1))
                throw streams::StreamError("Stream read error");
        }, {var, 3})
        .get("WriteBuffer", 2, [write](Variant& v, TKSInterpreterArgs& a) {
            write(v, a);
            // WriteBuffer raises when the text is shorter than the count, after writing what the
            // text had.
            if (v.toInteger() != integer(a, 1))
                throw streams::StreamError("Stream write error");
        })
        .get("Seek", 2, seek)
        .get("CopyFrom", 2, [](Variant& v, TKSInterpreterArgs& a) {
            StreamObject& source = *objectArg<StreamObject>(a, 0);
            const std::int64_t count = a.arg(1).toInt64();
            // A count of zero or less is charged the source's whole size. A positive count is
            // charged as given.
            requireGrowth(self<StreamObject>(a), count > 0 ? count : source.stream().size());
            v = Variant((long long)self<StreamObject>(a).copyFrom(source, count));
        })
        .get("Position", 0, [](Variant& v, TKSInterpreterArgs& a) {
            v = Variant((long long)self<StreamObject>(a).stream().position());
        })
        .set("Position", [](Variant& v, TKSInterpreterArgs& a) { self<StreamObject>(a).stream().seek(v.toInt64()); })
        .get("Size", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant((long long)self<StreamObject>(a).stream().size()); })
        .set("Size", [](Variant& v, TKSInterpreterArgs& a) {
            StreamObject& stream = self<StreamObject>(a);
            // Only growth is charged, as the new size minus the current one.
            scriptmemory::require(v.toInt64() - stream.stream().size());
            stream.setSize(v.toInt64());
        });
    ClassBinder(r, objectmodel::FileStreamObject::staticClassInfo())
        .get(
            "Create", 2,
            [](Variant& v, TKSInterpreterArgs& a) {
                // The mode argument is passed through as an integer; fmCreate is registered below.
                v = makeObjectValue(new objectmodel::FileStreamObject(text(a, 0), integer(a, 1)));
            },
            {}, kHostCallOpensFile);
    ClassBinder(r, objectmodel::MemoryStreamObject::staticClassInfo())
        .get("Create", 0, [](Variant& v, TKSInterpreterArgs&) { v = makeObjectValue(new objectmodel::MemoryStreamObject); });
    // The component streaming members are added to the base stream class.
    registerComponentStreaming(ClassBinder(r, StreamObject::staticClassInfo()));
    // Read, Write and Seek are bound again here with the same handlers the base class uses.
    ClassBinder(r, objectmodel::StringStreamObject::staticClassInfo())
        .get("Read", 2, read, {var, 3})
        .get("Write", 2, write)
        .get("Seek", 2, seek)
        .get("Create", 1, [](Variant& v, TKSInterpreterArgs& a) {
            v = makeObjectValue(new objectmodel::StringStreamObject(text(a, 0)));
        })
        .get("ReadString", 1, [](Variant& v, TKSInterpreterArgs& a) {
            // ReadString answers up to the given number of bytes, fewer near the end.
            v = Variant(self<StreamObject>(a).read(a.arg(0).toInt64()));
        })
        .get("WriteString", 1, [](Variant&, TKSInterpreterArgs& a) {
            const std::string bytes = text(a, 0);
            requireGrowth(self<StreamObject>(a), std::int64_t(bytes.size()));
            // The text is written whole, charged only for the bytes past the stream's end.
            self<StreamObject>(a).write(bytes);
        })
        .get("DataString", 0, [](Variant& v, TKSInterpreterArgs& a) {
            v = Variant(self<objectmodel::StringStreamObject>(a).bytes());
        });
    r.RegisterConstant(kUnit, "fmCreate", Variant(objectmodel::FileStreamObject::fmCreate));
}

// --- TComponent -------------------------------------------------------------------------

void registerComponent(TKSInterpreterAdapter& r)
{
    using objectmodel::Component;
    const objectmodel::ClassInfo& cls = Component::staticClassInfo();
    r.RegisterHostClass(kUnit, &cls);
    // A component without an owner has index -1; otherwise its index is its position in the
    // owner's list.
    auto indexIn = [](const Component& c) {
        if (!c.owner())
            return -1;
        const auto& list = c.owner()->components();
        return int(std::find(list.begin(), list.end(), &c) - list.begin());
    };
    ClassBinder(r, cls)
        .get("Create", 1, [](Variant& v, TKSInterpreterArgs& a) {
            // The owner argument may be nil, which makes a component without an owner.
            v = makeObjectValue(new Component(objectArg<Component>(a, 0, true)));
        })
        .get("Destroying", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<Component>(a).isDestroying()); })
        .get("FindComponent", 1, [](Variant& v, TKSInterpreterArgs& a) {
            v = makeObjectValue(self<Component>(a).findComponent(text(a, 0)));
        })
        .get("FreeNotification", 1, [](Variant&, TKSInterpreterArgs& a) {
            self<Component>(a).freeNotification(objectArg<Component>(a, 0));
        })
        .get("GetParentComponent", 0, [](Variant& v, TKSInterpreterArgs& a) {
            v = makeObjectValue(self<Component>(a).parentComponent());
        })
        .get("HasParent", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<Component>(a).parentComponent() != nullptr); })
        .get("InsertComponent", 1, [](Variant&, TKSInterpreterArgs& a) {
            self<Component>(a).insertComponent(objectArg<Component>(a, 0));
        })
        .get("RemoveComponent", 1, [](Variant&, TKSInterpreterArgs& a) {
            self<Component>(a).removeComponent(objectArg<Component>(a, 0));
        })
        .indexedGet("Components", 1, [](Variant& v, TKSInterpreterArgs& a) {
            const Component& c = self<Component>(a);
            List::checkIndex(integer(a, 0), c.componentCount());
            v = makeObjectValue(c.components()[std::size_t(integer(a, 0))]);
        })
        .get("ComponentCount", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<Component>(a).componentCount()); })
        .get("ComponentIndex", 0, [indexIn](Variant& v, TKSInterpreterArgs& a) { v = Variant(indexIn(self<Component>(a))); })
        .set("ComponentIndex", [](Variant& v, TKSInterpreterArgs& a) {
            Component& c = self<Component>(a);
            // A component without an owner ignores the new index.
            if (c.owner())
                c.owner()->moveComponent(&c, v.toInteger());
        })
        .get("ComponentState", 0, [](Variant& v, TKSInterpreterArgs& a) {
            const Component& c = self<Component>(a);
            // The set bits follow the csLoading list registered below. csLoading is position 0,
            // giving 1, and csDestroying is position 3, giving 8. A component that is loading and
            // destroying answers 9.
            v = makeSetValue((c.isLoading() ? 1u : 0u) | (c.isDestroying() ? 8u : 0u));  // csLoading, csDestroying
        })
        .get("Owner", 0, [](Variant& v, TKSInterpreterArgs& a) { v = makeObjectValue(self<Component>(a).owner()); })
        .get("Name", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<Component>(a).name()); })
        .set("Name", [](Variant& v, TKSInterpreterArgs& a) { self<Component>(a).setName(v.toString()); })
        .get("Tag", 0, [](Variant& v, TKSInterpreterArgs& a) { v = Variant(self<Component>(a).tag()); })
        .set("Tag", [](Variant& v, TKSInterpreterArgs& a) { self<Component>(a).setTag(v.toInteger()); });
    // No component here is inheritable by a designer or a sub-component of
    // another: the style set is empty for all of them.
    ClassBinder(r, cls)
        .get("ComponentStyle", 0, [](Variant& v, TKSInterpreterArgs&) { v = makeSetValue(0); })
        .unavailable("DestroyComponents", 0,
                     "owned components are freed with their owner; freeing them early would leave the "
                     "script's references to them dangling")
        .unavailable("FreeOnRelease", 0, why::kCom)
        .unavailable("SafeCallException", 2, why::kCom)
        .unavailable("ComObject", 0, why::kCom)
        .unavailable("DesignInfo", 0, "the form designer's positions of components are not kept here", true)
        .unavailable("VCLComObject", 0, why::kCom, true);
}

// --- Events and constants -----------------------------------------------------------------

// THelpEvent has no sender: (Command, Data, var CallHelp) and a Boolean result,
// which the host finds behind the three arguments.
void helpEvent(TKSInterpreterEvent& event, objectmodel::Object*, objectmodel::EventArgs& args)
{
    // The host's arguments are padded to at least four, so args[2] and args[3] always exist for
    // the write-back.
    args.resize(std::max<std::size_t>(args.size(), 4));
    event.args.clearCall();
    // Command is passed as a Smallint, Data as an integer and CallHelp as a Boolean, in that
    // order.
    event.args.push(Variant::fromSmallint(std::int16_t(args[0].toInteger())));
    event.args.push(Variant(args[1].toInteger()));
    event.args.push(Variant(args[2].toBool()));
    const Variant result = event.call();
    // CallHelp is a var parameter: the script's final value is read back from the call's
    // arguments.
    args[2] = Variant(event.args.values[2].toBool());
    // A null or empty result counts as false; any other result is read as a Boolean.
    args[3] = Variant(!result.isNull() && !result.isEmpty() && result.toBool());
}

void registerConstantsAndEvents(TKSInterpreterAdapter& r)
{
    ordinals(r, kUnit, {"taLeftJustify", "taRightJustify", "taCenter"});
    ordinals(r, kUnit, {"ssShift", "ssAlt", "ssCtrl", "ssLeft", "ssRight", "ssMiddle", "ssDouble"});
    ordinals(r, kUnit, {"dupIgnore", "dupAccept", "dupError"});
    ordinals(r, kUnit, {"csLoading", "csReading", "csWriting", "csDestroying", "csDesigning", "csAncestor",
                        "csUpdating", "csFixups"});
    ordinals(r, kUnit, {"csInheritable", "csCheckPropAvail"});
    // TNotifyEvent uses the interpreter's standard handler, while THelpEvent needs helpEvent for
    // its shape without a sender.
    r.RegisterEventHandler(kUnit, "TNotifyEvent", &TKSInterpreterEvent::standardHandler);
    r.RegisterEventHandler(kUnit, "THelpEvent", helpEvent);
}

} // namespace

// TCollection and TCollectionItem (bind_collections.cpp).
void registerCollectionBindings(TKSInterpreterAdapter& registry);

void registerClassesBindings(TKSInterpreterAdapter& registry)
{
    registerList(registry);
    registerPersistent(registry);
    registerCollectionBindings(registry);
    registerStrings(registry);
    registerStreams(registry);
    registerComponent(registry);
    registerConstantsAndEvents(registry);
}
