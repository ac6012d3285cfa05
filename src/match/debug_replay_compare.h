// Plays a replay again and again and compares the debug journal of each run with that of the first,
// logging the first notes that differ: where the simulation stops being deterministic.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/singleton_behaviour.h"
#include "engine/coroutine.h"
#include "match/debug_note.h"

class DebugReplayCompare : public engine::Component {
public:
    /// The replay file to play.
    std::string replayPath;
    bool desync = false;
    bool playAgain = false;
    /// Set for exactly one rendered frame when a run differs: a place for a debugger break.
    bool debugBreak = false;

    const std::vector<DebugNote::NoteFunc>& noteFuncs() const { return m_noteFuncs; }
    const std::optional<std::vector<std::string>>& noteToCompare() const { return m_noteToCompare; }
    std::int32_t runs() const { return m_runs; }

    /// Compares a run's notes with the first run's texts and logs as the comparer does ("Note {0}
    /// Validate" every 1000th equal note, "On Desync Note", "Desync More Note", "Desync Less Note").
    /// True when they differ.
    static bool CompareNotes(const std::vector<std::string>& first,
                             const std::vector<DebugNote::NoteFunc>& run);

    /// Switches the journal on and keeps the object across scene loads.
    void Awake() override;
    /// Listens to the replay and the journal, then plays the replay.
    void Start() override;
    void Update() override;
    /// Switches the journal off and stops listening.
    void OnDestroy() override;

    void OnReplayFinished();
    void OnAddNote(std::int32_t index, DebugNote::NoteFunc note);

private:
    engine::Coroutine ReplayAgain();

    std::vector<DebugNote::NoteFunc> m_noteFuncs;
    std::optional<std::vector<std::string>> m_noteToCompare;
    std::int32_t m_runs = 0;
    bool m_listening = false;
};
