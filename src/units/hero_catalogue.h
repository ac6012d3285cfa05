// The hero catalogue: the visible hero records ordered by id, looked up by id, position and name,
// and the one place that turns a hero's name, skin, show and pose numbers into resource paths.
// Records and settings are loaded on first use and kept; a record the resource store has released
// makes the next lookup load the list again.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/asset.h"
#include "engine/ref.h"

class ActorInfoSO;

/// The catalogue settings (resource "ActorInfoIndex"): the sub-folder and middle name of each kind
/// of hero asset.
class ActorInfoIndexSO : public engine::Asset {
public:
    /// Resource path of the single instance.
    static constexpr const char* INSTANCE_PATH = "ActorInfoIndex";

    std::string logicPrefabPath = "Logic";
    std::string featurePrefabPath = "Feature";
    std::string showPrefabPath = "Show";
    std::string skinPrefabPath = "Skin";
    std::string posePrefabPath = "Pose";

    /// Loaded on first use and kept; throws engine::NullReferenceException when the resource is
    /// missing (no template path can be formed without it).
    static const ActorInfoIndexSO& instance();

    void VisitFields(engine::FieldVisitor& v) override;
};

class ActorInfoIndex {
public:
    /// Resource folder of the hero records.
    static constexpr const char* kFolder = "ActorInfo";
    /// Resource name of the settings record.
    static constexpr const char* kSettingsName = ActorInfoIndexSO::INSTANCE_PATH;

    /// The visible records (neither `hide` nor `hideInRelease`), by `actorId` ascending; equal ids
    /// keep their resource path order.
    static const std::vector<engine::Ref<ActorInfoSO>>& ActorInfoList();
    /// The first record with that id, or nullptr.
    static const ActorInfoSO* GetActorInfo(std::int32_t actorId);
    /// The id of the last record whose name equals `heroName` exactly, or 0.
    static std::int32_t getHeroIdByName(std::string_view heroName);
    /// The id at that position of the list, or 0 outside it.
    static std::int32_t getHeroIdByIndex(std::int32_t index);
    /// The position of the first record with that id, or -1.
    static std::int32_t getHeroIndexById(std::int32_t actorId);

    static const ActorInfoIndexSO& settings() { return ActorInfoIndexSO::instance(); }
    // The folder words of the settings record. Without the record an error is logged (once until
    // it appears) and the default words are used, so a hero can still be loaded.
    static const std::string& logicPrefabPath();
    static const std::string& skinPrefabPath();
    static const std::string& featurePrefabPath();
    static const std::string& posePrefabPath();
    static const std::string& showPrefabPath();

    /// "Prefabs/Actor/{actor}/{logic}/{actor}_{logic}"; the skin takes no part.
    static std::string GetLogicPrefabPath(std::string_view actorName, int skinIndex);
    /// "Prefabs/Actor/{actor}/{skin}/{actor or component}_{skin}_{skin+1:00}"
    static std::string GetSkinPrefabPath(std::string_view actorName, std::string_view componentName,
                                         int skinIndex);
    /// "Prefabs/Actor/{actor}/{pose}/{actor}_{pose}_{skin+1:00}_{pose+1:00}"
    static std::string GetPosePrefabPath(std::string_view actorName, int skinIndex, int poseIndex);
    /// "UIRes/Actor/{actor}/{skin+1:00}/{actor}_{show}_{skin+1:00}_{show+1:00}"
    static std::string GetShowPrefabPath(std::string_view actorName, int skinIndex, int showIndex);
    /// As GetShowPrefabPath with the feature folder word.
    static std::string GetFeaturePrefabPath(std::string_view actorName, int skinIndex, int showIndex);
    /// "UIRes/Actor/{actor}/{skin+1:00}/{actor}_{suffix}_{skin+1:00}"
    static std::string Get2DResPath(std::string_view suffixName, std::string_view actorName, int skinIndex);
    /// "UIRes/Actor/{actor}/{actor}_{suffix}"
    static std::string Get2DResPath(std::string_view suffixName, std::string_view actorName);
    /// "UIRes/Actor/{actor}/{actor}_{suffix}_{skill}": the skill index itself, not shifted or padded.
    static std::string Get2DSkillResPath(std::string_view suffixName, std::string_view actorName,
                                         int skillIndex);

    /// Forgets the loaded records and settings (tests, asset reloads).
    static void Reset();
    /// Forgets the loaded settings only.
    static void ResetSettings();
};

/// The name the match runtime knows the catalogue by.
using ActorInfoCatalog = ActorInfoIndex;
