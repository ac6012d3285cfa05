// Debug drawing of a world through the host's vertex callbacks.
#include "native/plugin/detail/plugin_state.h"

namespace {

struct CallbackDraw : b2Draw {
    NpDrawBeginCallback begin = nullptr;
    NpDrawEndCallback end = nullptr;
    NpDrawVertexCallback vertex = nullptr;
    NpDrawColorCallback color = nullptr;
    NpWorld* world = nullptr;  // the world being drawn; set on the drawing's own copy

    bool ready() const { return begin && end && vertex && color; }
    // After a release from a callback no vertex is sent; a primitive already begun still ends.
    void V(const b2Vec2& p) {
        if (!world->dying) vertex(p.x, p.y, 0.0f);
    }

    void Outline(const b2Vec2* v, int32 n, const b2Color& c) {
        if (world->dying) return;  // released by an earlier callback: draw nothing more
        begin(NP_DRAW_LINES);
        color(c.r, c.g, c.b, c.a);
        for (int32 i = 0; i < n; ++i) {
            V(v[i]);
            V(v[(i + 1) % n]);
        }
        end();
    }
    void Fan(const b2Vec2* v, int32 n, const b2Color& c) {
        if (world->dying) return;
        begin(NP_DRAW_TRIANGLES);
        color(0.5f * c.r, 0.5f * c.g, 0.5f * c.b, 0.5f);
        for (int32 i = 1; i + 1 < n; ++i) {
            V(v[0]);
            V(v[i]);
            V(v[i + 1]);
        }
        end();
    }
    static int32 Ring(const b2Vec2& center, float radius, b2Vec2* out) {
        constexpr int32 kSegments = 16;
        for (int32 i = 0; i < kSegments; ++i) {
            const float a = 6.28318548f * static_cast<float>(i) / kSegments;
            out[i] = center + radius * b2Vec2(CppCos(a), CppSin(a));
        }
        return kSegments;
    }

    void DrawPolygon(const b2Vec2* v, int32 n, const b2Color& c) override { Outline(v, n, c); }
    void DrawSolidPolygon(const b2Vec2* v, int32 n, const b2Color& c) override {
        Fan(v, n, c);
        Outline(v, n, c);
    }
    void DrawCircle(const b2Vec2& center, float radius, const b2Color& c) override {
        b2Vec2 ring[16];
        Outline(ring, Ring(center, radius, ring), c);
    }
    void DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2& axis, const b2Color& c) override {
        b2Vec2 ring[16];
        const int32 n = Ring(center, radius, ring);
        Fan(ring, n, c);
        Outline(ring, n, c);
        DrawSegment(center, center + radius * axis, c);
    }
    void DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& c) override {
        if (world->dying) return;
        begin(NP_DRAW_LINES);
        color(c.r, c.g, c.b, c.a);
        V(p1);
        V(p2);
        end();
    }
    void DrawTransform(const b2Transform& xf) override {
        constexpr float kAxis = 0.4f;
        DrawSegment(xf.p, xf.p + kAxis * xf.q.GetXAxis(), b2Color(1.0f, 0.0f, 0.0f));
        DrawSegment(xf.p, xf.p + kAxis * xf.q.GetYAxis(), b2Color(0.0f, 1.0f, 0.0f));
    }
    void DrawPoint(const b2Vec2& p, float size, const b2Color& c) override {
        const float h = 0.01f * size;
        DrawSegment(p - b2Vec2(h, 0.0f), p + b2Vec2(h, 0.0f), c);
        DrawSegment(p - b2Vec2(0.0f, h), p + b2Vec2(0.0f, h), c);
    }
};

CallbackDraw g_draw;

// Hands a drawer to a world for one drawing; the world never keeps it past the scope.
struct DrawScope {
    DrawScope(b2World* w, b2Draw* draw) : world(w) { world->SetDebugDraw(draw); }
    ~DrawScope() { world->SetDebugDraw(nullptr); }
    DrawScope(const DrawScope&) = delete;
    DrawScope& operator=(const DrawScope&) = delete;
    b2World* world;
};

}  // namespace

extern "C" {

void InitDebugDraw(uint32_t flags, NpDrawBeginCallback begin, NpDrawEndCallback end,
                   NpDrawVertexCallback vertex, NpDrawColorCallback color,
                   NpDrawTextCallback /*text: not drawn*/) {
    g_draw.SetFlags(flags);
    g_draw.begin = begin;
    g_draw.end = end;
    g_draw.vertex = vertex;
    g_draw.color = color;
}

void DrawDebugData(NpWorld* world) {
    if (world == nullptr || !g_draw.ready()) return;
    np::GuardVoid("DrawDebugData", [&] {
        if (world->dying) return;
        // The drawing keeps the callbacks it started with, whatever a callback registers meanwhile;
        // changes to the world made from a callback wait until Box2D has walked it.
        CallbackDraw draw = g_draw;
        draw.world = world;
        {
            np::BusyScope busy(world);
            DrawScope scope(&world->world, &draw);
            world->world.DebugDraw();
        }
        np::Settle(world);
    });
}

}  // extern "C"
