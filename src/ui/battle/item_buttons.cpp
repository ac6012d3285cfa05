/*
 * Each button polls the item readings every frame, shows price and cooldown and sends an item
 * command when pressed, so a purchase shows up here through later readings. A cdValue of 1 means
 * the cooldown is over. Texts are cached by the number last shown to avoid rebuilding equal
 * strings. The help panel switch and the label effect work on their own and do not use the
 * readings.
 */
#include "ui/battle/item_buttons.h"

#include <cmath>

#include "engine/field_visitor.h"
#include "engine/format.h"
#include "engine/node.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "ui/battle/battle_readings.h"
#include "ui/battle/hud_commands.h"

namespace {

// The caller keeps the cost last shown. It starts at -1, so a cost of 0 is still written the first
// time.
void ShowPrice(const engine::Ref<ui::Text>& label, std::int32_t cost, std::int32_t& shown) {
    if (cost == shown) return;
    shown = cost;
    if (ui::Text* t = label.get()) t->set_text(std::to_string(cost));
}

}  // namespace

void ItemButtonUI::Update() {
    const hud::ItemState item = hud::Readings().ItemOf(itemIndex);
    if (ui::Button* b = uiButton.get()) b->interactable = item.afford;
    ShowPrice(price, item.cost, m_price);
    // The cover shrinks as the cooldown runs: a cdValue of 0.25 leaves it 0.75 filled.
    if (ui::Image* cover = cdCover.get()) cover->set_fillAmount(1.0f - item.cdValue);
}

void ItemButtonUI::OnButton() {
    hud::SendCommand(InputCommand::Item(itemIndex));
}

void ItemButtonUI::VisitFields(engine::FieldVisitor& v) {
    v.Field("itemIndex", itemIndex);
    v.Field("uiButton", uiButton);
    v.Field("cdCover", cdCover);
    v.Field("price", price);
}

std::int32_t RespawnButtonUI::RemainingSeconds() const {
    const hud::ItemState item = hud::Readings().ItemOf(itemIndex);
    // Rounding up keeps the count at 1 until the cooldown has fully run out. With cdValue 0.25 and
    // cdDuration 10, 7.5 seconds remain and 8 is returned.
    const float remaining = std::ceil((1.0f - item.cdValue) * item.cdDuration);
    // Converting a NaN or infinite float to an integer is undefined, so such readings count as 0,
    // as do negative ones.
    return std::isfinite(remaining) && remaining > 0.0f ? static_cast<std::int32_t>(remaining) : 0;
}

void RespawnButtonUI::Update() {
    const hud::ItemState item = hud::Readings().ItemOf(itemIndex);
    ShowPrice(price, item.cost, m_price);
    const std::int32_t remaining = RemainingSeconds();
    if (remaining == 0) {
        if (ui::Text* t = cdCounter.get()) t->set_text(cdReadyText);
    } else if (remaining != m_lastRemainSecond) {
        m_lastRemainSecond = remaining;
        // The seconds are passed first and the minutes second: 75 gives 15 and 1, which the
        // default format turns into 1:15.
        if (ui::Text* t = cdCounter.get())
            t->set_text(engine::Format(cdCounterFormatText, remaining % 60, remaining / 60));
    }
    // The price alone is not enough here: the button also waits for the countdown to reach 0.
    if (ui::Button* b = uiButton.get()) b->interactable = item.afford && remaining == 0;
}

void RespawnButtonUI::OnButton() {
    hud::SendCommand(InputCommand::Item(itemIndex));
}

void RespawnButtonUI::VisitFields(engine::FieldVisitor& v) {
    v.Field("itemIndex", itemIndex);
    v.Field("price", price);
    v.Field("cdCounter", cdCounter);
    v.Field("cdCounterFormatText", cdCounterFormatText);
    v.Field("cdReadyText", cdReadyText);
    v.Field("uiButton", uiButton);
}

void BattleTipsHelp::OpenTipsHelp() {
    if (engine::Node* panel = TipsHelpPanel.get()) panel->SetActive(true);
}

void BattleTipsHelp::ClosedTipsHelp() {
    if (engine::Node* panel = TipsHelpPanel.get()) panel->SetActive(false);
}

void BattleTipsHelp::VisitFields(engine::FieldVisitor& v) {
    v.Field("TipsHelpPanel", TipsHelpPanel);
}

void ButtonStateEffect::Apply() {
    const ui::Button* b = button.get();
    if (b == nullptr) return;
    // The state is stored before the label is checked. Otherwise a missing label would make Update
    // call Apply again on every frame.
    currentState = b->IsInteractable();
    ui::Text* label = text.get();
    if (label == nullptr) return;
    label->set_color(currentState ? normal : gray);
    // The label's gradient effect shows only while the button can be used.
    for (ui::MeshModifier* effect : label->GetComponents<ui::MeshModifier>())
        effect->set_enabled(currentState);
}

// Compares with the stored state, so colours and effects are touched just when the button changes.
void ButtonStateEffect::Update() {
    const ui::Button* b = button.get();
    if (b != nullptr && b->IsInteractable() != currentState) Apply();
}

void ButtonStateEffect::VisitFields(engine::FieldVisitor& v) {
    v.Field("button", button);
    v.Field("text", text);
    v.Field("normal", normal);
    v.Field("gray", gray);
}
