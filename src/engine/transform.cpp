/*
 * Works with poses held relative to the parent and derives world values on demand by walking up
 * the parent chain. World setters convert their argument into the parent's space, store it and
 * call Touch. The hierarchy methods reorder siblings or move a node to another parent, handing
 * ownership over through SceneAccess and telling Lifecycle about changes in order and activity.
 */
#include "engine/transform.h"

#include <algorithm>

#include "engine/detail/runtime.h"
#include "engine/exception.h"
#include "engine/matrix4x4.h"
#include "engine/node.h"
#include "engine/scene.h"

namespace engine {
namespace {

// A zero divisor gives 0 instead of infinity or NaN, so an axis flattened by zero scale maps back
// to 0.
float SafeDiv(float a, float b) {
    return b != 0.0f ? a / b : 0.0f;
}

Vector3 SafeDivide(Vector3 a, Vector3 b) {
    return {SafeDiv(a.x, b.x), SafeDiv(a.y, b.y), SafeDiv(a.z, b.z)};
}

}  // namespace

std::uint64_t Transform::poseWrites_ = 0;

// Takes the largest stamp from this node up to its root, so a higher stamp on an ancestor also
// shows in its descendants.
std::uint64_t Transform::chainPoseStamp() const {
    std::uint64_t stamp = poseStamp_;
    for (const Node* n = node_->parent_; n != nullptr; n = n->parent_)
        stamp = std::max(stamp, n->transform_.poseStamp_);
    return stamp;
}

Transform* Transform::parent() const {
    return node_->parent_ != nullptr ? &node_->parent_->transform_ : nullptr;
}

// Scale, rotation and offset apply in that order, then the parent does the same. With scale 2,
// offset 1 and no rotation, x = 3 becomes 7; a plain parent at 10 makes it 17.
Vector3 Transform::TransformPoint(Vector3 p) const {
    const Vector3 local = localPosition_ + localRotation_ * Vector3::Scale(localScale_, p);
    const Transform* up = parent();
    return up != nullptr ? up->TransformPoint(local) : local;
}

// Undoes TransformPoint from the root downwards, so the parent must go first: 17 becomes 7 in the
// parent's space, then (7 - 1) / 2 = 3.
Vector3 Transform::InverseTransformPoint(Vector3 p) const {
    const Transform* up = parent();
    const Vector3 inParent = up != nullptr ? up->InverseTransformPoint(p) : p;
    return SafeDivide(Quaternion::Inverse(localRotation_) * (inParent - localPosition_), localScale_);
}

// Offsets are left out at each level, so this suits differences between points; scale still
// applies.
Vector3 Transform::TransformVector(Vector3 v) const {
    const Vector3 local = localRotation_ * Vector3::Scale(localScale_, v);
    const Transform* up = parent();
    return up != nullptr ? up->TransformVector(local) : local;
}

Vector3 Transform::position() const {
    const Transform* up = parent();
    // The local position is already in the parent's space, so this node's own rotation and scale
    // take no part.
    return up != nullptr ? up->TransformPoint(localPosition_) : localPosition_;
}

void Transform::set_position(Vector3 p) {
    const Transform* up = parent();
    localPosition_ = up != nullptr ? up->InverseTransformPoint(p) : p;
    Touch();
}

Quaternion Transform::rotation() const {
    const Transform* up = parent();
    return up != nullptr ? up->rotation() * localRotation_ : localRotation_;
}

void Transform::set_rotation(Quaternion q) {
    const Transform* up = parent();
    // World rotation is parent * local, so the parent's inverse must stand on the left.
    localRotation_ = up != nullptr ? Quaternion::Inverse(up->rotation()) * q : q;
    Touch();
}

// Multiplies scales axis by axis without regard to rotation, so skew from a rotated node under
// uneven scale appears only in localToWorldMatrix.
Vector3 Transform::lossyScale() const {
    const Transform* up = parent();
    return up != nullptr ? Vector3::Scale(up->lossyScale(), localScale_) : localScale_;
}

void Transform::Translate(Vector3 delta, bool worldSpace) {
    if (worldSpace)
        set_position(position() + delta);
    else
        set_position(position() + TransformDirection(delta));
}

void Transform::Rotate(Vector3 eulers, bool worldSpace) {
    const Quaternion q = Quaternion::Euler(eulers);
    // Multiplying on the left turns about the world axes, on the right about the node's own axes.
    if (worldSpace)
        set_rotation(q * rotation());
    else
        set_localRotation(localRotation_ * q);
}

void Transform::LookAt(Vector3 worldPosition, Vector3 worldUp) {
    const Vector3 dir = worldPosition - position();
    // A target at the node's own position gives no direction, so the rotation is kept.
    if (dir.sqrMagnitude() > 0.0f) set_rotation(Quaternion::LookRotation(dir, worldUp));
}

Matrix4x4 Transform::localToWorldMatrix() const {
    const Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    const Transform* up = parent();
    return up != nullptr ? up->localToWorldMatrix() * local : local;
}

Matrix4x4 Transform::worldToLocalMatrix() const {
    return localToWorldMatrix().inverse();
}

Transform& Transform::root() const {
    Node* n = node_;
    while (n->parent_ != nullptr) n = n->parent_;
    return n->transform_;
}

int Transform::childCount() const {
    return static_cast<int>(node_->children_.size());
}

Transform& Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount())
        throw ArgumentOutOfRangeException("Transform child out of bounds");
    return node_->children_[static_cast<std::size_t>(index)]->transform_;
}

