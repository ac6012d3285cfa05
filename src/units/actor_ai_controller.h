// Least form of the bot controller base that the match manager switches on and off, to be replaced
// by the bot layer's controller core. Bots decide on engine time above the lockstep boundary and
// act only through input commands; the per-hero controllers derive from this class.
#pragma once

#include "engine/component.h"

class ActorAIController : public engine::Component {
public:
    /// The bot acts; false from creation until the match manager activates it.
    bool active = false;

    /// Called after `active` was set: the controller starts deciding.
    virtual void OnActiveAI() {}
    /// Called after `active` was cleared: the controller stops and releases the move stick.
    virtual void OnDisactiveAI() {}
};
