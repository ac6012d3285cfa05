/*
 * Runs one effect for an action of the state machine. Enter picks the node to follow, then
 * GetEffectInstance borrows a follower, spawns the clone beneath it, sets scale, speed and seed,
 * and starts it. From there the follower carries the clone: Exit either starts a fade and leaves
 * the release to the follower, or destroys the pair at once. Init must come before Enter, because
 * references from an earlier run would otherwise carry over.
 */
#include "presentation/effect_action.h"

#include "actionplayer/state.h"
#include "actionplayer/state_machine.h"
#include "engine/field_visitor.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/object.h"
#include "engine/quaternion.h"
#include "services/go_pool.h"
#include "variables/variable_ref.h"

namespace ActionPlayer {

namespace {

// An effect that runs longer than this is reported as one that never ends.
constexpr float kEndlessEffectSeconds = 120.0f;

}  // namespace

const BaseActionData* EffectAction::actionData() const {
    return data;
}

// A missing source counts as 1. With a source of 1.5 and a state speed of 2 the result is 3, or
// 1.5 when the data ignores the state's speed or there is no state.
float EffectAction::playSpeed() const {
    const float speed = data->playSpeed ? data->playSpeed->GetValue(variableTable()) : 1.0f;
    if (data->ignoreStateMachineSpeedScale || state == nullptr) return speed;
    return speed * state->statePlaySpeed();
}

void EffectAction::Init() {
    effect.reset();
    attach.reset();
    m_attachTransform.reset();
}

void EffectAction::Enter() {
    if (debug_disable_effect) return;
    StateMachine* machine = stateMachine();
    if (data->attachBone.empty()) {
        m_attachTransform = machine ? machine->node() : nullptr;
    } else if (AnimatorRuntime* runtime = data->animatorRuntime.GetValue(variableTable())) {
        // A bone that is not found leaves this null; the effect still spawns, but at the machine's
        // position and without following.
        m_attachTransform = runtime->GetBone(data->attachBone);
        if (!m_attachTransform)
            engine::Debug::LogWarning("Attach Bone " + data->attachBone + " Not Found - " +
                                      data->fullPathName());
    } else {
        // The attach point from before stays (none after Init).
        engine::Debug::LogWarning("Attach Bone to none Animator Runtime " + data->animatorRuntime.ToString() +
                                  " - " + data->fullPathName());
    }
    GetEffectInstance();
    EffectPlayer* spawned = effect.get();
    // Without a spawned effect the variable keeps whatever it held before.
    if (spawned == nullptr) return;
    if (!VariableRefExtension::IsNullOrEmpty(&data->saveEffectObject))
        data->saveEffectObject.SetValue(variableTable(), spawned);
}

void EffectAction::GetEffectInstance() {
    EffectPlayer* prefab = data->effectPrefab ? data->effectPrefab->GetValue(variableTable()) : nullptr;
    // Leaves before a follower is taken, so a missing prefab costs nothing from the followers'
    // pool.
    if (prefab == nullptr || !engine::IsAlive(prefab)) return;
    EffectAttach* follower = EffectAttach::Get();
    attach = follower;
    follower->transform().SetParent(&EffectAttach::attachRoot(), true);
    // The pool clones the template while it is switched off, so the copy stays inactive until it
    // has been placed and seeded.
    engine::Node* clone = Quillfen::GOPool::EngineObjectPool::Spawn(
        &prefab->node(), &follower->transform(), data->attachPosition,
        engine::Quaternion::Euler(data->attachEulerAngle), true);
    EffectPlayer* fx = clone ? clone->GetComponent<EffectPlayer>() : nullptr;
    if (fx == nullptr) {
        // The follower was already taken, so it has to go back here or it would stay active with
        // nothing to carry.
        follower->Release();
        attach.reset();
        return;
    }
    effect = fx;
    // Three scales are written in turn and the last one stands: the prefab's own, then setScale,
    // then the machine's world scale. With setScale 3 and a machine scaled by 2, the clone ends at
    // 2 while scaleWithPlayer is on.
    clone->transform().set_localScale(prefab->transform().localScale());
    StateMachine* machine = stateMachine();
    // Read once at spawn; a later change of the state's speed is not passed on from here. Speed
    // and seed are both set before Play.
    fx->speedScale = playSpeed();
    fx->autoSeed = false;
    fx->randomSeed = machine ? machine->nextRandomSeed() : 0;
    if (data->setScale) clone->transform().set_localScale(data->setScale->GetValue(variableTable()));
    engine::Transform* machineTransform = machine ? machine->transform() : nullptr;
    // The unit's world scale wins over setScale.
    if (data->scaleWithPlayer && machineTransform)
        clone->transform().set_localScale(machineTransform->lossyScale());
    if (engine::Node* point = m_attachTransform.get(); point != nullptr && data->attach) {
        follower->attachTransform = point;
        follower->transform().SetPositionAndRotation(point->transform().position(),
                                                     point->transform().rotation());
    } else {
        // With no node to follow, UpdatePosition leaves the follower alone, so the pose given here
        // is a one-time placement.
        follower->attachTransform.reset();
        if (machineTransform)
            follower->transform().SetPositionAndRotation(machineTransform->position(),
                                                         machineTransform->rotation());
    }
    // Must be set before the follower's next LateUpdate: with autoDestroy on, a follower without
    // an effect counts as done and is released.
    follower->effectPlayer = clone;
    follower->UpdatePosition();
    follower->autoDestroy = !data->needEnd;  // an instant effect is released when it finishes
    fx->set_creator(userData());
    fx->Play();
    // An effect of 150 seconds is reported when needEnd is off, but not when needEnd is on and the
    // exit action clears or fades it. The report changes nothing; the effect keeps playing.
    const bool endsIt = data->needEnd && (data->exitAction == EffectActionData::ExitAction::Clear ||
                                          data->exitAction == EffectActionData::ExitAction::FadeOut);
    if ((fx->endless || fx->duration > kEndlessEffectSeconds) && !endsIt)
        engine::Debug::LogError("Endless Effect: " + data->fullPathName());
}

void EffectAction::Exit() {
    if (debug_disable_effect) return;
    EffectPlayer* fx = effect.get();
    EffectAttach* follower = attach.get();
    if (follower) follower->autoDestroy = true;  // also when the effect went already: the follower goes back
    if (fx != nullptr) {
        switch (data->exitAction) {
            case EffectActionData::ExitAction::Nothing:
            case EffectActionData::ExitAction::DettachBone:
            case EffectActionData::ExitAction::FadeOut:
                fx->FadeOut();  // the follower releases it when it has finished
                break;
            default:
                // Destroying the follower's node takes the clone below it along, so neither
                // returns to its pool.
                engine::Object::Destroy(follower ? static_cast<engine::Object*>(&follower->node())
                                                 : static_cast<engine::Object*>(&fx->node()));
                break;
        }
    }
    // Drops just this action's reference; during a fade the follower still holds the node.
    effect.reset();
}

// Shows the effect at the action's current time instead of the normalized argument. At a source
// speed of 2 and 0.5 seconds into the action, the effect is set to 1 second. The offsets are
// written again on each call, so edited data shows without a respawn.
void EffectAction::OnPreview(float /*normalizedPreviewTime*/) {
    EffectPlayer* fx = effect.get();
    if (fx == nullptr) return;
    fx->transform().set_localPosition(data->attachPosition);
    fx->transform().set_localEulerAngles(data->attachEulerAngle);
    const float speed = data->playSpeed ? data->playSpeed->GetValue(variableTable()) : 1.0f;
    fx->set_time(speed * time());
    fx->UpdateEffectPreview();
}

EffectActionData::EffectActionData()
    : effectPrefab(std::make_shared<Class<EffectPlayer*>::Const>()), playSpeed(MakeFloatConst(1.0f)) {}

std::unique_ptr<BaseAction> EffectActionData::CreateInstance() {
    auto action = BaseAction::Pop<EffectAction>();
    // The action keeps a bare pointer, so this data must outlive it.
    action->data = this;
    return action;
}

// Builds the text that displayInfo returns, so a changed prefab source shows up after the next
// validation.
void EffectActionData::ValidateData() {
    BaseActionData::ValidateData();
    m_displayInfo = effectPrefab ? "Effect " + ValueSourceText(*effectPrefab) : std::string("Effect (None)");
}

// The display text is left out because ValidateData derives it again.
void EffectActionData::VisitFields(engine::FieldVisitor& v) {
    BaseActionData::VisitFields(v);
    v.Field("effectPrefab", effectPrefab);
    v.Field("needEnd", needEnd);
    v.Field("endless", endless);
    v.Field("playSpeed", playSpeed);
    v.Field("ignoreStateMachineSpeedScale", ignoreStateMachineSpeedScale);
    v.Field("animatorRuntime", animatorRuntime);
    v.Field("attach", attach);
    v.Field("attachBone", attachBone);
    v.Field("attachPosition", attachPosition);
    v.Field("attachEulerAngle", attachEulerAngle);
    v.Field("exitAction", exitAction);
    v.Field("setScale", setScale);
    v.Field("scaleWithPlayer", scaleWithPlayer);
    v.Field("setLayer", setLayer);
    v.Field("layer", layer);
    v.Field("saveEffectObject", saveEffectObject);
}

}  // namespace ActionPlayer
