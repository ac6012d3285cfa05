// Test helpers: a fixture that resets the engine around each test, and a component that records
// its lifecycle hooks into a shared trace.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/log.h"
#include "engine/player_loop.h"
#include "engine/time.h"

namespace enginetest {

/// Shared trace of "<node name>.<hook>" entries.
std::vector<std::string>& Trace();

class Tracer : public engine::Component {
public:
    void Awake() override { Record("Awake"); }
    void OnEnable() override { Record("OnEnable"); }
    void OnDisable() override { Record("OnDisable"); }
    void Start() override { Record("Start"); }
    void Update() override { Record("Update"); }
    void FixedUpdate() override { Record("FixedUpdate"); }
    void LateUpdate() override { Record("LateUpdate"); }
    void OnDestroy() override { Record("OnDestroy"); }

    void Record(const std::string& hook) { Trace().push_back(node().name() + "." + hook); }
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Debug::SetStderrSink(false);
        engine::PlayerLoop::Reset();
        engine::Time::UseManualClock(true);
        Trace().clear();
        logId_ =
            engine::Debug::AddListener([this](engine::LogType type, std::string_view text, std::string_view) {
                log_.push_back(std::string(engine::LogTypeName(type)) + ": " + std::string(text));
            });
    }
    void TearDown() override {
        engine::PlayerLoop::Reset();
        engine::Debug::RemoveListener(logId_);
        engine::Debug::SetStderrSink(true);
    }
    /// Runs frames of the given real length (default one fixed step).
    void Frames(int count, float delta = 0.02f) {
        for (int i = 0; i < count; ++i) engine::PlayerLoop::RunFrame(delta);
    }
    std::vector<std::string> TakeTrace() {
        std::vector<std::string> t;
        t.swap(Trace());
        return t;
    }
    std::vector<std::string> log_;
    std::uint64_t logId_ = 0;
};

}  // namespace enginetest
