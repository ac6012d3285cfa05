/*
 * Searches, edits and compares branches of the engine's transform tree without keeping any state
 * of its own. Searches go down through child indices, while the chain functions climb parent links
 * until they reach a root. Common parents and relative paths both rest on root-first chains, which
 * line up index by index from the top. Created children are parented first and then reset, so
 * their local values are neutral under the new parent.
 */
#include "core/transform_extension.h"

#include <algorithm>

#include "engine/node.h"
#include "engine/object.h"

engine::Transform* TransformExtension::FindChildRecursivly(const engine::Transform& transform,
                                                           std::string_view name) {
    const int count = transform.childCount();
    for (int i = 0; i < count; ++i) {
        engine::Transform& child = transform.GetChild(i);
        // The child is tested before its own subtree, and that subtree before the next child, so a
        // deep match under child 0 wins over a direct match at child 1.
        if (child.node().name() == name) return &child;
        if (engine::Transform* found = FindChildRecursivly(child, name)) return found;
    }
    return nullptr;
}

void TransformExtension::ClearChildren(engine::Transform& transform) {
    // Counting down keeps the remaining indices valid even if a child leaves the list as it is
    // destroyed.
    for (int i = transform.childCount() - 1; i >= 0; --i)
        engine::Object::Destroy(&transform.GetChild(i).node());
}

void TransformExtension::Reset(engine::Transform& transform) {
    ResetPR(transform);
    transform.set_localScale(engine::Vector3::one());
}

void TransformExtension::ResetPR(engine::Transform& transform) {
    transform.set_localPosition(engine::Vector3::zero());
    transform.set_localRotation(engine::Quaternion::identity());
}

engine::Transform& TransformExtension::CreateChild(engine::Transform& transform) {
    engine::Node* node = engine::Node::Create();
    node->transform().SetParent(&transform, false);
    // Has to follow SetParent, since the values it writes are relative to the parent.
    Reset(node->transform());
    return node->transform();
}

engine::Transform& TransformExtension::CreateChild(engine::Transform& transform, std::string name) {
    engine::Transform& child = CreateChild(transform);
    child.node().set_name(std::move(name));
    return child;
}

engine::Transform* TransformExtension::GetNextSibling(const engine::Transform& transform) {
    engine::Transform* parent = transform.parent();
    if (parent == nullptr) return nullptr;
    const int next = transform.GetSiblingIndex() + 1;
    return next < parent->childCount() ? &parent->GetChild(next) : nullptr;
}

std::vector<engine::Transform*> TransformExtension::GetParentList(engine::Transform& transform,
                                                                  bool reverse) {
    std::vector<engine::Transform*> list;
    GetParentList(transform, list, reverse);
    return list;
}

void TransformExtension::GetParentList(engine::Transform& transform,
                                       std::vector<engine::Transform*>& parentList, bool reverse) {
    parentList.clear();
    // The climb yields the transform first and the root last, so the flipped order is the one that
    // needs no std::reverse.
    for (engine::Transform* t = &transform; t != nullptr; t = t->parent()) parentList.push_back(t);
    if (!reverse) std::reverse(parentList.begin(), parentList.end());
}

namespace {

engine::Transform* CommonOfChains(const std::vector<engine::Transform*>& a,
                                  const std::vector<engine::Transform*>& b) {
    engine::Transform* common = nullptr;
    // Chains R, A, B and R, A, C stop at index 2 and give A; different roots fail at index 0 and
    // give null.
    for (std::size_t i = 0; i < a.size() && i < b.size() && a[i] == b[i]; ++i) common = a[i];
    return common;
}

}  // namespace

engine::Transform* TransformExtension::GetCommonParent(engine::Transform& transformA,
                                                       engine::Transform& transformB) {
    if (&transformA == &transformB || transformA.IsChildOf(transformB)) return &transformB;
    if (transformB.IsChildOf(transformA)) return &transformA;
    return CommonOfChains(GetParentList(transformA), GetParentList(transformB));
}

std::string TransformExtension::GetRelativePath(engine::Transform& transform,
                                                engine::Transform& targetTransform) {
    const auto targetChain = GetParentList(targetTransform);
    engine::Transform* common = CommonOfChains(GetParentList(transform), targetChain);
    std::string path = ".";
    for (engine::Transform* t = &transform; t != nullptr && t != common; t = t->parent()) path += "/..";
    // With no shared root the climb above passes the transform's own root, and every name of the
    // target chain is then appended.
    bool afterCommon = common == nullptr;
    for (engine::Transform* t : targetChain) {
        // Tested before the flag is set, so the common transform's own name stays out of the path.
        if (afterCommon) path += "/" + t->node().name();
        if (t == common) afterCommon = true;
    }
    // Drops the leading "./": from R/A/B to R/A/C the text grows from "./.." to "./../C" and ends
    // as "../C". A lone "." is kept for identical transforms.
    if (path.size() > 2) path.erase(0, 2);
    return path;
}
