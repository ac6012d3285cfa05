/*
 * Turns a navigation JSON document into floors made of triangles and obstacles made of footprints
 * or cylinders, and checks such data when code built it. Text passes through ParseJson to a
 * LevelReader, which walks down from the root with a JsonPath beside each value, so a DataError
 * can point at the exact spot. Shapes are reduced while they are read: box and polygon floors
 * become triangles, box obstacles become a footprint with a height span. ValidateNavLevel applies
 * matching checks to the finished structures. Both stop at the first error.
 */
#include "engine/nav/nav_level.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/data_error.h"
#include "engine/json_parse.h"
#include "engine/json_path.h"
#include "engine/log.h"
#include "engine/nav/detail/nav_geometry.h"

namespace engine {

namespace {

using nlohmann::json;

// Signed, unsigned and floating-point values are separate types in the library; all three fall to
// the default and read as "a number".
const char* KindName(const json& v) {
    switch (v.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return "a boolean";
        case json::value_t::string:
            return "a string";
        case json::value_t::array:
            return "a list";
        case json::value_t::object:
            return "an object";
        case json::value_t::binary:
            return "binary data";
        case json::value_t::discarded:
            return "nothing";
        default:
            return "a number";
    }
}

// Reads one navigation file; every failure names the file and the JSON path of the value.
class LevelReader {
public:
    explicit LevelReader(std::string file) : file_(std::move(file)) {}

    // The root must pass Object before the key lookups, and the format is settled before the
    // floors, so a file of another format fails on its format and not on a floor it writes
    // differently.
    NavLevelData Read(const json& root) {
        const JsonPath top;
        Object(root, top);
        Keys(root, top, {"format", "floors", "obstacles"});
        const json& format = Member(root, top, "format");
        // A value that is no integer gives an empty optional, which compares unequal to 1, so a
        // wrong kind and a wrong version end in the same message.
        if (JsonInteger(format) != std::optional<std::int64_t>(1))
            Fail(top.Key("format"), "unsupported format " + JsonExcerpt(format) + " (expected 1)");

        NavLevelData level;
        // ValidateNavLevel reports errors under this name, so later failures still point to the
        // same file.
        level.name = file_;
        const JsonPath floorsPath = top.Key("floors");
        const json& floors = Member(root, top, "floors");
        List(floors, floorsPath);
        if (floors.empty()) Fail(floorsPath, "a level needs at least one walkable floor");
        for (std::size_t i = 0; i < floors.size(); ++i)
            level.floors.push_back(Floor(floors[i], floorsPath.Index(i)));

        // A missing list and an empty one both leave the level without obstacles. An explicit null
        // counts as present and fails in List.
        if (auto it = root.find("obstacles"); it != root.end()) {
            const JsonPath obstaclesPath = top.Key("obstacles");
            List(*it, obstaclesPath);
            for (std::size_t i = 0; i < it->size(); ++i)
                level.obstacles.push_back(Obstacle((*it)[i], obstaclesPath.Index(i)));
        }
        return level;
    }

private:
    // The callers depend on this never returning: Index dereferences its optional right after a
    // failed test would have thrown, and CheckFootprint has no breaks between its failing cases.
    [[noreturn]] void Fail(const JsonPath& path, const std::string& message) const {
        throw DataError(file_, path, message);
    }

    void Object(const json& v, const JsonPath& path) const {
        if (!v.is_object()) Fail(path, std::string("expected an object, got ") + KindName(v));
    }
    void List(const json& v, const JsonPath& path) const {
        if (!v.is_array()) Fail(path, std::string("expected a list, got ") + KindName(v));
    }
    // Returns a reference into the parsed document, so nothing is copied and the result lives only
    // as long as the document. Check the value with Object first: find on another kind gives the
    // end, and the message would wrongly report a missing field.
    const json& Member(const json& object, const JsonPath& path, const char* key) const {
        auto it = object.find(key);
        if (it == object.end()) Fail(path, std::string("missing field \"") + key + "\"");
        return *it;
    }
    // Only warns, so reading goes on. A misspelled optional key such as "yaww" therefore leaves
    // the yaw at its default of 0, and this warning is the only sign of it.
    void Keys(const json& object, const JsonPath& path, std::initializer_list<const char*> known) const {
        for (auto it = object.begin(); it != object.end(); ++it) {
            bool isKnown = false;
            for (const char* k : known) isKnown = isKnown || it.key() == k;
            if (!isKnown)
                Debug::LogWarning(
                    LocatedText(file_, path.Key(it.key()).ToString(), "unknown field '" + it.key() + "'"));
        }
    }

