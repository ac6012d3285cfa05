// The equipment shop: a category menu, an item menu with the offers of one category, and one
// button per equipment slot. It reads the local player's equipment and PP and acts only by adding
// equip and disarm commands; the purchase happens when the command runs in the logic tick.
#pragma once

#include <map>
#include <vector>

#include "engine/color.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "engine/vector3.h"
#include "ui/battle/battle_readings.h"

class EquipItemButtonUI;
class EquippedItemButtonUI;
class EquippedMenuUI;

namespace engine {
class Node;
}
namespace ui {
class Button;
class CanvasGroup;
class Image;
class RawImage;
class Sprite;
class Text;
class Toggle;
class ToggleGroup;
}  // namespace ui

// Picture and level badge of one offer, used by the item and slot buttons. It keeps no offer, only
// the availability that tints the picture.
class EquipIconUI : public engine::Component {
public:
    engine::Ref<ui::RawImage> icon;
    engine::Ref<ui::Image> level;
    // Indexed by the level number itself, so element 0 is not used: level 0 takes maxLevelSprite.
    std::vector<engine::Ref<ui::Sprite>> levelSprites;
    engine::Ref<ui::Sprite> maxLevelSprite;
    engine::Color availableColor = engine::Color::white();
    engine::Color unavailableColor{0.5f, 0.5f, 0.5f, 1.0f};

    /// Shows the offer (nullptr hides icon and level).
    void SetData(const hud::EquipOffer* offer);
    bool available() const { return m_available; }
    void set_available(bool value);
    void VisitFields(engine::FieldVisitor& v) override;

private:
    bool m_available = true;
};

// Owns the offer data and the current choice that the buttons share. The buttons hold only offer
// indices and look them up through DataOf, so the lists must keep their order once built.
class EquipMenuUI : public engine::Component {
public:
    /// One offer of the local player.
    struct EquipUIData {
        std::int32_t equipId = 0;
        bool equipped = false;
        std::int32_t index = 0;
        // Copied from the offer by RefreshItemMenu; false until the offer's category has been
        // listed.
        bool conflict = false;
        std::int32_t maxLevel = 1;
        // A copy of the offer, taken when the data is built and renewed when its category is
        // listed.
        hud::EquipOffer data;
        /// Offer index of the next level, -1 at the top.
        std::int32_t nextData = -1;
    };

    engine::Ref<ui::ToggleGroup> cateGroup, itemGroup;
    engine::Ref<engine::Node> cateMenu, itemMenu;
    engine::Ref<EquippedMenuUI> equippedMenu;
    engine::Ref<ui::Text> hpNumber, atkNumber;
    engine::Ref<engine::Node> equipButtonPress;

    // Offer indices by category, each an index into totalEquipmentUIDatas.
    std::map<hud::EquipCategory, std::vector<std::int32_t>> equipUIDatas;
    // An entry's position equals its index field and its place in the offers of the readings.
    std::vector<EquipUIData> totalEquipmentUIDatas;
    std::vector<engine::Ref<EquipItemButtonUI>> itemButtonUIs;
    // A button's position here becomes its slotIndex.
    std::vector<engine::Ref<EquippedItemButtonUI>> equippedButtonUIs;

    bool display() const { return m_display; }
    const EquipUIData* selected() const;
    const EquipUIData* DataOf(std::int32_t index) const;

    void OnEquipButton();
    void OnCategoryButton(hud::EquipCategory category);
    void OnItemEquip(std::int32_t index, std::int32_t slotIndex);
    void OnItemDisarm(std::int32_t index);
    void OnReplaceItem(std::int32_t replaceEquipIndex, std::int32_t slotIndex);
    // True when an item is chosen and PP covers its cost; the slots' replace buttons follow it.
    bool selectedAvailable() const;
    void Select(std::int32_t index);
    void Deselect();
    /// The equipment events refresh both menus (the adapter forwards ActorEquip_Equip/Disarm).
    void OnEquipChanged();

    void ShowCateMenu();
    void HideMenu();
    void RefreshItemMenu();
    void RefreshEquippedMenu();

    void Awake() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    void BuildData();
    // Set by the first BuildData and not cleared again, so the lists are built once.
    bool m_built = false;
    // Offer index of the item toggled on, -1 for none.
    std::int32_t m_selected = -1;
    hud::EquipCategory m_currentCategory = hud::EquipCategory::Defense;
    bool m_display = false;
};

// One offer in the item menu. The button is reused for other offers when the category changes, so
// SetData has to set all of its content again.
class EquipItemButtonUI : public engine::Component {
public:
    std::int32_t uiData = -1;
    engine::Ref<EquipIconUI> equipIcon;
    engine::Ref<ui::Text> equipName, equipBrief, priceLabel, levelLabel, addHp, addAtk, dscrText;
    engine::Ref<engine::Node> isFullyUpgraded, isUpgrade;
    engine::Ref<ui::CanvasGroup> selectGroup;
    engine::Ref<ui::Button> buyButton;
    engine::Ref<ui::Image> bg;
    engine::Color normalBGColor{0.5f, 0.5f, 0.5f, 1.0f};
    engine::Color conflictBGColor{1.0f, 0.0f, 0.0f, 1.0f};

    bool purchased() const { return m_purchased; }
    void SetData(const EquipMenuUI::EquipUIData& data);
    void Equip();
    void Disarm();
    void OnEquipButton() { Equip(); }
    void OnDisarmButton() { Disarm(); }
    void OnButton(bool on);
    void ShowBuyControls(bool show);

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    // True when the owned level of the chain equals this offer's level.
    bool m_purchased = false;
    engine::Ref<ui::Toggle> m_toggle;
    engine::Ref<EquipMenuUI> m_equipMenuUI;
};

// One equipment slot: it shows the held offer and its next level, and asks the menu to disarm,
// upgrade or replace it.
class EquippedItemButtonUI : public engine::Component {
public:
    /// The slot's offer index, -1 for an empty slot.
    std::int32_t uiData = -1;
    engine::Ref<EquipIconUI> equipIcon, upgradeIcon;
    engine::Ref<engine::Node> onReplace, onSelect, indicator;
    engine::Ref<ui::Button> upgradeButton, replaceButton;
    // Assigned by BuildData from the button's position; 0 until then.
    std::int32_t slotIndex = 0;

    void SetData(const EquipMenuUI::EquipUIData* data);
    void OnDisarmButton();
    void OnUpgradeButton();
    void OnReplaceButton();
    void OnButton(bool on);
    void ShowReplace(bool show);

    void Awake() override;
    void Update() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    engine::Ref<ui::Toggle> m_toggle;
    engine::Ref<EquipMenuUI> m_equipMenuUI;
};

// Switches between a small state with a button and a full-scale state with the select group.
class EquippedMenuUI : public engine::Component {
public:
    engine::Ref<ui::Button> button;
    engine::Ref<engine::Node> onSelectGroup;

    bool show() const { return m_show; }
    void set_show(bool value);

    void Awake() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    // The scale found at Awake, restored when hidden.
    engine::Vector3 m_hideScale{1.0f, 1.0f, 1.0f};
    bool m_show = false;
};

// A toggle that opens the item menu on its category.
class EquipCategoryButtonUI : public engine::Component {
public:
    hud::EquipCategory category = hud::EquipCategory::Defense;
    void OnToggle(bool on);

    void Awake() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    engine::Ref<EquipMenuUI> m_equipMenuUI;
};
