// A published list of texts: editing, text form and its form-text data.
#include "objectmodel/reflection_strings.h"

#include "platform/error.h"
#include "platform/gbk.h"
#include "values/heldtext.h"

#include <algorithm>
#include <numeric>

namespace objectmodel {

const ClassInfo& Strings::staticClassInfo()
{
    // Publishes the lines as the list property "Strings", read and written through lines() and
    // setLines().
    static const ClassInfo info = ClassInfo::define<Strings>("TStrings", &Persistent::staticClassInfo())
        .list("Strings", &Strings::lines, &Strings::setLines);
    return info;
}

TK_DEFINE_PLAIN_CLASS_INFO(StringList, "TStringList", Strings)

Strings::Strings(const Strings& other) : Persistent(other), lines_(other.lines_), objects_(other.objects_)
{
    // The copy counts its own lines' bytes in the global total, separately from the source's.
    recount();
}

Strings& Strings::operator=(const Strings& other)
{
    if (this != &other) {
        lines_ = other.lines_;
        objects_ = other.objects_;
        // Assignment adjusts the byte count but does not call changed().
        recount();
    }
    return *this;
}

Strings::~Strings() { values::changeHeldTextBytes(-heldBytes_); }

std::int64_t Strings::bytesOf(const std::string& line)
{
    // Bytes charged per line: the allocated capacity plus the string object itself, so an empty
    // line still costs sizeof(std::string).
    return static_cast<std::int64_t>(line.capacity() + sizeof(std::string));
}

void Strings::recount()
{
    std::int64_t bytes = 0;
    for (const std::string& line : lines_)
        bytes += bytesOf(line);
    // Only the difference is reported, keeping heldBytes_ equal to what this list has added to the
    // global count.
    values::changeHeldTextBytes(bytes - heldBytes_);
    heldBytes_ = bytes;
}

void Strings::changed()
{
    if (onChange)
        onChange();
}

void Strings::setLines(std::vector<std::string> lines)
{
    lines_ = std::move(lines);
    // Objects are reset to empty values, one per line, so both vectors keep the same length.
    objects_.assign(lines_.size(), values::Variant());
    recount();
    changed();
}

std::string Strings::line(int index) const
{
    // Out of range answers an empty string instead of raising, unlike setLine() and object().
    if (index < 0 || index >= count())
        return {};
    return lines_[static_cast<std::size_t>(index)];
}

void Strings::add(std::string line, values::Variant object)
{
    // Measured before the move, since the moved-from string no longer holds that capacity.
    const std::int64_t bytes = bytesOf(line);
    lines_.push_back(std::move(line));
    objects_.push_back(std::move(object));
    heldBytes_ += bytes;
    values::changeHeldTextBytes(bytes);
    changed();
}

void Strings::clear()
{
    lines_.clear();
    objects_.clear();
    recount();
    changed();
}

std::string Strings::text() const
{
    std::string out;
    for (const std::string& line : lines_) {
        out += line;
        // Every line, the last one included, ends with CR LF; an empty list gives an empty text.
        out += "\r\n";
    }
    return out;
}

void Strings::setText(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // CR, LF and CR LF each end a line: "a\r\nb\n\nc" gives a, b, an empty line and c, and a
        // trailing break adds no empty line, so setText(text()) gives back the same lines.
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        lines.emplace_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.emplace_back(text.substr(start));
    setLines(std::move(lines));
}

void Strings::assign(const Persistent& source)
{
    if (const auto* other = dynamic_cast<const Strings*>(&source)) {
        // Assigning a list to itself returns without notifying.
        if (other == this)
            return;
        lines_ = other->lines_;
        objects_ = other->objects_;
        recount();
        changed();
        return;
    }
    // Sources that are not string lists go to the base class.
    Persistent::assign(source);
}

void Strings::checkIndex(int index, int count) const
{
    if (index < 0 || index >= count)
        throw platform::RangeError("List index out of bounds (" + std::to_string(index) + ")");
}

void Strings::setLine(int index, std::string line)
{
    checkIndex(index, count());
    lines_[std::size_t(index)] = std::move(line);
    // A full recount, because the replaced line's bytes are not subtracted separately.
    recount();
    changed();
}

void Strings::insert(int index, std::string line, values::Variant object)
{
    // The bound Count + 1 allows inserting at the end.
    checkIndex(index, count() + 1);
    const std::int64_t bytes = bytesOf(line);
    lines_.insert(lines_.begin() + index, std::move(line));
    objects_.insert(objects_.begin() + index, std::move(object));
    heldBytes_ += bytes;
    values::changeHeldTextBytes(bytes);
    changed();
}

void Strings::remove(int index)
{
    checkIndex(index, count());
    const std::int64_t bytes = bytesOf(lines_[std::size_t(index)]);
    lines_.erase(lines_.begin() + index);
    objects_.erase(objects_.begin() + index);
    heldBytes_ -= bytes;
    values::changeHeldTextBytes(-bytes);
    changed();
}

void Strings::exchange(int first, int second)
{
    checkIndex(first, count());
    checkIndex(second, count());
    std::swap(lines_[std::size_t(first)], lines_[std::size_t(second)]);
    std::swap(objects_[std::size_t(first)], objects_[std::size_t(second)]);
    changed();
}

void Strings::move(int from, int to)
{
    checkIndex(from, count());
    checkIndex(to, count());
    // Both vectors are rotated the same way so each object stays with its line; [a, b, c, d] with
    // move(1, 3) gives [a, c, d, b], and move(3, 1) gives [a, d, b, c].
    auto shift = [from, to](auto& items) {
        if (from < to)
            std::rotate(items.begin() + from, items.begin() + from + 1, items.begin() + to + 1);
        else
            std::rotate(items.begin() + to, items.begin() + from, items.begin() + from + 1);
    };
    shift(lines_);
    shift(objects_);
    changed();
}

void Strings::sort(const std::function<bool(const std::string&, const std::string&)>& less)
{
    // Indices are sorted instead of lines so the objects can follow their lines; stable_sort keeps
    // equal lines in their old order.
    std::vector<std::size_t> order(lines_.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return less(lines_[a], lines_[b]); });
    std::vector<std::string> lines;
    std::vector<values::Variant> objects;
    lines.reserve(order.size());
    objects.reserve(order.size());
    for (std::size_t i : order) {
        lines.push_back(std::move(lines_[i]));
        objects.push_back(std::move(objects_[i]));
    }
    lines_ = std::move(lines);
    objects_ = std::move(objects);
    recount();
    changed();
}

