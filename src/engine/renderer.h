// Renderers as far as presentation code sees them before a render chain exists: enabled, and
// whether a camera sees them. The render chain reports culling through SetVisibleInView; until
// something culls, an enabled renderer on an active node counts as seen.
#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/ref.h"

namespace engine {

class Renderer : public Component {
public:
    /// Enabled, on a node active in a scene, and not culled by the render chain.
    bool isVisible() const { return isActiveAndEnabled() && visibleInView_; }
    /// Culling result of the render chain for the last rendered frame.
    void SetVisibleInView(bool visible) { visibleInView_ = visible; }

private:
    bool visibleInView_ = true;
};

/// A mesh deformed by bones. The bones are nodes of the model; nothing is skinned yet.
class SkinnedMeshRenderer : public Renderer {
public:
    Ref<Node> rootBone;
    std::vector<Ref<Node>> bones;

    void VisitFields(FieldVisitor& v) override;
};

}  // namespace engine
