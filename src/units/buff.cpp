/*
 * Applies buff assets to actors and runs the resulting instances. ApplyBuff works out the end
 * time, then either starts a new instance through the buff manager or prolongs the one already
 * running; the manager calls Enter once, UpdateBuff on its updates and Exit at the end. Enter
 * keeps the items and their registrations side by side so that Exit can undo exactly those.
 */
#include "units/buff.h"

#include <algorithm>

#include "core/logic_time.h"
#include "engine/guard.h"
#include "engine/type_registry.h"
#include "match/game_manager.h"
#include "units/actor.h"
#include "units/buff_manager.h"
#include "units/loadout_hooks.h"

FRAY_REGISTER_TYPE(CommonBuffSO, "CommonBuffSO", "Buff/Common Buff");

void CommonBuffSO::ApplyBuff(IVariableTable* variableTable, LogicUnit* /*sender*/, LogicUnit* targetUnit) {
    if (dynamic_cast<Actor*>(targetUnit) == nullptr) return;
    ActorBuffManager* manager = ActorBuffManager::instance();
    if (manager == nullptr) return;
    const float duration = ActionPlayer::Required(buffDuration, "buffDuration").GetValue(variableTable);
    if (duration == 0.0f) return;
    // Must come before the key is built, since the key contains the asset's id.
    Init();
    const float end = LogicTime::logicTime() + duration;
    if (stackType == BuffStackType::Additive) {
        // The key stays 0, so the instance is not indexed and copies of one buff run side by side,
        // each with its own end.
        auto instance = std::make_unique<CommonBuffInstance>();
        instance->buffSO = this;
        instance->set_target(targetUnit);
        instance->set_variableTable(variableTable);
        instance->endTime = end;
        manager->StartBuff(std::move(instance));
        return;
    }
    const std::uint64_t key = GameManager::GetHashKey(id, 0, targetUnit->id);
    auto* running = dynamic_cast<CommonBuffInstance*>(manager->FindBuff(key));
    if (running == nullptr) {
        auto instance = std::make_unique<CommonBuffInstance>();
        instance->key = key;
        instance->buffSO = this;
        instance->set_target(targetUnit);
        instance->set_variableTable(variableTable);
        instance->endTime = end;
        running = static_cast<CommonBuffInstance*>(manager->StartBuff(std::move(instance)));
        if (running == nullptr) return;
    }
    // Never shortens: an end of 15 stays when 2 seconds are applied at 12, and becomes 17 when 5
    // are. Prolonging does not enter the modifications again and keeps the first applier's table.
    running->endTime = std::max(running->endTime, end);
}

void CommonBuffSO::VisitFields(engine::FieldVisitor& v) {
    v.Field("buffDuration", buffDuration);
    v.Field("modifyItems", modifyItems);
    v.Field("effectPrefab", effectPrefab);
    v.Field("stackType", stackType);
}

IVariableTable* BaseBuffInstance::variableTable() const {
    // The raw pointer would dangle once its object is destroyed, so the tracked handle is asked
    // first. A table that is not an engine object cannot be checked and must outlive the instance.
    if (m_tableTracked && !m_tableObject) return nullptr;
    return m_table;
}

void BaseBuffInstance::set_variableTable(IVariableTable* table) {
    m_table = table;
    auto* object = dynamic_cast<engine::Object*>(table);
    m_tableTracked = object != nullptr;
    m_tableObject = object;
}

void CommonBuffInstance::Enter() {
    const CommonBuffSO* asset = buffSO.get();
    LogicUnit* unit = target();
    if (asset == nullptr || unit == nullptr) return;
    // Copied so that Exit works on the same items even if the asset's list changes or the asset
    // goes away meanwhile.
    m_items = asset->modifyItems;
    // Sized before the loop, so index i joins an item to its registration; null items keep an
    // unused slot.
    m_registered.assign(m_items.size(), {});
    IVariableTable* table = variableTable();
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i] != nullptr) m_items[i]->Enter(table, unit, m_registered[i]);
    if (asset->effectPrefab != nullptr) {
        engine::Object* effect = asset->effectPrefab->GetValue(table);
        m_effect = effect;
        if (effect != nullptr && LoadoutHooks::startEffect != nullptr)
            LoadoutHooks::startEffect(*unit, *effect);
    }
}

bool CommonBuffInstance::UpdateBuff() {
    // The end is exclusive: a buff ending at 15 stops in the first update at 15 or later.
    return LogicTime::logicTime() < endTime;
}

void CommonBuffInstance::Exit() {
    LogicUnit* unit = target();
    if (unit == nullptr) return;  // destroyed with its modification table
    IVariableTable* table = variableTable();
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i] == nullptr) continue;
        // Guarded one by one, so a failing item does not keep the others or the effect from being
        // released.
        engine::GuardedCall("Buff Exit", [&] { m_items[i]->Exit(table, unit, m_registered[i]); });
    }
    m_items.clear();
    if (engine::Object* effect = m_effect.get(); effect != nullptr && LoadoutHooks::stopEffect != nullptr)
        LoadoutHooks::stopEffect(*unit, *effect);
    m_effect.reset();
}
