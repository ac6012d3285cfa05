// The two task contracts (instant and durational), the four bases and the copy rule: a task that
// keeps state of its own between calls answers needCopy, and each user then keeps one copy.
//
// Tasks are authored data held by shared handles (the serializer's polymorphic fields). A task
// cannot hand out an owning handle to itself, so the copy operation takes the caller's handle:
// GetCopy(task) answers that same handle for a task that is shared and a new object otherwise.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/authored.h"
#include "engine/throw.h"
#include "variables/value_source.h"
#include "variables/variable_table.h"

namespace engine {
class Transform;
}

namespace ActionPlayer {

class IInstantTask : public virtual engine::Authored {
public:
    using Ptr = std::shared_ptr<IInstantTask>;

    /// True when the task keeps state of its own between calls (or holds a task that does).
    virtual bool needCopy() const = 0;
    virtual void Do(IVariableTable* variableTable) = 0;
    /// Authoring-view drawing; the framework's tasks only forward it to the tasks they hold.
    virtual void OnDrawGizmos(const engine::Transform* transform, IVariableTable* variableTable,
                              bool selected) = 0;
    /// The copy a user keeps. `self` is the caller's handle to this task; a task that needs no copy
    /// answers it. Call through ActionPlayer::GetCopy(task).
    virtual Ptr GetCopy(const Ptr& self) const = 0;
};

class IDurationalTask : public virtual engine::Authored {
public:
    using Ptr = std::shared_ptr<IDurationalTask>;

    virtual bool needCopy() const = 0;
    /// True when Do has work to do; callers on a clock skip Do while it is false.
    virtual bool needUpdate() const = 0;
    virtual void Enter(IVariableTable* variableTable) = 0;
    /// normalizedTime runs from 0 at the start to 1 at the end, as the caller defines it.
    virtual void Do(IVariableTable* variableTable, float normalizedTime) = 0;
    virtual void Exit(IVariableTable* variableTable) = 0;
    virtual void OnDrawGizmos(const engine::Transform* transform, IVariableTable* variableTable,
                              bool selected) = 0;
    virtual Ptr GetCopy(const Ptr& self) const = 0;
};

using InstantTaskPtr = IInstantTask::Ptr;
using DurationalTaskPtr = IDurationalTask::Ptr;

/// The task a user keeps: none for none, the task itself when it needs no copy, else its copy.
inline InstantTaskPtr GetCopy(const InstantTaskPtr& task) {
    return task ? task->GetCopy(task) : nullptr;
}
inline DurationalTaskPtr GetCopy(const DurationalTaskPtr& task) {
    return task ? task->GetCopy(task) : nullptr;
}

/// The calling rule of every user: the authored task when it needs no copy, else one copy of it.
template <class Ptr>
Ptr TakeTask(const Ptr& authored) {
    return authored && authored->needCopy() ? GetCopy(authored) : authored;
}

/// Shared: keeps nothing between calls; its copy is itself.
class SingletonInstantTask : public IInstantTask {
public:
    bool needCopy() const override { return false; }
    void OnDrawGizmos(const engine::Transform*, IVariableTable*, bool) override {}
    Ptr GetCopy(const Ptr& self) const final { return self; }
};

/// Copied per user: its copy is a member-wise clone (see MemberwiseCopy).
class CopiedInstantTask : public IInstantTask {
public:
    bool needCopy() const override { return true; }
    void OnDrawGizmos(const engine::Transform*, IVariableTable*, bool) override {}
};

class SingletonDurationalTask : public IDurationalTask {
public:
    bool needCopy() const override { return false; }
    void OnDrawGizmos(const engine::Transform*, IVariableTable*, bool) override {}
    Ptr GetCopy(const Ptr& self) const final { return self; }
};

class CopiedDurationalTask : public IDurationalTask {
public:
    bool needCopy() const override { return true; }
    void OnDrawGizmos(const engine::Transform*, IVariableTable*, bool) override {}
};

/// The member-wise clone of a Copied task: a new Derived copy-constructed from this one, sharing
/// its value sources and child tasks.
template <class Derived, class Base>
class MemberwiseCopy : public Base {
public:
    typename Base::Ptr GetCopy(const typename Base::Ptr& /*self*/) const override {
        return std::make_shared<Derived>(static_cast<const Derived&>(*this));
    }
};

/// The value of a source a task cannot do without; a missing one is a null-reference failure that
/// names the field.
/// The failure of a missing required source, out of line: the test is on every read of a task.
[[noreturn, gnu::cold, gnu::noinline]] inline void ThrowMissingSource(std::string_view field) {
    engine::ThrowNullReference("the value source '" + std::string(field) + "' is missing");
}

template <class T>
[[gnu::always_inline]] inline const ValueSource<T>& Required(const ValuePtr<T>& source,
                                                             std::string_view field) {
    if (!source) [[unlikely]]
        ThrowMissingSource(field);
    return *source;
}

}  // namespace ActionPlayer
