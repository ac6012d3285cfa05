/*
 * Holds the camera in a static reference and fits its view again on each call, so a changed screen
 * size takes effect at the next call.
 */
#include "engine/ui/ui_camera.h"

#include "engine/layer_mask.h"
#include "engine/node.h"
#include "engine/transform.h"

namespace ui {

engine::Camera& UiCamera() {
    static engine::Ref<engine::Camera> camera;
    if (!camera) {
        engine::Node* node = engine::Node::Create("UI Camera");
        node->set_layer(engine::LayerMask::NameToLayer("UI"));
        engine::Camera* c = node->AddComponent<engine::Camera>();
        c->orthographic = true;
        c->nearClipPlane = 0.1f;
        c->farClipPlane = 2000.0f;
        engine::Object::DontDestroyOnLoad(node);
        camera = c;
    }
    const float w = static_cast<float>(engine::Screen::width());
    const float h = static_cast<float>(engine::Screen::height());
    // For a 1920 by 1080 screen the half height is 540 and the camera stands at (960, 540, -1000).
    camera->orthographicSize = h * 0.5f;
    camera->transform().set_position({w * 0.5f, h * 0.5f, -1000.0f});
    camera->transform().set_rotation(engine::Quaternion::identity());
    return *camera;
}

}  // namespace ui
