// List helpers shared across the client: constant-time swap-with-last removal, metric searches and
// type picks over sequences of polymorphic objects.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace detail {
template <class P>
auto RawPointer(const P& p) {
    if constexpr (std::is_pointer_v<P>) {
        return p;
    } else {
        return p.get();
    }
}
}  // namespace detail

/// A class chosen at run time, for the run-time-type forms of the list helpers: a class T tested
/// against objects seen through the polymorphic root Root (RuntimeType<engine::Object>::Of<GPBody>()).
template <class Root>
class RuntimeType {
public:
    template <class T>
    static RuntimeType Of() {
        static_assert(std::is_polymorphic_v<Root> && std::is_base_of_v<Root, T>,
                      "a run-time type is a class below a polymorphic root");
        return RuntimeType(typeid(T), [](const Root* obj) { return dynamic_cast<const T*>(obj) != nullptr; });
    }
    const std::type_info& type() const { return *type_; }
    /// True when obj is an instance of this class or of a class derived from it.
    bool IsInstance(const Root* obj) const { return obj != nullptr && test_(obj); }

private:
    RuntimeType(const std::type_info& type, bool (*test)(const Root*)) : type_(&type), test_(test) {}
    const std::type_info* type_;
    bool (*test_)(const Root*);
};

class CollectionsExtension {
public:
    template <class T, class U>
    using Metric = std::function<U(const T&)>;

    /// Removes the first element equal to obj by moving the last element into its slot; the order of
    /// the others is not kept. Nothing happens when obj is absent.
    template <class T>
    static void QuickRemove(std::vector<T>& list, const T& obj) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i] == obj) {
                QuickRemoveAt(list, static_cast<int>(i));
                return;
            }
        }
    }

    /// Swap-with-last removal by position; an index outside [0, count) is ignored.
    template <class T>
    static void QuickRemoveAt(std::vector<T>& list, int index) {
        if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return;
        const std::size_t last = list.size() - 1;
        if (static_cast<std::size_t>(index) != last) list[index] = std::move(list[last]);
        list.pop_back();
    }

    /// The element with the largest metric; ties keep the earliest; an empty collection gives T{}.
    template <class Collection, class GetMetric>
    static auto FindMax(const Collection& collection, GetMetric getMetric) {
        return FindBest(collection, getMetric, [](const auto& a, const auto& b) { return a > b; });
    }

    /// The element with the smallest metric; ties keep the earliest; an empty collection gives T{}.
    template <class Collection, class GetMetric>
    static auto FindMin(const Collection& collection, GetMetric getMetric) {
        return FindBest(collection, getMetric, [](const auto& a, const auto& b) { return a < b; });
    }

    /// The first element that is a T (or derives from it), else null. Elements are pointers (raw or
    /// smart) to polymorphic objects; null elements are passed over.
    template <class T, class Sequence>
    static T* GetElementOfType(const Sequence& objs) {
        for (const auto& obj : objs) {
            auto* raw = detail::RawPointer(obj);
            if (raw == nullptr) continue;
            if (auto* hit = dynamic_cast<T*>(raw)) return hit;
        }
        return nullptr;
    }

    /// True when some element is a T (or derives from it).
    template <class T, class Sequence>
    static bool ContainsElementOfType(const Sequence& objs) {
        return GetElementOfType<T>(objs) != nullptr;
    }

    /// Run-time-type form: true when some element is an instance of `type` or of a class derived from
    /// it, as in the generic form (the class itself counts). Null elements do not count.
    template <class Root, class Sequence>
    static bool ContainsElementOfType(const Sequence& objs, const RuntimeType<Root>& type) {
        for (const auto& obj : objs) {
            const Root* raw = detail::RawPointer(obj);
            if (type.IsInstance(raw)) return true;
        }
        return false;
    }

private:
    template <class Collection, class GetMetric, class Better>
    static auto FindBest(const Collection& collection, GetMetric& getMetric, Better better) {
        using T = std::decay_t<decltype(*std::begin(collection))>;
        T best{};
        bool first = true;
        std::decay_t<decltype(getMetric(best))> bestMetric{};
        for (const auto& element : collection) {
            auto metric = getMetric(element);
            if (first || better(metric, bestMetric)) {
                best = element;
                bestMetric = std::move(metric);
                first = false;
            }
        }
        return best;
    }
};
