/*
 * Checks when each singleton base stores, creates, replaces and forgets its instance. Component
 * singletons are stored on creation, self-creating ones are made on first read, plain ones follow
 * object lifetime, and asset ones load from a file. Instances live in static state, so the fixture
 * resets the player loop around each test and the asset test also clears its path and root.
 */
#include "core/singleton_behaviour.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/ac_singleton_asset.h"
#include "core/singleton.h"
#include "core/singleton_logic_behaviour.h"
#include "common/temp_dir.h"
#include "engine/field_visitor.h"
#include "engine/player_loop.h"
#include "engine/resources.h"

namespace {

struct Manager : SingletonBehaviour<Manager> {};
struct Service : SingletonLogicBehaviour<Service> {};
struct SelfMade : ACSingletonBehaviour<SelfMade> {};
struct Plain : Singleton<Plain> {};
struct Tuning : ACSingletonAsset<Tuning> {
    int value = 0;
    // The name passed here is the JSON key that fills the value on loading.
    void VisitFields(engine::FieldVisitor& v) override { v.Field("value", value); }
};
// The registered name must equal the "$type" string in the asset file written below.
FRAY_REGISTER_TYPE(Tuning, "CoreTest.Tuning", "");

// Counts constructions for the whole process, so the expected 1 holds only while a single place
// creates a Lazy.
struct Lazy {
    static inline int constructed = 0;
    Lazy() { ++constructed; }
};

class SingletonTest : public ::testing::Test {
protected:
    void SetUp() override { engine::PlayerLoop::Reset(); }
    void TearDown() override { engine::PlayerLoop::Reset(); }
};

template <class T>
class ComponentSingletonTest : public SingletonTest {};
using ComponentBases = ::testing::Types<Manager, Service>;
TYPED_TEST_SUITE(ComponentSingletonTest, ComponentBases);

// Runs once for each component base, so both must keep the same rules: the latest component wins,
// and only destroying the stored one empties the slot.
TYPED_TEST(ComponentSingletonTest, StoredAtCreationReplacedByTheNextAndReadEmptyOnceDestroyed) {
    EXPECT_EQ(TypeParam::instance(), nullptr);
    auto* first = engine::Node::Create("first")->AddComponent<TypeParam>();
    EXPECT_EQ(TypeParam::instance(), first);
    auto* second = engine::Node::Create("second")->AddComponent<TypeParam>();
    EXPECT_EQ(TypeParam::instance(), second);
    engine::Object::DestroyImmediate(&first->node());
    EXPECT_EQ(TypeParam::instance(), second);  // destroying the replaced one clears nothing
    engine::Object::DestroyImmediate(&second->node());
    EXPECT_EQ(TypeParam::instance(), nullptr);
    EXPECT_FALSE(TypeParam::instanceRef());
}

TEST_F(SingletonTest, SelfCreatingComponentMakesOneObjectOnFirstRead) {
    SelfMade* made = SelfMade::instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(SelfMade::instance(), made);
    EXPECT_EQ(engine::Object::FindObjectsOfType<SelfMade>().size(), 1u);
    // The created node is named after the registered type, which lets the next test tell a
    // self-made object from the added one.
    EXPECT_EQ(made->node().name(), engine::TypeRegistry::NameOf(typeid(SelfMade)));
    // Destroyed: the next read makes another.
    engine::Object::DestroyImmediate(&made->node());
    SelfMade* again = SelfMade::instance();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(engine::Object::FindObjectsOfType<SelfMade>().size(), 1u);
}

// Adding a component while one is live destroys the existing object without storing the new one.
// The slot is then empty, and the next read creates yet another object, recognised by its type
// name rather than "extra".
TEST_F(SingletonTest, SelfCreatingComponentAddedWhileLiveRemovesTheExistingObject) {
    SelfMade* made = SelfMade::instance();
    // Watches the old object through a Ref, which reads empty after destruction, whereas the raw
    // pointer would dangle.
    engine::Ref<SelfMade> old(made);
    engine::Node::Create("extra")->AddComponent<SelfMade>();
    EXPECT_FALSE(old);
    SelfMade* next = SelfMade::instance();  // the extra one was not stored
    EXPECT_EQ(next->node().name(), engine::TypeRegistry::NameOf(typeid(SelfMade)));
}

TEST_F(SingletonTest, PlainSingletonIsTheLatestLiveObject) {
    EXPECT_EQ(Plain::instance(), nullptr);
    {
        // Locals die in reverse order: b empties the slot first, and a, already replaced, has
        // nothing left to clear.
        Plain a;
        EXPECT_EQ(Plain::instance(), &a);
        Plain b;
        EXPECT_EQ(Plain::instance(), &b);
    }
    EXPECT_EQ(Plain::instance(), nullptr);
}

TEST_F(SingletonTest, AssetSingletonLoadsOnFirstReadAndAgainOnlyWhenDestroyed) {
    testsupport::TempDir dir;
    engine::Resources::SetRoot(dir.path());
    EXPECT_EQ(Tuning::instance(), nullptr);  // no path set
    Tuning::s_resoucePath = "Data/Tuning";
    // A failed load is not remembered, so creating the file afterwards is enough for the next read
    // to succeed.
    EXPECT_EQ(Tuning::instance(), nullptr);  // no file: tried again on the next read
    std::filesystem::create_directories(dir.path() / "Data");
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is loaded.
    std::ofstream(dir.path() / "Data" / "Tuning.asset.json") << R"({"$type": "CoreTest.Tuning", "value": 3})";
    Tuning* loaded = Tuning::instance();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->value, 3);
    EXPECT_EQ(Tuning::instance(), loaded);
    engine::Resources::UnloadAll();  // the loaded object is gone: the next read loads it again
    Tuning* reloaded = Tuning::instance();
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->value, 3);
    engine::Resources::UnloadAll();
    // The root and the path are static and would outlast this test, while the temporary directory
    // is removed with it.
    engine::Resources::SetRoot({});
    Tuning::s_resoucePath.clear();
}

TEST_F(SingletonTest, LazySingletonConstructsOnce) {
    Lazy& a = ACSingleton<Lazy>::instance();
    Lazy& b = ACSingleton<Lazy>::instance();
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(Lazy::constructed, 1);
}

}  // namespace
