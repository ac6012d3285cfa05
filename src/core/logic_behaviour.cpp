#include "core/logic_behaviour.h"

#include <cstring>
#include <map>
#include <typeindex>

#include "core/logic_manager.h"
#include "core/logic_tick_lists.h"
#include "core/logic_transform.h"
#include "engine/field_visitor.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/scratch_vector.h"
#include "engine/type_registry.h"

namespace {

// Override detection by comparing virtual-table entries (Itanium C++ ABI, used by g++ and clang on
// every platform we build for): a hook is overridden exactly when the object's entry for it differs
// from LogicBehaviour's own. On another ABI every flag reads true, which only costs calls of the
// empty base hooks.
#if defined(__x86_64__) || defined(__i386__) || defined(__aarch64__) || defined(__arm__)
#define FRAY_ITANIUM_VTABLE 1
#endif

#ifdef FRAY_ITANIUM_VTABLE
using Hook = void (LogicBehaviour::*)();

std::ptrdiff_t VtableOffset(Hook hook) {
    struct Rep {
        std::uintptr_t ptr;
        std::ptrdiff_t adj;
    } rep;
    static_assert(sizeof(Hook) == sizeof(Rep), "unexpected member-function pointer layout");
    std::memcpy(&rep, &hook, sizeof rep);
#if defined(__aarch64__) || defined(__arm__)
    return static_cast<std::ptrdiff_t>(rep.ptr);  // the virtual flag lives in adj there
#else
    return static_cast<std::ptrdiff_t>(rep.ptr - 1);  // virtual: 1 + byte offset in the table
#endif
}

const void* VtableEntry(const LogicBehaviour* b, std::ptrdiff_t offset) {
    const char* vptr = nullptr;
    std::memcpy(&vptr, static_cast<const void*>(b), sizeof vptr);
    const void* entry = nullptr;
    std::memcpy(&entry, vptr + offset, sizeof entry);
    return entry;
}

struct BaseEntries {
    const void* start;
    const void* update;
    const void* lateUpdate;
};

const BaseEntries& Base() {
    static const BaseEntries entries = [] {
        LogicBehaviour probe;
        return BaseEntries{VtableEntry(&probe, VtableOffset(&LogicBehaviour::LogicStart)),
                           VtableEntry(&probe, VtableOffset(&LogicBehaviour::LogicUpdate)),
                           VtableEntry(&probe, VtableOffset(&LogicBehaviour::LogicLateUpdate))};
    }();
    return entries;
}
#endif

LogicBehaviour::TypeInfo ComputeTypeInfo(const LogicBehaviour& b) {
    LogicBehaviour::TypeInfo info;
#ifdef FRAY_ITANIUM_VTABLE
    const BaseEntries& base = Base();
    info.needLogicStart = VtableEntry(&b, VtableOffset(&LogicBehaviour::LogicStart)) != base.start;
    info.needLogicUpdate = VtableEntry(&b, VtableOffset(&LogicBehaviour::LogicUpdate)) != base.update;
    info.needLogicLateUpdate =
        VtableEntry(&b, VtableOffset(&LogicBehaviour::LogicLateUpdate)) != base.lateUpdate;
#else
    (void)b;
#endif
    return info;
}

}  // namespace

LogicBehaviour::LogicBehaviour() = default;
LogicBehaviour::~LogicBehaviour() {
    // Destroyed by the engine while registered: its slots are emptied (no hook runs) and the passes
    // drop them when they meet them. Its coroutines read finished once this object is gone.
    if (m_lists != nullptr) m_lists->Forget(this);
}

const LogicBehaviour::TypeInfo& LogicBehaviour::GetTypeInfo(const LogicBehaviour& b) {
    if (b.m_typeInfo != nullptr) return *b.m_typeInfo;
    // Looked up by class, never iterated.
    static std::map<std::type_index, TypeInfo> s_typeInfo;
    auto [it, inserted] = s_typeInfo.try_emplace(std::type_index(typeid(b)));
    if (inserted) it->second = ComputeTypeInfo(b);
    b.m_typeInfo = &it->second;
    return it->second;
}

bool LogicBehaviour::needStart() const {
    return GetTypeInfo(*this).needLogicStart;
}
bool LogicBehaviour::needUpdate() const {
    return GetTypeInfo(*this).needLogicUpdate;
}
bool LogicBehaviour::needLateUpdate() const {
    return GetTypeInfo(*this).needLogicLateUpdate;
}

