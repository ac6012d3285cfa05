/*
 * Text, field visiting and the Sqrt exception for F64.
 */
#include "math/f64.h"

#include <string>

#include "engine/exception.h"
#include "engine/field_visitor.h"
#include "engine/format.h"

std::string F64::ToString() const {
    // Float precision limits the text: raw 2^32 + 1 prints the same as raw 2^32.
    return engine::Format("{0}", AsFloat());
}

std::string F64::ToString(std::string_view format) const {
    return engine::ToString(engine::FormatArg(AsFloat()), format);
}

void F64::VisitFields(engine::FieldVisitor& v) {
    v.Field("_serializedValue", _serializedValue);
}

void F64::ThrowNegativeSqrt() {
    throw engine::ArgumentOutOfRangeException("Negative value passed to Sqrt");
}
