// The update lists kept between frames must equal, entry for entry and in order, what a full walk
// of the scenes gives, whatever the sequence of changes between two looks.
#include <random>

#include "engine/detail/runtime.h"
#include "engine/exception.h"
#include "engine/node.h"
#include "engine/object.h"
#include "engine/scene.h"
#include "engine/support/engine_fixture.h"
#include "engine/support/test_types.h"

namespace {

using engine::Component;
using engine::Node;
using engine::Object;
using engine::Ref;
using engine::Scene;
using engine::SceneManager;

class Chaos;

struct FixedOnly : Component {
    void FixedUpdate() override {}
};
struct UpdateOnly : Component {
    void Update() override {}
};
struct LateOnly : Component {
    void LateUpdate() override {}
};
struct NoFrameHooks : Component {};

// Makes one random change from inside its Update (the change may destroy the mutator itself:
// nothing of it is touched after the call).
class Mutator : public Component {
public:
    Chaos* chaos = nullptr;
    void Update() override;
};

std::vector<Component*> Entries(const std::vector<Ref<Component>>& list) {
    std::vector<Component*> out;
    for (auto& ref : list) out.push_back(ref.get());
    return out;
}

// Random changes to a small world of scenes, nodes and components.
class Chaos {
public:
    explicit Chaos(unsigned seed) : rng_(seed) {}

    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    Node* AnyNode() {
        std::erase_if(nodes_, [](const Ref<Node>& n) { return !n; });
        return nodes_.empty() ? nullptr : nodes_[static_cast<std::size_t>(Pick(int(nodes_.size())))].get();
    }
    Component* AnyComponent() {
        std::erase_if(components_, [](const Ref<Component>& c) { return !c; });
        if (components_.empty()) return nullptr;
        return components_[static_cast<std::size_t>(Pick(int(components_.size())))].get();
    }
    Scene* AnyScene() {
        return scenes_.empty() ? nullptr : scenes_[static_cast<std::size_t>(Pick(int(scenes_.size())))];
    }

    void AddComponent(Node& node) {
        Component* c = nullptr;
        switch (Pick(7)) {
            case 0:
                c = node.AddComponent<FixedOnly>();
                break;
            case 1:
                c = node.AddComponent<UpdateOnly>();
                break;
            case 2:
                c = node.AddComponent<LateOnly>();
                break;
            case 3:
                c = node.AddComponent<NoFrameHooks>();
                break;
            case 4:
                c = node.AddComponent<enginetest::Probe>();
                break;
            case 5:
                node.AddComponent<Mutator>()->chaos = this;
                return;  // not picked for changes
            default: {
                // Made as the scene loader makes it: the hooks come from the type registry.
                auto owned = std::make_unique<enginetest::Tracer>();
                c = owned.get();
                node.AttachComponent(std::move(owned));
            }
        }
        components_.emplace_back(c);
    }

