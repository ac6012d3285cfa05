// Components that only the authoring tools read; registered so that scenes and templates holding
// them load. They do nothing at run time.
#pragma once

#include "engine/component.h"
#include "engine/node.h"
#include "engine/ref.h"

/// An authoring aid placed on objects; no fields.
class HideFlagDisplayer : public engine::Component {};

/// Links an object to the template it was made from.
class TemplateLink : public engine::Component {
public:
    engine::Ref<engine::Node> prefab;
    engine::Ref<engine::Node> instance;

    void VisitFields(engine::FieldVisitor& v) override;
};
