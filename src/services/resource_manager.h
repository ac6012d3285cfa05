// Where hero models, hero pictures and icons lie among the packed resources: every operation builds a
// path from a fixed pattern and loads it through the engine's resource store. A path with no asset
// of the wanted kind gives null; an unsafe path (a hero or icon name from data holding "..", a
// backslash, an absolute path) is refused with an error and gives null.
//
// Core sits below the units and the renderer, so the kinds they define are template parameters:
// `Actor` for LoadActor, the engine's texture type for the texture loads.
#pragma once

#include <string>
#include <string_view>

#include "services/actor_info_index.h"
#include "engine/node.h"
#include "engine/resources.h"

class ResourceManager {
public:
    template <class T>
    static T* Load(std::string_view path) {
        if (!CheckPath(path)) return nullptr;
        return engine::Resources::Load<T>(path);
    }
    template <class Texture>
    static Texture* LoadRawTexture(std::string_view path) {
        return Load<Texture>(path);
    }
    /// Starts the store's release of every loaded asset that nothing uses any more; callers wait on
    /// the handle (see engine::Resources::UnloadUnusedAssets for what counts as a use).
    static engine::AsyncOperation UnloadResrouces() { return engine::Resources::UnloadUnusedAssets(); }

    template <class Texture>
    static Texture* LoadUITex(std::string_view suffixName, std::string_view actorName) {
        return Load<Texture>(ActorInfoIndex::Get2DResPath(suffixName, actorName));
    }
    template <class Texture>
    static Texture* LoadUITex(std::string_view suffixName, std::string_view actorName, int skinIndex) {
        return Load<Texture>(ActorInfoIndex::Get2DResPath(suffixName, actorName, skinIndex));
    }
    static engine::Node* LoadUIPrefab(std::string_view suffixName, std::string_view actorName) {
        return Load<engine::Node>(ActorInfoIndex::Get2DResPath(suffixName, actorName));
    }
    static engine::Node* LoadUIPrefab(std::string_view suffixName, std::string_view actorName,
                                      int skinIndex) {
        return Load<engine::Node>(ActorInfoIndex::Get2DResPath(suffixName, actorName, skinIndex));
    }
    template <class Texture>
    static Texture* LoadUISkillTex(std::string_view suffixName, std::string_view actorName, int skillIndex) {
        return Load<Texture>(ActorInfoIndex::Get2DSkillResPath(suffixName, actorName, skillIndex));
    }

    /// The `Actor` component on the root of the hero's logic template.
    template <class Actor>
    static Actor* LoadActor(std::string_view actorName, int skinIndex) {
        engine::Node* prefab = Load<engine::Node>(ActorInfoIndex::GetLogicPrefabPath(actorName, skinIndex));
        return prefab == nullptr ? nullptr : prefab->GetComponent<Actor>();
    }
    static engine::Node* LoadActorFeature(std::string_view actorName, int skinIndex, int featureIndex) {
        return Load<engine::Node>(ActorInfoIndex::GetFeaturePrefabPath(actorName, skinIndex, featureIndex));
    }
    static engine::Node* LoadActorShow(std::string_view actorName, int skinIndex, int featureIndex) {
        return Load<engine::Node>(ActorInfoIndex::GetShowPrefabPath(actorName, skinIndex, featureIndex));
    }
    static engine::Node* LoadActorSkin(std::string_view actorName, std::string_view componentName,
                                       int skinIndex) {
        return Load<engine::Node>(ActorInfoIndex::GetSkinPrefabPath(actorName, componentName, skinIndex));
    }
    static engine::Node* LoadActorPose(std::string_view actorName, int skinIndex, int poseIndex) {
        return Load<engine::Node>(ActorInfoIndex::GetPosePrefabPath(actorName, skinIndex, poseIndex));
    }

    template <class Texture>
    static Texture* LoadUIIcon(std::string_view actorName, int skinIndex) {
        return LoadUITex<Texture>("Icon", actorName, skinIndex);
    }
    template <class Texture>
    static Texture* LoadUIIconGray(std::string_view actorName, int skinIndex) {
        return LoadUITex<Texture>("IconGray", actorName, skinIndex);
    }
    template <class Texture>
    static Texture* LoadUICard(std::string_view actorName, int skinIndex) {
        return LoadUITex<Texture>("Card", actorName, skinIndex);
    }
    template <class Texture>
    static Texture* LoadUIPortrait(std::string_view actorName, int skinIndex) {
        return LoadUITex<Texture>("Portrait", actorName, skinIndex);
    }
    template <class Texture>
    static Texture* LoadUIBigCard(std::string_view actorName, int skinIndex) {
        return LoadUITex<Texture>("BigCard", actorName, skinIndex);
    }
    template <class Texture>
    static Texture* LoadUIAvatarCard(std::string_view actorName, int skinIndex) {
        return LoadUITex<Texture>("AvatarCard", actorName, skinIndex);
    }
    template <class Texture>
    static Texture* LoadUITiltHeadIcon(std::string_view actorName) {
        return LoadUITex<Texture>("TiltIcon", actorName);
    }
    static engine::Node* LoadUICircleIcon(std::string_view actorName, int skinIndex) {
        return LoadUIPrefab("CircleIcon", actorName, skinIndex);
    }
    static engine::Node* LoadLoadingCard(std::string_view actorName, int skinIndex) {
        return LoadUIPrefab("Loading", actorName, skinIndex);
    }
    static engine::Node* LoadUICapPortrait(std::string_view actorName, int skinIndex) {
        return LoadUIPrefab("PortraitCap", actorName, skinIndex);
    }
    static engine::Node* LoadUIBattleStatusIcon(std::string_view actorName, int skinIndex) {
        return LoadUIPrefab("BattleStatusIcon", actorName, skinIndex);
    }
    template <class Texture>
    static Texture* LoadUINormalSkillIcon(std::string_view actorName, int skillIndex) {
        return LoadUISkillTex<Texture>("SkillIcon", actorName, skillIndex);
    }
    template <class Texture>
    static Texture* LoadUIUltraSkillIcon(std::string_view actorName, int skillIndex) {
        return LoadUISkillTex<Texture>("UltraSkill", actorName, skillIndex);
    }

    template <class Texture>
    static Texture* LoadPortraitTexture(int id) {
        return Load<Texture>(IconPath("UIRes/HeadIcon/{0}", id));
    }
    template <class Texture>
    static Texture* LoadFrameTexture(int id) {
        return Load<Texture>(IconPath("UIRes/FrameIcon/{0}", id));
    }
    template <class Texture>
    static Texture* LoadHonorTexture(int id) {
        return Load<Texture>(IconPath("UIRes/HonorIcon/{0}", id));
    }
    template <class Texture>
    static Texture* LoadEquipIcon(std::string_view name) {
        return Load<Texture>(IconPath("UIRes/EquipIcon/{0}", name));
    }
    template <class Texture>
    static Texture* LoadUISkillIcon(std::string_view iconName) {
        return Load<Texture>(IconPath("UIRes/AbilityIcon/{0}", iconName));
    }
    template <class Texture>
    static Texture* LoadGuidePage(int pageNum) {
        return Load<Texture>(IconPath("UIRes/GuidePage/guidepage_{0}", pageNum));
    }

    static std::string IconPath(std::string_view pattern, int id);
    static std::string IconPath(std::string_view pattern, std::string_view name);

private:
    /// False (with an error in the log) for a path the engine's safe path check refuses.
    static bool CheckPath(std::string_view path);
};
