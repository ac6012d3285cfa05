// A list of distinct elements that also records each element's position, so membership tests and
// removals need no search.
#pragma once

#include <cstddef>
#include <map>
#include <vector>

template <class T>
class IndexedList {
public:
    std::vector<T> list;
    /// element -> its position in list. Only looked up, never iterated.
    std::map<T, int> indexDict;

    int count() const { return static_cast<int>(list.size()); }

    /// Position of obj, or -1.
    int GetIndex(const T& obj) const {
        auto it = indexDict.find(obj);
        return it == indexDict.end() ? -1 : it->second;
    }

    bool Contains(const T& obj) const { return indexDict.count(obj) != 0; }

    /// Appends obj; false when it is already present.
    bool Add(const T& obj) {
        if (indexDict.count(obj) != 0) return false;
        indexDict.emplace(obj, count());
        list.push_back(obj);
        return true;
    }

    /// Order-keeping removal; false when obj is absent.
    bool Remove(const T& obj) {
        const int index = GetIndex(obj);
        return index >= 0 && RemoveAt(index);
    }

    /// Order-keeping removal by position; every later element moves one place down.
    bool RemoveAt(int index) {
        if (index < 0 || index >= count()) return false;
        indexDict.erase(list[index]);
        list.erase(list.begin() + index);
        for (int i = index; i < count(); ++i) indexDict[list[i]] = i;
        return true;
    }

    /// Swap-with-last removal; false when obj is absent.
    bool QuickRemove(const T& obj) {
        const int index = GetIndex(obj);
        return index >= 0 && QuickRemoveAt(index);
    }

    /// Swap-with-last removal by position; false when index is out of range.
    bool QuickRemoveAt(int index) {
        if (index < 0 || index >= count()) return false;
        const int last = count() - 1;
        // Update the moved element first and drop the removed one after, so removing the last
        // element (moved == removed) leaves no stale entry.
        T removed = list[index];
        indexDict[list[last]] = index;
        indexDict.erase(removed);
        list[index] = list[last];
        list.pop_back();
        return true;
    }
};