void LogicBehaviour::LogicWakeup(LogicBehaviour* b) {
    if (LogicManager::liveInstance() == nullptr || !engine::IsAlive(b)) return;
    // A LogicAwake may destroy b, change its sub-logics or replace the manager: b is held by a
    // handle, the list is read after b's LogicAwake and copied, and each wake-up finds the manager
    // anew.
    const engine::Ref<LogicBehaviour> self(b);
    LogicManager::RegisterLogicWakeup(b);
    if (!self || !b->masterLogic()) return;
    engine::ScratchVector<engine::Ref<LogicBehaviour>> subLogics;
    subLogics->assign(b->m_subLogics.begin(), b->m_subLogics.end());
    for (const auto& ref : *subLogics) {
        LogicBehaviour* sub = ref.get();
        if (sub != nullptr && sub->m_initLogicEnable) LogicManager::RegisterLogicWakeup(sub);
    }
}

void LogicBehaviour::LogicDestroy(LogicBehaviour* b) {
    // A registration is removed by the manager that holds it (the instance, unless a second
    // manager has replaced it since).
    if (!engine::IsAlive(b)) return;
    LogicManager::RegisterLogicDestroy(b);
    if (!b->masterLogic()) return;
    for (const auto& ref : b->m_subLogics) {
        LogicBehaviour* sub = ref.get();
        if (sub != nullptr && sub->m_initLogicEnable) LogicManager::RegisterLogicDestroy(sub);
    }
}

void LogicBehaviour::CompleteLogicDestroy(LogicBehaviour* b) {
    if (!engine::IsAlive(b)) return;
    // The sub-logics are taken first: OnLogicDestroy may change the list.
    engine::ScratchVector<engine::Ref<LogicBehaviour>> queued;
    queued->emplace_back(b);
    if (b->masterLogic()) {
        for (const auto& ref : b->m_subLogics) {
            LogicBehaviour* sub = ref.get();
            if (sub != nullptr && sub->m_initLogicEnable) queued->push_back(ref);
        }
    }
    for (const auto& ref : *queued) {
        LogicBehaviour* x = ref.get();
        if (x != nullptr && x->m_removalQueued && x->m_lists != nullptr) x->m_lists->RemoveNow(x);
    }
}

std::shared_ptr<LogicCoroutine> LogicBehaviour::StartLogicCoroutine(LogicRoutine method) {
    return LogicManager::StartLogicCoroutine(std::move(method), this);
}

void LogicBehaviour::StopLogicCoroutine(const std::shared_ptr<LogicCoroutine>& coroutine) {
    LogicManager::StopLogicCoroutine(coroutine);
}

void LogicBehaviour::StopAllLogicCoroutine() {
    if (m_coroutineLists != nullptr) m_coroutineLists->StopCoroutinesOf(this);
}

std::string LogicBehaviour::ToString() const {
    return nameRef + "(" + engine::TypeRegistry::NameOf(*this) + ")";
}

void LogicBehaviour::OnValidate() {
    // Also run by the scene loader after a file is read: fill what the file left empty and keep
    // what it carries.
    if (nameRef.empty()) nameRef = node().name();
    if (!engineObjectRef) engineObjectRef = &node();
    if (!logicTransform) logicTransform = GetComponent<LogicTransform>();
    m_initLogicEnable = enabled();
    if (!masterLogic() || !m_subLogics.empty()) return;
    // The behaviours on this object and on its active descendants (by their own active flags: the
    // object may not be in a scene yet).
    std::vector<LogicBehaviour*> found;
    auto collect = [&found](const engine::Node& n, auto& self) -> void {
        for (const auto& c : n.components())
            if (auto* b = dynamic_cast<LogicBehaviour*>(c.get())) found.push_back(b);
        for (const auto& child : n.children())
            if (child->activeSelf()) self(*child, self);
    };
    collect(node(), collect);
    for (LogicBehaviour* b : found) {
        if (b == this) continue;
        if (b->masterLogic())
            engine::Debug::LogError("Logic Master Nested - " + b->ToString() + " inside " + ToString());
        m_subLogics.emplace_back(b);
    }
}

void LogicBehaviour::VisitFields(engine::FieldVisitor& v) {
    v.Field("nameRef", nameRef);
    v.Field("engineObjectRef", engineObjectRef);
    v.Field("logicTransform", logicTransform);
    v.Field("m_initLogicEnable", m_initLogicEnable);
    v.Field("m_subLogics", m_subLogics);
}
