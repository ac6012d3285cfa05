/*
 * Fills the shop's menus from the HUD readings and turns clicks into equip and disarm commands.
 * EquipMenuUI is the hub: it lists the offers once, and the buttons store and pass back indices
 * into that list, with -1 for none. An item toggle goes through Select, which opens the replace
 * control on the slots; a slot then calls OnReplaceItem with its own offer and position. Sending a
 * command leaves the lists as they are until OnEquipChanged rereads the readings, while the
 * buttons' Update compares prices with PP.
 */
#include "ui/battle/equip_shop.h"

#include "engine/field_visitor.h"
#include "engine/node.h"
#include "engine/ui/asset_field.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "ui/battle/hud_commands.h"
#include "ui/battle/hud_icons.h"

namespace {

// Skips the call when the node is already in the wanted state, so per-frame callers switch nodes
// only on a change. A null node is ignored.
void SetActive(engine::Node* node, bool active) {
    if (node != nullptr && node->activeSelf() != active) node->SetActive(active);
}

void SetText(const engine::Ref<ui::Text>& text, const std::string& value) {
    if (ui::Text* t = text.get()) t->set_text(value);
}

std::int32_t LocalPP() {
    return hud::Readings().pp;
}

}  // namespace

void EquipIconUI::SetData(const hud::EquipOffer* offer) {
    ui::RawImage* picture = icon.get();
    ui::Image* badge = level.get();
    if (offer == nullptr) {
        if (picture != nullptr) SetActive(&picture->node(), false);
        if (badge != nullptr) SetActive(&badge->node(), false);
        return;
    }
    if (picture != nullptr) {
        SetActive(&picture->node(), true);
        picture->set_texture(hud::LoadEquipIcon(offer->icon));
    }
    if (badge != nullptr) {
        SetActive(&badge->node(), true);
        const auto index = static_cast<std::size_t>(offer->level);
        // Sprites are indexed by the level itself, not level minus one: with a maxLevel of 3,
        // level 2 takes levelSprites[2], while levels 0 and 3 take maxLevelSprite. A negative
        // level or one past the list clears the sprite.
        if (offer->level == 0 || offer->level == offer->maxLevel) {
            badge->set_sprite(maxLevelSprite.get());
        } else if (offer->level > 0 && index < levelSprites.size()) {
            badge->set_sprite(levelSprites[index].get());
        } else {
            badge->set_sprite(nullptr);
        }
    }
    set_available(m_available);
}

void EquipIconUI::set_available(bool value) {
    m_available = value;
    if (ui::RawImage* picture = icon.get()) picture->set_color(value ? availableColor : unavailableColor);
}

void EquipIconUI::VisitFields(engine::FieldVisitor& v) {
    v.Field("icon", icon);
    v.Field("level", level);
    ui::AssetListField(v, "levelSprites", levelSprites);
    ui::AssetField(v, "maxLevelSprite", maxLevelSprite);
    v.Field("availableColor", availableColor);
    v.Field("unavailableColor", unavailableColor);
}

// Unset indices such as -1 come back as nullptr, so callers test one pointer. The result points
// into totalEquipmentUIDatas, and rebuilding that vector would leave it dangling.
const EquipMenuUI::EquipUIData* EquipMenuUI::DataOf(std::int32_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= totalEquipmentUIDatas.size()) return nullptr;
    return &totalEquipmentUIDatas[static_cast<std::size_t>(index)];
}

const EquipMenuUI::EquipUIData* EquipMenuUI::selected() const {
    return DataOf(m_selected);
}

// Starts with both menus closed and gathers the buttons below this node. The order in which slot
// buttons are found matters, as BuildData later turns each position into a slotIndex.
void EquipMenuUI::Awake() {
    SetActive(cateMenu.get(), false);
    SetActive(itemMenu.get(), false);
    if (EquippedMenuUI* menu = equippedMenu.get()) SetActive(&menu->node(), true);
    itemButtonUIs.clear();
    for (EquipItemButtonUI* b : node().GetComponentsInChildren<EquipItemButtonUI>(true))
        itemButtonUIs.emplace_back(b);
    equippedButtonUIs.clear();
    for (EquippedItemButtonUI* b : node().GetComponentsInChildren<EquippedItemButtonUI>(true))
        equippedButtonUIs.emplace_back(b);
    for (auto& slot : equippedButtonUIs)
        if (EquippedItemButtonUI* s = slot.get()) s->SetData(nullptr);
    m_selected = -1;
}

