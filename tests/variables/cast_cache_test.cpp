/*
 * Holds the cached casts to the answers of the language's own dynamic_cast, over class shapes
 * where a remembered answer could go wrong. Each cast is repeated, because the first pass may
 * record an answer and the later ones may reuse it. The shapes cover deep inheritance, a cast
 * across to a second base, one class with two table subobjects, and more classes than the cache
 * can hold. CachedCast is tested directly, while CachedDynamicCast is also given null, const
 * pointers and an object in the middle of its destruction.
 */
#include "variables/cast_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "variables/variable_table.h"

namespace {

using variables::detail::CachedCast;

class Unit : public IVariableTable {
public:
    std::string name() const override { return "unit"; }
    NumericModTable* modTable() override { return nullptr; }
    int hp = 1;
};
class Interface {
public:
    virtual ~Interface() = default;
    int flag = 2;
};
// Interface comes first, so the table part normally does not lie at the start of the object. A
// cast from the table pointer then has to move the address, and one that merely reinterpreted it
// would fail.
class Actor : public Interface, public Unit {};
class Player : public Actor {};
class Shooter : public Player {};
class Hero : public Shooter {};
class Point : public IVariableTable {
public:
    std::string name() const override { return "point"; }
    NumericModTable* modTable() override { return nullptr; }
};
// Two table subobjects in one class: each converts to its own branch.
class Left : public Point {};
class Right : public Point {};
// A Twin holds two separate IVariableTable parts, so a plain conversion to that base would be
// ambiguous; the tests go through Left or Right to pick one.
class Twin : public Left, public Right {};

template <class X, class From>
void ExpectSameAsDynamicCast(From* from, const char* what) {
    // The expected pointer is worked out once with the real cast and may be null, so a failed cast
    // has to keep failing on each of the three passes as well.
    X* expected = dynamic_cast<X*>(from);
    for (int pass = 0; pass < 3; ++pass) EXPECT_EQ(CachedCast<X>(from), expected) << what << " pass " << pass;
}

TEST(CastCache, AgreesWithDynamicCastOnEveryPass) {
    Unit unit;
    Actor actor;
    Hero hero, otherHero;
    Point point;
    ExpectSameAsDynamicCast<Unit>(static_cast<IVariableTable*>(&unit), "exact");
    ExpectSameAsDynamicCast<Unit>(static_cast<IVariableTable*>(&actor), "one level down");
    ExpectSameAsDynamicCast<Unit>(static_cast<IVariableTable*>(&hero), "four levels down");
    ExpectSameAsDynamicCast<Actor>(static_cast<IVariableTable*>(&hero), "to a middle class");
    ExpectSameAsDynamicCast<Interface>(static_cast<IVariableTable*>(&hero), "across to another base");
    ExpectSameAsDynamicCast<Unit>(static_cast<IVariableTable*>(&point), "unrelated: none");
    ExpectSameAsDynamicCast<Hero>(static_cast<IVariableTable*>(&actor), "base object as derived: none");
    // A second object of a cached class gets its own address, not the first one's.
    EXPECT_EQ(CachedCast<Actor>(static_cast<IVariableTable*>(&otherHero)), &otherHero);
    // Reading the member shows that the pointer really leads to the Interface part: a wrong offset
    // would be unlikely to find 2 there.
    EXPECT_EQ(CachedCast<Interface>(static_cast<IVariableTable*>(&hero))->flag, 2);
}

TEST(CastCache, EachSubobjectOfAClassKeepsItsOwnAnswer) {
    Twin twin;
    IVariableTable* left = static_cast<Left*>(&twin);
    IVariableTable* right = static_cast<Right*>(&twin);
    // The two parts must have different addresses, or the checks below could not tell a right
    // answer from its neighbour's.
    ASSERT_NE(left, right);
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(CachedCast<Left>(left), static_cast<Left*>(&twin));
        EXPECT_EQ(CachedCast<Left>(right), static_cast<Left*>(&twin));  // across, as dynamic_cast does
        EXPECT_EQ(CachedCast<Point>(left), static_cast<Point*>(static_cast<Left*>(&twin)));
        // Point occurs twice in the object, and each table pointer must reach the Point of its own
        // branch. An answer stored for the class as a whole would send one of them to the wrong
        // place.
        EXPECT_EQ(CachedCast<Point>(right), static_cast<Point*>(static_cast<Right*>(&twin)));
        EXPECT_EQ(CachedCast<Twin>(right), &twin);
    }
}

