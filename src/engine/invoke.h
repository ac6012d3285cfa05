// Component operations callable by name (Invoke, InvokeRepeating). A class registers each
// operation once, in its own .cpp:  FRAY_INVOKABLE(MyComponent, Fire);
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <typeinfo>

namespace engine {

class Component;

class InvokeRegistry {
public:
    /// Calls the operation on the component, or with probeOnly just tells whether it is of the class.
    using Caller = std::function<bool(Component&, bool probeOnly)>;
    static void Register(std::string name, const std::type_info& type, Caller call);
    /// Calls the operation `name` of the component's class (the exact class first, then the most
    /// recent registration of a base class); false when none is registered.
    static bool Call(Component& component, std::string_view name);
    static bool Has(const Component& component, std::string_view name);

    template <class T>
    struct Registrar {
        Registrar(const char* name, void (T::*method)()) {
            Register(name, typeid(T), [method](Component& c, bool probeOnly) {
                T* t = dynamic_cast<T*>(&c);
                if (t == nullptr) return false;
                if (!probeOnly) (t->*method)();
                return true;
            });
        }
    };
};

}  // namespace engine

#define FRAY_INVOKE_CONCAT2(a, b) a##b
#define FRAY_INVOKE_CONCAT(a, b) FRAY_INVOKE_CONCAT2(a, b)
#define FRAY_INVOKABLE(Class, Method)                                                                      \
    static const ::engine::InvokeRegistry::Registrar<Class> FRAY_INVOKE_CONCAT(fray_invokable_, __LINE__)( \
        #Method, &Class::Method)
