// Least form of the hero catalogue that the match manager needs, to be replaced by the units
// layer's catalogue (ActorInfoIndex with its settings record and path formats): the hero records
// "ActorInfo/*" and the lookup of a hero by id and of its logic template path.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/asset.h"

/// One hero record, a data asset under the resource folder "ActorInfo".
class ActorInfoSO : public engine::Asset {
public:
    std::int32_t actorId = 0;
    std::string actorName;
    bool hide = false;
    bool hideInRelease = false;

    void VisitFields(engine::FieldVisitor& v) override;
};

class ActorInfoCatalog {
public:
    /// Resource folder of the hero records.
    static constexpr const char* kFolder = "ActorInfo";

    /// The first visible record with that id, or nullptr. The records are loaded on first use:
    /// hidden ones left out, the rest ordered by id (ties keep their path order).
    static const ActorInfoSO* GetActorInfo(std::int32_t actorId);
    /// "Prefabs/Actor/{name}/Logic/{name}_Logic"; the skin takes no part.
    static std::string GetLogicPrefabPath(std::string_view actorName, std::int32_t skinIndex);
    /// Forgets the loaded records (tests, asset reloads).
    static void Reset();
};
