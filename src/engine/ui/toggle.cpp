/*
 * Keeps on/off state and, through a group, turns the other toggles off when one goes on. Clicks
 * and both setters end in Toggle::Set, which stores the value, lets an active group correct it or
 * switch the others off, and then reports a change. The group holds references to enabled toggles,
 * registered in OnEnable or set_group and dropped in OnDisable. Handlers run in the middle of
 * these steps and may destroy or regroup toggles, hence the references and copied lists.
 */
#include "engine/ui/toggle.h"

#include <algorithm>

#include "engine/field_visitor.h"

namespace ui {

void Toggle::set_isOn(bool value) {
    Set(value, true);
}

void Toggle::SetIsOnWithoutNotify(bool value) {
    Set(value, false);
}

void Toggle::Set(bool value, bool notify) {
    const engine::Ref<Toggle> self(this);  // a handler of another toggle may destroy this one
    const bool before = isOn_;
    // Stored before the group is told: when A is on and B is turned on, A's own Set(false) finds B
    // on and so lets A stay off.
    isOn_ = value;
    ToggleGroup* g = group_.get();
    if (g != nullptr && g->isActiveAndEnabled() && isActiveAndEnabled()) {
        // Turning off the last toggle on lands here when all off is not allowed. isOn_ goes back
        // to true, equals before, and no change is raised.
        if (isOn_ || (!g->AnyTogglesOn() && !g->allowSwitchOff)) {
            isOn_ = true;
            g->NotifyToggleOn(*this, notify);
            // Handlers of the other toggles may have run just now, so the members must not be
            // touched if this toggle is gone.
            if (!self) return;
        }
    }
    if (!notify || isOn_ == before) return;
    // Saved so that the bindings get the value the listeners got, even if a listener sets the
    // toggle again.
    const bool now = isOn_;
    onValueChanged.Invoke(now);
    if (!self) return;
    BindingArg value_;
    value_.kind = ArgKind::Bool;
    value_.b = now;
    InvokeBindings(valueChangedBindings, &value_);
}

void Toggle::set_group(ToggleGroup* group) {
    if (ToggleGroup* old = group_.get()) old->UnregisterToggle(*this);
    group_ = group;
    // A disabled toggle only remembers its group here; OnEnable registers it later.
    if (group != nullptr && isActiveAndEnabled()) {
        group->RegisterToggle(*this);
        if (isOn_) group->NotifyToggleOn(*this);
    }
}

void Toggle::OnPointerClick(const PointerEventData&) {
    if (IsInteractable()) set_isOn(!isOn_);
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    if (ToggleGroup* g = group_.get()) {
        g->RegisterToggle(*this);
        // A toggle that was disabled while on comes back on and turns off whichever was chosen
        // meanwhile.
        if (isOn_ && g->isActiveAndEnabled()) g->NotifyToggleOn(*this);
    }
}

void Toggle::OnDisable() {
    Selectable::OnDisable();
    if (ToggleGroup* g = group_.get()) g->UnregisterToggle(*this);
}

void Toggle::VisitFields(engine::FieldVisitor& v) {
    Selectable::VisitFields(v);
    v.Field("isOn", isOn_);
    v.Field("group", group_);
    v.Field("onValueChanged", valueChangedBindings);
}

void ToggleGroup::RegisterToggle(Toggle& toggle) {
    const engine::Ref<Toggle> ref(&toggle);
    if (std::find(toggles_.begin(), toggles_.end(), ref) == toggles_.end()) toggles_.push_back(ref);
}

void ToggleGroup::UnregisterToggle(Toggle& toggle) {
    const engine::Ref<Toggle> ref(&toggle);
    // Also clears out references to toggles that no longer exist.
    std::erase_if(toggles_, [&](const engine::Ref<Toggle>& t) { return t == ref || !t; });
}

void ToggleGroup::NotifyToggleOn(Toggle& toggle, bool notify) {
    // A copy: a change handler may move toggles between groups.
    const std::vector<engine::Ref<Toggle>> toggles = toggles_;
    for (const auto& ref : toggles) {
        Toggle* t = ref.get();
        if (t == nullptr || t == &toggle || !t->isOn()) continue;
        // With notify, each toggle goes through its own Set and raises its change; without it, the
        // flag is written directly and no handler runs.
        if (notify)
            t->Set(false, true);
        else
            t->isOn_ = false;
    }
}

bool ToggleGroup::AnyTogglesOn() const {
    return GetFirstActiveToggle() != nullptr;
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (const auto& ref : toggles_)
        if (Toggle* t = ref.get(); t != nullptr && t->isOn()) out.push_back(t);
    return out;
}

Toggle* ToggleGroup::GetFirstActiveToggle() const {
    for (const auto& ref : toggles_)
        if (Toggle* t = ref.get(); t != nullptr && t->isOn()) return t;
    return nullptr;
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
    const bool allowed = allowSwitchOff;
    // Raised for the duration of the loop, since Set would otherwise turn the last toggle back on.
    // Handlers called meanwhile see it as true.
    allowSwitchOff = true;
    const std::vector<engine::Ref<Toggle>> toggles = toggles_;
    for (const auto& ref : toggles)
        if (Toggle* t = ref.get()) t->Set(false, notify);
    allowSwitchOff = allowed;
}

void ToggleGroup::EnsureValidState() {
    if (allowSwitchOff || AnyTogglesOn()) return;
    for (const auto& ref : toggles_)
        if (Toggle* t = ref.get()) {
            // Goes through the notifying setter, so this automatic choice raises onValueChanged
            // too.
            t->set_isOn(true);
            return;
        }
}

void ToggleGroup::VisitFields(engine::FieldVisitor& v) {
    v.Field("allowSwitchOff", allowSwitchOff);
}

}  // namespace ui
