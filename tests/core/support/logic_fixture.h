// A logic manager in a fresh engine, and behaviours that write their hooks into a shared trace.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/logic_manager.h"
#include "common/log_capture.h"
#include "engine/node.h"
#include "engine/player_loop.h"

namespace testsupport {

using Trace = std::vector<std::string>;

/// Overrides every hook; each one records "name.hook" and then runs its optional action.
class TraceLogic : public LogicBehaviour {
public:
    Trace* trace = nullptr;
    std::function<void()> onAwake, onStart, onUpdate, onLate, onDestroy;

    void LogicAwake() override { Hook("awake", onAwake); }
    void LogicStart() override { Hook("start", onStart); }
    void LogicUpdate() override { Hook("update", onUpdate); }
    void LogicLateUpdate() override { Hook("late", onLate); }
    void OnLogicDestroy() override { Hook("destroy", onDestroy); }

private:
    void Hook(const char* hook, const std::function<void()>& action) {
        if (trace != nullptr) trace->push_back(nameRef + "." + hook);
        if (action) action();
    }
};

/// Overrides only the late update (and the always-called hooks, for the trace).
class LateOnlyLogic : public LogicBehaviour {
public:
    Trace* trace = nullptr;
    void LogicAwake() override { trace->push_back(nameRef + ".awake"); }
    void LogicLateUpdate() override { trace->push_back(nameRef + ".late"); }
};

class MasterLogic : public TraceLogic {
public:
    bool masterLogic() const override { return true; }
    void AddSub(LogicBehaviour* b) { m_subLogics.emplace_back(b); }
};

class LogicFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::PlayerLoop::Reset();
        LogicManager::Init();
        LogicManager::InitLogic(1);
        manager = LogicManager::instance();
        manager->logicTimeStep = 1.0f / 30.0f;
    }
    void TearDown() override { engine::PlayerLoop::Reset(); }

    template <class T = TraceLogic>
    T* Make(const std::string& name, engine::Node* parent = nullptr) {
        engine::Node* node = engine::Node::Create(name, parent);
        T* b = node->AddComponent<T>();
        b->nameRef = name;
        b->trace = &trace;
        return b;
    }
    void Tick() {
        trace.push_back("tick");
        manager->Tick();
    }

    LogCapture log;
    Trace trace;
    LogicManager* manager = nullptr;
};

}  // namespace testsupport
