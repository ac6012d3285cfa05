// Pose of a node relative to its parent, and the hierarchy operations (the node's place in the tree).
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/quaternion.h"
#include "engine/vector3.h"

namespace engine {

class Node;
struct Matrix4x4;

class Transform {
public:
    explicit Transform(Node& node) : node_(&node) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    Node& node() const { return *node_; }

    Vector3 localPosition() const { return localPosition_; }
    void set_localPosition(Vector3 p) {
        localPosition_ = p;
        Touch();
    }
    Quaternion localRotation() const { return localRotation_; }
    void set_localRotation(Quaternion q) {
        localRotation_ = q;
        Touch();
    }
    Vector3 localScale() const { return localScale_; }
    void set_localScale(Vector3 s) {
        localScale_ = s;
        Touch();
    }
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void set_localEulerAngles(Vector3 e) { set_localRotation(Quaternion::Euler(e)); }

    /// World-space pose.
    Vector3 position() const;
    void set_position(Vector3 p);
    Quaternion rotation() const;
    void set_rotation(Quaternion q);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void set_eulerAngles(Vector3 e) { set_rotation(Quaternion::Euler(e)); }
    /// World scale as the product of the local scales (exact without rotated non-uniform scale).
    Vector3 lossyScale() const;
    void SetPositionAndRotation(Vector3 p, Quaternion q) {
        set_position(p);
        set_rotation(q);
    }

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    void set_forward(Vector3 v) { set_rotation(Quaternion::LookRotation(v)); }

    Vector3 TransformPoint(Vector3 p) const;
    Vector3 InverseTransformPoint(Vector3 p) const;
    Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(Vector3 d) const { return Quaternion::Inverse(rotation()) * d; }
    Vector3 TransformVector(Vector3 v) const;
    void Translate(Vector3 delta, bool worldSpace = false);
    void Rotate(Vector3 eulers, bool worldSpace = false);
    void LookAt(Vector3 worldPosition, Vector3 worldUp = Vector3::up());
    Matrix4x4 localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const;

    /// Hierarchy: the parent's transform or nullptr for a root.
    Transform* parent() const;
    /// Moves the node under `parent` (nullptr: a root of its scene). With worldPositionStays the
    /// world pose is kept, otherwise the local pose. Refuses a move under its own descendant.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    void set_parent(Transform* parent) { SetParent(parent, true); }
    Transform& root() const;
    int childCount() const;
    /// Throws ArgumentOutOfRangeException for an index outside [0, childCount()).
    Transform& GetChild(int index) const;
    /// Child by path "a/b/c" (inactive children included); nullptr when absent.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& other) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    void DetachChildren();

    /// Stamp of the last change of this node's local pose or of its parent, drawn from one counter
    /// that only grows: a world pose read from this node is unchanged while its chain's stamp is.
    std::uint64_t poseStamp() const { return poseStamp_; }
    /// The largest stamp from this node up to its root.
    std::uint64_t chainPoseStamp() const;

private:
    friend struct SceneAccess;
    void Touch() { poseStamp_ = ++poseWrites_; }
    static std::uint64_t poseWrites_;

    Node* node_;
    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_ = Vector3::one();
    std::uint64_t poseStamp_ = 0;
};

}  // namespace engine