    float Number(const json& v, const JsonPath& path) const {
        if (!v.is_number()) Fail(path, std::string("expected a number, got ") + KindName(v));
        const double d = v.get<double>();
        // The range is tested on the double, before narrowing, because converting a value beyond
        // the float range is undefined. 1e39 is a finite double but exceeds the float maximum of
        // about 3.4e38, so it is rejected here.
        if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
            Fail(path, "number " + JsonExcerpt(v) + " is not a finite float");
        return static_cast<float>(d);
    }
    float Positive(const json& object, const JsonPath& path, const char* key) const {
        const float value = Number(Member(object, path, key), path.Key(key));
        // Tests the narrowed float, not the JSON number: 1e-60 becomes 0 as a float and is
        // rejected too.
        if (!(value > 0.0f)) Fail(path.Key(key), std::string(key) + " must be greater than 0");
        return value;
    }
    // The fallback stands in only for an absent key; a present value of the wrong kind, null
    // included, is an error.
    float OptionalNumber(const json& object, const JsonPath& path, const char* key, float fallback) const {
        auto it = object.find(key);
        return it == object.end() ? fallback : Number(*it, path.Key(key));
    }
    std::string OptionalName(const json& object, const JsonPath& path) const {
        auto it = object.find("name");
        if (it == object.end()) return {};
        if (!it->is_string()) Fail(path.Key("name"), std::string("expected a string, got ") + KindName(*it));
        return it->get<std::string>();
    }
    Vector3 Vec3(const json& v, const JsonPath& path) const {
        if (!v.is_array() || v.size() != 3) Fail(path, "expected a point [x, y, z], got " + JsonExcerpt(v));
        return {Number(v[0], path.Index(0)), Number(v[1], path.Index(1)), Number(v[2], path.Index(2))};
    }
    // The second number is a world z but is stored in the y of the Vector2. Footprints keep this
    // convention throughout.
    Vector2 Vec2(const json& v, const JsonPath& path) const {
        if (!v.is_array() || v.size() != 2) Fail(path, "expected a point [x, z], got " + JsonExcerpt(v));
        return {Number(v[0], path.Index(0)), Number(v[1], path.Index(1))};
    }
    int Index(const json& v, const JsonPath& path, std::size_t vertexCount) const {
        const auto index = JsonInteger(v);
        if (!index) Fail(path, "expected a vertex index, got " + JsonExcerpt(v));
        // The sign is tested first, so the cast to unsigned only sees values from 0 up. With 4
        // vertices the valid indices are 0 to 3.
        if (*index < 0 || static_cast<std::uint64_t>(*index) >= vertexCount)
            Fail(path, "vertex index " + std::to_string(*index) + " is out of range (the floor has " +
                           std::to_string(vertexCount) + " vertices)");
        return static_cast<int>(*index);
    }

    // A convex footprint of at least three points with an area.
    void CheckFootprint(const std::vector<Vector2>& points, const JsonPath& path) const {
        // Both count limits come before the convexity test, so a wrong number of points gets its
        // own message instead of a verdict on the shape.
        if (points.size() < 3) Fail(path, "a polygon needs at least 3 points");
        if (points.size() > navdetail::kMaxFootprintPoints)
            Fail(path, "a polygon has at most " + std::to_string(navdetail::kMaxFootprintPoints) + " points");
        switch (navdetail::CheckConvex(points)) {
            case navdetail::Convexity::Convex:
                return;
            case navdetail::Convexity::Degenerate:
                Fail(path, "the polygon has no area");
            case navdetail::Convexity::Concave:
                Fail(path, "the polygon is not convex (split it into convex parts, or use a triangle mesh)");
        }
    }

