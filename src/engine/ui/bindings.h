// Authored event bindings: [{"target": {"$ref": 7}, "method": "OnExitButton", "arg": ...}]. A
// method is bound by name on its target's class, with the kind of argument it takes; classes
// register their bindable methods once, in their own .cpp:
//   FRAY_BINDABLE(BattleUI, OnExitButton);        // void OnExitButton()
//   FRAY_BINDABLE(EquipMenuUI, OnToggleChanged);  // void OnToggleChanged(bool)
// An unknown method, or an argument of the wrong kind, is a load error at the binding. A binding
// without "arg" whose method takes the event's own value (a toggle's bool, a pointer event) gets
// that value; otherwise it gets its "arg" (or the kind's default).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/authored.h"
#include "engine/object.h"
#include "engine/ref.h"
#include "engine/ui/pointer.h"

namespace ui {

enum class ArgKind { None, Bool, Int, Float, String, Object, Pointer };
const char* ArgKindName(ArgKind kind);

struct BindingArg {
    ArgKind kind = ArgKind::None;
    bool b = false;
    std::int32_t i = 0;
    float f = 0.0f;
    std::string s;
    engine::Ref<engine::Object> object;
    const PointerEventData* pointer = nullptr;  // only for the duration of a call
};

class BindableMethods {
public:
    using Call = std::function<void(engine::Object& target, const BindingArg& arg)>;
    using Accepts = std::function<bool(const engine::Object& target)>;
    struct Method {
        std::string name;
        const std::type_info* type;
        ArgKind kind;
        Accepts accepts;
        Call call;
    };
    static void Register(Method method);
    /// The method `name` of the target's class: its exact class first, then the most recent
    /// registration on a base class. nullptr when none.
    static const Method* Find(const engine::Object& target, std::string_view name);
};

template <class T>
struct BindableRegistrar {
    template <class Arg>
    static constexpr ArgKind KindOf() {
        using A = std::remove_cvref_t<Arg>;
        if constexpr (std::is_same_v<A, bool>)
            return ArgKind::Bool;
        else if constexpr (std::is_same_v<A, int>)
            return ArgKind::Int;
        else if constexpr (std::is_same_v<A, float>)
            return ArgKind::Float;
        else if constexpr (std::is_same_v<A, std::string>)
            return ArgKind::String;
        else if constexpr (std::is_same_v<A, PointerEventData>)
            return ArgKind::Pointer;
        else {
            static_assert(
                std::is_pointer_v<A> && std::is_base_of_v<engine::Object, std::remove_pointer_t<A>>,
                "a bindable method takes nothing, bool, int, float, a string, a pointer event or an object");
            return ArgKind::Object;
        }
    }
    BindableRegistrar(const char* name, void (T::*method)()) {
        Add(name, ArgKind::None, [method](T& t, const BindingArg&) { (t.*method)(); });
    }
    template <class Arg>
    BindableRegistrar(const char* name, void (T::*method)(Arg)) {
        constexpr ArgKind kind = KindOf<Arg>();
        Add(name, kind, [method](T& t, const BindingArg& a) {
            using A = std::remove_cvref_t<Arg>;
            if constexpr (kind == ArgKind::Bool)
                (t.*method)(a.b);
            else if constexpr (kind == ArgKind::Int)
                (t.*method)(a.i);
            else if constexpr (kind == ArgKind::Float)
                (t.*method)(a.f);
            else if constexpr (kind == ArgKind::String)
                (t.*method)(a.s);
            else if constexpr (kind == ArgKind::Pointer) {
                static const PointerEventData empty;
                (t.*method)(a.pointer != nullptr ? *a.pointer : empty);
            } else {
                (t.*method)(dynamic_cast<A>(a.object.get()));
            }
        });
    }

private:
    template <class F>
    static void Add(const char* name, ArgKind kind, F body) {
        BindableMethods::Register(
            {name, &typeid(T), kind,
             [](const engine::Object& o) { return dynamic_cast<const T*>(&o) != nullptr; },
             [body](engine::Object& o, const BindingArg& a) { body(dynamic_cast<T&>(o), a); }});
    }
};

/// One authored binding.
struct Binding : engine::Authored {
    engine::Ref<engine::Object> target;
    std::string method;
    BindingArg arg;
    bool hasArg = false;

    void VisitFields(engine::FieldVisitor& v) override;
    /// Calls the method (nothing when the target is gone); `eventValue` is the raising event's
    /// value, passed when the binding has no "arg" and the kinds match.
    void Invoke(const BindingArg* eventValue = nullptr) const;
};

/// Calls every binding in order; a failing one is logged and the rest still run.
void InvokeBindings(const std::vector<Binding>& bindings, const BindingArg* eventValue = nullptr);

}  // namespace ui

#define FRAY_BINDABLE_CONCAT2(a, b) a##b
#define FRAY_BINDABLE_CONCAT(a, b) FRAY_BINDABLE_CONCAT2(a, b)
/// Registers Class::Method for bindings; place at namespace scope in the class's .cpp.
#define FRAY_BINDABLE(Class, Method)                                                            \
    static const ::ui::BindableRegistrar<Class> FRAY_BINDABLE_CONCAT(fray_bindable_, __LINE__)( \
        #Method, &Class::Method)
