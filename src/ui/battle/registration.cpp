/*
 * Enters the battle HUD's component types in the engine's type registry and lists which of their
 * methods a button can be bound to. RegisterTypes does its work in the initialiser of a local
 * static, so the body runs once however many callers there are. The general UI types and the
 * presentation types go in first, then the HUD's own, and the interface task targets are installed
 * last. A constant at the end of the file makes the same call during static initialisation, so the
 * registration does not depend on an explicit call once this object file is part of the program.
 */
#include "ui/battle/registration.h"

#include "engine/type_registry.h"
#include "engine/ui/bindings.h"
#include "engine/ui/registration.h"
#include "presentation/registration.h"
#include "ui/battle/action_button_ui.h"
#include "ui/battle/battle_event_bridge.h"
#include "ui/battle/battle_readouts.h"
#include "ui/battle/battle_ui.h"
#include "ui/battle/cancel_area_ui.h"
#include "ui/battle/control_point_info_ui.h"
#include "ui/battle/equip_shop.h"
#include "ui/battle/flash_white_ui_controller.h"
#include "ui/battle/image_number.h"
#include "ui/battle/indicators.h"
#include "ui/battle/item_buttons.h"
#include "ui/battle/kill_feed.h"
#include "ui/battle/minimap.h"
#include "ui/battle/mode_readouts.h"
#include "ui/battle/progress_bars.h"
#include "ui/battle/score_panels.h"
#include "ui/battle/screen_limiters.h"
#include "ui/battle/team_colour.h"
#include "ui/battle/ui_task_targets.h"

// These entries stand at global scope, outside namespace hud, because the handler classes are
// global too. Each one pairs a class with one method, so a new handler that data should reach by
// name needs its own entry here; registering the component type below does not cover its methods.
FRAY_BINDABLE(BattleUI, OnExitButton);
FRAY_BINDABLE(BattleUI, OnStatusButtonClick);
FRAY_BINDABLE(BattleUI, OnShopButtonClick);
FRAY_BINDABLE(BattleUI, OnGroupButtonClick);
FRAY_BINDABLE(ActionButtonUI, OnSwipe);
// OnButton recurs in several classes, here and in the respawn and equipment entries. The class
// name is what tells these bindings apart, so keep both halves of the pair when moving a handler.
FRAY_BINDABLE(ItemButtonUI, OnButton);
FRAY_BINDABLE(RespawnButtonUI, OnButton);
FRAY_BINDABLE(BattleTipsHelp, OpenTipsHelp);
FRAY_BINDABLE(BattleTipsHelp, ClosedTipsHelp);
FRAY_BINDABLE(EquipMenuUI, OnEquipButton);
FRAY_BINDABLE(EquipItemButtonUI, OnEquipButton);
FRAY_BINDABLE(EquipItemButtonUI, OnDisarmButton);
FRAY_BINDABLE(EquipItemButtonUI, OnButton);
FRAY_BINDABLE(EquippedItemButtonUI, OnDisarmButton);
FRAY_BINDABLE(EquippedItemButtonUI, OnUpgradeButton);
FRAY_BINDABLE(EquippedItemButtonUI, OnReplaceButton);
FRAY_BINDABLE(EquippedItemButtonUI, OnButton);
FRAY_BINDABLE(EquipCategoryButtonUI, OnToggle);
// Hide only switches the scoreboard's node off. Refresh needs no binding, because the panel calls
// it itself from OnEnable and, while shown, from OnScoreChanged.
FRAY_BINDABLE(BattleStatusInfoPanel, Hide);

