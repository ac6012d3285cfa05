#include "physics/gp_query_shape.h"

#include <cmath>

#include "engine/log.h"
#include "math/vector_ext_game.h"
#include "native/plugin/native_box2d.h"
#include "physics/gp_body.h"
#include "physics/gp_collider.h"
#include "physics/gp_world.h"
#include "physics/query_shape_cache.h"

namespace {

constexpr float kDeg2Rad = 0.017453292f;

// Ray casts in progress (more than one when a cast starts from inside a callback).
int g_castDepth = 0;

template <class T>
T Eval(const GPValue<T>& v, IVariableTable* table, T fallback) {
    return v ? (*v)(table) : fallback;
}

bool QueryCallback(NpFixture*, int32_t userData) {
    GPWorld* world = GPWorld::live();
    GPCollider* c = world != nullptr ? world->FindCollider(userData) : nullptr;
    if (c == nullptr || c->body == nullptr) return true;
    if (GPWorld::TestColliderHeight(c->body->height() + c->heightCenter(), GPQueryShape::s_areaHeightCenter,
                                    c->height(), GPQueryShape::s_areaHeight))
        GPQueryShape::s_colliderResult.push_back(c);
    return true;
}

float RaycastCallback(NpFixture*, int32_t userData, NativeVec2 p, NativeVec2 n, float f) {
    GPWorld* world = GPWorld::live();
    GPCollider* c = world != nullptr ? world->FindCollider(userData) : nullptr;
    if (c == nullptr) return -1.0f;
    if ((c->categoryBits() & GPRaycast::s_maskBits) == 0) return -1.0f;
    const float h = GPRaycast::s_startPoint.y + (GPRaycast::s_endPoint.y - GPRaycast::s_startPoint.y) * f;
    if (GPRaycast::s_checkHeight) {
        const float base = (c->body != nullptr ? c->body->height() : 0.0f) + c->heightCenter();
        if (h < base - 0.5f * c->height() || h > base + 0.5f * c->height()) return -1.0f;
    }
    GPRaycast::s_raycastResult.push_back(c);
    GPRaycast::raycastHits.push_back(GPRaycastHit{c, {p.y, h, p.x}, {n.y, 0.0f, n.x}, f});
    if (GPRaycast::s_callback != nullptr) return (*GPRaycast::s_callback)(c, {p.y, p.x}, {n.y, n.x}, f);
    return f;
}

// Nearest integer, an exact half to the even neighbour.
int RoundHalfEven(float v) {
    const float r = std::nearbyint(v);  // the default rounding mode is to nearest, ties to even
    return static_cast<int>(r);
}

}  // namespace

int32_t GPQueryShape::SectorSegments(float angleWidth) {
    const float w = angleWidth < 0.0f ? 0.0f : (angleWidth > 180.0f ? 180.0f : angleWidth);
    int n = RoundHalfEven(w / 180.0f * static_cast<float>(SECTOR_COUNT));
    return n < 1 ? 1 : (n > SECTOR_COUNT ? SECTOR_COUNT : n);
}

int32_t GPQueryShape::BuildSector(float r, float a, float angleWidth, engine::Vector2 c) {
    const float w = angleWidth < 0.0f ? 0.0f : (angleWidth > 180.0f ? 180.0f : angleWidth);
    if (!(w > 0.0f) || !(r > 0.0f)) return 0;  // no area: an empty result, never a degenerate polygon
    const int n = SectorSegments(w);
    const NativeVec2 apex{c.y, c.x};
    for (int i = 0; i <= n; ++i) {
        const float theta = a + ((w / static_cast<float>(n)) * static_cast<float>(i) - w * 0.5f);
        const engine::Vector2 d = VectorExt::Vector2ForAngleGame(theta);
        s_sectorPoint[i] = NativeVec2{apex.x + r * d.x, apex.y + r * d.y};
    }
    s_sectorPoint[n + 1] = apex;
    return n + 2;
}

NpShape* GPQueryShape::CreateShape(IVariableTable* varTable) const {
    // Values are read in the order the shape takes them (a value source may draw from the logic
    // random generator, whose draw order is part of the lockstep contract).
    switch (type) {
        case GPQueryShapeType::Circle: {
            const float r = Eval(radius, varTable, 0.5f);
            const engine::Vector2 c = Eval(center, varTable, engine::Vector2(0.0f, 0.0f));
            const QueryShapeKey key{type, {r, c.y, c.x}};
            return query_shape_cache::Find(key, [&] { return ::CreateCircleShape(r, NativeVec2{c.y, c.x}); });
        }
        case GPQueryShapeType::Sector: {
            const float r = Eval(radius, varTable, 0.5f);
            const float a = Eval(angle, varTable, 0.0f);
            const float w = Eval(angleWidth, varTable, 180.0f);
            const engine::Vector2 c = Eval(center, varTable, engine::Vector2(0.0f, 0.0f));
            const int32_t count = BuildSector(r, a, w, c);
            if (count == 0) return nullptr;
            const QueryShapeKey key{type, {r, a, w, c.x, c.y}};
            return query_shape_cache::Find(key, [&] { return ::CreatePolygonShape(s_sectorPoint, count); });
        }
        default: {
            const float halfX = Eval(sizeY, varTable, 1.0f) * 0.5f;
            const float halfY = Eval(sizeX, varTable, 1.0f) * 0.5f;
            const engine::Vector2 c = Eval(center, varTable, engine::Vector2(0.0f, 0.0f));
            const float a = Eval(angle, varTable, 0.0f) * kDeg2Rad;
            const QueryShapeKey key{GPQueryShapeType::Box, {halfX, halfY, c.y, c.x, a}};
            return query_shape_cache::Find(key, [&] {
                return ::CreateBoxShape(halfX, halfY, NativeVec2{c.y, c.x}, a);
            });
        }
    }
}

