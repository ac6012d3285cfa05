/*
 * Checks ComponentCast, which keeps a record of its answer for a class, against dynamic_cast over
 * small class families with single and multiple bases. Cached and Dynamic cast one object to the
 * same five targets, and ExpectSame compares the two sets pointer by pointer. Further tests take
 * the situations in which a kept answer could be wrong: storage reused by another class, an object
 * partly destroyed, and threads that cast new classes at the same time. The node searches are
 * checked as well, for which component they return and in what order.
 */
#include "engine/component_cast.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/node.h"
#include "engine/support/engine_fixture.h"

namespace {

using engine::Component;
using engine::ComponentCast;
using engine::Node;

struct Body : Component {
    int hp = 1;
};
struct Hero : Body {};
struct Rock : Component {};
// An interface the component cast crosses to; it is not the first base, so the cast moves the
// pointer.
struct Targetable {
    virtual ~Targetable() = default;
    int priority = 7;
};
struct Turret : Component, Targetable {
    double padding[3] = {};
};
// Turret's bases in reverse order: here the Component part follows the Targetable part, so the
// cast has to move the pointer back instead of forward.
struct Decoy : Targetable, Component {};

// The answer dynamic_cast gives, beside the cached one, for every target class.
struct Answers {
    // Pointers and not flags, so that a match with a wrongly moved address is noticed too.
    Body* body;
    Hero* hero;
    Rock* rock;
    Targetable* targetable;
    Turret* turret;
};

Answers Cached(Component* c) {
    return {ComponentCast<Body>(c), ComponentCast<Hero>(c), ComponentCast<Rock>(c),
            ComponentCast<Targetable>(c), ComponentCast<Turret>(c)};
}
Answers Dynamic(Component* c) {
    return {dynamic_cast<Body*>(c), dynamic_cast<Hero*>(c), dynamic_cast<Rock*>(c),
            dynamic_cast<Targetable*>(c), dynamic_cast<Turret*>(c)};
}

class ComponentCastTest : public enginetest::EngineTest {};

void ExpectSame(Component* c, const std::string& what) {
    // Twice: the first cast of a class records it, the second reads the record.
    for (int pass = 0; pass < 2; ++pass) {
        const Answers cached = Cached(c);
        const Answers dynamic = Dynamic(c);
        SCOPED_TRACE(what + " pass " + std::to_string(pass));
        EXPECT_EQ(cached.body, dynamic.body);
        EXPECT_EQ(cached.hero, dynamic.hero);
        EXPECT_EQ(cached.rock, dynamic.rock);
        EXPECT_EQ(cached.targetable, dynamic.targetable);
        EXPECT_EQ(cached.turret, dynamic.turret);
    }
}

TEST_F(ComponentCastTest, GivesTheAnswersOfDynamicCastForEveryRelationOfClasses) {
    struct Case {
        std::string what;
        std::unique_ptr<Component> component;
        // The expected matches are written out by hand, so they don't depend on dynamic_cast.
        // Turret has no flag here; ExpectSame covers it.
        bool body, hero, rock, targetable;
    };
    std::vector<Case> cases;
    cases.push_back({"exact class", std::make_unique<Body>(), true, false, false, false});
    cases.push_back({"derived, cast to its base", std::make_unique<Hero>(), true, true, false, false});
    cases.push_back({"sibling that must not match", std::make_unique<Rock>(), false, false, true, false});
    cases.push_back({"second base, pointer moved", std::make_unique<Turret>(), false, false, false, true});
    cases.push_back({"component as second base", std::make_unique<Decoy>(), false, false, false, true});
    for (auto& c : cases) {
        ExpectSame(c.component.get(), c.what);
        const Answers a = Cached(c.component.get());
        EXPECT_EQ(a.body != nullptr, c.body) << c.what;
        EXPECT_EQ(a.hero != nullptr, c.hero) << c.what;
        EXPECT_EQ(a.rock != nullptr, c.rock) << c.what;
        EXPECT_EQ(a.targetable != nullptr, c.targetable) << c.what;
    }
    // The moved pointer is the real subobject: its field reads back.
    Turret turret;
    Targetable* t = ComponentCast<Targetable>(&turret);
    ASSERT_NE(t, nullptr);
    // The two bases are unrelated types, so the addresses are compared as void*. That they differ
    // shows the pointer did move.
    EXPECT_NE(static_cast<void*>(t), static_cast<void*>(static_cast<Component*>(&turret)));
    EXPECT_EQ(t->priority, 7);
    // A null component gives null and no error.
    EXPECT_EQ(ComponentCast<Body>(static_cast<Component*>(nullptr)), nullptr);
    const Component* constant = &turret;
    EXPECT_EQ(ComponentCast<Turret>(constant), &turret);
}

TEST_F(ComponentCastTest, AnotherClassAtTheAddressOfAFreedComponentGetsItsOwnAnswer) {
    // The same storage holds a Hero, then a Rock: an answer kept per object would call the Rock a
    // Body.
    alignas(std::max_align_t) unsigned char storage[sizeof(Turret) + sizeof(Hero) + sizeof(Rock)];
    // Built in place, so each object is ended by an explicit destructor call and never by delete.
    // The storage is as large as all three classes together, so each of them fits.
    Component* hero = new (storage) Hero;
    EXPECT_EQ(ComponentCast<Body>(hero), static_cast<Body*>(static_cast<Hero*>(hero)));
    hero->~Component();
    Component* rock = new (storage) Rock;
    // The test rests on both objects having the same address, so it stops here if they don't.
    ASSERT_EQ(static_cast<void*>(rock), static_cast<void*>(storage));
    EXPECT_EQ(ComponentCast<Body>(rock), nullptr);
    EXPECT_EQ(ComponentCast<Rock>(rock), static_cast<Rock*>(rock));
    rock->~Component();
    Component* turret = new (storage) Turret;
    EXPECT_EQ(ComponentCast<Targetable>(turret), dynamic_cast<Targetable*>(turret));
    EXPECT_EQ(ComponentCast<Body>(turret), nullptr);
    turret->~Component();
}

// A cast from a base's destructor sees the base's class only, even once the complete class has been
// recorded as a match.
struct Watch : Body {
    // Points at a variable outside the object, so the answer can be read after the delete. It must
    // be set before destruction, because the destructor writes through it without a check.
    Component** seen = nullptr;
    ~Watch() override;
};
struct WatchedHero : Watch {};
// Defined after WatchedHero because the cast needs that class to be complete.
Watch::~Watch() {
    *seen = ComponentCast<WatchedHero>(this);
}

TEST_F(ComponentCastTest, ACastFromADestructorSeesTheClassBeingDestroyed) {
    Component* seen = nullptr;
    auto* w = new WatchedHero;
    w->seen = &seen;
    // Records WatchedHero as a match first. While ~Watch runs the object's class is Watch, so the
    // same cast must then give null despite that record.
    EXPECT_EQ(ComponentCast<WatchedHero>(static_cast<Component*>(w)), w);
    delete w;
    EXPECT_EQ(seen, nullptr);
}

TEST_F(ComponentCastTest, NodeSearchesFindTheFirstComponentThatFitsAndSkipTheRest) {
    Node* n = Node::Create("unit");
    Node* child = Node::Create("child", n);
    // The order of adding decides the results below. Hero is a Body and is added before the plain
    // Body, so a search for Body gives hero first.
    auto* rock = n->AddComponent<Rock>();
    auto* turret = n->AddComponent<Turret>();
    auto* hero = n->AddComponent<Hero>();
    auto* body = n->AddComponent<Body>();
    auto* childTurret = child->AddComponent<Turret>();
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(n->GetComponent<Body>(), hero);
        EXPECT_EQ(n->GetComponent<Rock>(), rock);
        EXPECT_EQ(n->GetComponent<Targetable>(), static_cast<Targetable*>(turret));
        EXPECT_EQ(n->GetComponent<Component>(), rock);
        EXPECT_EQ(n->GetComponents<Body>(), (std::vector<Body*>{hero, body}));
        // The search starts with the node's own components, so turret comes before childTurret.
        EXPECT_EQ(n->GetComponentsInChildren<Targetable>(), (std::vector<Targetable*>{turret, childTurret}));
        // The child has no Hero of its own, so the answer comes from its parent. The plain
        // GetComponent below doesn't look there and gives null.
        EXPECT_EQ(child->GetComponentInParent<Hero>(), hero);
        EXPECT_EQ(child->GetComponent<Body>(), nullptr);
    }
}

