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

    /// Every class's pool by its exact class. The pools themselves live as long as the program.
    static std::map<std::type_index, RecyclePoolBase*>& pools();
    /// The registered pool of a class, none when the class has none.
    static RecyclePoolBase* Find(std::type_index type);

protected:
    /// The pool an instance goes back to, remembered on the instance when it leaves a pool.
    static void SetHome(BaseAction& action, RecyclePoolBase* pool);
};

template <class T>
class RecyclePool final : public RecyclePoolBase {
public:
    /// The last pushed instance, or a new T when the pool is empty.
    static std::unique_ptr<T> Pop() {
        RecyclePool& pool = Instance();
        std::unique_ptr<T> instance;
        if (s_stack.empty()) {
            instance = std::make_unique<T>();
        } else {
            // Only T instances reach this stack: Push goes by the instance's exact class.
            instance.reset(static_cast<T*>(s_stack.back().release()));
            s_stack.pop_back();
        }
        SetHome(*instance, &pool);
        return instance;
    }

    void Push(std::unique_ptr<BaseAction> action) override { s_stack.push_back(std::move(action)); }
    void Clear() override { s_stack.clear(); }

    static std::size_t count() { return s_stack.size(); }

    /// The class's one pool, registered under T at its first use.
    static RecyclePool& Instance() {
        static RecyclePool* const pool = [] {
            static RecyclePool instance;
            pools()[std::type_index(typeid(T))] = &instance;
            return &instance;
        }();
        return *pool;
    }

private:
    inline static std::vector<std::unique_ptr<BaseAction>> s_stack;
};

}  // namespace ActionPlayer
