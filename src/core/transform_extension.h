// Walking and editing the transform hierarchy: recursive find, clearing, resets, child creation,
// sibling and parent chains, common parents and relative paths.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/transform.h"

class TransformExtension {
public:
    /// First descendant named `name` in depth-first pre-order (not the transform itself); null if none.
    static engine::Transform* FindChildRecursivly(const engine::Transform& transform, std::string_view name);
    /// Destroys every child, last to first; the destruction is deferred to the end of the frame.
    static void ClearChildren(engine::Transform& transform);
    /// Local position zero, rotation identity, scale one.
    static void Reset(engine::Transform& transform);
    /// Local position zero and rotation identity; the scale is kept.
    static void ResetPR(engine::Transform& transform);
    static engine::Transform& CreateChild(engine::Transform& transform);
    static engine::Transform& CreateChild(engine::Transform& transform, std::string name);
    /// The child after this one under its parent; null for the last child or a root.
    static engine::Transform* GetNextSibling(const engine::Transform& transform);
    /// The transform and its ancestors: root first, or the transform first with reverse.
    static std::vector<engine::Transform*> GetParentList(engine::Transform& transform, bool reverse = false);
    static void GetParentList(engine::Transform& transform, std::vector<engine::Transform*>& parentList,
                              bool reverse = false);
    /// B when A is or lies below B, A when B lies below A, else the deepest common ancestor; null
    /// when they share no root.
    static engine::Transform* GetCommonParent(engine::Transform& transformA, engine::Transform& transformB);
    /// Relative path from transform to target: ".", "child/grandchild", "..", "../sibling".
    static std::string GetRelativePath(engine::Transform& transform, engine::Transform& targetTransform);
};
