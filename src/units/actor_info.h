// The authored hero records: one `ActorInfoSO` per hero under the resource folder "ActorInfo", with
// the hero's skins, display skills and profile ratings. The catalogue over them is hero_catalogue.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/asset.h"
#include "engine/ref.h"
#include "units/hero_catalogue.h"

/// A hero's ratings and display strings for the hero pages.
struct PlayerStyle {
    float life = 0.0f;
    float damage = 0.0f;
    float range = 0.0f;
    float technique = 0.0f;
    float speed = 0.0f;
    std::string sort;
    std::string weaponValue;
    std::string damageValue;
    std::string durationValue;
    std::string rangeValue;
    std::string reloadValue;
    std::string healthValue;
    std::string movementValue;
    std::string recoverValue;
    std::string energyValue;

    void VisitFields(engine::FieldVisitor& v);
};

/// One skin of a hero.
struct SkinInfo {
    std::string name;
    std::int32_t price = 0;

    void VisitFields(engine::FieldVisitor& v);
};

/// A skill as the hero pages show it (data asset).
class SkillInfoSO : public engine::Asset {
public:
    std::string _SkillID;
    std::string _SkillName;
    std::string _SkillDesc;
    std::vector<std::string> _SkillTags;

    void VisitFields(engine::FieldVisitor& v) override;
};

/// One hero record, a data asset under the resource folder "ActorInfo".
class ActorInfoSO : public engine::Asset {
public:
    /// Hero id: the key of the match setup and of the result records.
    std::int32_t actorId = 0;
    /// First element of every asset path of the hero.
    std::string actorName;
    std::string actorDisplayName;
    /// Either flag leaves the hero out of the catalogue.
    bool hide = false;
    bool hideInRelease = false;
    std::int32_t skinCount = 1;
    std::int32_t poseCount = 1;
    std::int32_t featureCount = 1;
    PlayerStyle style;
    std::vector<SkinInfo> skinInfos;
    std::vector<engine::Ref<SkillInfoSO>> NormalSkills;
    std::vector<engine::Ref<SkillInfoSO>> UltraSkills;

    void VisitFields(engine::FieldVisitor& v) override;
};
