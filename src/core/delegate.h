// A callable with an identity, so that a handler added to a list can be taken out again: two
// delegates are equal when they were made from the same function and the same target object.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

template <class Signature>
class Delegate;

template <class R, class... Args>
class Delegate<R(Args...)> {
public:
    Delegate() = default;
    /// A free (or static) function; its address is its identity.
    Delegate(R (*function)(Args...))
        : m_target(nullptr), m_key(reinterpret_cast<std::uintptr_t>(function)), m_call(function) {}

    /// A member function of `object`: identity is (object, method).
    template <auto Method, class C>
    static Delegate Bind(C* object) {
        Delegate d;
        d.m_target = object;
        d.m_key = reinterpret_cast<std::uintptr_t>(&Key<std::integral_constant<decltype(Method), Method>>);
        d.m_call = [object](Args... args) -> R { return (object->*Method)(std::forward<Args>(args)...); };
        return d;
    }
    /// Any callable, identified by `target` and the callable's type (each lambda has its own type,
    /// so a lambda written once and added for one target is found again by the same pair).
    template <class F>
    static Delegate From(const void* target, F&& callable) {
        Delegate d;
        d.m_target = target;
        d.m_key = reinterpret_cast<std::uintptr_t>(&Key<std::decay_t<F>>);
        d.m_call = std::forward<F>(callable);
        return d;
    }

    R operator()(Args... args) const { return m_call(std::forward<Args>(args)...); }
    explicit operator bool() const { return static_cast<bool>(m_call); }
    const void* target() const { return m_target; }

    friend bool operator==(const Delegate& a, const Delegate& b) {
        return a.m_target == b.m_target && a.m_key == b.m_key;
    }

private:
    // One distinct function per tag type; only its address is used.
    template <class Tag>
    static void Key() {}

    const void* m_target = nullptr;
    std::uintptr_t m_key = 0;
    std::function<R(Args...)> m_call;
};