    NavFloor Floor(const json& v, const JsonPath& path) const {
        Object(v, path);
        Keys(v, path, {"name", "box", "polygon", "vertices", "triangles"});
        NavFloor floor;
        floor.name = OptionalName(v, path);
        // "vertices" and "triangles" count as one form, even when only one of them is there; the
        // missing partner is then reported by Member in the mesh branch. A box with stray
        // "triangles" counts as 2 and fails here.
        const int forms = static_cast<int>(v.contains("box")) + static_cast<int>(v.contains("polygon")) +
                          static_cast<int>(v.contains("vertices") || v.contains("triangles"));
        if (forms != 1)
            Fail(path, "a floor is one of \"box\", \"polygon\" or \"vertices\" with \"triangles\"");

        if (auto it = v.find("box"); it != v.end()) {
            const JsonPath boxPath = path.Key("box");
            Object(*it, boxPath);
            Keys(*it, boxPath, {"center", "size", "yaw"});
            const Vector3 center = Vec3(Member(*it, boxPath, "center"), boxPath.Key("center"));
            const Vector2 size = Vec2(Member(*it, boxPath, "size"), boxPath.Key("size"));
            if (!(size.x > 0.0f && size.y > 0.0f))
                Fail(boxPath.Key("size"), "a floor box needs a size above 0");
            const float yaw = OptionalNumber(*it, boxPath, "yaw", 0.0f);
            // The corners come back as (x, z), so c.y goes into the vertex's z. All of them take
            // the height of the centre, which makes a box floor level even when it is turned.
            for (const Vector2& c : navdetail::BoxCorners(Vector2(center.x, center.z), size, yaw))
                floor.vertices.emplace_back(c.x, center.y, c.y);
            // Two triangles that share the diagonal from corner 0 to corner 2 cover the rectangle.
            floor.triangles = {{0, 1, 2}, {0, 2, 3}};
        } else if (auto it = v.find("polygon"); it != v.end()) {
            const JsonPath polyPath = path.Key("polygon");
            List(*it, polyPath);
            std::vector<Vector2> footprint;
            for (std::size_t i = 0; i < it->size(); ++i) {
                // Each point keeps its own height, so a polygon floor may slope. Only its (x, z)
                // projection goes into the footprint that is tested for convexity.
                floor.vertices.push_back(Vec3((*it)[i], polyPath.Index(i)));
                footprint.emplace_back(floor.vertices.back().x, floor.vertices.back().z);
            }
            CheckFootprint(footprint, polyPath);
            // A fan around vertex 0 covers the polygon exactly only when it is convex, which is
            // why CheckFootprint runs first. Five points give {0,1,2}, {0,2,3} and {0,3,4}.
            for (int i = 1; i + 1 < static_cast<int>(floor.vertices.size()); ++i)
                floor.triangles.push_back({0, i, i + 1});
        } else {
            const JsonPath vertsPath = path.Key("vertices");
            const json& verts = Member(v, path, "vertices");
            List(verts, vertsPath);
            // The vertices are read in full before the triangles, since each triangle index is
            // checked against their count.
            if (verts.size() < 3) Fail(vertsPath, "a floor mesh needs at least 3 vertices");
            for (std::size_t i = 0; i < verts.size(); ++i)
                floor.vertices.push_back(Vec3(verts[i], vertsPath.Index(i)));
            const JsonPath trisPath = path.Key("triangles");
            const json& tris = Member(v, path, "triangles");
            List(tris, trisPath);
            if (tris.empty()) Fail(trisPath, "a floor mesh needs at least one triangle");
            for (std::size_t i = 0; i < tris.size(); ++i) {
                const JsonPath triPath = trisPath.Index(i);
                if (!tris[i].is_array() || tris[i].size() != 3)
                    Fail(triPath,
                         "expected a triangle [a, b, c] of vertex indices, got " + JsonExcerpt(tris[i]));
                std::array<int, 3> t{};
                for (std::size_t k = 0; k < 3; ++k) t[k] = Index(tris[i][k], triPath.Index(k), verts.size());
                floor.triangles.push_back(t);
            }
        }
        return floor;
    }

