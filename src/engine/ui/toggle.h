// A toggle (on or off, flipped by a click) and a group in which at most one toggle is on.
#pragma once

#include <vector>

#include "engine/ref.h"
#include "engine/ui/button.h"

namespace ui {

class ToggleGroup;

class Toggle : public Selectable {
public:
    bool isOn() const { return isOn_; }
    /// Raises onValueChanged (listeners, then bindings) when the value changes. In an active group
    /// that does not allow all off, the last toggle on stays on; turning one on turns the others
    /// off first (each raising its own change).
    void set_isOn(bool value);
    void SetIsOnWithoutNotify(bool value);
    ToggleGroup* group() const { return group_.get(); }
    /// Moves the toggle to another group (or none); when on, it turns the new group's others off.
    void set_group(ToggleGroup* group);

    Event<bool> onValueChanged;
    /// Authored as "onValueChanged"; a bool method without "arg" gets the new value.
    std::vector<Binding> valueChangedBindings;

    void OnPointerClick(const PointerEventData& data) override;
    void OnEnable() override;
    void OnDisable() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    friend class ToggleGroup;
    void Set(bool value, bool notify);
    bool isOn_ = false;
    engine::Ref<ToggleGroup> group_;
};

class ToggleGroup : public engine::Component {
public:
    bool allowSwitchOff = false;

    /// Turns every other registered toggle off.
    void NotifyToggleOn(Toggle& toggle, bool notify = true);
    bool AnyTogglesOn() const;
    /// The registered toggles that are on, in registration order.
    std::vector<Toggle*> ActiveToggles() const;
    Toggle* GetFirstActiveToggle() const;
    void SetAllTogglesOff(bool notify = true);
    /// Without allowSwitchOff and with none on, turns the first registered toggle on.
    void EnsureValidState();

    void RegisterToggle(Toggle& toggle);
    void UnregisterToggle(Toggle& toggle);

    void Start() override { EnsureValidState(); }
    void VisitFields(engine::FieldVisitor& v) override;

private:
    std::vector<engine::Ref<Toggle>> toggles_;
};

}  // namespace ui
