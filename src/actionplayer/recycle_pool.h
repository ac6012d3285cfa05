// Per-class pools of action instances, last in first out.
#pragma once

#include <map>
#include <memory>
#include <typeindex>
#include <vector>

namespace ActionPlayer {

class BaseAction;

/// The pool registry by exact action class; a pool registers itself at its class's first use.
class RecyclePoolBase {
public:
    virtual ~RecyclePoolBase() = default;
    virtual void Push(std::unique_ptr<BaseAction> action) = 0;
    virtual void Clear() = 0;

    static std::map<std::type_index, std::unique_ptr<RecyclePoolBase>>& pools();
    /// The registered pool of a class, none when the class has none.
    static RecyclePoolBase* Find(std::type_index type);
};

template <class T>
class RecyclePool final : public RecyclePoolBase {
public:
    /// The last pushed instance, or a new T when the pool is empty.
    static std::unique_ptr<T> Pop() {
        EnsureRegistered();
        if (s_stack.empty()) return std::make_unique<T>();
        std::unique_ptr<BaseAction> top = std::move(s_stack.back());
        s_stack.pop_back();
        // Only T instances reach this stack: Push goes by the instance's exact class.
        return std::unique_ptr<T>(static_cast<T*>(top.release()));
    }

    void Push(std::unique_ptr<BaseAction> action) override { s_stack.push_back(std::move(action)); }
    void Clear() override { s_stack.clear(); }

    static std::size_t count() { return s_stack.size(); }

private:
    static void EnsureRegistered() {
        static const bool registered = [] {
            pools()[std::type_index(typeid(T))] = std::make_unique<RecyclePool<T>>();
            return true;
        }();
        (void)registered;
    }

    inline static std::vector<std::unique_ptr<BaseAction>> s_stack;
};

}  // namespace ActionPlayer