// Does its work once, on first use; later calls return at once, so the number and order of the
// offers are fixed from then on. An entry's index equals its position in the offers: if offers 0
// and 2 share a category, that category's list reads 0, 2.
void EquipMenuUI::BuildData() {
    if (m_built) return;
    m_built = true;
    const hud::EquipState& equip = hud::Readings().equip;
    totalEquipmentUIDatas.clear();
    equipUIDatas.clear();
    for (std::size_t i = 0; i < equip.offers.size(); ++i) {
        const hud::EquipOffer& offer = equip.offers[i];
        EquipUIData data;
        data.equipId = offer.equipId;
        data.index = static_cast<std::int32_t>(i);
        data.maxLevel = offer.maxLevel;
        data.nextData = offer.nextIndex;
        data.data = offer;
        totalEquipmentUIDatas.push_back(data);
        equipUIDatas[offer.category].push_back(data.index);
    }
    for (std::size_t i = 0; i < equippedButtonUIs.size(); ++i)
        if (EquippedItemButtonUI* slot = equippedButtonUIs[i].get())
            slot->slotIndex = static_cast<std::int32_t>(i);
}

void EquipMenuUI::OnEquipButton() {
    if (m_display) {
        HideMenu();
    } else {
        ShowCateMenu();
    }
}

// Opens the category level only; the item menu waits for a category toggle. Deselect drops any
// earlier choice, so no buy or replace controls are showing.
void EquipMenuUI::ShowCateMenu() {
    BuildData();
    SetActive(equipButtonPress.get(), true);
    if (ui::ToggleGroup* g = itemGroup.get()) g->SetAllTogglesOff();
    if (ui::ToggleGroup* g = cateGroup.get()) g->SetAllTogglesOff();
    SetActive(cateMenu.get(), true);
    if (EquippedMenuUI* menu = equippedMenu.get()) menu->set_show(true);
    RefreshEquippedMenu();
    Deselect();
    m_display = true;
}

void EquipMenuUI::HideMenu() {
    SetActive(cateMenu.get(), false);
    SetActive(itemMenu.get(), false);
    SetActive(equipButtonPress.get(), false);
    if (EquippedMenuUI* menu = equippedMenu.get()) menu->set_show(false);
    for (auto& slot : equippedButtonUIs)
        if (EquippedItemButtonUI* s = slot.get()) s->OnButton(false);
    Deselect();
    m_display = false;
}

void EquipMenuUI::OnCategoryButton(hud::EquipCategory category) {
    m_currentCategory = category;
    SetActive(itemMenu.get(), true);
    RefreshItemMenu();
}

// Fills the item buttons from the front with the category's displayable offers. If offers 4, 5 and
// 6 are listed and 5 is not to be displayed, 4 takes the first button and 6 the second. Leftover
// buttons are switched off, and offers beyond the last button are not shown.
void EquipMenuUI::RefreshItemMenu() {
    BuildData();
    const hud::BattleReadings& readings = hud::Readings();
    std::size_t next = 0;
    for (std::int32_t index : equipUIDatas[m_currentCategory]) {
        EquipUIData& data = totalEquipmentUIDatas[static_cast<std::size_t>(index)];
        // Fresh state of the offer (owned level, display rule) from this frame's readings.
        if (static_cast<std::size_t>(index) < readings.equip.offers.size())
            data.data = readings.equip.offers[static_cast<std::size_t>(index)];
        data.conflict = data.data.conflict;
        if (!data.data.shouldDisplay) continue;
        if (next >= itemButtonUIs.size()) break;
        if (EquipItemButtonUI* button = itemButtonUIs[next].get()) {
            SetActive(&button->node(), true);
            button->SetData(data);
        }
        ++next;
    }
    for (; next < itemButtonUIs.size(); ++next)
        if (EquipItemButtonUI* button = itemButtonUIs[next].get()) SetActive(&button->node(), false);
    // The buttons may now stand for other offers, so a toggle left on would mark the wrong item.
    if (ui::ToggleGroup* g = itemGroup.get()) g->SetAllTogglesOff();
    SetText(hpNumber, std::to_string(readings.equip.addHp));
    SetText(atkNumber, std::to_string(readings.equip.addAtk));
}

