// Sends the bots of a headless battle to the points the mode plays on: the bots themselves only
// fight what they meet, and a battle where nobody walks to a point never ends. In the single-point
// mode every bot heads for the point; in the resource mode the load point while it is open, else
// the resource points its team does not own yet, spread over the team's slots. It gives way to a
// resource-mode scheduler placed in the level (the "AIScheduler" node holding a component).
// Runs above the lockstep boundary, between rendered frames: it only sets the bots' destinations,
// and the bots act by input commands as ever.
#pragma once

#include <cstdint>

namespace engine {
class Node;
}

namespace battle {

class BotDirector {
public:
    /// Looks for the level's mode and a scheduler in the loaded scenes.
    void Attach();
    /// Gives every bot its destination for now.
    void Update();

private:
    bool m_schedulerPresent = false;
};

}  // namespace battle
