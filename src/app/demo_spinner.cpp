/*
 * Logs a line on start, then turns the node a little each frame in proportion to the frame time,
 * adding up the angle for later reading. The speed, axis and message are exposed as named fields;
 * the running angle is not.
 */
#include "app/demo_spinner.h"

#include "engine/field_visitor.h"
#include "engine/format.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/time.h"
#include "engine/type_registry.h"

namespace app {

void DemoSpinner::Start() {
    engine::Debug::Log(engine::Format("{0}: {1} ({2:0.#} deg/s)", node().name(),
                                      message.empty() ? std::string("spinning") : message, degreesPerSecond));
}

void DemoSpinner::Update() {
    // At 90 degrees per second and a frame of 1/60 s the step is 1.5 degrees.
    const float step = degreesPerSecond * engine::Time::deltaTime();
    transform().set_localRotation(engine::Quaternion::AngleAxis(step, axis) * transform().localRotation());
    // The sum is signed and not wrapped at 360: 300 such steps give 450, and a negative speed
    // counts down.
    turned_ += step;
}

void DemoSpinner::VisitFields(engine::FieldVisitor& v) {
    v.Field("degreesPerSecond", degreesPerSecond);
    v.Field("axis", axis);
    v.Field("message", message);
}

}  // namespace app

FRAY_REGISTER_TYPE(app::DemoSpinner, "Demo.Spinner", "Demo/Spinner");
