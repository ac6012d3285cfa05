/*
 * Registers the skill and hero record assets with the type registry and lists their members to a
 * field visitor. Each VisitFields passes a member under a key spelled exactly like the member, so
 * renaming one side alone breaks that match. PlayerStyle and SkinInfo are not registered, because
 * they exist as plain values inside a hero record.
 */
#include "units/actor_info.h"

#include "engine/field_visitor.h"
#include "engine/type_registry.h"

FRAY_REGISTER_TYPE(SkillInfoSO, "SkillInfoSO", "Actor/SkillInfo");
FRAY_REGISTER_TYPE(ActorInfoSO, "ActorInfoSO", "Actor/ActorInfo");

void PlayerStyle::VisitFields(engine::FieldVisitor& v) {
    v.Field("life", life);
    v.Field("damage", damage);
    v.Field("range", range);
    v.Field("technique", technique);
    v.Field("speed", speed);
    v.Field("sort", sort);
    v.Field("weaponValue", weaponValue);
    v.Field("damageValue", damageValue);
    v.Field("durationValue", durationValue);
    v.Field("rangeValue", rangeValue);
    v.Field("reloadValue", reloadValue);
    v.Field("healthValue", healthValue);
    v.Field("movementValue", movementValue);
    v.Field("recoverValue", recoverValue);
    v.Field("energyValue", energyValue);
}

void SkinInfo::VisitFields(engine::FieldVisitor& v) {
    v.Field("name", name);
    v.Field("price", price);
}

void SkillInfoSO::VisitFields(engine::FieldVisitor& v) {
    v.Field("_SkillID", _SkillID);
    v.Field("_SkillName", _SkillName);
    v.Field("_SkillDesc", _SkillDesc);
    v.Field("_SkillTags", _SkillTags);
}

// The style and skinInfos values belong to the record itself, while the two skill lists hold
// references to separate SkillInfoSO assets. skinCount is a field of its own and is not derived
// from the size of skinInfos.
void ActorInfoSO::VisitFields(engine::FieldVisitor& v) {
    v.Field("actorId", actorId);
    v.Field("actorName", actorName);
    v.Field("actorDisplayName", actorDisplayName);
    v.Field("hide", hide);
    v.Field("hideInRelease", hideInRelease);
    v.Field("skinCount", skinCount);
    v.Field("poseCount", poseCount);
    v.Field("featureCount", featureCount);
    v.Field("style", style);
    v.Field("skinInfos", skinInfos);
    v.Field("NormalSkills", NormalSkills);
    v.Field("UltraSkills", UltraSkills);
}
