// Base of every class whose fields are authored data (components, data assets, value sources,
// tasks, operators, ...): one VisitFields routine feeds loading, cloning and writing.
#pragma once

namespace engine {

class FieldVisitor;

class Authored {
public:
    virtual ~Authored() = default;
    /// Calls v.Field("name", member) for each authored field, in declaration order.
    virtual void VisitFields(FieldVisitor& v) { (void)v; }
};

}  // namespace engine
