/*
 * Keeps a global list of methods that authored data may call by name, and reads, writes and
 * invokes the bindings that refer to them. Classes add their methods during static initialisation;
 * a binding then looks its method up by the target's class, both when it is loaded and again at
 * each call. The method found decides which kind of argument the binding reads and passes.
 */
#include "engine/ui/bindings.h"

#include "engine/field_visitor.h"
#include "engine/guard.h"
#include "engine/node.h"
#include "engine/type_registry.h"

namespace ui {
namespace {

// A function-local static, because registrars in other .cpp files run during static initialisation
// in no fixed order; the first one to register creates the list.
std::vector<BindableMethods::Method>& Methods() {
    static std::vector<BindableMethods::Method> methods;
    return methods;
}

// Nodes take SetActive(bool) as bindings.
void ActivateNode(engine::Node& node, bool active) {
    node.SetActive(active);
}

// Registered by hand through a free function rather than the macro. The cast in the call relies on
// Find having matched the target first.
const bool g_nodeMethods = [] {
    BindableMethods::Register(
        {"SetActive", &typeid(engine::Node), ArgKind::Bool,
         [](const engine::Object& o) { return dynamic_cast<const engine::Node*>(&o) != nullptr; },
         [](engine::Object& o, const BindingArg& a) { ActivateNode(dynamic_cast<engine::Node&>(o), a.b); }});
    return true;
}();

// Used for error messages: authored classes go by their registered name, others by their C++ type
// name.
std::string ClassNameOf(const engine::Object& o) {
    if (const auto* authored = dynamic_cast<const engine::Authored*>(&o))
        return engine::TypeRegistry::NameOf(*authored);
    return engine::ReadableTypeName(typeid(o));
}

}  // namespace

const char* ArgKindName(ArgKind kind) {
    switch (kind) {
        case ArgKind::None:
            return "no argument";
        case ArgKind::Bool:
            return "a bool";
        case ArgKind::Int:
            return "an int";
        case ArgKind::Float:
            return "a float";
        case ArgKind::String:
            return "a string";
        case ArgKind::Object:
            return "an object";
        case ArgKind::Pointer:
            return "a pointer event";
    }
    return "?";
}

void BindableMethods::Register(Method method) {
    Methods().push_back(std::move(method));
}

// The pointer refers into the registration list, so a later Register may invalidate it. Use it at
// once and do not store it.
const BindableMethods::Method* BindableMethods::Find(const engine::Object& target, std::string_view name) {
    (void)g_nodeMethods;
    auto& methods = Methods();
    // An exact class match wins, so a class can replace a method registered on its base whatever
    // the registration order.
    for (const Method& m : methods)
        if (m.name == name && *m.type == typeid(target)) return &m;
    // Walks backwards so the newest matching registration wins, even over one on a more derived
    // base. A class derived from Node finds "SetActive" here, since its typeid differs from
    // Node's.
    for (auto it = methods.rbegin(); it != methods.rend(); ++it)
        if (it->name == name && it->accepts(target)) return &*it;
    return nullptr;
}

// Target and method must be visited before "arg", because the method found determines the
// argument's type.
void Binding::VisitFields(engine::FieldVisitor& v) {
    v.Field("target", target);
    v.Field("method", method);
    const engine::Object* t = target.get();
    const BindableMethods::Method* m = nullptr;
    if (v.reading()) {
        // With both target and method empty the binding is accepted and does nothing when invoked.
        if (t == nullptr && !method.empty()) {
            // Entering the field first makes the error point at it rather than at the whole
            // binding.
            v.Enter("target");
            v.Fail("the binding of '" + method + "' names no target");
        }
        if (t != nullptr) {
            m = BindableMethods::Find(*t, method);
            if (m == nullptr) {
                v.Enter("method");
                v.Fail("unknown method '" + method + "' of " + ClassNameOf(*t));
            }
        }
    } else if (t != nullptr) {
        m = BindableMethods::Find(*t, method);
    }
    arg.kind = m != nullptr ? m->kind : ArgKind::None;
    // Only probes whether "arg" is present; the switch below enters it again to read the value.
    // `hasArg` keeps "no arg" distinct from a default value, which Invoke and writing depend on.
    if (v.reading()) {
        hasArg = false;
        if (!v.Enter("arg")) return;
        v.Leave();
        hasArg = true;
    } else if (!hasArg) {
        return;
    }
    switch (arg.kind) {
        case ArgKind::None:
        case ArgKind::Pointer:
            // An explicit null is tolerated for methods that take no authored value.
            if (v.reading()) {
                v.Enter("arg");
                if (!v.IsNull())
                    v.Fail(std::string("method '") + method + "' takes " + ArgKindName(arg.kind) +
                           " from its event, no \"arg\"");
                v.Leave();
            }
            break;
        case ArgKind::Bool:
            v.Field("arg", arg.b);
            break;
        case ArgKind::Int:
            v.Field("arg", arg.i);
            break;
        case ArgKind::Float:
            v.Field("arg", arg.f);
            break;
        case ArgKind::String:
            v.Field("arg", arg.s);
            break;
        case ArgKind::Object:
            v.Field("arg", arg.object);
            break;
    }
}

// Does nothing if the target is gone, is a node already marked for destruction, or has no such
// method.
void Binding::Invoke(const BindingArg* eventValue) const {
    engine::Object* t = target.get();
    if (t == nullptr) return;
    if (auto* node = dynamic_cast<engine::Node*>(t); node != nullptr && node->destroyRequested()) return;
    const BindableMethods::Method* m = BindableMethods::Find(*t, method);
    if (m == nullptr) return;
    // A copy, so the argument survives if the called method changes or destroys this binding.
    BindingArg passed = arg;
    passed.kind = m->kind;
    // An authored "arg" takes precedence over the event's value. A toggle's bool reaches a bool
    // method without "arg", while an int method keeps its stored default.
    if (!hasArg && eventValue != nullptr && eventValue->kind == m->kind) passed = *eventValue;
    m->call(*t, passed);
}

void InvokeBindings(const std::vector<Binding>& bindings, const BindingArg* eventValue) {
    // A copy: a binding may change or destroy the list's owner.
    const std::vector<Binding> snapshot = bindings;
    // Each call is guarded on its own so one failure does not stop the rest. Only the bindings are
    // copied; `eventValue` must outlive the loop.
    for (const Binding& b : snapshot) engine::GuardedCall("an event binding", [&] { b.Invoke(eventValue); });
}

}  // namespace ui
