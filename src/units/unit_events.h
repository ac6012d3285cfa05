// The collision and ground events a unit sends on its own dispatcher (and so on the global channel):
// one enter and one exit event per kind of thing touched, and the two ground signals.
#pragma once

#include "core/game_event.h"
#include "engine/vector3.h"

class Actor;
class Building;
class LogicUnit;
class Obstacle;

/// Base of the four enter events: where the touch happened.
class BaseUnitCollisionEnter : public GameEvent {
public:
    engine::Vector3 hitPoint{0.0f, 0.0f, 0.0f};
    void Init() override { hitPoint = {0.0f, 0.0f, 0.0f}; }
};

template <class T>
class UnitCollisionEnterOf : public BaseUnitCollisionEnter {
public:
    const GameEventType& type() const override { return GameEventType::Of<T>(); }
};

class Unit_CollisionActorEnter : public UnitCollisionEnterOf<Unit_CollisionActorEnter> {
public:
    Actor* actor = nullptr;
    void Init() override {
        BaseUnitCollisionEnter::Init();
        actor = nullptr;
    }
};

// Bullets are units whose kind is Bullet or SolidBullet; their own class comes with the bullets.
class Unit_CollisionBulletEnter : public UnitCollisionEnterOf<Unit_CollisionBulletEnter> {
public:
    LogicUnit* bullet = nullptr;
    void Init() override {
        BaseUnitCollisionEnter::Init();
        bullet = nullptr;
    }
};

class Unit_CollisionBuildingEnter : public UnitCollisionEnterOf<Unit_CollisionBuildingEnter> {
public:
    Building* building = nullptr;
    void Init() override {
        BaseUnitCollisionEnter::Init();
        building = nullptr;
    }
};

class Unit_CollisionObstacleEnter : public UnitCollisionEnterOf<Unit_CollisionObstacleEnter> {
public:
    Obstacle* obstacle = nullptr;
    void Init() override {
        BaseUnitCollisionEnter::Init();
        obstacle = nullptr;
    }
};

class Unit_CollisionActorExit : public GameEventOf<Unit_CollisionActorExit> {
public:
    Actor* actor = nullptr;
    void Init() override { actor = nullptr; }
};

class Unit_CollisionBulletExit : public GameEventOf<Unit_CollisionBulletExit> {
public:
    LogicUnit* bullet = nullptr;
    void Init() override { bullet = nullptr; }
};

class Unit_CollisionBuildingExit : public GameEventOf<Unit_CollisionBuildingExit> {
public:
    Building* building = nullptr;
    void Init() override { building = nullptr; }
};

class Unit_CollisionObstacleExit : public GameEventOf<Unit_CollisionObstacleExit> {
public:
    Obstacle* obstacle = nullptr;
    void Init() override { obstacle = nullptr; }
};

/// The unit's body landed (sent without a message).
class Unit_HitGround : public GameEventOf<Unit_HitGround> {};
/// The unit's body left the ground (sent without a message).
class Unit_LeaveGround : public GameEventOf<Unit_LeaveGround> {};
