// A published list of texts ("TStrings"/"TStringList"), used by properties
// such as Lines and Items; form text stores it as Lines.Strings = ('a' 'b').
#pragma once

#include "objectmodel/reflection.h"
#include "platform/error.h"
#include "values/variant.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace objectmodel {

// Refused edits of a sorted list: duplicates, inserts out of order.
class StringListError : public platform::Error {
public:
    using platform::Error::Error;
};

class Strings : public Persistent {
public:
    TK_CLASS_INFO
    // The lines' bytes count in heldTextBytes() while the list holds them.
    Strings() = default;
    Strings(const Strings& other);
    Strings& operator=(const Strings& other);
    ~Strings() override;

    const std::vector<std::string>& lines() const { return lines_; }
    // Replaces every line; the lines' objects are dropped.
    void setLines(std::vector<std::string> lines);
    int count() const { return static_cast<int>(lines_.size()); }
    // The line at index; empty for an index out of range.
    std::string line(int index) const;
    void add(std::string line, values::Variant object = {});
    void clear();

    // Editing by index keeps each line with its object; indexes outside the
    // list raise RangeError ("List index out of bounds").
    void setLine(int index, std::string line);
    void insert(int index, std::string line, values::Variant object = {});
    void remove(int index);
    void exchange(int first, int second);
    void move(int from, int to);
    // Stable sort of the lines (objects travel with their lines).
    void sort(const std::function<bool(const std::string&, const std::string&)>& less);

    // The object stored with a line (not owned: scripts free their objects).
    const values::Variant& object(int index) const;
    void setObject(int index, values::Variant object);
    int indexOfObject(const values::Variant& object) const;
    // All lines, each followed by CR LF; setText splits at CR LF, LF or CR.
    std::string text() const;
    void setText(std::string_view text);

    void assign(const Persistent& source) override;

    // Called after every change (the owning control shows the new lines).
    std::function<void()> onChange;

    // Bytes the lines take (their texts and their entries).
    std::int64_t bytes() const { return heldBytes_; }

private:
    void changed();
    // heldBytes_ after a change of lines_, with the held-text count.
    void recount();
    static std::int64_t bytesOf(const std::string& line);
    void checkIndex(int index, int count) const;
    std::vector<std::string> lines_;
    std::vector<values::Variant> objects_;  // same size as lines_
    std::int64_t heldBytes_ = 0;
};

// The concrete list class; it can keep its lines sorted, and then decides
// what adding a line that is there already does.
class StringList : public Strings {
public:
    TK_CLASS_INFO
    enum Duplicates { dupIgnore, dupAccept, dupError };

    bool sorted() const { return sorted_; }
    // Sorting on: the lines are sorted now and stay so.
    void setSorted(bool sorted);
    int duplicates() const { return duplicates_; }
    void setDuplicates(int duplicates) { duplicates_ = duplicates >= dupIgnore && duplicates <= dupError ? duplicates : dupIgnore; }

    // Where text is (true) or would go in a sorted list; case-insensitive.
    bool find(const std::string& text, int& index) const;
    // Adds in order when sorted (a duplicate is ignored, added or refused by
    // Duplicates); the index of the line.
    int addLine(std::string line, values::Variant object = {});
    static bool lessText(const std::string& a, const std::string& b);

private:
    bool sorted_ = false;
    int duplicates_ = dupIgnore;
};

} // namespace objectmodel
