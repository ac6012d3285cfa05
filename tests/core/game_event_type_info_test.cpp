/*
 * Checks the registry that maps identifiers to message classes and gives each a menu path. Each
 * test builds a registry from entries of class, identifier and path prefix, then looks at the
 * sorted paths, the identifiers beside them and the lookup by identifier. Entries that are not
 * message classes, are abstract, lack an identifier or repeat one are left out. The last test
 * covers the selector, which resolves an identifier through the global registry and keeps the
 * answer.
 */
#include "core/game_event_type_info.h"

#include <gtest/gtest.h>

#include "common/log_capture.h"
#include "engine/exception.h"

namespace fraytest {
// The underscore matters: it becomes a level in the menu path, fraytest/Actor/Dead, but stays as
// it is in the class name.
struct Actor_Dead : GameEventOf<Actor_Dead> {};
struct PPManager_AddPP : GameEventOf<PPManager_AddPP> {};
struct Capture : GameEventOf<Capture> {};
// The pure virtual method makes the class impossible to create, which is what keeps it out of the
// registry.
struct AbstractEvent : GameEventOf<AbstractEvent> {
    virtual void Apply() = 0;
};
template <class A, class B>
struct Pair : GameEventOf<Pair<A, B>> {
    // A class nested in a template, the one shape the name functions refuse.
    struct Inner : GameEventOf<Inner> {};
};
}  // namespace fraytest

namespace {

using fraytest::Actor_Dead;
using fraytest::Capture;
using fraytest::PPManager_AddPP;
struct NotAMessage {};

TEST(GameEventTypeInfoTest, PathsAreSortedWithTheNullEntry) {
    const GameEventTypeInfo registry({
        {&GameEventType::Of<PPManager_AddPP>(), "ppAdd000001", ""},
        {&GameEventType::Of<Actor_Dead>(), "actorDead01", ""},
        {&GameEventType::Of<Capture>(), "capture0001", "Modes"},
        {&GameEventType::Of<NotAMessage>(), "notAMsg0001", ""},  // not a message class: left out
    });
    // The null entry stays in front and the rest are sorted by path with capitals first, so
    // "Modes/..." precedes "fraytest/...". The prefix "Modes" is put before the namespace.
    EXPECT_EQ(registry.displayItems(),
              (std::vector<std::string>{"(null)", "Modes/fraytest/Capture", "fraytest/Actor/Dead",
                                        "fraytest/PPManager/AddPP"}));
    // Runs in step with displayItems(): index 1 is Capture in both lists, index 2 is Actor_Dead.
    // Sorting one without the other would pair a path with the wrong identifier.
    EXPECT_EQ(registry.hash(), (std::vector<std::string>{"", "capture0001", "actorDead01", "ppAdd000001"}));
    EXPECT_EQ(registry.Find("actorDead01"), &GameEventType::Of<Actor_Dead>());
    EXPECT_EQ(registry.Find("notAMsg0001"), nullptr);
    EXPECT_EQ(GameEventTypeInfo::GetCSTypeFullName(GameEventType::Of<Actor_Dead>()), "fraytest.Actor_Dead");
    EXPECT_EQ(GameEventTypeInfo::GetCSTypeName(GameEventType::Of<Actor_Dead>()), "Actor_Dead");
}

TEST(GameEventTypeInfoTest, DuplicateIdKeepsTheFirstClassAndLogsOnce) {
    testsupport::LogCapture log;
    const GameEventTypeInfo registry({
        {&GameEventType::Of<Capture>(), "sameId00001", ""},
        {&GameEventType::Of<Actor_Dead>(), "sameId00001", ""},
        {&GameEventType::Of<PPManager_AddPP>(), "", ""},  // no identifier: not listed
    });
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"Duplicated Game Event Hash ID sameId00001"});
    EXPECT_EQ(registry.Find("sameId00001"), &GameEventType::Of<Capture>());
    // The two items are the null entry and Capture; the duplicate and the entry without an
    // identifier are missing.
    EXPECT_EQ(registry.displayItems().size(), 2u);
}

TEST(GameEventTypeInfoTest, AbstractClassIsNotListedEvenWithAnIdentifier) {
    const GameEventTypeInfo registry({
        {&GameEventType::Of<fraytest::AbstractEvent>(), "abstract001", ""},
        {&GameEventType::Of<Capture>(), "capture0001", ""},
    });
    EXPECT_EQ(registry.Find("abstract001"), nullptr);
    EXPECT_EQ(registry.hash(), (std::vector<std::string>{"", "capture0001"}));
}

TEST(GameEventTypeInfoTest, TemplateNamesFormatTheirArgumentsTheSameWay) {
    using fraytest::Pair;
    struct Case {
        const GameEventType* type;
        std::string full, bare;
    };
    // The bare form drops the namespace from the arguments as well as from the outer name, at
    // every depth of nesting.
    const Case cases[] = {
        {&GameEventType::Of<Pair<Capture, int>>(), "fraytest.Pair<fraytest.Capture, int>",
         "Pair<Capture, int>"},
        {&GameEventType::Of<Pair<Pair<Capture, Actor_Dead>, Capture>>(),
         "fraytest.Pair<fraytest.Pair<fraytest.Capture, fraytest.Actor_Dead>, fraytest.Capture>",
         "Pair<Pair<Capture, Actor_Dead>, Capture>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GameEventTypeInfo::GetCSTypeFullName(*c.type), c.full);
        EXPECT_EQ(GameEventTypeInfo::GetCSTypeName(*c.type), c.bare);
    }
    const GameEventType& nested = GameEventType::Of<Pair<Capture, int>::Inner>();
    EXPECT_THROW(GameEventTypeInfo::GetCSTypeFullName(nested), engine::NotImplementedException);
    EXPECT_THROW(GameEventTypeInfo::GetCSTypeName(nested), engine::NotImplementedException);
}

TEST(GameEventTypeInfoTest, SelectorResolvesOnceThroughTheGlobalRegistry) {
    GameEventSelector unknown("unknownId01");
    EXPECT_EQ(unknown.type(), nullptr);
    // A failed lookup is remembered just like a successful one, so changing hash after the first
    // call to type() has no effect.
    unknown.hash.clear();  // resolved already: not looked up again
    EXPECT_EQ(unknown.type(), nullptr);
    GameEventSelector empty;
    EXPECT_EQ(empty.type(), nullptr);
    EXPECT_EQ(GameEventTypeInfo::instance().displayItems().front(), "(null)");
}

}  // namespace
