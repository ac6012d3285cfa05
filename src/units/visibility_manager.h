// Which actors each team can see. The manager keeps the born actors of both teams in order of
// birth, and 15 times per logic second (in its late update) decides for each of them whether some
// active sight mask of the other team (or a neutral one) reaches it with a clear line of sight:
// `Actor::visibleToEnemy`. It also offers the line-of-sight ray tests of hit tests and bots, and,
// once per rendered frame, hides the sight-masked effects that the local team cannot see.
#pragma once

#include <cstdint>
#include <vector>

#include "core/game_event_dispatcher.h"
#include "core/singleton_logic_behaviour.h"
#include "engine/ref.h"
#include "engine/vector3.h"
#include "variables/logic_unit_team.h"

class Actor;
class GPSightMaskMesh;
class LogicUnit;

/// An effect that shows only where the local team has sight (the presentation's effects implement
/// it and register while enabled).
class ISightMaskedEffect {
public:
    virtual ~ISightMaskedEffect() = default;
    virtual engine::Vector3 effectPosition() const = 0;
    virtual void set_effectVisible(bool visible) = 0;
};

class VisibilityManager : public SingletonLogicBehaviour<VisibilityManager> {
public:
    /// Born actors of Team1 and of Team2, in order of birth.
    std::vector<engine::Ref<Actor>> team1Actor;
    std::vector<engine::Ref<Actor>> team2Actor;

    VisibilityManager();
    ~VisibilityManager() override;

    /// True when the straight line from a's position to b's meets no collider of `mask` other
    /// than a's and b's own; a hit at the far end of the line does not count. No height test.
    static bool CheckRaycast(const LogicUnit* a, const LogicUnit* b, std::int32_t mask);
    /// The same test between two points, ignoring colliders whose owner is sourceObj or destObj
    /// (when both are absent, a collider without an owner does not block either).
    static bool TestRaycastVisible(engine::Vector3 source, engine::Vector3 destination, std::int32_t mask,
                                   const void* sourceObj, const void* destObj);
    /// TestRaycastVisible between the two points; the kernels are not used.
    static bool TestRaycast(engine::Vector3 srcPos, float srcKernel, const void* srcObj,
                            engine::Vector3 dstPos, float dstKernel, const void* dstObj, std::int32_t mask);

    /// The logic frames on which the pass runs: every (tick rate / 15)-th, at least every frame.
    static std::int32_t PassInterval();
    /// The visibility pass (the late update runs it on the pass frames).
    void UpdateVisibility();
    /// Whether some actor of `team`'s list has `point` within its sight radius and a clear line to
    /// it (blindness does not shrink this test).
    bool IsPointSeenByTeam(engine::Vector3 point, LogicUnitTeam team) const;
    /// Sets the visibility of every registered sight-masked effect for the local player's team.
    void UpdateEffectVisibility();

    static void RegisterEffect(ISightMaskedEffect* effect);
    static void UnregisterEffect(ISightMaskedEffect* effect);

    void LogicStart() override;
    void LogicLateUpdate() override;
    void OnLogicDestroy() override;
    /// Effect visibility, after the frame's updates.
    void LateUpdate() override { UpdateEffectVisibility(); }

private:
    void OnActorBorn(const GameEventArgs& args);
    void OnActorDisappear(const GameEventArgs& args);
    void Subscribe();
    void Unsubscribe();
    static void TestActors(std::vector<engine::Ref<Actor>>& actors, const GPSightMaskMesh& sight);

    bool m_subscribed = false;
    // Registered effects, walked in registration order.
    static inline std::vector<ISightMaskedEffect*> s_effects;
};
