/*
 * Draws integers with digit images and runs the short-lived numbers that pop up for damage and PP
 * gains. A manager prespawns its prefabs at Start; each event then takes a copy from the pool,
 * places it and sets the value, which ImageNumber checks against its digit count and splits into
 * sprites. The copy sets its deadline when enabled and removes itself once that has passed.
 */
#include "ui/battle/image_number.h"

#include <limits>

#include "engine/field_visitor.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/object.h"
#include "engine/quaternion.h"
#include "engine/time.h"
#include "engine/ui/asset_field.h"
#include "engine/ui/image.h"
#include "engine/ui/rect.h"
#include "engine/ui/sprite.h"
#include "services/go_pool.h"
#include "ui/battle/hud_commands.h"

using Quillfen::GOPool::EngineObjectPool;

// The largest number the digit images can hold, capped at the 32-bit limit: three digits give 1000
// - 1 = 999. With ten, the product reaches 10^10 and the result is cut to 2147483647. The 64-bit
// type and the loop's bound keep the product from overflowing.
std::int32_t ImageNumber::maxValue() const {
    if (digits.empty()) return 0;
    std::int64_t max = 1;
    for (std::size_t i = 0; i < digits.size() && max <= std::numeric_limits<std::int32_t>::max(); ++i)
        max *= 10;
    max -= 1;
    return max > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                          : static_cast<std::int32_t>(max);
}

// A value out of range is logged and shown as 0, so 1000 on three digits reads as zero, not as
// cut-off digits.
void ImageNumber::Set(std::int32_t value) {
    if (value > maxValue()) {
        engine::Debug::LogError("image number set value > max");
        value = 0;
    } else if (value < 0) {
        engine::Debug::LogError("image number set value < 0");
        value = 0;
    }
    m_value = value;
    Show();
}

// Splits the value from the highest place down: 42 on three digits gives 42 / 100 = 0, then 4,
// then 2. With hideHeadZero the first image is hidden; the 0 in 402 stays, because leading is
// already false there.
void ImageNumber::Show() {
    if (sprites.size() != 10) return;
    const std::size_t n = digits.size();
    // 64-bit places: ten digit images would overflow a 32-bit 10^9 * 10.
    std::int64_t place = 1;
    for (std::size_t i = 1; i < n; ++i) place *= 10;
    std::int64_t rest = m_value;
    bool leading = true;
    for (std::size_t i = 0; i < n; ++i) {
        const auto d = static_cast<std::size_t>(place > 0 ? rest / place : 0);
        rest = place > 0 ? rest % place : 0;
        place /= 10;
        ui::Image* image = digits[i].get();
        if (d != 0) leading = false;
        if (image == nullptr) continue;
        image->set_sprite(sprites[d < 10 ? d : 0].get());
        // The units digit shows even when it is 0, so the value 0 does not vanish.
        const bool isUnits = i + 1 == n;
        const bool show = !(hideHeadZero && leading && d == 0 && !isUnits);
        if (image->node().activeSelf() != show) image->node().SetActive(show);
    }
}

void ImageNumber::Awake() {
    if (sprites.size() == 10) {
        Show();
    } else {
        engine::Debug::LogError("Image Number sprites length != 10");
    }
}

void ImageNumber::VisitFields(engine::FieldVisitor& v) {
    v.Field("digits", digits);
    ui::AssetListField(v, "sprites", sprites);
    v.Field("hideHeadZero", hideHeadZero);
    v.Field("m_value", m_value);
}

std::int32_t DropNumberUI::value() const {
    const ImageNumber* n = number.get();
    return n != nullptr ? n->value() : 0;
}

void DropNumberUI::set_value(std::int32_t value) {
    if (ImageNumber* n = number.get()) n->Set(value);
}

// Set on each enable, not once, so a reused copy gets its full time again.
void DropNumberUI::OnEnable() {
    m_disappearAt = engine::Time::time() + disappearDuration;
}

void DropNumberUI::Update() {
    if (engine::Time::time() < m_disappearAt) return;
    // A pooled node goes back to its pool for reuse; only one made elsewhere is destroyed.
    if (EngineObjectPool::IsPoolObject(&node())) {
        EngineObjectPool::Despawn(&node());
    } else {
        engine::Object::Destroy(&node());
    }
}

void DropNumberUI::VisitFields(engine::FieldVisitor& v) {
    v.Field("number", number);
    v.Field("disappearDuration", disappearDuration);
}

namespace {

// Returns nullptr without a prefab, without a copy, or when the copy has no DropNumberUI.
DropNumberUI* SpawnNumber(DropNumberUI* prefab, engine::Vector3 at, float heading, std::int32_t value) {
    if (prefab == nullptr) return nullptr;
    engine::Node* copy =
        EngineObjectPool::Spawn(&prefab->node(), at, engine::Quaternion::Euler(0.0f, heading, 0.0f));
    // A number is a rectangle (its digits are laid out in it): a fresh copy's rectangle is placed by
    // its anchored position on its first read, over the position the pool wrote. Placed through
    // the rectangle, it stays at the unit.
    if (copy != nullptr)
        if (auto* rect = copy->GetComponent<ui::Rect>()) rect->set_position(at);
    auto* number = copy != nullptr ? copy->GetComponent<DropNumberUI>() : nullptr;
    if (number != nullptr) number->set_value(value);
    return number;
}

}  // namespace

void DamageNumberManager::Start() {
    if (DropNumberUI* prefab = numberPrefab.get()) EngineObjectPool::Prespawn(&prefab->node(), preInitCount);
}

DropNumberUI* DamageNumberManager::OnReceiveDamage(const DamageNotice& hit) {
    return SpawnNumber(numberPrefab.get(), hit.colliderCenter, hit.heading, hit.damageReceive);
}

void DamageNumberManager::VisitFields(engine::FieldVisitor& v) {
    v.Field("numberPrefab", numberPrefab);
    v.Field("preInitCount", preInitCount);
}

void PPNumberManager::Start() {
    if (DropNumberUI* prefab = killPPPrefab.get()) EngineObjectPool::Prespawn(&prefab->node(), preInitCount);
    if (DropNumberUI* prefab = assitPPPrefab.get()) EngineObjectPool::Prespawn(&prefab->node(), preInitCount);
}

DropNumberUI* PPNumberManager::OnKillAssistPP(std::int32_t playerId, bool isKill,
                                              engine::Vector3 victimCenter, float victimHeading,
                                              std::int32_t addPP) {
    // Only the local player's own gains pop up; for other players nothing is spawned.
    if (playerId != hud::LocalPlayerId()) return nullptr;
    return SpawnNumber((isKill ? killPPPrefab : assitPPPrefab).get(), victimCenter, victimHeading, addPP);
}

void PPNumberManager::VisitFields(engine::FieldVisitor& v) {
    v.Field("killPPPrefab", killPPPrefab);
    v.Field("assitPPPrefab", assitPPPrefab);
    v.Field("preInitCount", preInitCount);
}
