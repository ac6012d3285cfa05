/*
 * Translates team-relative collision rules into the category and mask words of a collider's native
 * filter. Awake finds the collider and the nearest filter source up the node tree; LogicStart and
 * the source's update event then run UpdateFromUnit, which derives the two logical masks and ends
 * in UpdateMaskBits, where the words are written. In those words the low byte holds bits common to
 * all teams, and each of the three higher bytes belongs to one team, with one bit per unit type.
 * The static helpers do that bit arithmetic and keep no state.
 */
#include "physics/logic_collider_mask.h"

#include "engine/node.h"
#include "physics/gp_collider.h"

namespace {

// Shifts in unsigned arithmetic: the team bytes reach bit 31.
int32_t Bits(uint32_t u) {
    return static_cast<int32_t>(u);
}

// A left shift whose count is taken modulo 32, as the game's integer shifts do: a team or unit
// type outside its enumeration gives a defined (if meaningless) word instead of undefined
// behaviour.
uint32_t Shl(uint32_t value, int32_t count) {
    // A count of 32 shifts by 0 and a count of -1 by 31.
    return value << (static_cast<uint32_t>(count) & 31u);
}

}  // namespace

LogicColliderMask::~LogicColliderMask() {
    // The delegate holds this object's address, so it must be removed while the source still
    // exists. m_unitObject is the weak reference that tells whether it does; m_unitSeen alone
    // could dangle.
    if (m_subscribed && m_unitObject)
        m_unitSeen->onFilterUpdate.Remove(Delegate<void()>::Bind<&LogicColliderMask::UpdateFromUnit>(this));
}

IFilterSource* LogicColliderMask::liveUnit() const {
    if (unit == nullptr) return nullptr;
    if (unit != m_unitSeen) return unit;  // assigned directly: its owner vouches for it
    return m_unitObject ? unit : nullptr;
}

void LogicColliderMask::Awake() {
    LogicBehaviour::Awake();
    // A collider assigned before Awake is kept. m_collider tracks its lifetime, while
    // m_colliderSeen serves to notice a later reassignment.
    if (gpCollider == nullptr) gpCollider = node().GetComponent<GPCollider>();
    m_collider = gpCollider;
    m_colliderSeen = gpCollider;
    // The search starts at this node and climbs, so the nearest source wins. A unit assigned
    // beforehand skips it.
    for (engine::Node* n = &node(); n != nullptr && unit == nullptr; n = n->parent()) {
        for (const auto& c : n->components()) {
            if (auto* source = dynamic_cast<IFilterSource*>(c.get())) {
                unit = source;
                m_unitSeen = source;
                m_unitObject = c.get();
                break;
            }
        }
    }
    if (unit != nullptr) {
        unit->onFilterUpdate.Add(Delegate<void()>::Bind<&LogicColliderMask::UpdateFromUnit>(this));
        m_subscribed = true;
    }
}

void LogicColliderMask::LogicStart() {
    UpdateFromUnit();
}

// Takes effect on the collider at once. While a live unit is present and custom is off, the next
// UpdateFromUnit replaces the value again.
void LogicColliderMask::set_collisionMask(LogicCollisionMaskBits value) {
    m_collisionMask = value;
    UpdateMaskBits();
}

void LogicColliderMask::set_solveMask(LogicCollisionMaskBits value) {
    m_solveMask = value;
    UpdateMaskBits();
}

void LogicColliderMask::UpdateFromUnit() {
    const IFilterSource* source = liveUnit();
    // With custom set, the masks stay as they were assigned, but the words are still rebuilt below
    // because the team or unit type may have changed.
    if (source != nullptr && !custom) {
        const UnitCollisionValues& v = source->collisionValues();
        const int32_t values[12] = {v.Physics_CollideBorder,
                                    v.Physics_CollideWall,
                                    v.Physics_CollideWallThin,
                                    v.Physics_CollideCliff,
                                    v.Physics_CollideEnemyActor,
                                    v.Physics_CollideEnemyBullet,
                                    v.Physics_CollideEnemySolidBullet,
                                    v.Physics_CollideEnemyBuilding,
                                    v.Physics_CollideFriendlyActor,
                                    v.Physics_CollideFriendlyBullet,
                                    v.Physics_CollideFriendlySolidBullet,
                                    v.Physics_CollideFriendlyBuilding};
        // Must stay in the same order as the values above. The low byte is for terrain, the second
        // for enemies, the third for friends.
        static constexpr int32_t kFlags[12] = {0x1,   0x2,   0x4,     0x8,     0x100,   0x200,
                                               0x400, 0x800, 0x10000, 0x20000, 0x40000, 0x80000};
        int32_t collide = 0, solve = 0;
        for (int i = 0; i < 12; ++i) {
            // A value of 1 sets both masks; a larger one, such as 2, sets the collision mask only;
            // zero or less sets neither.
            if (values[i] > 0) collide |= kFlags[i];
            if (values[i] == 1) solve |= kFlags[i];
        }
        m_collisionMask = static_cast<LogicCollisionMaskBits>(collide);
        m_solveMask = static_cast<LogicCollisionMaskBits>(solve);
    }
    UpdateMaskBits();
}

