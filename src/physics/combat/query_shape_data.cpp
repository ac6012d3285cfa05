/*
 * Keeps authored value sources and the callable-based shape that physics queries in step. Rebuild
 * wraps each source in a callable that evaluates it against the variable table at query time, so
 * changing values need no rebuild, but replacing a source does. Construction, copying, assignment
 * and reading from data all end in Rebuild.
 */
#include "physics/combat/query_shape_data.h"

#include <memory>

#include "engine/exception.h"
#include "engine/field_visitor.h"
#include "physics/physics_enums.h"

namespace {

template <class T>
ValuePtr<T> Const(T value) {
    return std::make_shared<typename Struct<T>::Const>(value);
}

// An absent source reads as the null-reference failure a missing value raises.
template <class T>
GPValue<T> Adapt(const ValuePtr<T>& source, const char* field) {
    // The callable holds its own copy of the source pointer, so it keeps using the old source
    // after the member is replaced, until the next Rebuild. A missing source throws only when the
    // value is read, not here. The field name is kept as a bare pointer and must outlive the
    // callable, which the string literals passed by Rebuild do.
    return std::make_shared<const std::function<T(IVariableTable*)>>([source,
                                                                      field](IVariableTable* table) -> T {
        if (!source)
            throw engine::NullReferenceException(std::string("query shape value '") + field + "' is missing");
        return source->GetValue(table);
    });
}

}  // namespace

QueryShapeData::QueryShapeData(GPQueryShapeType shapeType)
    : type(shapeType),
      center(Const(engine::Vector2{0.0f, 0.0f})),
      sizeX(Const(1.0f)),
      sizeY(Const(1.0f)),
      radius(Const(0.5f)),
      radiusInner(Const(0.0f)),
      angle(Const(0.0f)),
      angleWidth(Const(180.0f)),
      heightCenter(Const(0.0f)),
      height(Const(1.0f)),
      m_shape(shapeType) {
    Rebuild();
}

QueryShapeData::QueryShapeData(const QueryShapeData& other)
    : type(other.type),
      center(other.center),
      sizeX(other.sizeX),
      sizeY(other.sizeY),
      radius(other.radius),
      radiusInner(other.radiusInner),
      angle(other.angle),
      angleWidth(other.angleWidth),
      heightCenter(other.heightCenter),
      height(other.height),
      m_shape(other.type) {
    // The callables are made anew from the copied pointers, so replacing a source in one object
    // and rebuilding it leaves the other's shape alone.
    Rebuild();
}

QueryShapeData& QueryShapeData::operator=(const QueryShapeData& other) {
    if (this == &other) return *this;
    type = other.type;
    center = other.center;
    sizeX = other.sizeX;
    sizeY = other.sizeY;
    radius = other.radius;
    radiusInner = other.radiusInner;
    angle = other.angle;
    angleWidth = other.angleWidth;
    heightCenter = other.heightCenter;
    height = other.height;
    Rebuild();
    return *this;
}

void QueryShapeData::Rebuild() {
    m_shape.type = type;
    m_shape.center = Adapt(center, "center");
    m_shape.sizeX = Adapt(sizeX, "sizeX");
    m_shape.sizeY = Adapt(sizeY, "sizeY");
    m_shape.radius = Adapt(radius, "radius");
    m_shape.radiusInner = Adapt(radiusInner, "radiusInner");
    m_shape.angle = Adapt(angle, "angle");
    m_shape.angleWidth = Adapt(angleWidth, "angleWidth");
    m_shape.heightCenter = Adapt(heightCenter, "heightCenter");
    m_shape.height = Adapt(height, "height");
}

// Changes both sides at once: after a call with 2 and 3, the shape reads radius 2 and height 3
// without a Rebuild, and a later Rebuild gives the same values because the sources were replaced
// too.
void QueryShapeData::SetRadiusAndHeight(float radiusValue, float heightValue) {
    radius = Const(radiusValue);
    height = Const(heightValue);
    m_shape.radius = GPConst(radiusValue);
    m_shape.height = GPConst(heightValue);
}

void QueryShapeData::VisitFields(engine::FieldVisitor& v) {
    v.Field("type", type);
    v.Field("center", center);
    v.Field("sizeX", sizeX);
    v.Field("sizeY", sizeY);
    v.Field("radius", radius);
    v.Field("radiusInner", radiusInner);
    v.Field("angle", angle);
    v.Field("angleWidth", angleWidth);
    v.Field("heightCenter", heightCenter);
    v.Field("height", height);
    // Reading may have replaced the sources, while the shape's callables still hold the previous
    // ones. Writing changes nothing, so it skips this.
    if (v.reading()) Rebuild();
}
