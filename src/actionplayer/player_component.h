// A component registered with a state machine (the animator runtime is one).
#pragma once

namespace ActionPlayer {

class Player;

class IPlayerComponent {
public:
    virtual ~IPlayerComponent() = default;
    virtual bool added() const = 0;
    virtual void Init(Player* player) = 0;
    virtual void Clear() = 0;
};

}  // namespace ActionPlayer
