// The settings record of the hero catalogue and the resource path formats of hero assets.
#include <cstdint>

#include "engine/exception.h"
#include "engine/field_visitor.h"
#include "engine/format.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/type_registry.h"
#include "units/hero_catalogue.h"

// Builds the resource paths of hero prefabs and 2D art from an actor name, a folder word or suffix
// and indices, and loads the settings record that supplies the folder words. The prefab getters
// fetch their word through Word, which asks SettingsOrNone for the record and falls back to a
// built-in word when it cannot be loaded; instance() is the strict way in and throws instead. Both
// share the cached handle s_settings, so a record loaded by one serves the other until
// ResetSettings clears it or the store unloads it.
FRAY_REGISTER_TYPE(ActorInfoIndexSO, "ActorInfoIndexSO", "Actor/ActorInfoIndex");

namespace {

// A generation-checked handle: the store may unload the record.
engine::Ref<ActorInfoIndexSO> s_settings;
// Keeps the missing-record error to one log line, since every path lookup would otherwise repeat
// it.
bool s_missingReported = false;

// Indices are counted from 0 in code and from 1 in paths; widened so the shift cannot overflow.
std::int64_t OneBased(int index) {
    return static_cast<std::int64_t>(index) + 1;
}

}  // namespace

void ActorInfoIndexSO::VisitFields(engine::FieldVisitor& v) {
    v.Field("logicPrefabPath", logicPrefabPath);
    v.Field("featurePrefabPath", featurePrefabPath);
    v.Field("showPrefabPath", showPrefabPath);
    v.Field("skinPrefabPath", skinPrefabPath);
    v.Field("posePrefabPath", posePrefabPath);
}

// The result refers into the loaded record, so do not hold it across a point where the store may
// unload that record.
const ActorInfoIndexSO& ActorInfoIndexSO::instance() {
    if (!s_settings) s_settings = engine::Resources::Load<ActorInfoIndexSO>(INSTANCE_PATH);
    if (!s_settings)
        throw engine::NullReferenceException("The hero catalogue settings 'ActorInfoIndex' are missing");
    return *s_settings;
}

// Clears the report flag together with the handle, so the next lookup loads afresh and can log a
// missing record again.
void ActorInfoIndex::ResetSettings() {
    s_settings.reset();
    s_missingReported = false;
}

namespace {

const ActorInfoIndexSO* SettingsOrNone() {
    // While the record is missing, each call tries the load again, so a record that turns up later
    // is used from then on.
    if (!s_settings) s_settings = engine::Resources::Load<ActorInfoIndexSO>(ActorInfoIndexSO::INSTANCE_PATH);
    if (!s_settings && !s_missingReported) {
        s_missingReported = true;
        engine::Debug::LogError(
            "The hero catalogue settings 'ActorInfoIndex' are missing; default folder words used");
    }
    // Re-arms the error, so losing the record after a successful load is logged once more.
    if (s_settings) s_missingReported = false;
    return s_settings.get();
}

// Returns a reference to avoid a copy, so the fallback must outlive the call; the namespace-level
// constants below do. An empty word in a loaded record is returned as it is, not replaced by the
// fallback.
const std::string& Word(std::string ActorInfoIndexSO::*field, const std::string& fallback) {
    const ActorInfoIndexSO* settings = SettingsOrNone();
    return settings != nullptr ? settings->*field : fallback;
}

const std::string kLogic = "Logic", kFeature = "Feature", kShow = "Show", kSkin = "Skin", kPose = "Pose";

}  // namespace

const std::string& ActorInfoIndex::logicPrefabPath() {
    return Word(&ActorInfoIndexSO::logicPrefabPath, kLogic);
}
const std::string& ActorInfoIndex::skinPrefabPath() {
    return Word(&ActorInfoIndexSO::skinPrefabPath, kSkin);
}
const std::string& ActorInfoIndex::featurePrefabPath() {
    return Word(&ActorInfoIndexSO::featurePrefabPath, kFeature);
}
const std::string& ActorInfoIndex::posePrefabPath() {
    return Word(&ActorInfoIndexSO::posePrefabPath, kPose);
}
const std::string& ActorInfoIndex::showPrefabPath() {
    return Word(&ActorInfoIndexSO::showPrefabPath, kShow);
}

// The skin index is ignored: all skins of an actor share one logic prefab, such as
// Prefabs/Actor/Avril/Logic/Avril_Logic.
std::string ActorInfoIndex::GetLogicPrefabPath(std::string_view actorName, int /*skinIndex*/) {
    return engine::Format("Prefabs/Actor/{0}/{1}/{0}_{1}", actorName, logicPrefabPath());
}

std::string ActorInfoIndex::GetSkinPrefabPath(std::string_view actorName, std::string_view componentName,
                                              int skinIndex) {
    // Without a component name the actor's name leads the file name: Avril with skin index 0 gives
    // Prefabs/Actor/Avril/Skin/Avril_Skin_01.
    if (componentName.empty()) {
        return engine::Format("Prefabs/Actor/{0}/{1}/{0}_{1}_{2:00}", actorName, skinPrefabPath(),
                              OneBased(skinIndex));
    }
    // Placeholder {3} puts the component in the file name only, the folder still being the
    // actor's: component Gun with skin index 1 gives Prefabs/Actor/Avril/Skin/Gun_Skin_02.
    return engine::Format("Prefabs/Actor/{0}/{1}/{3}_{1}_{2:00}", actorName, skinPrefabPath(),
                          OneBased(skinIndex), componentName);
}

std::string ActorInfoIndex::GetPosePrefabPath(std::string_view actorName, int skinIndex, int poseIndex) {
    return engine::Format("Prefabs/Actor/{0}/{1}/{0}_{1}_{2:00}_{3:00}", actorName, posePrefabPath(),
                          OneBased(skinIndex), OneBased(poseIndex));
}

std::string ActorInfoIndex::GetShowPrefabPath(std::string_view actorName, int skinIndex, int showIndex) {
    // Here the folder is the skin number, not the word: skin index 1 and show index 0 give
    // UIRes/Actor/Avril/02/Avril_Show_02_01.
    return engine::Format("UIRes/Actor/{0}/{2:00}/{0}_{1}_{2:00}_{3:00}", actorName, showPrefabPath(),
                          OneBased(skinIndex), OneBased(showIndex));
}

std::string ActorInfoIndex::GetFeaturePrefabPath(std::string_view actorName, int skinIndex, int showIndex) {
    return engine::Format("UIRes/Actor/{0}/{2:00}/{0}_{1}_{2:00}_{3:00}", actorName, featurePrefabPath(),
                          OneBased(skinIndex), OneBased(showIndex));
}

std::string ActorInfoIndex::Get2DResPath(std::string_view suffixName, std::string_view actorName,
                                         int skinIndex) {
    return engine::Format("UIRes/Actor/{0}/{2:00}/{0}_{1}_{2:00}", actorName, suffixName,
                          OneBased(skinIndex));
}

std::string ActorInfoIndex::Get2DResPath(std::string_view suffixName, std::string_view actorName) {
    return engine::Format("UIRes/Actor/{0}/{0}_{1}", actorName, suffixName);
}

std::string ActorInfoIndex::Get2DSkillResPath(std::string_view suffixName, std::string_view actorName,
                                              int skillIndex) {
    // The skill index is written as passed, neither shifted by OneBased nor padded, so 0 ends the
    // path in _0.
    return engine::Format("UIRes/Actor/{0}/{0}_{1}_{2}", actorName, suffixName, skillIndex);
}