// Shows as many slot buttons as maxEquipCount allows: with 3, positions 0 to 2 show and the rest
// are hidden and emptied. A position beyond the slots list counts as -1, an empty slot.
void EquipMenuUI::RefreshEquippedMenu() {
    BuildData();
    const hud::EquipState& equip = hud::Readings().equip;
    for (std::size_t i = 0; i < equippedButtonUIs.size(); ++i) {
        EquippedItemButtonUI* slot = equippedButtonUIs[i].get();
        if (slot == nullptr) continue;
        const bool shown = static_cast<std::int32_t>(i) < equip.maxEquipCount;
        SetActive(&slot->node(), shown);
        const std::int32_t held = i < equip.slots.size() ? equip.slots[i] : -1;
        slot->SetData(shown ? DataOf(held) : nullptr);
    }
}

void EquipMenuUI::OnEquipChanged() {
    RefreshItemMenu();
    RefreshEquippedMenu();
}

void EquipMenuUI::OnItemEquip(std::int32_t index, std::int32_t slotIndex) {
    hud::SendCommand(InputCommand::Equip(index, slotIndex));
}

void EquipMenuUI::OnItemDisarm(std::int32_t index) {
    hud::SendCommand(InputCommand::Disarm(index));
}

// Puts the chosen offer into a slot, disarming the item already there first: replacing offer 5 in
// slot 2 by offer 9 sends Disarm(5) and then Equip(9, 2). An empty slot passes -1 and sends only
// the equip; without a choice nothing is sent.
void EquipMenuUI::OnReplaceItem(std::int32_t replaceEquipIndex, std::int32_t slotIndex) {
    const EquipUIData* chosen = selected();
    if (chosen == nullptr) return;
    if (replaceEquipIndex >= 0) OnItemDisarm(replaceEquipIndex);
    OnItemEquip(chosen->index, slotIndex);
}

bool EquipMenuUI::selectedAvailable() const {
    const EquipUIData* chosen = selected();
    return chosen != nullptr && LocalPP() >= chosen->data.cost;
}

void EquipMenuUI::Select(std::int32_t index) {
    m_selected = index;
    for (auto& slot : equippedButtonUIs)
        if (EquippedItemButtonUI* s = slot.get()) s->ShowReplace(true);
}

// Undoes Select and hides the buy controls of every item button, so the caller need not know which
// one was chosen.
void EquipMenuUI::Deselect() {
    m_selected = -1;
    for (auto& b : itemButtonUIs)
        if (EquipItemButtonUI* button = b.get()) button->ShowBuyControls(false);
    for (auto& slot : equippedButtonUIs)
        if (EquippedItemButtonUI* s = slot.get()) s->ShowReplace(false);
}

void EquipMenuUI::VisitFields(engine::FieldVisitor& v) {
    v.Field("cateGroup", cateGroup);
    v.Field("itemGroup", itemGroup);
    v.Field("cateMenu", cateMenu);
    v.Field("itemMenu", itemMenu);
    v.Field("equippedMenu", equippedMenu);
    v.Field("hpNumber", hpNumber);
    v.Field("atkNumber", atkNumber);
    v.Field("equipButtonPress", equipButtonPress);
}

void EquipItemButtonUI::Awake() {
    m_toggle = GetComponent<ui::Toggle>();
    m_equipMenuUI = GetComponentInParent<EquipMenuUI>(true);
    if (ui::Toggle* toggle = m_toggle.get()) {
        if (ui::ToggleGroup* group = GetComponentInParent<ui::ToggleGroup>(true)) toggle->set_group(group);
    }
}

// Keeps only the offer's index and copies the texts out, so the reference need not outlive the
// call.
void EquipItemButtonUI::SetData(const EquipMenuUI::EquipUIData& data) {
    uiData = data.index;
    const hud::EquipOffer& offer = data.data;
    if (EquipIconUI* i = equipIcon.get()) i->SetData(&offer);
    SetText(equipName, offer.displayName);
    SetText(priceLabel, std::to_string(offer.cost));
    SetText(dscrText, offer.displayDesc);
    SetText(equipBrief, offer.displayBrief);
    SetText(addHp, std::to_string(offer.addHp));
    SetText(addAtk, std::to_string(offer.addAtk));
    if (ui::Text* t = addHp.get()) SetActive(&t->node(), offer.addHp > 0);
    if (ui::Text* t = addAtk.get()) SetActive(&t->node(), offer.addAtk > 0);
    // Owned means exactly this level of the chain: with ownedChainLevel 2, the level 2 offer hides
    // its price, while the level 3 offer shows both its price and the upgrade mark.
    m_purchased = offer.ownedChainLevel == offer.level;
    SetText(levelLabel, std::to_string(offer.level));
    if (ui::Text* t = priceLabel.get()) SetActive(&t->node(), !m_purchased);
    SetActive(isFullyUpgraded.get(), m_purchased);
    SetActive(isUpgrade.get(), offer.level >= 2 && !m_purchased);
}

