// Where one plain member lies in the tables of the class a caller read last: a task that reads the
// same member of the same table class on every frame keeps its place and reads it in place while
// the reference keeps the same accessor, instead of probing the accessor's records on each read.
#pragma once

#include <cstddef>

#include "variables/cast_cache.h"
#include "variables/variable.h"

namespace variables {

template <class T>
class KeptField {
public:
    /// The member in table, when table is of the class kept and accessor is the one kept; else null.
    [[gnu::always_inline]] T* At(const Variable<T>* accessor, IVariableTable* table) const {
        if (table == nullptr || vtable_ != detail::VtableOf(table) || accessor_ != accessor) return nullptr;
        return reinterpret_cast<T*>(reinterpret_cast<char*>(table) + offset_);
    }

    /// Keeps where accessor's member lies in table's class, when accessor reads (and, if asked,
    /// writes) that member in place; forgets the last place otherwise. Whether it was kept.
    bool Keep(Variable<T>* accessor, IVariableTable* table, bool writes = false) {
        vtable_ = nullptr;
        if (table == nullptr || accessor == nullptr || !accessor->readsField()) return false;
        if (writes && !accessor->writesField()) return false;
        const T* const member = accessor->FieldAddress(table);
        if (member == nullptr) return false;
        vtable_ = detail::VtableOf(table);
        accessor_ = accessor;
        offset_ = reinterpret_cast<const char*>(member) - reinterpret_cast<const char*>(table);
        return true;
    }

private:
    const void* vtable_ = nullptr;
    const Variable<T>* accessor_ = nullptr;
    std::ptrdiff_t offset_ = 0;
};

}  // namespace variables