    // One change; `inHook` leaves out what a hook may not do (run a frame).
    void Mutate(bool inHook) {
        Node* node = AnyNode();
        switch (Pick(inHook ? 15 : 17)) {
            case 0:
            case 1: {
                Node* parent = Pick(4) == 0 ? nullptr : node;
                Node* added = nullptr;
                if (parent == nullptr && !scenes_.empty() && Pick(2) == 0)
                    added = Node::CreateIn(*AnyScene(), "n");
                else
                    added = Node::Create("n", parent);
                if (Pick(3) == 0) added->SetActive(false);
                nodes_.emplace_back(added);
                for (int i = Pick(3); i >= 0 && added != nullptr; --i) AddComponent(*added);
                break;
            }
            case 2:
            case 3:
                if (node != nullptr && !node->destroyRequested()) AddComponent(*node);
                break;
            case 4:
                if (node != nullptr) Object::DestroyImmediate(node);
                break;
            case 5:
                if (Component* c = AnyComponent()) Object::DestroyImmediate(c);
                break;
            case 6:
                if (Pick(2) == 0) {
                    if (node != nullptr) Object::Destroy(node);
                } else if (Component* c = AnyComponent()) {
                    Object::Destroy(c);
                }
                break;
            case 7:
            case 8:
                if (node != nullptr) node->SetActive(!node->activeSelf());
                break;
            case 9:
                if (Component* c = AnyComponent()) c->set_enabled(!c->enabled());
                break;
            case 10: {
                Node* target = Pick(3) == 0 ? nullptr : AnyNode();
                if (node == nullptr) break;
                try {
                    node->transform().SetParent(target != nullptr ? &target->transform() : nullptr,
                                                Pick(2) == 0);
                } catch (const engine::Exception&) {
                    // under itself or a going node: refused, nothing changed
                }
                break;
            }
            case 11:
                if (node != nullptr) node->transform().SetSiblingIndex(Pick(4));
                break;
            case 12:
                if (node != nullptr) Object::DontDestroyOnLoad(node);
                break;
            case 13:
                if (node != nullptr) {
                    try {
                        nodes_.emplace_back(Object::Instantiate(*node, Pick(2) == 0 ? AnyNode() : nullptr));
                    } catch (const engine::Exception&) {
                        // a component class that cannot be cloned, or a going parent
                    }
                }
                break;
            case 14:
                if (scenes_.size() < 3 && Pick(2) == 0) {
                    scenes_.push_back(&SceneManager::CreateScene("s" + std::to_string(nextScene_++)));
                } else if (Scene* s = AnyScene()) {
                    std::erase(scenes_, s);
                    SceneManager::UnloadScene(*s);
                }
                break;
            case 15:
                engine::Lifecycle::RunPendingStarts();
                break;
            default:
                engine::Lifecycle::ProcessDestroyQueue();
                break;
        }
    }

    // The kept lists against a full walk.
    void Check(const std::string& where) {
        engine::detail::UpdateLists& kept = engine::detail::CurrentUpdateLists();
        std::vector<Ref<Component>> fixedUpdate, update, lateUpdate;
        engine::Lifecycle::CollectUpdatable(fixedUpdate, update, lateUpdate);
        ASSERT_EQ(Entries(kept.fixedUpdate), Entries(fixedUpdate)) << where << ": FixedUpdate";
        ASSERT_EQ(Entries(kept.update), Entries(update)) << where << ": Update";
        ASSERT_EQ(Entries(kept.lateUpdate), Entries(lateUpdate)) << where << ": LateUpdate";
        // The phases read an entry without its liveness test while no object was freed since.
        if (engine::detail::ObjectsFreed() == kept.liveWhileFreed) {
            for (const auto* list : {&kept.fixedUpdate, &kept.update, &kept.lateUpdate})
                for (const Ref<Component>& entry : *list)
                    ASSERT_EQ(entry.get(), entry.unchecked()) << where << ": an entry has gone";
        }
        listed_ += update.size();
    }

    std::size_t listed() const { return listed_; }

private:
    std::mt19937 rng_;
    std::vector<Scene*> scenes_;  // created here; only Mutate unloads them
    std::vector<Ref<Node>> nodes_;
    std::vector<Ref<Component>> components_;
    int nextScene_ = 0;
    std::size_t listed_ = 0;
};

void Mutator::Update() {
    if (Chaos* c = chaos) c->Mutate(true);
}

class UpdateListsTest : public enginetest::EngineTest, public ::testing::WithParamInterface<unsigned> {};

// Changes in batches of one to four between looks, and frames between batches whose mutators make
// changes of their own while the phases walk the lists in hand.
TEST_P(UpdateListsTest, KeptListsEqualAFullWalkAfterEveryChange) {
    Chaos chaos(GetParam());
    for (int step = 0; step < 1500; ++step) {
        for (int i = chaos.Pick(4); i >= 0; --i) chaos.Mutate(false);
        chaos.Check("step " + std::to_string(step));
        if (HasFatalFailure()) return;
        if (chaos.Pick(8) == 0) {
            Frames(1);
            enginetest::Trace().clear();
            chaos.Check("frame after step " + std::to_string(step));
            if (HasFatalFailure()) return;
        }
    }
    // The walk must have had something to compare: lists that stayed empty would prove nothing.
    EXPECT_GT(chaos.listed(), 1000u);
}

INSTANTIATE_TEST_SUITE_P(Seeds, UpdateListsTest, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u));

}  // namespace
