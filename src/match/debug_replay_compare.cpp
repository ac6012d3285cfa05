/*
 * Drives a self-restarting loop around one replay. Start subscribes to both events before it calls
 * Play; while the replay runs, notes pile up in m_noteFuncs as functions, and OnReplayFinished
 * turns them into text. The first finish stores that text as the reference, and later finishes are
 * compared with it. Each finish raises playAgain, which Update hands to the ReplayAgain coroutine,
 * and the loop ends once desync is set.
 */
#include "match/debug_replay_compare.h"

#include "core/delegate.h"
#include "engine/format.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/object.h"
#include "engine/type_registry.h"
#include "match/game_recorder.h"
#include "match/match_driver.h"
#include "match/replay_frame_stream.h"

FRAY_REGISTER_TYPE(DebugReplayCompare, "DebugReplayCompare", "Debug/DebugReplayCompare");

// Pairs notes by index, with an empty function counting as empty text. With 3 first texts and 5
// run notes, 0 to 2 are compared and 3 and 4 are logged as extra, so a different count alone is a
// difference.
bool DebugReplayCompare::CompareNotes(const std::vector<std::string>& first,
                                      const std::vector<DebugNote::NoteFunc>& run) {
    bool differs = false;
    const std::size_t common = std::min(first.size(), run.size());
    for (std::size_t i = 0; i < common; ++i) {
        const std::string text = run[i] ? run[i]() : std::string();
        if (text != first[i]) {
            differs = true;
            engine::Debug::LogError(
                engine::Format("On Desync Note {2}: \n[0]{0} \n[1]{1}", first[i], text, i));
        } else if (i % 1000 == 0) {
            engine::Debug::Log(engine::Format("Note {0} Validate", i));
        }
    }
    for (std::size_t i = common; i < run.size(); ++i) {
        differs = true;
        engine::Debug::LogError(
            engine::Format("Desync More Note {1}: \n[0]{0}", run[i] ? run[i]() : std::string(), i));
    }
    for (std::size_t i = common; i < first.size(); ++i) {
        differs = true;
        engine::Debug::LogError(engine::Format("Desync Less Note {1}: \n[0]{0}", first[i], i));
    }
    return differs;
}

void DebugReplayCompare::Awake() {
    DebugNote::debugNoteEnable = true;
    engine::Object::DontDestroyOnLoad(&node());
}

void DebugReplayCompare::Start() {
    ReplayFrameStream::onReplayFinished.Add(
        Delegate<void()>::Bind<&DebugReplayCompare::OnReplayFinished>(this));
    DebugNote::onAddNoteFunc.Add(
        Delegate<void(std::int32_t, DebugNote::NoteFunc)>::Bind<&DebugReplayCompare::OnAddNote>(this));
    // Lets OnDestroy skip the removal when Start has not subscribed.
    m_listening = true;
    ++m_runs;
    GameRecorder::Play(replayPath);
}

void DebugReplayCompare::OnDestroy() {
    DebugNote::debugNoteEnable = false;
    if (!m_listening) return;
    m_listening = false;
    ReplayFrameStream::onReplayFinished.Remove(
        Delegate<void()>::Bind<&DebugReplayCompare::OnReplayFinished>(this));
    DebugNote::onAddNoteFunc.Remove(
        Delegate<void(std::int32_t, DebugNote::NoteFunc)>::Bind<&DebugReplayCompare::OnAddNote>(this));
}

void DebugReplayCompare::OnAddNote(std::int32_t, DebugNote::NoteFunc note) {
    m_noteFuncs.push_back(std::move(note));
}

void DebugReplayCompare::OnReplayFinished() {
    // An empty optional marks the first run. A first run without notes still stores an empty list,
    // so the next run is compared and not taken as the reference.
    if (!m_noteToCompare) {
        std::vector<std::string> texts;
        texts.reserve(m_noteFuncs.size());
        for (const auto& note : m_noteFuncs) texts.push_back(note ? note() : std::string());
        engine::Debug::Log(engine::Format("Debug Note {0} Wait To Compare", texts.size()));
        m_noteToCompare = std::move(texts);
    } else if (CompareNotes(*m_noteToCompare, m_noteFuncs)) {
        desync = true;
        debugBreak = true;
    }
    // The next run must begin at index 0 again, or its notes would be paired with the wrong texts.
    m_noteFuncs.clear();
    playAgain = true;
}

void DebugReplayCompare::Update() {
    if (playAgain) {
        // Lowered before the coroutine starts, so one finish starts one coroutine.
        playAgain = false;
        StartCoroutine(ReplayAgain());
    }
    if (debugBreak) debugBreak = false;
}

engine::Coroutine DebugReplayCompare::ReplayAgain() {
    const engine::CoroutineHandle stop = MTLS::GameManager::StopLogic();
    if (stop.running()) co_await stop;
    co_await engine::NextFrame{};
    // After a difference the logic has been stopped but no new run begins.
    if (!desync) {
        ++m_runs;
        GameRecorder::Play(replayPath);
    }
}