// More classes than the cache holds: the ones beyond it are still cast correctly, every time.
template <int N>
class Many : public Unit {};

template <int... I>
void CastMany(std::integer_sequence<int, I...>) {
    // The pack creates one object of each Many<I>, and every index is a class of its own, so 40
    // indices mean 40 classes competing for room in the cache.
    std::vector<IVariableTable*> tables = {new Many<I>()...};
    for (int pass = 0; pass < 2; ++pass) {
        for (IVariableTable* t : tables) {
            EXPECT_EQ(CachedCast<Unit>(t), dynamic_cast<Unit*>(t));
            // Casts that fail are repeated for every class too, so running out of room must not
            // turn a null into a pointer.
            EXPECT_EQ(CachedCast<Point>(t), nullptr);
        }
    }
    for (IVariableTable* t : tables) delete t;
}

TEST(CastCache, ClassesBeyondTheTableAreCastEveryTime) {
    CastMany(std::make_integer_sequence<int, 40>{});
}

// A cast from a destructor sees the class being destroyed, as dynamic_cast does, even once the
// complete class has been recorded.
class Dying : public Unit {
public:
    explicit Dying(Hero** cached, Hero** expected) : m_cached(cached), m_expected(expected) {}
    // When this body runs, the DyingHero destructor has finished and the object counts as a Dying
    // only. Hero is then no longer part of its dynamic type, so dynamic_cast gives null even
    // though the Hero part has not been destroyed yet.
    ~Dying() override {
        auto* table = static_cast<IVariableTable*>(this);
        *m_cached = variables::CachedDynamicCast<Hero>(table);
        *m_expected = dynamic_cast<Hero*>(table);
    }

private:
    // Both results are written through pointers supplied by the test, since the object no longer
    // exists when they are compared.
    Hero** m_cached;
    Hero** m_expected;
};
// Bases are destroyed in reverse order, so Dying, listed second, goes first and makes its casts
// while the Hero part still exists.
class DyingHero : public Hero, public Dying {
public:
    DyingHero(Hero** cached, Hero** expected) : Dying(cached, expected) {}
};

TEST(CachedDynamicCast, NullConstAndObjectsBeingDestroyedAnswerAsDynamicCast) {
    EXPECT_EQ(variables::CachedDynamicCast<Unit>(static_cast<IVariableTable*>(nullptr)), nullptr);
    const Hero hero;
    const IVariableTable* constTable = &hero;
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(variables::CachedDynamicCast<const Actor>(constTable),
                  dynamic_cast<const Actor*>(constTable));
        EXPECT_EQ(variables::CachedDynamicCast<const Point>(constTable), nullptr);
    }
    // The results start out pointing at a real Hero, so finding null afterwards proves that the
    // destructor ran and wrote its answer.
    Hero unset;
    Hero* cached = &unset;
    Hero* expected = &unset;
    {
        DyingHero whole(&cached, &expected);
        // The table pointer goes through Dying because the object has a second table inside Hero.
        // It is the same address that the destructor casts from later, so the successful casts in
        // this loop record just the answer that must not be reused there.
        auto* table = static_cast<IVariableTable*>(static_cast<Dying*>(&whole));
        for (int pass = 0; pass < 2; ++pass)
            EXPECT_EQ(variables::CachedDynamicCast<Hero>(table), static_cast<Hero*>(&whole)) << pass;
    }
    EXPECT_EQ(expected, nullptr);
    EXPECT_EQ(cached, expected);
}

}  // namespace