    // Boxes and polygons both end as a footprint with the default Polygon shape; only a cylinder
    // sets the shape and keeps a centre and a radius.
    NavStaticObstacle Obstacle(const json& v, const JsonPath& path) const {
        Object(v, path);
        Keys(v, path, {"name", "box", "polygon", "bottom", "top", "cylinder"});
        NavStaticObstacle obstacle;
        obstacle.name = OptionalName(v, path);
        const int forms = static_cast<int>(v.contains("box")) + static_cast<int>(v.contains("polygon")) +
                          static_cast<int>(v.contains("cylinder"));
        if (forms != 1) Fail(path, "an obstacle is one of \"box\", \"polygon\" or \"cylinder\"");
        // Keys accepts these two names for every obstacle, so without this test a "top" beside a
        // box would be ignored without a word.
        if ((v.contains("bottom") || v.contains("top")) && !v.contains("polygon"))
            Fail(path,
                 "\"bottom\" and \"top\" belong to a polygon obstacle; a box or cylinder has its centre and "
                 "size");

        if (auto it = v.find("box"); it != v.end()) {
            const JsonPath boxPath = path.Key("box");
            Object(*it, boxPath);
            Keys(*it, boxPath, {"center", "size", "yaw"});
            const Vector3 center = Vec3(Member(*it, boxPath, "center"), boxPath.Key("center"));
            const Vector3 size = Vec3(Member(*it, boxPath, "size"), boxPath.Key("size"));
            if (!(size.x > 0.0f && size.y > 0.0f && size.z > 0.0f))
                Fail(boxPath.Key("size"), "an obstacle box needs a size above 0 on every axis");
            const float yaw = OptionalNumber(*it, boxPath, "yaw", 0.0f);
            const auto corners =
                navdetail::BoxCorners(Vector2(center.x, center.z), Vector2(size.x, size.z), yaw);
            obstacle.footprint.assign(corners.begin(), corners.end());
            // The centre is the middle of the box, not its base: a centre height of 1 with a size
            // of 4 spans from -1 to 3.
            obstacle.bottom = center.y - size.y * 0.5f;
            obstacle.top = center.y + size.y * 0.5f;
        } else if (auto it = v.find("polygon"); it != v.end()) {
            const JsonPath polyPath = path.Key("polygon");
            List(*it, polyPath);
            for (std::size_t i = 0; i < it->size(); ++i)
                obstacle.footprint.push_back(Vec2((*it)[i], polyPath.Index(i)));
            CheckFootprint(obstacle.footprint, polyPath);
            // Both heights are required here, because a list of (x, z) points says nothing about
            // how tall the obstacle is.
            obstacle.bottom = Number(Member(v, path, "bottom"), path.Key("bottom"));
            obstacle.top = Number(Member(v, path, "top"), path.Key("top"));
            if (!(obstacle.top > obstacle.bottom)) Fail(path.Key("top"), "top must lie above bottom");
        } else {
            const JsonPath cylPath = path.Key("cylinder");
            // Indexing a const json with an absent key is undefined. The key is certain to exist
            // here: exactly one form is present, and the branches above have ruled out the other
            // two.
            const json& cyl = v["cylinder"];
            Object(cyl, cylPath);
            Keys(cyl, cylPath, {"center", "radius", "height"});
            const Vector3 center = Vec3(Member(cyl, cylPath, "center"), cylPath.Key("center"));
            obstacle.shape = NavStaticObstacle::Shape::Cylinder;
            obstacle.center = Vector2(center.x, center.z);
            obstacle.radius = Positive(cyl, cylPath, "radius");
            const float height = Positive(cyl, cylPath, "height");
            // As with a box, the centre lies halfway up, so half of the height goes below it and
            // half above.
            obstacle.bottom = center.y - height * 0.5f;
            obstacle.top = center.y + height * 0.5f;
        }
        return obstacle;
    }

