// The lockstep driver of a battle scene. Once per rendered frame it asks the active frame stream
// whether the next logic frame may run, lets the stream deliver that frame's commands, runs one
// logic tick, and repeats while the stream allows. It initialises the simulation on its first tick,
// holds the engine's time scale at 0 until the match has started, and carries the loading sequence
// that ends in the stream's loaded notice. The match manager (::GameManager) derives from it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/event.h"
#include "core/logic_random.h"
#include "core/singleton_behaviour.h"
#include "engine/coroutine.h"
#include "engine/field_visitor.h"
#include "match/player_data.h"

namespace MTLS {

/// The state report of one logic frame: the unit records that clients exchange, and the hash of
/// every unit's simulated fields beside them.
struct FrameReport {
    std::int32_t frame = -1;
    std::uint64_t stateHash = 0;
    std::vector<std::uint8_t> data;
};

class GameManager : public SingletonBehaviour<GameManager> {
public:
    // Authored per scene.
    /// Logic ticks per second.
    std::int32_t m_logicThreadFps = 30;
    /// The match seed.
    std::int32_t m_randomSeed = 0;
    /// Slow-motion factor of logic time; kept at or above 0.0001.
    float m_timeScale = 1.0f;
    /// Factor on engine frame time: how fast the engine-time streams pace ticks.
    float m_playSpeed = 1.0f;
    /// Index of the local player in the match's player list.
    std::int32_t m_playerId = 0;

    /// The race server's address and whether its link is TCP (written by the lobby session).
    static inline std::string serverIp;
    static inline std::int32_t serverPort = 0;
    static inline bool bTcp = false;
    /// Connection key and client hash of the development match path.
    static inline std::string connectKey;
    static inline std::int32_t clientHashKey = 0;
    /// The logic rate in force, copied when the match starts.
    static inline std::int32_t logicThreadFps = 30;
    /// Headless runs: 0 paces ticks by engine time; N > 0 lets the local and replay streams run up
    /// to N ticks in every rendered frame without reading engine time, as fast as the machine
    /// allows. The ticks, and so the simulation, are the same either way.
    static inline std::int32_t unpacedTicksPerFrame = 0;

    /// Raised when a driver becomes active.
    static inline Event<> onGameManagerAwake;
    /// Raised when loading has finished.
    static inline Event<> onGameLoaded;
    /// Raised with every state report that the local and replay streams record.
    static inline Event<const FrameReport&> onFrameReport;

    // Accessors of the current instance; they throw NullReferenceException without one.
    static std::int32_t playerId();
    static void set_playerId(std::int32_t value);
    static std::int32_t randomSeed();
    static void set_randomSeed(std::int32_t value);
    static float playSpeed();
    /// Throws ArgumentException for a negative or non-finite speed.
    static void set_playSpeed(float value);
    /// The match's seeded generator, created at the first tick; nullptr before (or without a driver).
    static LogicRandomGenerator* random();
    /// 1 / logicThreadFps.
    static double logicThreadInterval() { return 1.0 / static_cast<double>(logicThreadFps); }

    // Entry points; each requires a driver and throws NullReferenceException without one, except
    // GetReportData (no data) and PrintReportData (nothing).
    static void SetClientData(const std::vector<ClientData>& clientData);
    static void SetGameData(const std::vector<std::uint8_t>& gameData);
    /// Starts the load routine: the match's loading, one rendered frame, then the stream's loaded
    /// notice and onGameLoaded.
    static void LoadGame();
    static void StartGame();
    /// The desync report of the current logic frame (empty without a driver).
    static std::vector<std::uint8_t> GetReportData();
    /// Compares the reports of all clients and logs the disagreements. May run on a link thread:
    /// it reads only its argument.
    static void PrintReportData(const std::vector<std::vector<std::uint8_t>>& data);
    static void OnDesync();
    /// Stops the logic thread (there is none: the logic runs on the main thread, so the routine
    /// ends in its first step); the replay comparison waits for it before it plays again.
    static engine::CoroutineHandle StopLogic();
    /// Makes the state report of `frame` (the report and the state hash), notes the hash in the
    /// debug journal and raises onFrameReport; nothing without a driver.
    static void RecordFrameReport(std::int32_t frame);

    bool started() const { return m_started; }
    /// The last report RecordFrameReport made.
    const FrameReport& lastFrameReport() const { return m_lastFrameReport; }

    /// Registers the singleton, starts a fresh debug journal, raises onGameManagerAwake.
    void Awake() override;
    /// Destroys the logic tick owner's object.
    void OnDestroy() override;
    /// First the work handed to the main thread (ThreadRunner's main queue). Before the start: the
    /// engine time scale is 0. After: the logic loop, then the time scale m_timeScale * m_playSpeed.
    void Update() override;
    /// Keeps m_timeScale at or above 0.0001.
    void OnValidate() override;
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    virtual void StartGameInternal();
    virtual void OnDesyncInternal() {}
    virtual void LogicThreadLoop();
    virtual bool LogicLoopControl();
    virtual bool LogicLoopControlEnter();
    virtual void SetClientDataInternal(const std::vector<ClientData>& clientData) { (void)clientData; }
    virtual void SetGameDataInternal(const std::vector<std::uint8_t>& gameData) { (void)gameData; }
    /// A routine that ends at once.
    virtual engine::Coroutine LoadGameInternal();
    /// No data.
    virtual std::vector<std::uint8_t> GetReportDataInternal() { return {}; }
    virtual void PrintGameReportData(const std::vector<std::vector<std::uint8_t>>& gameData) {
        (void)gameData;
    }
    virtual void OnGameStart() {}
    /// The hash of every unit's simulated state; 0 here (no units).
    virtual std::uint64_t GetStateHashInternal() const { return 0; }

    std::optional<LogicRandomGenerator> m_random;

private:
    static GameManager& Required();
    engine::Coroutine LoadRoutine();

    bool m_started = false;
    bool m_loggedNoLogicManager = false;
    FrameReport m_lastFrameReport;
};

}  // namespace MTLS
