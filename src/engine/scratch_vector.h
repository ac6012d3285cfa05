// A vector borrowed for one scope from a stack of vectors kept by the calling thread. The copies that
// guard a walk against hooks editing the walked list (wake-ups, removals, activation) reuse the
// capacity of earlier calls, so a steady tick makes no heap allocation for them; a walk started from
// inside another borrows the next vector of the stack. The vector is emptied when the scope ends.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace engine {

template <class T>
class ScratchVector {
public:
    ScratchVector() : m_items(Borrow()) {}
    ~ScratchVector() {
        m_items.clear();
        if (m_own == nullptr) --Shelf().depth;
    }
    ScratchVector(const ScratchVector&) = delete;
    ScratchVector& operator=(const ScratchVector&) = delete;

    std::vector<T>& operator*() { return m_items; }
    std::vector<T>* operator->() { return &m_items; }

private:
    struct Stack {
        std::vector<std::unique_ptr<std::vector<T>>> vectors;
        std::size_t depth = 0;
        ~Stack() { closed() = true; }
    };
    // Trivially destructible, so it still reads true while the thread's other objects go.
    static bool& closed() {
        thread_local constinit bool value = false;
        return value;
    }
    static Stack& Shelf() {
        thread_local Stack stack;
        return stack;
    }
    std::vector<T>& Borrow() {
        if (closed()) {  // the thread is ending: a vector of this scope's own
            m_own = std::make_unique<std::vector<T>>();
            return *m_own;
        }
        Stack& stack = Shelf();
        if (stack.depth == stack.vectors.size()) stack.vectors.push_back(std::make_unique<std::vector<T>>());
        return *stack.vectors[stack.depth++];
    }

    std::unique_ptr<std::vector<T>> m_own;  // declared first: Borrow may fill it
    std::vector<T>& m_items;
};

}  // namespace engine