    std::string file_;
};

// These overloads serve ValidateNavLevel, since data built in code can carry NaN or infinity,
// which Number already turns away when a file is read.
bool Finite(float v) {
    return std::isfinite(v);
}
bool Finite(Vector2 v) {
    return Finite(v.x) && Finite(v.y);
}
bool Finite(Vector3 v) {
    return Finite(v.x) && Finite(v.y) && Finite(v.z);
}

}  // namespace

// The reader lives for this one call and keeps only the file name; the returned level holds no
// reference to the JSON.
NavLevelData ParseNavLevel(const nlohmann::json& root, const std::string& file) {
    return LevelReader(file).Read(root);
}

NavLevelData ParseNavLevelText(std::string_view text, const std::string& file) {
    // The name is passed twice so that syntax errors and wrong values are both reported against
    // the same file.
    return ParseNavLevel(ParseJson(text, file), file);
}

// Works on the reduced structures, so its paths name struct members such as "footprint", which a
// file has no field for. Nothing in the level is changed.
void ValidateNavLevel(const NavLevelData& level) {
    const JsonPath top;
    auto fail = [&](const JsonPath& path, const std::string& message) {
        throw DataError(level.name, path, message);
    };
    const JsonPath floorsPath = top.Key("floors");
    if (level.floors.empty()) fail(floorsPath, "a level needs at least one walkable floor");
    for (std::size_t i = 0; i < level.floors.size(); ++i) {
        const NavFloor& floor = level.floors[i];
        const JsonPath path = floorsPath.Index(i);
        if (floor.triangles.empty()) fail(path.Key("triangles"), "a floor needs at least one triangle");
        // Every vertex is tested, including those no triangle uses.
        for (std::size_t k = 0; k < floor.vertices.size(); ++k)
            if (!Finite(floor.vertices[k]))
                fail(path.Key("vertices").Index(k), "the vertex is not a finite point");
        for (std::size_t t = 0; t < floor.triangles.size(); ++t)
            for (std::size_t k = 0; k < 3; ++k) {
                const int index = floor.triangles[t][k];
                if (index < 0 || static_cast<std::size_t>(index) >= floor.vertices.size())
                    fail(path.Key("triangles").Index(t).Index(k),
                         "vertex index " + std::to_string(index) + " is out of range (the floor has " +
                             std::to_string(floor.vertices.size()) + " vertices)");
            }
    }
    const JsonPath obstaclesPath = top.Key("obstacles");
    for (std::size_t i = 0; i < level.obstacles.size(); ++i) {
        const NavStaticObstacle& o = level.obstacles[i];
        const JsonPath path = obstaclesPath.Index(i);
        // Finiteness needs its own test: an infinite top would pass the comparison with any finite
        // bottom.
        if (!Finite(o.bottom) || !Finite(o.top) || !(o.top > o.bottom))
            fail(path.Key("top"), "top and bottom must be finite, top above bottom");
        if (o.shape == NavStaticObstacle::Shape::Cylinder) {
            if (!Finite(o.center)) fail(path.Key("center"), "the centre is not a finite point");
            if (!(Finite(o.radius) && o.radius > 0.0f))
                fail(path.Key("radius"), "radius must be greater than 0");
            // A cylinder is described by its centre and radius alone, so its footprint is not
            // looked at and may stay empty.
            continue;
        }
        // Finite points and a valid count are established first, so CheckConvex never has to judge
        // NaN coordinates or too few points.
        for (std::size_t k = 0; k < o.footprint.size(); ++k)
            if (!Finite(o.footprint[k])) fail(path.Key("footprint").Index(k), "the point is not finite");
        if (o.footprint.size() < 3 || o.footprint.size() > navdetail::kMaxFootprintPoints)
            fail(path.Key("footprint"),
                 "a footprint has 3 to " + std::to_string(navdetail::kMaxFootprintPoints) + " points");
        // A footprint without area and a concave one share this message, while the reader tells
        // them apart.
        if (navdetail::CheckConvex(o.footprint) != navdetail::Convexity::Convex)
            fail(path.Key("footprint"), "the footprint is not a convex polygon with an area");
    }
}

}  // namespace engine
