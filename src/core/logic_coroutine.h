// Logic routines: C++20 coroutines stepped once per logic tick by the logic manager. A routine is
// a function returning LogicRoutine that yields what it waits for:
//   co_yield nullptr;                      continue in the next step
//   co_yield WaitForLogicFrame(2);         until logicFrame reaches its end
//   co_yield waitTime;                     a WaitForLogicTime kept in the routine and Set again
//   co_yield other;                        a started LogicCoroutine, until it has finished
// The coroutines of one owner occupy one contiguous run of the manager's list, in start order.
// Frames, coroutine blocks and list nodes come from logiccoroutinepool, so a routine started in
// every tick allocates nothing once the pool has warmed up.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <list>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "core/logic_coroutine_pool.h"
#include "engine/ref.h"

class LogicBehaviour;
class LogicCoroutine;

/// A waitable: a routine that yields one is not advanced while it reads unfinished.
class LogicYield {
public:
    virtual ~LogicYield() = default;
    virtual bool finished() const = 0;
};

/// The resumable routine behind a LogicCoroutine. Nothing runs until the first step.
class LogicRoutine {
public:
    struct promise_type {
        const LogicYield* current = nullptr;
        std::shared_ptr<LogicCoroutine> awaited;  // keeps a yielded coroutine alive while waited on
        std::exception_ptr error;

        static void* operator new(std::size_t size) { return logiccoroutinepool::Allocate(size); }
        static void operator delete(void* frame, std::size_t size) noexcept {
            logiccoroutinepool::Deallocate(frame, size);
        }

        LogicRoutine get_return_object() {
            return LogicRoutine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        std::suspend_always yield_value(std::nullptr_t) noexcept { return Set(nullptr); }
        // A temporary yielded here lives until the routine resumes (end of the full expression).
        std::suspend_always yield_value(const LogicYield& wait) noexcept { return Set(&wait); }
        std::suspend_always yield_value(std::shared_ptr<LogicCoroutine> coroutine) noexcept;
        /// Any other value: the routine continues at its next step.
        template <class T>
        requires(!std::is_base_of_v<LogicYield, T> &&
                 !std::is_convertible_v<const T&, std::shared_ptr<LogicCoroutine>>) std::suspend_always
            yield_value(const T&)
        noexcept { return Set(nullptr); }

    private:
        std::suspend_always Set(const LogicYield* wait) noexcept {
            current = wait;
            awaited.reset();
            return {};
        }
    };

    LogicRoutine() = default;
    LogicRoutine(LogicRoutine&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    LogicRoutine& operator=(LogicRoutine&& other) noexcept {
        if (this != &other) {
            if (m_handle) m_handle.destroy();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    LogicRoutine(const LogicRoutine&) = delete;
    LogicRoutine& operator=(const LogicRoutine&) = delete;
    ~LogicRoutine() {
        if (m_handle) m_handle.destroy();
    }

    explicit operator bool() const { return static_cast<bool>(m_handle); }
    /// The value of the last yield when it was a waitable, else nullptr.
    const LogicYield* current() const { return m_handle ? m_handle.promise().current : nullptr; }
    /// Runs the routine to its next yield; false when it has ended. An exception thrown by the
    /// routine propagates; the routine has ended then.
    bool Advance();

private:
    explicit LogicRoutine(std::coroutine_handle<promise_type> h) : m_handle(h) {}
    std::coroutine_handle<promise_type> m_handle;
};

class LogicCoroutine final : public LogicYield {
public:
    LogicCoroutine(LogicRoutine method, LogicBehaviour* behaviour, std::string name = {});

    /// Ended or stopped; a linked coroutine whose owner the engine has destroyed reads finished
    /// too (its routine may refer to the owner), so the tick drops it without another step.
    bool finished() const override { return m_finished || (m_linked && !behaviour); }
    /// One step: holds while the yielded waitable is unfinished, else advances the routine.
    /// Returns !finished.
    bool MoveNext();
    /// Marks the coroutine finished; it is not advanced again.
    void Stop() { m_finished = true; }
    const std::string& name() const { return m_name; }
    /// The owner, or nullptr when there is none or it has been destroyed.
    LogicBehaviour* owner() const;

private:
    friend class LogicTickLists;
    LogicRoutine method;
    engine::Ref<LogicBehaviour> behaviour;  // empty once the owner is destroyed
    bool m_finished = false;
    bool m_linked = false;  // in a manager's coroutine list, stepped by its pass
    std::string m_name;
};

using LogicCoroutineList = std::list<std::shared_ptr<LogicCoroutine>,
                                     logiccoroutinepool::Allocator<std::shared_ptr<LogicCoroutine>>>;

/// A new coroutine in a pooled block.
inline std::shared_ptr<LogicCoroutine> MakeLogicCoroutine(LogicRoutine method, LogicBehaviour* behaviour,
                                                          std::string name = {}) {
    return std::allocate_shared<LogicCoroutine>(logiccoroutinepool::Allocator<LogicCoroutine>{},
                                                std::move(method), behaviour, std::move(name));
}

inline std::suspend_always LogicRoutine::promise_type::yield_value(
    std::shared_ptr<LogicCoroutine> coroutine) noexcept {
    current = coroutine.get();
    awaited = std::move(coroutine);
    return {};
}

/// Holds until logicFrame >= end.
class WaitForLogicFrame final : public LogicYield {
public:
    explicit WaitForLogicFrame(int32_t frames) { Set(frames); }
    void Set(int32_t frames);
    bool finished() const override;
    int32_t end = 0;
};

/// Holds until logicTime >= end.
class WaitForLogicTime final : public LogicYield {
public:
    explicit WaitForLogicTime(float seconds) { Set(seconds); }
    void Set(float seconds);
    void Reset(float seconds) { Set(seconds); }
    bool finished() const override;
    float end = 0.0f;
};
