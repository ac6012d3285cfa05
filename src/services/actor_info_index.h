// Stand-in of the hero catalogue, holding only what the resource loaders need: the hero catalogue
// path builders and the settings asset "ActorInfoIndex" with the five folder words. The full
// catalogue belongs to the units layer and replaces this file.
#pragma once

#include <string>
#include <string_view>

#include "engine/asset.h"

/// The hero catalogue settings: the folder words of the hero templates.
class ActorInfoIndexSO : public engine::Asset {
public:
    std::string logicPrefabPath = "Logic";
    std::string featurePrefabPath = "Feature";
    std::string showPrefabPath = "Show";
    std::string skinPrefabPath = "Skin";
    std::string posePrefabPath = "Pose";

    void VisitFields(engine::FieldVisitor& v) override;
};

class ActorInfoIndex {
public:
    /// Resource name of the settings asset.
    static constexpr const char* kSettingsName = "ActorInfoIndex";

    /// The settings asset, loaded on first use; throws engine::NullReferenceException when it is
    /// missing (the template paths cannot be built without it).
    static const ActorInfoIndexSO& settings();
    /// Forgets the loaded settings (tests, asset reloads).
    static void ResetSettings();

    /// "UIRes/Actor/{actor}/{actor}_{suffix}"
    static std::string Get2DResPath(std::string_view suffixName, std::string_view actorName);
    /// "UIRes/Actor/{actor}/{skin+1:00}/{actor}_{suffix}_{skin+1:00}"
    static std::string Get2DResPath(std::string_view suffixName, std::string_view actorName, int skinIndex);
    /// "UIRes/Actor/{actor}/{actor}_{suffix}_{skill}": the skill index itself, not shifted or padded.
    static std::string Get2DSkillResPath(std::string_view suffixName, std::string_view actorName,
                                         int skillIndex);
    /// "Prefabs/Actor/{actor}/{logic}/{actor}_{logic}"; the skin takes no part.
    static std::string GetLogicPrefabPath(std::string_view actorName, int skinIndex);
    /// "UIRes/Actor/{actor}/{skin+1:00}/{actor}_{feature}_{skin+1:00}_{show+1:00}"
    static std::string GetFeaturePrefabPath(std::string_view actorName, int skinIndex, int showIndex);
    /// As GetFeaturePrefabPath with the show folder word.
    static std::string GetShowPrefabPath(std::string_view actorName, int skinIndex, int showIndex);
    /// "Prefabs/Actor/{actor}/{skin}/{actor or component}_{skin}_{skin+1:00}"
    static std::string GetSkinPrefabPath(std::string_view actorName, std::string_view componentName,
                                         int skinIndex);
    /// "Prefabs/Actor/{actor}/{pose}/{actor}_{pose}_{skin+1:00}_{pose+1:00}"
    static std::string GetPosePrefabPath(std::string_view actorName, int skinIndex, int poseIndex);
};
