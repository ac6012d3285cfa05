/*
 * Turns each input command into a change of one button's key state, with an event where that
 * change calls for one, or into a map-mark event. OnApplyCommand picks the button; the aimed
 * buttons go through AlterAimedButton, which wraps AlterInputState and then sets the indicator
 * flag, while Move has no such flag and calls AlterInputState directly. The late updates age the
 * key states, zero the move direction when the stick is not dragged and hide the indicators while
 * control is lost. Two visit methods pass the fields to a visitor, one for simulated state and one
 * for settings together with some of the same flags.
 */
#include "units/player_actor.h"

#include "core/logic_transform.h"
#include "engine/format.h"
#include "engine/log.h"
#include "engine/type_registry.h"
#include "math/vector_ext_game.h"
#include "units/button_events.h"

FRAY_REGISTER_TYPE(BasePlayerActor, "BasePlayerActor", "Units/BasePlayerActor");

namespace {

using Command = InputCommand::CommandType;

/// The command's position, normalised when it is longer than 1.
engine::Vector2 CommandDirection(const InputCommand& command) {
    const engine::Vector2 pos = command.pos();
    // The squared length is tested, so a short vector keeps its strength and needs no square root:
    // (0.3, 0.4) gives 0.25 and stays as it is, while (3, 4) gives 25 and becomes (0.6, 0.8). A
    // zero vector also passes through without being normalised.
    return pos.sqrMagnitude() > 1.0f ? pos.normalized() : pos;
}

}  // namespace

// Maps a button to its member slot, so key() returns a reference to live state and not a copy. A
// value outside the enum falls back to Move. The const key() reaches this through a const_cast, so
// nothing here may modify the actor.
KeyStateSlot& BasePlayerActor::slot(Button button) {
    switch (button) {
        case Button::Attack:
            return Cmd_Attack;
        case Button::Skill0:
            return Cmd_Skill0;
        case Button::Skill1:
            return Cmd_Skill1;
        case Button::Skill2:
            return Cmd_Skill2;
        case Button::Ultra:
            return Cmd_Ultra;
        case Button::Move:
        default:
            return Cmd_Move;
    }
}

float BasePlayerActor::GetAngle(engine::Vector3 dir) const {
    // z goes first and x second, so (0, 0, 1) becomes the pair (1, 0) and (1, 0, 0) becomes (0,
    // 1). Height is dropped: a purely vertical direction counts as zero and takes the actor's own
    // heading below, or 0 when there is no logic transform.
    const engine::Vector2 pair{dir.z, dir.x};
    if (pair == engine::Vector2{0.0f, 0.0f}) {
        const ::LogicTransform* pose = logicTransform.get();
        return pose != nullptr ? pose->plainRotation() : 0.0f;
    }
    return VectorExt::AngleCWGame(pair);
}

float BasePlayerActor::GetAngle(engine::Vector3 cmdDir, bool hasDefaultDirection) const {
    // Only the zero command is special. Without a default direction it still gets an angle,
    // because the one-argument overload falls back to the transform's rotation; with one it takes
    // Current_FaceAngle instead, so the two cases read different sources.
    if (hasDefaultDirection && cmdDir == engine::Vector3{0.0f, 0.0f, 0.0f}) return Current_FaceAngle();
    return GetAngle(cmdDir);
}

// Changes the key state first and raises the event second, so a handler that reads the key sees
// the new state. Nothing touches keyStates after a send, as the reference points into the actor
// and a handler may have destroyed it. The event types are told apart by position alone, Up before
// Down, so swapped arguments would still compile. The body lives in this source file, so another
// one cannot instantiate it implicitly.
template <class Up, class Down, class Drag, class DoublePress, class CancelDrag, class CancelUp>
void BasePlayerActor::AlterInputState(const InputCommand& command, KeyStates& keyStates) {
    const engine::Vector2 dir = CommandDirection(command);
    switch (command.cmd) {
        case Command::Press:
            keyStates.PressDown(dir);
            SendButtonEvent<Down>();
            break;
        case Command::DoublePress:
            keyStates.DoublePressed(dir);
            SendButtonEvent<DoublePress>();
            break;
        case Command::Drag: {
            // Read before Drag() changes the flag. For a press followed by three drags, the first
            // drag finds false and sends the event; the next two find true and only update the key
            // state.
            const bool wasDragged = keyStates.dragged;
            keyStates.Drag(dir);
            if (!wasDragged) SendButtonEvent<Drag>();
            break;
        }
        case Command::Release:
            keyStates.PressUp(dir);
            SendButtonEvent<Up>();
            break;
        case Command::CancelDrag: {
            // Both drag kinds enter the dragged state; each event marks that entry only.
            const bool wasDragged = keyStates.dragged;
            keyStates.CancelDrag(dir);
            if (!wasDragged) SendButtonEvent<CancelDrag>();
            break;
        }
        case Command::CancelRelease:
            keyStates.CancelPressUp(dir);
            SendButtonEvent<CancelUp>();
            break;
        // An empty or unknown command leaves the key state as it was and raises no event.
        case Command::None:
        default:
            break;
    }
}