// Follows one name per level and takes the first child that matches, without trying later ones of
// the same name: if only the second "a" holds "b", "a/b" gives nullptr. An empty path gives this
// transform.
Transform* Transform::Find(std::string_view path) const {
    const Node* n = node_;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        const Node* next = nullptr;
        for (auto& child : n->children_)
            if (child->name() == part) {
                next = child.get();
                break;
            }
        if (next == nullptr) return nullptr;
        n = next;
    }
    return const_cast<Transform*>(&n->transform_);
}

// A transform counts as its own child, which SetParent needs to refuse a move under itself.
bool Transform::IsChildOf(const Transform& other) const {
    for (const Node* n = node_; n != nullptr; n = n->parent_)
        if (n == other.node_) return true;
    return false;
}

namespace {

template <class List>
int IndexIn(const List& list, const Node* node) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == node) return static_cast<int>(i);
    return 0;
}

// The index is clamped and means the final place, because the item is removed before it is
// inserted: in A B C D, moving 0 to 2 gives B C A D.
template <class List>
void MoveWithin(List& list, int from, int index) {
    Lifecycle::NoteOrderChanged();
    const int last = static_cast<int>(list.size()) - 1;
    const int to = index < 0 ? 0 : (index > last ? last : index);
    // Ownership is taken out first; otherwise the erase would destroy the node.
    auto owned = std::move(list[static_cast<std::size_t>(from)]);
    list.erase(list.begin() + from);
    list.insert(list.begin() + to, std::move(owned));
}

}  // namespace

int Transform::GetSiblingIndex() const {
    if (node_->parent_ != nullptr) return IndexIn(node_->parent_->children_, node_);
    if (node_->scene_ != nullptr) return IndexIn(SceneAccess::Roots(*node_->scene_), node_);
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    if (node_->parent_ != nullptr)
        MoveWithin(node_->parent_->children_, GetSiblingIndex(), index);
    else if (node_->scene_ != nullptr)
        MoveWithin(SceneAccess::Roots(*node_->scene_), GetSiblingIndex(), index);
}

void Transform::SetAsLastSibling() {
    // MoveWithin clamps this large index to the last place.
    SetSiblingIndex(1 << 30);
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    Node* target = newParent != nullptr ? newParent->node_ : nullptr;
    // A node with neither parent nor scene passes on even for a null target, so that it can still
    // become a root.
    if (target == node_->parent_ && (target != nullptr || node_->scene_ != nullptr)) return;
    if (node_->beingDestroyed() || (target != nullptr && target->destroyRequested()))
        throw InvalidOperationException("cannot move nodes out of or into a destroyed node");
    if (target != nullptr && newParent->IsChildOf(*this))
        throw ArgumentException("cannot move a node under itself or its own descendant");
    if (target != nullptr && target->isTemplate() != node_->isTemplate())
        throw InvalidOperationException("cannot move nodes between a loaded template and a scene");
    // Read while the node is still attached. A node without a scene becomes a root of the active
    // scene.
    Scene* homeScene = node_->scene();
    if (target == nullptr && homeScene == nullptr) {
        if (node_->isTemplate()) throw InvalidOperationException("a template node cannot become a root");
        homeScene = &SceneManager::GetActiveScene();
    }

    // The world pose and activity depend on the old ancestors, so they must be read before the
    // detach.
    const Vector3 worldPos = position();
    const Quaternion worldRot = rotation();
    const Vector3 worldScale = lossyScale();
    const bool wasActive = node_->activeInHierarchy();

    Lifecycle::NoteOrderChanged();
    // From here until the append, this pointer alone owns the node.
    std::unique_ptr<Node> owned = SceneAccess::Detach(*node_);
    if (target != nullptr)
        SceneAccess::AppendChild(*target, std::move(owned));
    else
        SceneAccess::AppendRoot(*homeScene, std::move(owned));

    if (worldPositionStays) {
        set_position(worldPos);
        set_rotation(worldRot);
        const Transform* up = parent();
        // The scale is divided by the new parent's: world 6 under a parent of 2 gives local 3.
        // When worldPositionStays is false, the local values stay and the world pose may change.
        localScale_ = up != nullptr ? SafeDivide(worldScale, up->lossyScale()) : worldScale;
    }
    // Needed even when no local value was written, since the new ancestors can change the world
    // pose.
    Touch();
    const bool nowActive = node_->activeInHierarchy();
    // Lifecycle is called only when the move flips the activity, and after the new pose is in
    // place.
    if (!wasActive && nowActive) Lifecycle::Activate(*node_);
    if (wasActive && !nowActive) Lifecycle::Deactivate(*node_);
}

// Works from the last child so that the indexes of the others hold. If SetParent throws, the
// children already moved stay detached.
void Transform::DetachChildren() {
    while (childCount() > 0) GetChild(childCount() - 1).SetParent(nullptr, true);
}

}  // namespace engine