void LogicColliderMask::UpdateMaskBits() {
    if (gpCollider == nullptr) return;
    // Without this refresh the lifetime test below would look at the previous collider.
    if (gpCollider != m_colliderSeen) {  // assigned after creation
        m_collider = gpCollider;
        m_colliderSeen = gpCollider;
    }
    if (!m_collider) return;
    int32_t category = gpCollider->categoryBits();
    const int32_t t = static_cast<int32_t>(team());
    // Without a live unit the collider keeps the category it already has, and only the masks are
    // written.
    if (liveUnit() != nullptr) category = GetCategoryBits(t, static_cast<int32_t>(unitType()), category);
    gpCollider->SetFilterData(0, category, GetMaskBits(m_collisionMask, t));
    gpCollider->set_solveMaskBits(GetMaskBits(m_solveMask, t));
}

// Only composes a value and stores nothing: wall and enemyActor alone give 0x102. The flag order
// must match the table below.
LogicCollisionMaskBits LogicColliderMask::SetMaskBits(bool border, bool wall, bool wallThin, bool cliff,
                                                      bool enemyActor, bool enemyBullet,
                                                      bool enemySolidBullet, bool enemyBuilding,
                                                      bool friendlyActor, bool friendlyBullet,
                                                      bool friendlySolidBullet, bool friendlyBuilding) const {
    const bool flags[12] = {border,
                            wall,
                            wallThin,
                            cliff,
                            enemyActor,
                            enemyBullet,
                            enemySolidBullet,
                            enemyBuilding,
                            friendlyActor,
                            friendlyBullet,
                            friendlySolidBullet,
                            friendlyBuilding};
    static constexpr int32_t kFlags[12] = {0x1,   0x2,   0x4,     0x8,     0x100,   0x200,
                                           0x400, 0x800, 0x10000, 0x20000, 0x40000, 0x80000};
    int32_t r = 0;
    for (int i = 0; i < 12; ++i) {
        if (flags[i]) r |= kFlags[i];
    }
    return static_cast<LogicCollisionMaskBits>(r);
}

int32_t LogicColliderMask::GetCategoryBits(int32_t team, int32_t unitType, int32_t orgBits) {
    // Team 1 with unit type 2 gives bit 8 + 8 + 2 = 18, so orgBits 0x3 becomes 0x40003. Unit types
    // 0 to 7 stay within their team's byte; the low byte of orgBits is kept and its higher bits
    // are replaced.
    const uint32_t bit = Shl(
        1u, static_cast<int32_t>(8u + 8u * static_cast<uint32_t>(team) + static_cast<uint32_t>(unitType)));
    return Bits((static_cast<uint32_t>(orgBits) & 0xFFu) | bit);
}

// The enemy byte is first copied to all three team bytes, then the own team's byte is overwritten
// with the friendly one. For logicMask 0x10300 and team 1 that gives 0x03030300, then 0x03010300,
// before MASTER_SENSOR is added.
int32_t LogicColliderMask::GetMaskBits(LogicCollisionMaskBits logicMask, int32_t team) {
    const uint32_t m = static_cast<uint32_t>(logicMask);
    // The two occluder bits are dropped even when the logical mask has them set.
    const uint32_t s =
        m & 0xFFu & ~static_cast<uint32_t>(GPFilterData::OCCLUDER | GPFilterData::OCCLUDER_FOG);
    const uint32_t e = (m >> 8) & 0xFFu;
    const uint32_t f = (m >> 16) & 0xFFu;
    uint32_t r = s | e << 8 | e << 16 | e << 24;
    const int32_t shift = static_cast<int32_t>(8u * (static_cast<uint32_t>(team) + 1u));
    r = (r & ~Shl(0xFFu, shift)) | Shl(f, shift);
    return Bits(r | static_cast<uint32_t>(GPFilterData::MASTER_SENSOR));
}

int32_t LogicColliderMask::GetTeamMask(int32_t team) {
    // Team 0 gives 0xFF00 and team 2 gives 0xFF000000.
    return Bits(Shl(0xFF00u, static_cast<int32_t>(8u * static_cast<uint32_t>(team))));
}

int32_t LogicColliderMask::GetUnitTypeMask(int32_t unitType) {
    // Picks the same unit type in all three team bytes: type 2 gives 0x04040400.
    return Bits(Shl(0x01010100u, unitType));
}

int32_t LogicColliderMask::GetHostileTeamMask(int32_t team) {
    // All team bytes except the own one, without the common low byte: team 0 gives 0xFFFF0000.
    return Bits(0xFFFFFF00u & ~static_cast<uint32_t>(GetTeamMask(team)));
}