template <class Up, class Down, class Drag, class DoublePress, class CancelDrag, class CancelUp>
void BasePlayerActor::AlterAimedButton(const InputCommand& command, Button button, bool& showIndicator) {
    // A handler of the button event may destroy the actor.
    const engine::Ref<BasePlayerActor> self(this);
    AlterInputState<Up, Down, Drag, DoublePress, CancelDrag, CancelUp>(command, key(button));
    // showIndicator refers to a member of this actor, so writing it after the actor is gone would
    // write to freed memory. The reference taken before the send turns null in that case.
    if (!self) return;
    // Only a press and the two kinds of release change the flag. Drags, cancelled drags and double
    // presses keep it, so the indicator stays requested for the whole hold, even while the player
    // drags to cancel.
    if (command.cmd == Command::Release || command.cmd == Command::CancelRelease)
        showIndicator = false;
    else if (command.cmd == Command::Press)
        showIndicator = true;
}

// Routes a command by its button, and by its index for skills. Each call must pair the events, the
// Button value and the indicator flag of the same button, since the compiler cannot catch a mix-up
// between skills.
void BasePlayerActor::OnApplyCommand(const InputCommand& command) {
    using Btn = InputCommand::ButtonType;
    switch (command.btn) {
        case Btn::Move:
            AlterInputState<Actor_CMD_MoveUp, Actor_CMD_MoveDown, Actor_CMD_MoveDragStart,
                            Actor_CMD_MoveDoublePress, Actor_CMD_MoveCancelDrag, Actor_CMD_MoveCancelUp>(
                command, key(Button::Move));
            break;
        case Btn::Attack:
            AlterAimedButton<Actor_CMD_AttackUp, Actor_CMD_AttackDown, Actor_CMD_AttackDragStart,
                             Actor_CMD_AttackDoublePress, Actor_CMD_AttackCancelDrag,
                             Actor_CMD_AttackCancelUp>(command, Button::Attack, Attack_ShowIndicator);
            break;
        case Btn::Skill:
            switch (command.index) {
                case 0:
                    AlterAimedButton<Actor_CMD_Skill0Up, Actor_CMD_Skill0Down, Actor_CMD_Skill0DragStart,
                                     Actor_CMD_Skill0DoublePress, Actor_CMD_Skill0CancelDrag,
                                     Actor_CMD_Skill0CancelUp>(command, Button::Skill0, Skill0_ShowIndicator);
                    break;
                case 1:
                    AlterAimedButton<Actor_CMD_Skill1Up, Actor_CMD_Skill1Down, Actor_CMD_Skill1DragStart,
                                     Actor_CMD_Skill1DoublePress, Actor_CMD_Skill1CancelDrag,
                                     Actor_CMD_Skill1CancelUp>(command, Button::Skill1, Skill1_ShowIndicator);
                    break;
                case 2:
                    AlterAimedButton<Actor_CMD_Skill2Up, Actor_CMD_Skill2Down, Actor_CMD_Skill2DragStart,
                                     Actor_CMD_Skill2DoublePress, Actor_CMD_Skill2CancelDrag,
                                     Actor_CMD_Skill2CancelUp>(command, Button::Skill2, Skill2_ShowIndicator);
                    break;
                // Only indices 0 to 2 have key states. Any other index is logged with the player's
                // id and dropped, with no key state or event touched.
                default:
                    engine::Debug::LogError(
                        engine::Format("PlayerId {0} Received Skill Index {1} Which is Not Supported",
                                       PlayerId, command.index));
                    break;
            }
            break;
        case Btn::Ultra:
            AlterAimedButton<Actor_CMD_UltraUp, Actor_CMD_UltraDown, Actor_CMD_UltraDragStart,
                             Actor_CMD_UltraDoublePress, Actor_CMD_UltraCancelDrag, Actor_CMD_UltraCancelUp>(
                command, Button::Ultra, Ultra_ShowIndicator);
            break;
        case Btn::MarkGroup:
        case Btn::MarkAttack:
        case Btn::MarkDefend: {
            // A mark is no button, so it changes no key state. The command's index becomes the
            // mark's id, and its position is passed on at full length, not through
            // CommandDirection: (30, 40) stays (30, 40), where a button would get (0.6, 0.8).
            auto* mark = GameEvent::Create<Actor_Mark_Target>();
            mark->type = command.btn == Btn::MarkGroup    ? MarkType::Group
                         : command.btn == Btn::MarkAttack ? MarkType::Attack
                                                          : MarkType::Defend;
            mark->id = command.index;
            mark->position = command.pos();
            dispatcher().SendMessage(mark);
            break;
        }
        default:
            break;
    }
}

