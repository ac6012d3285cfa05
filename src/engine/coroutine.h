// Frame routines: C++20 coroutines stepped by the player loop. A routine is a member function
// returning engine::Coroutine that waits with co_await:
//   co_await engine::NextFrame{};               resumes after the next frame's Update
//   co_await engine::WaitForSeconds{1.5f};      scaled time
//   co_await engine::WaitForSecondsRealtime{1}; real time since start-up
//   co_await engine::WaitForFixedUpdate{};      after the next fixed step
//   co_await engine::WaitForEndOfFrame{};       after rendering of this frame
//   co_await engine::WaitUntil{predicate};      checked after each Update
//   co_await StartCoroutine(Other());           until the other routine has finished
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

enum class WaitKind { None, NextFrame, Seconds, SecondsRealtime, FixedUpdate, EndOfFrame, Until, Routine };

struct NextFrame {};
struct WaitForSeconds {
    float seconds;
};
struct WaitForSecondsRealtime {
    float seconds;
};
struct WaitForFixedUpdate {};
struct WaitForEndOfFrame {};
struct WaitUntil {
    std::function<bool()> predicate;
};
struct WaitWhile {
    std::function<bool()> predicate;
};

/// Identifies a started routine; awaiting it waits until the routine has finished.
class CoroutineHandle {
public:
    CoroutineHandle() = default;
    explicit CoroutineHandle(std::uint64_t id) : id_(id) {}
    std::uint64_t id() const { return id_; }
    explicit operator bool() const { return id_ != 0; }
    /// True while the routine has not finished and has not been stopped.
    bool running() const;
    friend bool operator==(const CoroutineHandle&, const CoroutineHandle&) = default;

private:
    std::uint64_t id_ = 0;
};

struct Wait {
    WaitKind kind = WaitKind::None;
    double until = 0.0;
    std::uint64_t routine = 0;
    std::function<bool()> predicate;
};

class Coroutine {
public:
    struct promise_type {
        Wait wait;
        std::exception_ptr error;

        Coroutine get_return_object() {
            return Coroutine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        std::suspend_always await_transform(NextFrame) { return Set(WaitKind::NextFrame); }
        std::suspend_always await_transform(WaitForSeconds w);
        std::suspend_always await_transform(WaitForSecondsRealtime w);
        std::suspend_always await_transform(WaitForFixedUpdate) { return Set(WaitKind::FixedUpdate); }
        std::suspend_always await_transform(WaitForEndOfFrame) { return Set(WaitKind::EndOfFrame); }
        std::suspend_always await_transform(WaitUntil w) {
            Set(WaitKind::Until);
            wait.predicate = std::move(w.predicate);
            return {};
        }
        std::suspend_always await_transform(WaitWhile w) {
            auto p = std::move(w.predicate);
            Set(WaitKind::Until);
            wait.predicate = [p] { return !p(); };
            return {};
        }
        std::suspend_always await_transform(CoroutineHandle h) { return Set(WaitKind::Routine, 0.0, h.id()); }

        /// Clears the wait (the predicate only when it holds one: most waits have none).
        void ClearWait() { Set(WaitKind::None); }

    private:
        std::suspend_always Set(WaitKind kind, double until = 0.0, std::uint64_t routine = 0) {
            wait.kind = kind;
            wait.until = until;
            wait.routine = routine;
            if (wait.predicate) wait.predicate = nullptr;
            return {};
        }
    };

    Coroutine(Coroutine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Coroutine& operator=(Coroutine&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Coroutine(const Coroutine&) = delete;
    ~Coroutine() {
        if (handle_) handle_.destroy();
    }
    std::coroutine_handle<promise_type> release() { return std::exchange(handle_, {}); }

private:
    explicit Coroutine(std::coroutine_handle<promise_type> h) : handle_(h) {}
    std::coroutine_handle<promise_type> handle_;
};

}  // namespace engine