// PP can change without an equipment event, so the price check runs here and not in SetData. A
// button not yet filled has uiData -1 and stops at the null check.
void EquipItemButtonUI::Update() {
    const EquipMenuUI* menu = m_equipMenuUI.get();
    const EquipMenuUI::EquipUIData* data = menu != nullptr ? menu->DataOf(uiData) : nullptr;
    if (data == nullptr) return;
    const bool affordable = LocalPP() >= data->data.cost;
    if (ui::Button* buy = buyButton.get()) buy->interactable = affordable && !data->conflict;
    if (EquipIconUI* i = equipIcon.get()) i->set_available(affordable && !m_purchased);
    if (ui::Image* back = bg.get()) back->set_color(data->conflict ? conflictBGColor : normalBGColor);
}

// RefreshItemMenu switches button nodes off and on; one that comes back must not still show the
// buy controls of its earlier offer.
void EquipItemButtonUI::OnEnable() {
    ShowBuyControls(false);
}

// Alpha alone would leave invisible controls that still take clicks, so input and raycasts are
// switched with it.
void EquipItemButtonUI::ShowBuyControls(bool show) {
    if (ui::CanvasGroup* group = selectGroup.get()) {
        group->set_alpha(show ? 1.0f : 0.0f);
        group->interactable = show;
        group->blocksRaycasts = show;
    }
}

// An item button has no slot of its own, so it passes -1 as the slot.
void EquipItemButtonUI::Equip() {
    if (EquipMenuUI* menu = m_equipMenuUI.get()) menu->OnItemEquip(uiData, -1);
}

void EquipItemButtonUI::Disarm() {
    if (EquipMenuUI* menu = m_equipMenuUI.get()) menu->OnItemDisarm(uiData);
}

void EquipItemButtonUI::OnButton(bool on) {
    EquipMenuUI* menu = m_equipMenuUI.get();
    if (menu == nullptr) return;
    if (on) {
        ShowBuyControls(true);
        menu->Select(uiData);
    } else {
        menu->Deselect();
    }
}

void EquipItemButtonUI::VisitFields(engine::FieldVisitor& v) {
    v.Field("equipIcon", equipIcon);
    v.Field("equipName", equipName);
    v.Field("equipBrief", equipBrief);
    v.Field("priceLabel", priceLabel);
    v.Field("levelLabel", levelLabel);
    v.Field("addHp", addHp);
    v.Field("addAtk", addAtk);
    v.Field("dscrText", dscrText);
    v.Field("isFullyUpgraded", isFullyUpgraded);
    v.Field("isUpgrade", isUpgrade);
    v.Field("selectGroup", selectGroup);
    v.Field("buyButton", buyButton);
    v.Field("bg", bg);
    v.Field("normalBGColor", normalBGColor);
    v.Field("conflictBGColor", conflictBGColor);
}

void EquippedItemButtonUI::Awake() {
    m_toggle = GetComponent<ui::Toggle>();
    m_equipMenuUI = GetComponentInParent<EquipMenuUI>(true);
    SetActive(onSelect.get(), false);
    SetActive(onReplace.get(), false);
    if (ui::Button* b = upgradeButton.get()) SetActive(&b->node(), false);
}

// Shows the offer and its next level; a nextData of -1 hides the upgrade icon. A null offer
// empties the slot and locks its toggle.
void EquippedItemButtonUI::SetData(const EquipMenuUI::EquipUIData* data) {
    uiData = data != nullptr ? data->index : -1;
    const EquipMenuUI* menu = m_equipMenuUI.get();
    if (data != nullptr) {
        if (EquipIconUI* i = equipIcon.get()) i->SetData(&data->data);
        if (ui::Toggle* t = m_toggle.get()) t->interactable = true;
        const EquipMenuUI::EquipUIData* next = menu != nullptr ? menu->DataOf(data->nextData) : nullptr;
        if (EquipIconUI* up = upgradeIcon.get()) {
            SetActive(&up->node(), next != nullptr);
            if (next != nullptr) up->SetData(&next->data);
        }
    } else {
        if (EquipIconUI* i = equipIcon.get()) i->SetData(nullptr);
        if (ui::Toggle* t = m_toggle.get()) t->interactable = false;
        if (EquipIconUI* up = upgradeIcon.get()) SetActive(&up->node(), false);
    }
    // Closes the select node left from the earlier item, then checks prices now so the buttons
    // match the new offer before the next frame.
    OnButton(false);
    Update();
}

