// Floor height under a ground-plane point. A scene has at most one provider: a grid of flat and
// ramp areas, or a baked ground mesh. Without a provider the ground is at height 0.
#pragma once

#include <vector>

#include "core/singleton_behaviour.h"
#include "engine/animation_curve.h"
#include "engine/component.h"
#include "engine/mesh.h"
#include "engine/ref.h"
#include "engine/vector2.h"
#include "engine/vector3.h"

class BaseGroundHeightManager : public SingletonBehaviour<BaseGroundHeightManager> {
public:
    ~BaseGroundHeightManager() override {
        if (s_live == this) s_live = nullptr;
    }
    /// The provider created last, while it is alive.
    static BaseGroundHeightManager* live() { return s_live; }
    virtual float GetGroundHeight(engine::Vector3 position) = 0;

protected:
    void Awake() override {
        SingletonBehaviour<BaseGroundHeightManager>::Awake();
        s_live = this;
    }

private:
    static inline BaseGroundHeightManager* s_live = nullptr;
};

class GroundHeight {
public:
    /// The live provider's height at worldPos, 0 without one.
    static float GetGroundHeight(engine::Vector3 worldPos);
    static float GetGroundHeight(const engine::Vector3* worldPos) { return GetGroundHeight(*worldPos); }
    /// worldPos with y replaced by the ground height there.
    static engine::Vector3 GetGroundPosition(engine::Vector3 worldPos);
};

/// An area of the grid, in grid-cell units: start and end are opposite corners, in either order.
class BaseGroundHeightArea : public engine::Component {
public:
    engine::Vector2 start{0.0f, 0.0f};
    engine::Vector2 end{0.0f, 0.0f};

    /// Height at the area's normalized position (0 at start, 1 at end on each axis).
    virtual float GetHeight(engine::Vector2 normalizedPos) = 0;
    /// Authoring-time validation: corners snap to whole cells.
    virtual void OnValidate();
};

class PlaneGroundHeightArea : public BaseGroundHeightArea {
public:
    float height = 0.0f;
    float GetHeight(engine::Vector2) override { return height; }
};

class CurveGroundHeightArea : public BaseGroundHeightArea {
public:
    engine::AnimationCurve curve = engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
    /// Degrees from the grid's x axis toward its z axis: the direction in which the curve input grows.
    float direction = 0.0f;
    /// Heights for curve values 0 and 1.
    engine::Vector2 heightRange{0.0f, 1.0f};
    float GetHeight(engine::Vector2 normalizedPos) override;
};

class GroundHeightManager : public BaseGroundHeightManager {
public:
    engine::Vector2 areaSize{10.0f, 10.0f};
    int gridCountX = 1;
    int gridCountY = 1;
    /// The grid is axis-aligned and unscaled: only the manager's position is removed from a point.
    bool normalizedDirection = false;
    float undefiendHeight = -1000.0f;
    /// gridCountY rows of gridCountX cells; nullptr for a cell without an area.
    std::vector<std::vector<BaseGroundHeightArea*>> areaGrid;

    float GetGroundHeight(engine::Vector3 position) override;
    engine::Vector2 GetGridCoord(engine::Vector2 localPos) const;
    engine::Vector2 GetCoordLocalPosition(engine::Vector2 gridCoord) const;
    /// Builds areaGrid from the active areas of the subtree, later areas winning.
    void GenerateGrid();

protected:
    void Awake() override;
};

class MeshGroundHeight : public BaseGroundHeightManager {
public:
    struct IndexData {
        std::vector<int> list;
        void VisitFields(engine::FieldVisitor& v);
    };

    /// The ground mesh that ReadMesh bakes (authoring time only; lookups read the baked fields).
    engine::Ref<engine::Mesh> mesh;

    float defaultHeight = -1000.0f;
    int gridXCount = 1;
    int gridYCount = 1;
    engine::Vector2 centerOffset{0.0f, 0.0f};
    std::vector<engine::Vector2> coords;
    std::vector<float> heights;
    std::vector<int> indecies;
    std::vector<IndexData> gridIndexSerialization;
    /// gridYCount rows of gridXCount buckets of triangle ids.
    std::vector<std::vector<std::vector<int>>> gridIndex;
    engine::Vector2 gridMin{0.0f, 0.0f};
    engine::Vector2 gridSize{1.0f, 1.0f};
    float avrageIndexCount = 0.0f;
    engine::Vector2 pickingA, pickingB, pickingC;

    void Init();
    /// Authoring command: bakes `mesh` into coords, heights, indecies and the bucket grid (in mesh
    /// coordinates, logging one line per triangle). Refuses, with an ArgumentException and the
    /// provider unchanged, a missing or empty mesh, bucket counts below 1 or a grid too large, and
    /// triangle indices outside the vertices.
    void ReadMesh();
    float GetGroundHeight(engine::Vector3 worldPos) override;
    /// The triangle (position of its first index) under the world point, or -1.
    int GetTriangle(engine::Vector3 worldPos) const;
    float GetHeightInTriangle(int a, int b, int c, engine::Vector2 point);

    static float sign(engine::Vector2 p1, engine::Vector2 p2, engine::Vector2 p3);
    static bool PointInTriangle(engine::Vector2 p, engine::Vector2 a, engine::Vector2 b, engine::Vector2 c);

    void VisitFields(engine::FieldVisitor& v) override;

protected:
    void Awake() override;

private:
    int GetTriangleInternal(engine::Vector2 p) const;
};
