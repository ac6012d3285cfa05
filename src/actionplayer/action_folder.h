// A folder node grouping action data below a state (authoring view only).
#pragma once

#include <string>

#include "engine/component.h"
#include "engine/field_visitor.h"

namespace ActionPlayer {

class ActionFolder : public engine::Component {
public:
    bool isExpanded = true;
    std::string note;
    int m_displayIndex = 0;

    int displayIndex() const { return m_displayIndex; }
    void set_displayIndex(int value) { m_displayIndex = value; }

    void VisitFields(engine::FieldVisitor& v) override {
        v.Field("isExpanded", isExpanded);
        v.Field("note", note);
    }
};

}  // namespace ActionPlayer