const values::Variant& Strings::object(int index) const
{
    checkIndex(index, count());
    return objects_[std::size_t(index)];
}

void Strings::setObject(int index, values::Variant object)
{
    checkIndex(index, count());
    objects_[std::size_t(index)] = std::move(object);
}

int Strings::indexOfObject(const values::Variant& object) const
{
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        const values::Variant& held = objects_[i];
        // Two custom values match by payload, and a custom value never matches a non-custom one;
        // this is stricter than TList's comparison.
        const bool same = held.isCustom() || object.isCustom() ? held.isCustom() && object.isCustom() &&
                                                                     held.payload() == object.payload()
                                                               : held.identicalTo(object);
        if (same)
            return int(i);
    }
    return -1;
}

// --- StringList --------------------------------------------------------------------

bool StringList::lessText(const std::string& a, const std::string& b) { return platform::compareTextIgnoreCase(a, b) < 0; }

void StringList::setSorted(bool sorted)
{
    // Sorting happens only when Sorted turns on; turning it off keeps the current order.
    if (sorted && !sorted_)
        sort(lessText);
    sorted_ = sorted;
}

bool StringList::find(const std::string& text, int& index) const
{
    // A binary search that needs the lines ordered by lessText; index is set to the insertion
    // point whether or not the text is found.
    const auto at = std::lower_bound(lines().begin(), lines().end(), text, lessText);
    index = int(at - lines().begin());
    return at != lines().end() && platform::compareTextIgnoreCase(*at, text) == 0;
}

int StringList::addLine(std::string line, values::Variant object)
{
    // Unsorted lists append whatever the duplicates setting.
    if (!sorted_) {
        add(std::move(line), std::move(object));
        return count() - 1;
    }
    // Example with sorted a, B, c and duplicates accepted, adding b: find() stops at B (equal
    // ignoring case), the loop moves past it, and b is inserted at 2.
    int index = 0;
    if (find(line, index)) {
        // dupIgnore answers the existing line's index without adding anything.
        if (duplicates_ == dupIgnore)
            return index;
        if (duplicates_ == dupError)
            throw StringListError("String list does not allow duplicates");
        // Equal lines keep the order they were added in.
        while (index < count() && platform::compareTextIgnoreCase(lines()[std::size_t(index)], line) == 0)
            ++index;
    }
    insert(index, std::move(line), std::move(object));
    return index;
}

} // namespace objectmodel