void BasePlayerActor::LogicLateUpdate() {
    const engine::Ref<BasePlayerActor> self(this);
    Actor::LogicLateUpdate();
    // The base update may destroy the actor, and the flags below are its members.
    if (!self) return;
    // The flags are cleared on every late update without control, not just when control is lost,
    // so a press that arrives meanwhile cannot leave an indicator on. The key states themselves
    // are kept.
    if (!CanControl) {
        Attack_ShowIndicator = false;
        Skill0_ShowIndicator = false;
        Skill1_ShowIndicator = false;
        Skill2_ShowIndicator = false;
        Ultra_ShowIndicator = false;
    }
}

// Ages all six keys before the base class does its late work, so that work finds them already
// aged. The base call comes last, and no member is used after it.
void BasePlayerActor::OnLogicLateUpdate() {
    for (KeyStateSlot* keyStates :
         {&Cmd_Move, &Cmd_Attack, &Cmd_Skill0, &Cmd_Skill1, &Cmd_Skill2, &Cmd_Ultra})
        (*keyStates)->Age();
    KeyStates& move = key(Button::Move);
    // Without this a released stick would keep its last direction, and Cmd_MoveDirection would go
    // on reporting movement. The other buttons keep theirs.
    if (!move.dragged) move.direction = {0.0f, 0.0f};
    Actor::OnLogicLateUpdate();
}

void BasePlayerActor::OnResetActor() {
    Actor::OnResetActor();
    // Reset is called on the slot itself, whereas ageing goes through the slot to the key state it
    // holds.
    for (KeyStateSlot* keyStates :
         {&Cmd_Move, &Cmd_Attack, &Cmd_Skill0, &Cmd_Skill1, &Cmd_Skill2, &Cmd_Ultra})
        keyStates->Reset();
}

// Covers the values that change during play: key states, flags and cooldown values. Settings such
// as the trigger types, the CanBreak flags and the cooldown durations are left to VisitFields. A
// new member that changes during simulation belongs here too.
void BasePlayerActor::VisitSimulatedState(engine::FieldVisitor& v) {
    Actor::VisitSimulatedState(v);
    // The sight and soft-push values of the actor that the visibility pass and the soft push read.
    v.Field("SightRadius", SightRadius);
    v.Field("SoftPushApply", SoftPushApply);
    v.Field("SoftPushReceive", SoftPushReceive);
    v.Field("visibleToEnemy", visibleToEnemy);
    v.Field("Cmd_Move", Cmd_Move);
    v.Field("Cmd_Attack", Cmd_Attack);
    v.Field("Cmd_Skill0", Cmd_Skill0);
    v.Field("Cmd_Skill1", Cmd_Skill1);
    v.Field("Cmd_Skill2", Cmd_Skill2);
    v.Field("Cmd_Ultra", Cmd_Ultra);
    v.Field("Attack_ShowIndicator", Attack_ShowIndicator);
    v.Field("Skill0_ShowIndicator", Skill0_ShowIndicator);
    v.Field("Skill1_ShowIndicator", Skill1_ShowIndicator);
    v.Field("Skill2_ShowIndicator", Skill2_ShowIndicator);
    v.Field("Ultra_ShowIndicator", Ultra_ShowIndicator);
    v.Field("Skill0_Using", Skill0_Using);
    v.Field("Skill1_Using", Skill1_Using);
    v.Field("Skill2_Using", Skill2_Using);
    v.Field("Ultra_Using", Ultra_Using);
    v.Field("Skill0_CDValue", Skill0_CDValue);
    v.Field("Skill1_CDValue", Skill1_CDValue);
    v.Field("Skill2_CDValue", Skill2_CDValue);
    v.Field("Attack_Disabled", Attack_Disabled);
    v.Field("Skill0_Disabled", Skill0_Disabled);
    v.Field("Skill1_Disabled", Skill1_Disabled);
    v.Field("Skill2_Disabled", Skill2_Disabled);
    v.Field("Ultra_Disabled", Ultra_Disabled);
}

