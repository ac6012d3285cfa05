/*
 * Lends out followers that hold an effect at a moving node and take themselves back when it is
 * done. Get reuses a pooled follower or creates one under a root that survives scene loads;
 * LateUpdate then moves it each frame until Release returns the effect and puts the follower in
 * the pool. Pool and root are shared by all followers.
 */
#include "presentation/effect_attach.h"

#include <vector>

#include "engine/node.h"
#include "engine/object.h"
#include "services/go_pool.h"

namespace {

std::vector<engine::Ref<EffectAttach>>& Pool() {
    static std::vector<engine::Ref<EffectAttach>> pool;
    return pool;
}

engine::Ref<engine::Node>& Root() {
    static engine::Ref<engine::Node> root;
    return root;
}

}  // namespace

engine::Transform& EffectAttach::attachRoot() {
    if (engine::Node* root = Root().get(); root != nullptr && !root->destroyRequested())
        return root->transform();
    engine::Node* root = engine::Node::Create("Attach Root");
    engine::Object::DontDestroyOnLoad(root);
    Root() = root;
    Pool().clear();  // followers of an earlier root went with it
    return root->transform();
}

int EffectAttach::pooledCount() {
    int count = 0;
    // Entries whose follower has been destroyed stay in the list until Get pops them, so they are
    // not counted.
    for (const auto& ref : Pool()) count += ref ? 1 : 0;
    return count;
}

EffectAttach* EffectAttach::Get() {
    engine::Transform& root = attachRoot();
    auto& pool = Pool();
    while (!pool.empty()) {
        EffectAttach* follower = pool.back().get();
        pool.pop_back();
        // A pooled follower can be destroyed while it waits; such entries are dropped and the
        // search goes on.
        if (follower == nullptr || follower->node().destroyRequested()) continue;
        follower->m_pooled = false;
        follower->attachTransform.reset();
        follower->effectPlayer.reset();
        follower->autoDestroy = false;
        follower->hide = false;
        follower->transform().SetParent(&root, false);
        follower->node().SetActive(true);
        return follower;
    }
    engine::Node* n = engine::Node::Create("FX Attach", &root.node());
    return n->AddComponent<EffectAttach>();
}

void EffectAttach::UpdatePosition() {
    engine::Node* target = attachTransform.get();
    if (target == nullptr) return;
    transform().SetPositionAndRotation(target->transform().position(), target->transform().rotation());
}

void EffectAttach::Release() {
    // A second call must not add the follower twice, or Get would hand it to two effects.
    if (m_pooled) return;
    m_pooled = true;
    if (engine::Node* fx = effectPlayer.get()) {
        if (Quillfen::GOPool::EngineObjectPool::IsPoolObject(fx)) {
            Quillfen::GOPool::EngineObjectPool::Despawn(fx);
        } else {
            engine::Object::Destroy(fx);
        }
    }
    effectPlayer.reset();
    attachTransform.reset();
    autoDestroy = false;
    hide = false;
    node().SetActive(false);
    Pool().emplace_back(this);
}

void EffectAttach::LateUpdate() {
    UpdatePosition();
    const engine::Node* fx = effectPlayer.get();
    // A faded effect that switched its node off counts as done, just like a destroyed one.
    const bool effectDone = fx == nullptr || fx->destroyRequested() || !fx->activeSelf();
    if ((autoDestroy && effectDone) || hide) Release();
}
