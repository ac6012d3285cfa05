// The button events of a player actor, one field-less event class per button and happening, sent on
// the actor's own dispatcher when an input command changes the button's key state, and the map-mark
// event of the mark commands.
#pragma once

#include <cstdint>

#include "core/game_event.h"
#include "engine/field_visitor.h"
#include "engine/vector2.h"

// Move
class Actor_CMD_MoveDown : public GameEventOf<Actor_CMD_MoveDown> {};
// Passing the class itself to GameEventOf gives each event a distinct base type. With no fields
// there is nothing to reset, so Init is not overridden.
class Actor_CMD_MoveUp : public GameEventOf<Actor_CMD_MoveUp> {};
class Actor_CMD_MoveDragStart : public GameEventOf<Actor_CMD_MoveDragStart> {};
class Actor_CMD_MoveDoublePress : public GameEventOf<Actor_CMD_MoveDoublePress> {};
class Actor_CMD_MoveCancelDrag : public GameEventOf<Actor_CMD_MoveCancelDrag> {};
// Cancelled happenings are types of their own: this class does not derive from Actor_CMD_MoveUp,
// so code that must react to both has to handle both.
class Actor_CMD_MoveCancelUp : public GameEventOf<Actor_CMD_MoveCancelUp> {};

// Attack
class Actor_CMD_AttackDown : public GameEventOf<Actor_CMD_AttackDown> {};
// Repeats the six happenings of the move button; a new happening means one more class for each
// button and a matching id row in the source file.
class Actor_CMD_AttackUp : public GameEventOf<Actor_CMD_AttackUp> {};
class Actor_CMD_AttackDragStart : public GameEventOf<Actor_CMD_AttackDragStart> {};
class Actor_CMD_AttackDoublePress : public GameEventOf<Actor_CMD_AttackDoublePress> {};
class Actor_CMD_AttackCancelDrag : public GameEventOf<Actor_CMD_AttackCancelDrag> {};
class Actor_CMD_AttackCancelUp : public GameEventOf<Actor_CMD_AttackCancelUp> {};

// Skill0
class Actor_CMD_Skill0Down : public GameEventOf<Actor_CMD_Skill0Down> {};
// Skill buttons count from 0, so the third one is Skill2.
class Actor_CMD_Skill0Up : public GameEventOf<Actor_CMD_Skill0Up> {};
class Actor_CMD_Skill0DragStart : public GameEventOf<Actor_CMD_Skill0DragStart> {};
class Actor_CMD_Skill0DoublePress : public GameEventOf<Actor_CMD_Skill0DoublePress> {};
class Actor_CMD_Skill0CancelDrag : public GameEventOf<Actor_CMD_Skill0CancelDrag> {};
class Actor_CMD_Skill0CancelUp : public GameEventOf<Actor_CMD_Skill0CancelUp> {};

// Skill1
class Actor_CMD_Skill1Down : public GameEventOf<Actor_CMD_Skill1Down> {};
class Actor_CMD_Skill1Up : public GameEventOf<Actor_CMD_Skill1Up> {};
class Actor_CMD_Skill1DragStart : public GameEventOf<Actor_CMD_Skill1DragStart> {};
class Actor_CMD_Skill1DoublePress : public GameEventOf<Actor_CMD_Skill1DoublePress> {};
class Actor_CMD_Skill1CancelDrag : public GameEventOf<Actor_CMD_Skill1CancelDrag> {};
class Actor_CMD_Skill1CancelUp : public GameEventOf<Actor_CMD_Skill1CancelUp> {};

// Skill2
class Actor_CMD_Skill2Down : public GameEventOf<Actor_CMD_Skill2Down> {};
class Actor_CMD_Skill2Up : public GameEventOf<Actor_CMD_Skill2Up> {};
class Actor_CMD_Skill2DragStart : public GameEventOf<Actor_CMD_Skill2DragStart> {};
class Actor_CMD_Skill2DoublePress : public GameEventOf<Actor_CMD_Skill2DoublePress> {};
class Actor_CMD_Skill2CancelDrag : public GameEventOf<Actor_CMD_Skill2CancelDrag> {};
class Actor_CMD_Skill2CancelUp : public GameEventOf<Actor_CMD_Skill2CancelUp> {};

// Ultra
class Actor_CMD_UltraDown : public GameEventOf<Actor_CMD_UltraDown> {};
// Ultra has its own set of classes and is not numbered among the skills.
class Actor_CMD_UltraUp : public GameEventOf<Actor_CMD_UltraUp> {};
class Actor_CMD_UltraDragStart : public GameEventOf<Actor_CMD_UltraDragStart> {};
class Actor_CMD_UltraDoublePress : public GameEventOf<Actor_CMD_UltraDoublePress> {};
class Actor_CMD_UltraCancelDrag : public GameEventOf<Actor_CMD_UltraCancelDrag> {};
class Actor_CMD_UltraCancelUp : public GameEventOf<Actor_CMD_UltraCancelUp> {};

// The values are written out and the underlying type is fixed, so a number converts to the same
// kind even if the enumerators are reordered.
enum class MarkType : std::int32_t { Group = 0, Attack = 1, Defend = 2 };
// The name table is kept by hand: a new kind needs an entry here as well as in the enum.
FRAY_ENUM(MarkType, {MarkType::Group, "Group"}, {MarkType::Attack, "Attack"}, {MarkType::Defend, "Defend"});

/// A map mark placed by a player: its kind, the command's index and its ground position.
class Actor_Mark_Target : public GameEventOf<Actor_Mark_Target> {
public:
    MarkType type = MarkType::Group;
    std::int32_t id = 0;
    engine::Vector2 position{0.0f, 0.0f};
    // Restores the same values as the member initialisers, so an event object that is used again
    // does not keep the previous mark. A field added to this class has to be reset here too.
    void Init() override {
        type = MarkType::Group;
        id = 0;
        position = {0.0f, 0.0f};
    }
};