void BasePlayerActor::VisitFields(engine::FieldVisitor& v) {
    Actor::VisitFields(v);
    v.Field("Const_IsFightHero", Const_IsFightHero);
    v.Field("Const_IsShootHero", Const_IsShootHero);
    v.Field("Attack_HasDefaultDirection", Attack_HasDefaultDirection);
    v.Field("Attack_Disabled", Attack_Disabled);
    v.Field("Attack_KeyTriggerType", Attack_KeyTriggerType);
    v.Field("Attack_ShowIndicator", Attack_ShowIndicator);
// Visits the 13 fields that the three skills share. The argument is used both as text and as part
// of the member name, so FRAY_SKILL_FIELDS(1) pairs "Skill1_Disabled" with Skill1_Disabled. The
// last line has no semicolon because each use supplies it.
#define FRAY_SKILL_FIELDS(n)                                          \
    v.Field("Skill" #n "_Disabled", Skill##n##_Disabled);             \
    v.Field("Skill" #n "_Using", Skill##n##_Using);                   \
    v.Field("Skill" #n "_TransitSM", Skill##n##_TransitSM);           \
    v.Field("Skill" #n "_ShowIndicator", Skill##n##_ShowIndicator);   \
    v.Field("Skill" #n "_CanBreakHit", Skill##n##_CanBreakHit);       \
    v.Field("Skill" #n "_CanBreakJuggle", Skill##n##_CanBreakJuggle); \
    v.Field("Skill" #n "_CanBreakRise", Skill##n##_CanBreakRise);     \
    v.Field("Skill" #n "_CanBreakStun", Skill##n##_CanBreakStun);     \
    v.Field("Skill" #n "_CDDuration", Skill##n##_CDDuration);         \
    v.Field("Skill" #n "_CDValue", Skill##n##_CDValue);               \
    v.Field("Skill" #n "_CDMaxValue", Skill##n##_CDMaxValue);         \
    v.Field("Skill" #n "_KeyTriggerType", Skill##n##_KeyTriggerType); \
    v.Field("Skill" #n "_HasDefaultDirection", Skill##n##_HasDefaultDirection)
    FRAY_SKILL_FIELDS(0);
    FRAY_SKILL_FIELDS(1);
    FRAY_SKILL_FIELDS(2);
#undef FRAY_SKILL_FIELDS
    // The ultimate is written out by hand because it has no cooldown fields, which the macro would
    // require.
    v.Field("Ultra_Using", Ultra_Using);
    v.Field("Ultra_TransitSM", Ultra_TransitSM);
    v.Field("Ultra_Disabled", Ultra_Disabled);
    v.Field("Ultra_ShowIndicator", Ultra_ShowIndicator);
    v.Field("Ultra_CanBreakHit", Ultra_CanBreakHit);
    v.Field("Ultra_CanBreakJuggle", Ultra_CanBreakJuggle);
    v.Field("Ultra_CanBreakRise", Ultra_CanBreakRise);
    v.Field("Ultra_CanBreakStun", Ultra_CanBreakStun);
    v.Field("Ultra_KeyTriggerType", Ultra_KeyTriggerType);
    v.Field("Ultra_HasDefaultDirection", Ultra_HasDefaultDirection);
}
