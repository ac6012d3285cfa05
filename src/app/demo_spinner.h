// A small demo component: turns its node around an axis and logs once when it starts.
#pragma once

#include "engine/component.h"
#include "engine/vector3.h"

namespace app {

class DemoSpinner : public engine::Component {
public:
    float degreesPerSecond = 90.0f;
    engine::Vector3 axis = engine::Vector3::up();
    std::string message;

    void Start() override;
    void Update() override;
    void VisitFields(engine::FieldVisitor& v) override;
    /// Turned angle so far, in degrees.
    float turned() const { return turned_; }

private:
    float turned_ = 0.0f;
};

}  // namespace app
