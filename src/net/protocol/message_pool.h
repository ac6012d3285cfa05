// MessagePool: the message objects of one incoming message type, reused from packet to packet. A
// steady stream of packets allocates nothing once the pool holds as many objects as handlers keep at
// a time, and a message a handler keeps is never touched by the pool until its last copy is gone.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <new>
#include <thread>
#include <utility>

namespace client::Net {

template <typename M>
class MessagePool {
    struct Node;

public:
    /// Objects kept for reuse at most; beyond that a returned object is freed.
    static constexpr std::size_t kMaxIdle = 8;

    /// The owner's reference; the pool itself lives until this and every message it handed out are
    /// gone, so a message may outlive its slot.
    class Handle {
    public:
        Handle() : m_pool(new MessagePool()) {}
        ~Handle() { m_pool->Unref(); }
        Handle(const Handle&) = delete;
        Handle& operator=(const Handle&) = delete;
        MessagePool* operator->() const { return m_pool; }

    private:
        MessagePool* m_pool;
    };

    /// A message equal to a freshly constructed M, owned by the shared pointer alone. Its object goes
    /// back to the pool when the last copy of the pointer (and the last weak pointer) is gone, so a
    /// handler may keep it as long as it likes; the lists it holds keep their storage for the next
    /// packet.
    std::shared_ptr<M> Acquire() {
        Node* node = TakeIdle();
        if (node == nullptr) {
            node = new Node();
        } else {
            try {
                node->message = Fresh();  // copy-assigning keeps the lists' storage
            } catch (...) {
                delete node;
                throw;
            }
        }
        m_refs.fetch_add(1, std::memory_order_relaxed);
        // The control block lives in the node as well: no allocation for it either.
        return std::shared_ptr<M>(&node->message, KeepObject{}, NodeAllocator<M>(node, this));
    }

    /// Objects waiting for reuse (for tests and benchmarks).
    std::size_t idle() {
        Lock lock(m_busy);
        return m_idleCount;
    }

private:
    /// Room for the shared pointer's control block (its counts, deleter and allocator), placed at the
    /// start of the node; NodeAllocator checks at compile time that it fits.
    static constexpr std::size_t kControlBlockSize = 64;

    struct Node {
        alignas(std::max_align_t) unsigned char controlBlock[kControlBlockSize];
        M message;
        Node* next = nullptr;
    };

    /// The last owner leaves the object constructed; it is handed out again, or freed with its node.
    struct KeepObject {
        void operator()(M*) const noexcept {}
    };

    template <typename T>
    struct NodeAllocator {
        using value_type = T;
        NodeAllocator(Node* n, MessagePool* p) noexcept : node(n), pool(p) {}
        template <typename U>
        NodeAllocator(const NodeAllocator<U>& other) noexcept : node(other.node), pool(other.pool) {}

        T* allocate(std::size_t n) {
            static_assert(sizeof(T) <= kControlBlockSize && alignof(T) <= alignof(std::max_align_t),
                          "the shared pointer's control block must fit the node");
            if (n != 1) throw std::bad_alloc();
            return reinterpret_cast<T*>(node->controlBlock);
        }
        // The control block's memory is the node's: releasing it releases the node.
        void deallocate(T*, std::size_t) noexcept { pool->GiveBack(node); }

        template <typename U>
        bool operator==(const NodeAllocator<U>& other) const noexcept {
            return node == other.node;
        }

        Node* node;
        MessagePool* pool;
    };

    /// The idle list is touched for a few instructions at a time; the last copy of a message may go on
    /// any thread.
    class Lock {
    public:
        explicit Lock(std::atomic_flag& flag) : m_flag(flag) {
            while (m_flag.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
        }
        ~Lock() { m_flag.clear(std::memory_order_release); }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        std::atomic_flag& m_flag;
    };

    MessagePool() = default;
    ~MessagePool() {
        while (m_idle != nullptr) delete std::exchange(m_idle, m_idle->next);
    }

    static const M& Fresh() {
        static const M fresh;
        return fresh;
    }

    void Unref() noexcept {
        if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }

    Node* TakeIdle() {
        Lock lock(m_busy);
        if (m_idle == nullptr) return nullptr;
        --m_idleCount;
        return std::exchange(m_idle, m_idle->next);
    }

    void GiveBack(Node* node) noexcept {
        bool kept = false;
        {
            Lock lock(m_busy);
            if (m_idleCount < kMaxIdle) {
                node->next = m_idle;
                m_idle = node;
                ++m_idleCount;
                kept = true;
            }
        }
        if (!kept) delete node;
        Unref();
    }

    std::atomic<std::size_t> m_refs{1};  // the handle's, plus one per message handed out
    std::atomic_flag m_busy = ATOMIC_FLAG_INIT;
    Node* m_idle = nullptr;
    std::size_t m_idleCount = 0;
};

}  // namespace client::Net
