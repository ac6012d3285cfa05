// A logic behaviour with the static `instance` of SingletonBehaviour: stored by the creation hook
// (Awake, not LogicAwake), never cleared, read as nullptr once the component is destroyed.
#pragma once

#include "core/logic_behaviour.h"
#include "engine/ref.h"

template <class T>
class SingletonLogicBehaviour : public LogicBehaviour {
public:
    static T* instance() { return s_instance.get(); }
    static const engine::Ref<T>& instanceRef() { return s_instance; }

protected:
    void Awake() override { s_instance = static_cast<T*>(this); }
    void OnDestroy() override {}

private:
    inline static engine::Ref<T> s_instance;
};
