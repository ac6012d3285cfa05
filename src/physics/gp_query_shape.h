// Area queries (box, circle, sector) through the physics world, with a vertical band, and the
// segment ray cast with optional height checks. Both return shared static lists that the next call
// of the same kind clears: callers copy what they keep.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/vector2.h"
#include "engine/vector3.h"
#include "native/plugin/native_types.h"

class GPCollider;
class IVariableTable;

/// An authored value evaluated against a variable table (which may be absent for constants). The
/// variables layer adapts its value sources to this.
template <class T>
using GPValue = std::shared_ptr<const std::function<T(IVariableTable*)>>;

template <class T>
GPValue<T> GPConst(T value) {
    return std::make_shared<const std::function<T(IVariableTable*)>>(
        [value](IVariableTable*) { return value; });
}

enum class GPQueryShapeType : int32_t { Box = 0, Circle = 1, Sector = 2 };

struct GPQueryShape {
    static constexpr int32_t SECTOR_COUNT = 8;

    GPQueryShapeType type;
    GPValue<engine::Vector2> center = GPConst(engine::Vector2(0.0f, 0.0f));
    GPValue<float> sizeX = GPConst(1.0f);
    GPValue<float> sizeY = GPConst(1.0f);
    GPValue<float> radius = GPConst(0.5f);
    GPValue<float> radiusInner = GPConst(0.0f);
    GPValue<float> angle = GPConst(0.0f);
    GPValue<float> angleWidth = GPConst(180.0f);
    GPValue<float> heightCenter = GPConst(0.0f);
    GPValue<float> height = GPConst(1.0f);

    explicit GPQueryShape(GPQueryShapeType shapeType) : type(shapeType) {}

    /// The registered colliders whose fixtures overlap the area placed at position (a 3D game point)
    /// turned by rotation degrees, whose category shares a bit with maskBits, and whose band overlaps
    /// the area's band. The list is shared and cleared by the next query.
    const std::vector<GPCollider*>& Query(engine::Vector3 position, float rotation, int32_t maskBits,
                                          IVariableTable* varTable) const;

    /// Number of arc segments of a sector of the given opening (degrees): 1 to 8.
    static int32_t SectorSegments(float angleWidth);
    /// Fills s_sectorPoint with a sector's plane points (native order) and returns their count, or 0
    /// for a sector of no width.
    static int32_t BuildSector(float radius, float angleDegrees, float angleWidth, engine::Vector2 center);

    static inline std::vector<GPCollider*> s_colliderResult;
    static inline float s_areaHeightCenter = 0.0f;
    static inline float s_areaHeight = 0.0f;
    static inline NativeVec2 s_sectorPoint[10] = {};

private:
    NpShape* CreateShape(IVariableTable* varTable) const;
};

struct GPRaycastHit {
    GPCollider* collider = nullptr;
    /// y is the ray's height at the hit.
    engine::Vector3 point;
    engine::Vector3 normal;
    float fraction = 0.0f;
};

class GPRaycast {
public:
    /// Per accepted hit: -1 ignore it and go on, 0 stop, a fraction clip the ray there, 1 go on.
    using RaycastCallbackDelegate = std::function<float(GPCollider* collider, engine::Vector2 point,
                                                        engine::Vector2 normal, float fraction)>;

    /// Colliders hit along origin -> point whose category shares a bit with maskbits and, with
    /// checkHeight, whose band holds the ray's height there. Neither list is sorted. A cast started
    /// from inside a callback clears and refills both lists; the outer cast then goes on with its
    /// own arguments.
    static const std::vector<GPCollider*>& Raycast(engine::Vector3 origin, engine::Vector3 point,
                                                   int32_t maskbits, RaycastCallbackDelegate raycastCallback,
                                                   bool checkHeight);

    /// Whether the segment meets a collider of the mask (and, with checkHeight, at its band) that
    /// acceptCallback accepts by answering 0. The colliders are offered in no particular order and
    /// the segment is never clipped: for questions whose answer does not depend on the order of the
    /// hits, such as whether a view is blocked. The lists hold what was offered, in that order.
    /// The callback is not copied: the caller keeps it alive through the call (a temporary does).
    static bool AnyHit(engine::Vector3 origin, engine::Vector3 point, int32_t maskbits,
                       const RaycastCallbackDelegate& acceptCallback, bool checkHeight);

    static inline std::vector<GPRaycastHit> raycastHits;
    static inline std::vector<GPCollider*> s_raycastResult;
    static inline int32_t s_maskBits = 0;
    /// The callback of the cast in progress (nullptr when it has none or no cast runs). It points at
    /// the caller's callback, which the cast keeps alive, so a cast started from inside a callback
    /// cannot free the callback that is running.
    static inline const RaycastCallbackDelegate* s_callback = nullptr;
    static inline engine::Vector3 s_startPoint;
    static inline engine::Vector3 s_endPoint;
    static inline bool s_checkHeight = false;
};
