/*
 * Manages the life of the match-wide table: Create publishes it in s_current, Awake subscribes it
 * to take-over events, and OnDestroy unsubscribes it.
 */
#include "variables/game_vt.h"

#include "core/global_game_event.h"
#include "core/logic_time.h"
#include "engine/node.h"
#include "variables/control_point_take_over.h"

float GameVT::Time_LogicTime() {
    return LogicTime::logicTime();
}
float GameVT::Time_LogicDeltaTime() {
    return LogicTime::logicDeltaTime();
}
std::int32_t GameVT::Time_LogicFrame() {
    return LogicTime::logicFrame();
}

void GameVT::Awake() {
    GlobalGameEvent::AddEventHandler<ControlPoint_TakeOver>(
        GameEventHandler::Bind<&GameVT::OnControlPointTakeOver>(this));
}

void GameVT::OnDestroy() {
    // Binds the same method and object as Awake did, so that the removal names the handler that
    // was added.
    GlobalGameEvent::RemoveEventHandler<ControlPoint_TakeOver>(
        GameEventHandler::Bind<&GameVT::OnControlPointTakeOver>(this));
}

GameVT::~GameVT() {
    // The test keeps an older table that dies late from clearing the pointer to its successor.
    if (s_current == this) s_current = nullptr;
}

GameVT* GameVT::Create() {
    engine::Node* node = engine::Node::Create("GameVT");
    GameVT* table = node->AddComponent<GameVT>();
    s_current = table;
    engine::Object::DontDestroyOnLoad(node);
    return table;
}

void GameVT::Clear() {
    if (GameVT* current = s_current) {
        engine::Object::DestroyImmediate(&current->node());
    }
    s_current = nullptr;
}
