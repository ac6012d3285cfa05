// Settings of a navigation-mesh bake: the agent the mesh is made for and the voxel grid the level is
// rasterised on. The defaults fit the heroes (a 0.5 m collider circle, 1.8 m tall).
#pragma once

namespace engine {

class FieldVisitor;

struct NavMeshBuildSettings {
    /// Radius of the agent: walkable area keeps this far from walls, ledges and obstacles.
    float agentRadius = 0.5f;
    /// Clearance the agent needs above the floor.
    float agentHeight = 1.8f;
    /// Highest step the agent walks up.
    float agentClimb = 0.4f;
    /// Steepest walkable floor, in degrees.
    float agentSlope = 45.0f;
    /// Horizontal size of a voxel; a quarter of the radius keeps the erosion exact (4 cells).
    float cellSize = 0.125f;
    /// Vertical size of a voxel; the height (18 cells) and the climb (4 cells) are whole numbers.
    float cellHeight = 0.1f;
    /// Width of a tile in cells (64 cells = 8 m): a switched obstacle rebuilds only its tiles.
    int tileSize = 64;
    /// Dynamic obstacle pieces the mesh holds at once.
    int maxObstacles = 256;
    /// Half size of the box searched for the nearest mesh point of a query's start and end.
    float queryExtentHorizontal = 2.0f;
    float queryExtentVertical = 4.0f;

    void VisitFields(FieldVisitor& v);
    /// Throws ArgumentException naming the first setting outside its range.
    void Validate() const;
};

}  // namespace engine
