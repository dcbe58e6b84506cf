// Shared by the files of the host registry: the order of member entries by class
// depth, and the key of a record's member.
#pragma once

#include "objectmodel/reflection.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace adapter_detail {

inline int classDepth(const objectmodel::ClassInfo* cls)
{
    int depth = 0;
    for (; cls; cls = cls->parent())
        ++depth;
    return depth;
}

// Inserts keeping entries of more derived classes first, else registration order.
template <class Entry> void insertByDepth(std::vector<Entry>& list, Entry entry)
{
    const int depth = classDepth(entry.classInfo);
    auto at = std::find_if(list.begin(), list.end(), [&](const Entry& e) { return classDepth(e.classInfo) < depth; });
    list.insert(at, std::move(entry));
}

inline long long recordKey(int record, int member) { return (static_cast<long long>(record) << 32) | unsigned(member); }

} // namespace adapter_detail