const std::vector<GPCollider*>& GPQueryShape::Query(engine::Vector3 position, float rotation,
                                                    int32_t maskBits, IVariableTable* varTable) const {
    s_colliderResult.clear();
    const float h = Eval(height, varTable, 1.0f);
    const float hc = Eval(heightCenter, varTable, 0.0f);
    s_areaHeightCenter = position.y + hc;
    s_areaHeight = h;
    GPWorld* world = GPWorld::live();
    if (world == nullptr || world->worldPtr == nullptr) {
        engine::Debug::LogError("Test Shape without world inited");
        return s_colliderResult;
    }
    // The shape belongs to the cache: it outlives this query (and any query started from inside it).
    NpShape* shape = CreateShape(varTable);
    if (shape == nullptr) return s_colliderResult;
    ::QueryShape(world->worldPtr, shape, 0, NativeVec2{position.z, position.x}, rotation * kDeg2Rad, maskBits,
                 QueryCallback);
    return s_colliderResult;
}

namespace {

// Runs cast(world, a, b) with the cast's arguments in force. A cast started from inside a callback of
// another one puts the outer cast's arguments back when it returns; the outermost cast leaves its own
// (but no callback: it dies with the call). A zero-length segment or a missing world casts nothing.
template <class Cast>
void CastWithArguments(engine::Vector3 origin, engine::Vector3 point, int32_t maskbits,
                       const GPRaycast::RaycastCallbackDelegate& raycastCallback, bool checkHeight,
                       Cast&& cast) {
    struct Arguments {
        int32_t maskBits;
        const GPRaycast::RaycastCallbackDelegate* callback;
        engine::Vector3 start, end;
        bool checkHeight;
    };
    struct Restore {
        Arguments outer;
        bool nested;
        ~Restore() {
            --g_castDepth;
            if (!nested) {
                GPRaycast::s_callback = nullptr;
                return;
            }
            GPRaycast::s_maskBits = outer.maskBits;
            GPRaycast::s_callback = outer.callback;
            GPRaycast::s_startPoint = outer.start;
            GPRaycast::s_endPoint = outer.end;
            GPRaycast::s_checkHeight = outer.checkHeight;
        }
    } restore{{GPRaycast::s_maskBits, GPRaycast::s_callback, GPRaycast::s_startPoint, GPRaycast::s_endPoint,
               GPRaycast::s_checkHeight},
              g_castDepth > 0};
    ++g_castDepth;
    GPRaycast::s_maskBits = maskbits;
    GPRaycast::s_callback = raycastCallback ? &raycastCallback : nullptr;
    GPRaycast::s_startPoint = origin;
    GPRaycast::s_endPoint = point;
    GPRaycast::s_checkHeight = checkHeight;
    GPRaycast::s_raycastResult.clear();
    GPRaycast::raycastHits.clear();
    const NativeVec2 a{origin.z, origin.x}, b{point.z, point.x};
    const float dx = b.x - a.x, dy = b.y - a.y;
    if (dx * dx + dy * dy < 1e-10f) return;
    GPWorld* world = GPWorld::live();
    if (world == nullptr || world->worldPtr == nullptr) {
        engine::Debug::LogError("Raycast without world inited");
        return;
    }
    cast(world->worldPtr, a, b);
}

}  // namespace

const std::vector<GPCollider*>& GPRaycast::Raycast(engine::Vector3 origin, engine::Vector3 point,
                                                   int32_t maskbits, RaycastCallbackDelegate raycastCallback,
                                                   bool checkHeight) {
    CastWithArguments(origin, point, maskbits, raycastCallback, checkHeight,
                      [maskbits](NpWorld* world, NativeVec2 a, NativeVec2 b) {
                          // The plug-in leaves out the fixtures outside the mask before testing their
                          // shapes; the callback's own mask test stays for the collider's side of it.
                          ::RayCastMasked(world, a, b, maskbits, RaycastCallback);
                      });
    return s_raycastResult;
}

bool GPRaycast::AnyHit(engine::Vector3 origin, engine::Vector3 point, int32_t maskbits,
                       const RaycastCallbackDelegate& acceptCallback, bool checkHeight) {
    bool met = false;
    CastWithArguments(origin, point, maskbits, acceptCallback, checkHeight,
                      [maskbits, &met](NpWorld* world, NativeVec2 a, NativeVec2 b) {
                          met = ::RayCastAny(world, a, b, maskbits, RaycastCallback);
                      });
    return met;
}
