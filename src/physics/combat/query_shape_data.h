// The authored form of a query shape: its type and its value sources as data files hold them, kept
// together with the GPQueryShape that the physics layer queries (whose values are callables, the
// physics layer sitting below the value sources).
#pragma once

#include <string>

#include "engine/vector2.h"
#include "physics/gp_query_shape.h"
#include "variables/value_sources.h"

class QueryShapeData {
public:
    explicit QueryShapeData(GPQueryShapeType type = GPQueryShapeType::Box);
    QueryShapeData(const QueryShapeData& other);
    QueryShapeData& operator=(const QueryShapeData& other);

    GPQueryShapeType type;
    ValuePtr<engine::Vector2> center;
    ValuePtr<float> sizeX, sizeY, radius, radiusInner, angle, angleWidth, heightCenter, height;

    /// The shape to query, built from the sources above (Rebuild after changing them).
    const GPQueryShape& shape() const { return m_shape; }
    void Rebuild();
    /// Replaces the radius and height sources by constants.
    void SetRadiusAndHeight(float radiusValue, float heightValue);

    void VisitFields(engine::FieldVisitor& v);

private:
    GPQueryShape m_shape;
};
