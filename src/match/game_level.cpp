/*
 * Outlines the minimap's world area in the editor and exposes the level's settings as fields.
 */
#include "match/game_level.h"

#include "engine/color.h"
#include "engine/gizmos.h"
#include "engine/type_registry.h"

FRAY_REGISTER_TYPE(GameLevel, "GameLevel", "Match/GameLevel");

void GameLevel::OnDrawGizmos() const {
    if (!engine::Gizmos::active()) return;
    engine::Gizmos::set_color(engine::Color::yellow());
    // With the default offset and size the box spans -50 to 50 in X and Z.
    engine::Gizmos::DrawWireCube({offset.x, 0.0f, offset.y}, {areaSize.x, 0.0f, areaSize.y});
}

void GameLevel::VisitFields(engine::FieldVisitor& v) {
    v.Field("minimapTexture", minimapTexture);
    v.Field("minimapSize", minimapSize);
    v.Field("offset", offset);
    v.Field("areaSize", areaSize);
}