TEST_F(ComponentCastTest, CastsOnManyThreadsAgreeWithDynamicCast) {
    // Classes seen first on several threads at once: every thread gets the right answer and the
    // records they race to publish stay consistent.
    struct A : Component {};
    // The classes are local to this test, so no other test can have cast them before the threads
    // do.
    struct B : Targetable, Component {};
    struct C : Component, Targetable {};
    std::vector<std::unique_ptr<Component>> objects;
    for (int i = 0; i < 4; ++i) {
        objects.push_back(std::make_unique<A>());
        objects.push_back(std::make_unique<B>());
        objects.push_back(std::make_unique<C>());
    }
    // One counter for each thread, sized before any thread starts, so the threads write to
    // separate elements and need no lock.
    std::vector<int> wrong(8, 0);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < wrong.size(); ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 200; ++round)
                for (auto& o : objects)
                    if (ComponentCast<Targetable>(o.get()) != dynamic_cast<Targetable*>(o.get()) ||
                        ComponentCast<Rock>(o.get()) != nullptr)
                        ++wrong[t];
        });
    // The counters are read only after every thread has ended. The join also keeps the objects and
    // counters, which the threads use by reference, alive long enough.
    for (auto& t : threads) t.join();
    for (std::size_t t = 0; t < wrong.size(); ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
}

}  // namespace
