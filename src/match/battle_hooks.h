// The match manager's calls into the layers above the lockstep boundary (camera, team colours,
// engine-object pools, lobby session), which those layers install when they exist. Each hook is
// optional: without it the manager does the least that keeps a headless match going.
#pragma once

#include <functional>
#include <string>

class Actor;
class FollowTarget;

struct BattleHooks {
    /// Points the camera follower at the actor's transform and records it as the target to return
    /// to; with `snap` the follower jumps there at once.
    static inline std::function<void(FollowTarget& follower, Actor& actor, bool snap)> followActor;
    /// Tells every team-colour switch in the scene to update its team (the installer logs and skips
    /// each failure).
    static inline std::function<void()> updateTeamColours;
    /// Clears every engine-object pool.
    static inline std::function<void()> clearEngineObjectPools;
    /// Lobby session: when logged in with the gate link down, restarts the game and answers true.
    static inline std::function<bool()> reconnect;
    /// Lobby: clears the battle, opens `scene` through the clearing scene and marks that the lobby
    /// returns to its main page. Without it the scene is loaded directly.
    static inline std::function<void(const std::string& scene)> clearAndLoadScene;

    /// Drops every installed hook (tests, shutdown).
    static void Clear() {
        followActor = nullptr;
        updateTeamColours = nullptr;
        clearEngineObjectPools = nullptr;
        reconnect = nullptr;
        clearAndLoadScene = nullptr;
    }
};
