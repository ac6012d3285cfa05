// The units scene with the combat templates of tests/units/support/assets/Prefabs/CombatTest: a
// pooled simple bullet, a destroyable building of 100 hit points and a breakable wall of 50, and a
// variable cell that the task references bind to.
#pragma once

#include <memory>
#include <string>
#include <typeindex>

#include "engine/resources.h"
#include "units/breakable_wall.h"
#include "units/building.h"
#include "units/simple_bullet.h"
#include "units/support/unit_scene.h"
#include "variables/value_sources.h"
#include "variables/variable.h"

namespace combattest {

/// A variable holding its own value: what a task reference reads and writes in a test.
template <class T>
class Cell final : public Variable<T> {
public:
    explicit Cell(T initial = T{}) : value(std::move(initial)) {}
    T GetValue(IVariableTable*) const override { return value; }
    void SetValue(IVariableTable*, T v) override { value = std::move(v); }
    std::string variableName() const override { return "cell"; }
    std::type_index variableTableType() const override { return typeid(IVariableTable); }
    T value;
};

template <class T>
std::shared_ptr<Cell<T>> MakeCell(T initial = T{}) {
    return std::make_shared<Cell<T>>(std::move(initial));
}

template <class T>
ValuePtr<T> Const(T value) {
    if constexpr (std::is_same_v<T, std::string>)
        return std::make_shared<typename Class<T>::Const>(value);
    else
        return std::make_shared<typename Struct<T>::Const>(value);
}

class CombatScene : public unittest::UnitScene {
protected:
    /// The template's component (outside the scene: no hook ever runs on it).
    template <class T>
    static T* Template(const std::string& name) {
        engine::Node* node = engine::Resources::Load<engine::Node>("Prefabs/CombatTest/" + name);
        return node != nullptr ? node->GetComponent<T>() : nullptr;
    }
    /// A placed copy of the template at `position`, woken: it starts at the next tick.
    template <class T>
    T* Place(const std::string& name, engine::Vector3 position, float heading = 0.0f);
    /// A bullet from the pool (`count` prespawned on first use), fired by `shooter` along `heading`.
    SimpleBullet* Fire(LogicUnit& shooter, engine::Vector3 position, float heading, int poolSize = 4);
};

}  // namespace combattest