// Upgrading needs a next level and PP of at least its cost; an equal amount is enough. The replace
// button depends on the menu's choice alone, so an empty slot can take an item too.
void EquippedItemButtonUI::Update() {
    const EquipMenuUI* menu = m_equipMenuUI.get();
    const EquipMenuUI::EquipUIData* data = menu != nullptr ? menu->DataOf(uiData) : nullptr;
    const EquipMenuUI::EquipUIData* next =
        data != nullptr && menu != nullptr ? menu->DataOf(data->nextData) : nullptr;
    const bool canUpgrade = next != nullptr && LocalPP() >= next->data.cost;
    if (ui::Button* b = upgradeButton.get()) b->interactable = canUpgrade;
    if (EquipIconUI* up = upgradeIcon.get()) up->set_available(canUpgrade);
    SetActive(indicator.get(), canUpgrade);
    if (ui::Button* b = replaceButton.get()) b->interactable = menu != nullptr && menu->selectedAvailable();
}

void EquippedItemButtonUI::OnDisarmButton() {
    EquipMenuUI* menu = m_equipMenuUI.get();
    if (menu != nullptr && uiData >= 0) menu->OnItemDisarm(uiData);
}

// Equips the next level into the same slot with no disarm before it, unlike OnReplaceItem. At the
// top level nothing is sent.
void EquippedItemButtonUI::OnUpgradeButton() {
    EquipMenuUI* menu = m_equipMenuUI.get();
    const EquipMenuUI::EquipUIData* data = menu != nullptr ? menu->DataOf(uiData) : nullptr;
    if (data != nullptr && menu->DataOf(data->nextData) != nullptr)
        menu->OnItemEquip(data->nextData, slotIndex);
}

void EquippedItemButtonUI::OnReplaceButton() {
    if (EquipMenuUI* menu = m_equipMenuUI.get()) menu->OnReplaceItem(uiData, slotIndex);
}

// Opening a slot hides the replace controls of all slots, this one included, but keeps the menu's
// choice. Closing touches only this slot.
void EquippedItemButtonUI::OnButton(bool on) {
    SetActive(onSelect.get(), on);
    if (!on) return;
    if (EquipMenuUI* menu = m_equipMenuUI.get())
        for (auto& slot : menu->equippedButtonUIs)
            if (EquippedItemButtonUI* s = slot.get()) s->ShowReplace(false);
}

void EquippedItemButtonUI::ShowReplace(bool show) {
    SetActive(onReplace.get(), show);
}

void EquippedItemButtonUI::VisitFields(engine::FieldVisitor& v) {
    v.Field("equipIcon", equipIcon);
    v.Field("upgradeIcon", upgradeIcon);
    v.Field("onReplace", onReplace);
    v.Field("onSelect", onSelect);
    v.Field("indicator", indicator);
    v.Field("upgradeButton", upgradeButton);
    v.Field("replaceButton", replaceButton);
}

// Must run before the first set_show(true), which overwrites the node's scale; otherwise the
// hidden size would be lost.
void EquippedMenuUI::Awake() {
    m_hideScale = transform().localScale();
}

// Swaps the button for the select group along with the scale: a panel that woke at 0.5 goes to 1
// when shown and back to 0.5 when hidden.
void EquippedMenuUI::set_show(bool value) {
    m_show = value;
    transform().set_localScale(value ? engine::Vector3{1.0f, 1.0f, 1.0f} : m_hideScale);
    if (ui::Button* b = button.get()) SetActive(&b->node(), !value);
    SetActive(onSelectGroup.get(), value);
}

void EquippedMenuUI::VisitFields(engine::FieldVisitor& v) {
    v.Field("button", button);
    v.Field("onSelectGroup", onSelectGroup);
}

void EquipCategoryButtonUI::Awake() {
    m_equipMenuUI = GetComponentInParent<EquipMenuUI>(true);
    if (auto* toggle = GetComponent<ui::Toggle>()) {
        if (ui::ToggleGroup* group = GetComponentInParent<ui::ToggleGroup>(true)) toggle->set_group(group);
    }
}

// ShowCateMenu turns the whole group off when the shop opens; ignoring the off events keeps that
// from opening the item menu.
void EquipCategoryButtonUI::OnToggle(bool on) {
    if (!on) return;
    if (EquipMenuUI* menu = m_equipMenuUI.get()) menu->OnCategoryButton(category);
}

void EquipCategoryButtonUI::VisitFields(engine::FieldVisitor& v) {
    v.Field("category", category);
}