namespace hud {

// Later calls find the static already set and return without touching the registry, so start-up
// code, tests and tools can each call this without agreeing on who goes first.
void RegisterTypes() {
    // The language runs a local static's initialiser once, and makes other threads wait until it
    // ends. The same rule forbids re-entry: nothing called from inside this lambda may call
    // hud::RegisterTypes again, since entering the initialiser recursively is undefined behaviour.
    static const bool registered = [] {
        using engine::TypeRegistry;
        // The ui:: qualifier matters. Inside namespace hud a plain RegisterTypes() would name this
        // very function and re-enter the static that is still being initialised.
        ui::RegisterTypes();
        ActionPlayer::RegisterPresentationTypes();
        // In each entry the first string repeats the class name and the second is a
        // slash-separated path with a readable label. The first is the type's name in the
        // registry, so changing it breaks whatever looks the type up by the old name, even though
        // the code still compiles.
        TypeRegistry::Register<BattleUI>("BattleUI", "UI/Battle/Battle UI");
        TypeRegistry::Register<ActorButtonLayout>("ActorButtonLayout", "UI/Battle/Actor Button Layout");
        TypeRegistry::Register<ActionButtonUI>("ActionButtonUI", "UI/Battle/Action Button");
        TypeRegistry::Register<ActionButtonVariables>("ActionButtonVariables",
                                                      "UI/Battle/Action Button Variables");
        TypeRegistry::Register<CancelAreaUI>("CancelAreaUI", "UI/Battle/Cancel Area");
        TypeRegistry::Register<ButtonStateEffect>("ButtonStateEffect", "UI/Battle/Button State Effect");
        TypeRegistry::Register<ItemButtonUI>("ItemButtonUI", "UI/Battle/Item Button");
        TypeRegistry::Register<RespawnButtonUI>("RespawnButtonUI", "UI/Battle/Respawn Button");
        TypeRegistry::Register<BattleTipsHelp>("BattleTipsHelp", "UI/Battle/Tips Help");
        TypeRegistry::Register<StatsUIManager>("StatsUIManager", "UI/Battle/Stats UI Manager");
        TypeRegistry::Register<StatsUI>("StatsUI", "UI/Battle/Stats UI");
        // BaseProgressBar has no entry: its progress accessors are pure virtual, so no object of
        // that type can exist. The three concrete bars derived from it, here and in the next two
        // entries, are listed instead.
        TypeRegistry::Register<HPBarUI>("HPBarUI", "UI/Battle/HP Bar");
        TypeRegistry::Register<MultiProgressBar>("MultiProgressBar", "UI/Battle/Multi Progress Bar");
        TypeRegistry::Register<FillBarDecoration>("FillBarDecoration", "UI/Battle/Fill Bar Decoration");
        TypeRegistry::Register<ActiveOnFilled>("ActiveOnFilled", "UI/Battle/Active On Filled");
        TypeRegistry::Register<ImageNumber>("ImageNumber", "UI/Battle/Image Number");
        TypeRegistry::Register<DropNumberUI>("DropNumberUI", "UI/Battle/Drop Number");
        TypeRegistry::Register<DamageNumberManager>("DamageNumberManager", "UI/Battle/Damage Number Manager");
        TypeRegistry::Register<PPNumberManager>("PPNumberManager", "UI/Battle/PP Number Manager");
        TypeRegistry::Register<UISetPlayerColor>("UISetPlayerColor", "UI/Battle/Set Player Color");
        TypeRegistry::Register<UISetTeamColor>("UISetTeamColor", "UI/Battle/Set Team Color");
        TypeRegistry::Register<UISetTeamSprite>("UISetTeamSprite", "UI/Battle/Set Team Sprite");
        TypeRegistry::Register<ShowHideForPlayer>("ShowHideForPlayer", "UI/Battle/Show Hide For Player");
        TypeRegistry::Register<KillInfoUI>("KillInfoUI", "UI/Battle/Kill Info");
        TypeRegistry::Register<FlashWhiteUIController>("FlashWhiteUIController", "UI/Battle/Flash White");
        // The bridge lives in namespace hud, yet its registered name carries no qualifier, which
        // keeps it in line with the global components around it.
        TypeRegistry::Register<hud::BattleEventBridge>("BattleEventBridge", "UI/Battle/Battle Event Bridge");
        TypeRegistry::Register<KillInfoItemUI>("KillInfoItemUI", "UI/Battle/Kill Info Item");
        TypeRegistry::Register<BattleTimerUI>("BattleTimerUI", "UI/Battle/Battle Timer");
        TypeRegistry::Register<LowHPIndicatorUI>("LowHPIndicatorUI", "UI/Battle/Low HP Indicator");
        TypeRegistry::Register<RespawnInfoUI>("RespawnInfoUI", "UI/Battle/Respawn Info");
        TypeRegistry::Register<InjuryFeedbackUI>("InjuryFeedbackUI", "UI/Battle/Injury Feedback");
        TypeRegistry::Register<PlayerMarkMessageUI>("PlayerMarkMessageUI", "UI/Battle/Player Mark Message");
        TypeRegistry::Register<LineIndicatorUI>("LineIndicatorUI", "UI/Battle/Line Indicator");
        TypeRegistry::Register<PointIndicatorUI>("PointIndicatorUI", "UI/Battle/Point Indicator");
        TypeRegistry::Register<ProjectileIndicatorUI>("ProjectileIndicatorUI",
                                                      "UI/Battle/Projectile Indicator");
        // InFieldUILimiter is a base class and still gets an entry, because it works on its own:
        // its GetAlpha has a default body. ActorDirectionIndicator, registered next, overrides
        // that method.
        TypeRegistry::Register<InFieldUILimiter>("InFieldUILimiter", "UI/Battle/In Field Limiter");
        TypeRegistry::Register<ActorDirectionIndicator>("ActorDirectionIndicator",
                                                        "UI/Battle/Actor Direction Indicator");
        TypeRegistry::Register<UIPointLimiter>("UIPointLimiter", "UI/Battle/Point Limiter");
        TypeRegistry::Register<DirectionIndicatorUI>("DirectionIndicatorUI", "UI/Battle/Direction Indicator");
        TypeRegistry::Register<MinimapUI>("MinimapUI", "UI/Battle/Minimap");
        TypeRegistry::Register<MinimapIconUI>("MinimapIconUI", "UI/Battle/Minimap Icon");
        TypeRegistry::Register<MinimapAgent>("MinimapAgent", "UI/Battle/Minimap Agent");
        TypeRegistry::Register<MinimapActorIconUI>("MinimapActorIconUI", "UI/Battle/Minimap Actor Icon");
        TypeRegistry::Register<MinimapControlPointUI>("MinimapControlPointUI",
                                                      "UI/Battle/Minimap Control Point");
        // The label need not follow the class name. This type is labelled Load Point, as is
        // DPControlPointInfoUI further down, so search by the first string when tracing an entry
        // back to its class.
        TypeRegistry::Register<MinimapDPControlPointUI>("MinimapDPControlPointUI",
                                                        "UI/Battle/Minimap Load Point");
        TypeRegistry::Register<EquipMenuUI>("EquipMenuUI", "UI/Battle/Equip Menu");
        TypeRegistry::Register<EquipItemButtonUI>("EquipItemButtonUI", "UI/Battle/Equip Item Button");
        TypeRegistry::Register<EquippedItemButtonUI>("EquippedItemButtonUI",
                                                     "UI/Battle/Equipped Item Button");
        TypeRegistry::Register<EquippedMenuUI>("EquippedMenuUI", "UI/Battle/Equipped Menu");
        TypeRegistry::Register<EquipIconUI>("EquipIconUI", "UI/Battle/Equip Icon");
        TypeRegistry::Register<EquipCategoryButtonUI>("EquipCategoryButtonUI",
                                                      "UI/Battle/Equip Category Button");
        TypeRegistry::Register<PlayerInfoUI>("PlayerInfoUI", "UI/Battle/Player Info");
        TypeRegistry::Register<MyPlayerScoreInfoUI>("MyPlayerScoreInfoUI", "UI/Battle/My Player Score Info");
        TypeRegistry::Register<BattleStatusInfoPanel>("BattleStatusInfoPanel",
                                                      "UI/Battle/Battle Status Info Panel");
        TypeRegistry::Register<GameStatusTeamPanel>("GameStatusTeamPanel",
                                                    "UI/Battle/Game Status Team Panel");
        TypeRegistry::Register<GameStatusPlayerPanel>("GameStatusPlayerPanel",
                                                      "UI/Battle/Game Status Player Panel");
        TypeRegistry::Register<HeroStatsUI>("HeroStatsUI", "UI/Battle/Hero Stats UI");
        TypeRegistry::Register<SkillInfoBoardUI>("SkillInfoBoardUI", "UI/Battle/Skill Info Board");
        TypeRegistry::Register<ControlScoreInfoUI>("ControlScoreInfoUI", "UI/Battle/Control Score Info");
        TypeRegistry::Register<ResLoadScoreInfoUI>("ResLoadScoreInfoUI", "UI/Battle/Res Load Score Info");
        TypeRegistry::Register<ResLoadGameModeMessageUI>("ResLoadGameModeMessageUI",
                                                         "UI/Battle/Res Load Mode Message");
        TypeRegistry::Register<TimerMessageUI>("TimerMessageUI", "UI/Battle/Timer Message");
        TypeRegistry::Register<ControlPointInfoUI>("ControlPointInfoUI", "UI/Battle/Control Point Info");
        TypeRegistry::Register<ControlPointMessageUI>("ControlPointMessageUI",
                                                      "UI/Battle/Control Point Message");
        TypeRegistry::Register<DPControlPointInfoUI>("DPControlPointInfoUI", "UI/Battle/Load Point Info");
        TypeRegistry::Register<BreakableWallInfoUI>("BreakableWallInfoUI", "UI/Battle/Breakable Wall Info");
        // Runs inside the same initialiser, so the task targets are also installed once, after the
        // component types above are in the registry.
        InstallUITaskTargets();
        // The value carries no information; it only gives the static something to be initialised
        // with.
        return true;
    }();
    (void)registered;
}

namespace {
// The comma operator discards the void call and yields true, which turns the call into an
// initialiser. It runs during dynamic initialisation, whose order between source files is not
// fixed, so whatever RegisterTypes reaches must work before other files' globals are constructed.
// A linker may drop an unreferenced object file from a static library, and this constant with it;
// an outside call to RegisterTypes keeps the file in.
const bool kLinked = (RegisterTypes(), true);
}  // namespace

}  // namespace hud
