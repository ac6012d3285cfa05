// The copy rule, the composites' orders and their copies.
#include "actionplayer/tasks/composite_tasks.h"

#include <gtest/gtest.h>

#include "actionplayer/tasks/support/task_fixture.h"
#include "engine/exception.h"

namespace {

using namespace tasktest;
using Lines = std::vector<std::string>;

// A task that needs no copy is shared by handing back the same pointer; one that does comes back
// as a separate object of the same type. A null task stays null. TakeTask follows the same split.
TEST(TaskCopyRule, SharedTasksAnswerThemselvesCopiedOnesAClone) {
    auto shared = std::make_shared<RecordInstant>();
    auto copied = std::make_shared<CopiedRecordInstant>("c");
    copied->runs = 3;
    EXPECT_EQ(GetCopy(InstantTaskPtr(shared)), shared);
    const InstantTaskPtr copy = GetCopy(InstantTaskPtr(copied));
    ASSERT_NE(copy, copied);
    // The cast proves that the clone kept its derived type although it was copied through the base
    // pointer.
    auto* clone = dynamic_cast<CopiedRecordInstant*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->runs, 3);  // member-wise
    clone->Do(nullptr);
    EXPECT_EQ(copied->runs, 3);  // its own state
    EXPECT_EQ(GetCopy(InstantTaskPtr()), nullptr);
    EXPECT_EQ(TakeTask(InstantTaskPtr(shared)), shared);
    EXPECT_NE(TakeTask(InstantTaskPtr(copied)), copied);
    // The clone's Do left a line in the shared journal; taking it empties the journal for the next
    // test.
    TakeJournal();
}

// The table given to the sequence is handed on to each child, and its name ends the journal line.
// An exception from a child leaves the sequence at once, so later children don't run.
TEST(SequenceInstantTask, RunsChildrenInOrderAndStopsAtAFailure) {
    SequenceInstantTask seq;
    auto failing = std::make_shared<RecordInstant>("b");
    failing->action = [](IVariableTable*) { throw engine::InvalidOperationException("b fails"); };
    seq.tasks = {std::make_shared<RecordInstant>("a"), std::make_shared<RecordInstant>("x")};
    NamedTable t("t");
    seq.Do(&t);
    EXPECT_EQ(TakeJournal(), (Lines{"Do a t", "Do x t"}));

    seq.tasks = {std::make_shared<RecordInstant>("a"), failing, std::make_shared<RecordInstant>("c")};
    EXPECT_THROW(seq.Do(&t), engine::InvalidOperationException);
    // "b" is present because the recorder writes its line before running its action; "c" is absent
    // because the throw ended the walk.
    EXPECT_EQ(TakeJournal(), (Lines{"Do a t", "Do b t"}));

    // An empty slot is not skipped: it throws like any null dereference.
    seq.tasks = {nullptr};
    EXPECT_THROW(seq.Do(&t), engine::NullReferenceException);
}

// One child that wants updates is enough for the sequence to want them. The first child declines,
// so it gets Enter and Exit but no Do. Exit runs in list order too, not reversed.
TEST(SequenceDurationalTask, ChildrenRunSideBySideAndOnlyUpdatersGetDo) {
    SequenceDurationalTask seq;
    seq.tasks = {std::make_shared<RecordDurational>("first", false),
                 std::make_shared<RecordDurational>("second")};
    NamedTable t("t");
    EXPECT_TRUE(seq.needUpdate());
    seq.Enter(&t);
    seq.Do(&t, 0.5f);
    seq.Do(&t, 1.0f);
    seq.Exit(&t);
    EXPECT_EQ(TakeJournal(), (Lines{"Enter first t", "Enter second t", "Do second t 0.5", "Do second t 1",
                                    "Exit first t", "Exit second t"}));
}

TEST(SequenceInstantTask, CopyReplacesOnlyTheSlotsThatNeedIt) {
    auto a = std::make_shared<RecordInstant>("a");
    auto b = std::make_shared<RecordInstant>("b");
    auto seq = std::make_shared<SequenceInstantTask>();
    seq->tasks = {a, b};
    EXPECT_FALSE(seq->needCopy());
    EXPECT_EQ(GetCopy(InstantTaskPtr(seq)), seq);

    auto c = std::make_shared<CopiedRecordInstant>("c");
    auto mixed = std::make_shared<SequenceInstantTask>();
    // A single child that needs copying makes the whole sequence need it. Slots 0 and 2 still
    // point to the original a and b in the copy; only slot 1 is replaced.
    mixed->tasks = {a, c, b};
    EXPECT_TRUE(mixed->needCopy());
    auto copy = std::dynamic_pointer_cast<SequenceInstantTask>(GetCopy(InstantTaskPtr(mixed)));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, mixed);
    ASSERT_EQ(copy->tasks.size(), 3u);
    EXPECT_EQ(copy->tasks[0], a);
    EXPECT_NE(copy->tasks[1], c);
    EXPECT_NE(dynamic_cast<CopiedRecordInstant*>(copy->tasks[1].get()), nullptr);
    EXPECT_EQ(copy->tasks[2], b);
}

// The first query of each flag fixes its answer, so the task list must be complete before anything
// asks.
TEST(SequenceDurationalTask, FlagsAreComputedOnceAndKept) {
    auto seq = std::make_shared<SequenceDurationalTask>();
    auto child = std::make_shared<RecordDurational>("d", false);
    seq->tasks = {child};
    // These two queries have to come before the changes below: asked for the first time
    // afterwards, both flags would be computed from the changed children.
    EXPECT_FALSE(seq->needUpdate());
    EXPECT_FALSE(seq->needCopy());
    child->update = true;  // authored data never changes after load; the cache holds
    seq->tasks.push_back(std::make_shared<CopiedRecordDurational>());
    EXPECT_FALSE(seq->needUpdate());
    EXPECT_FALSE(seq->needCopy());
}

// The condition picks one branch, and a missing branch is simply not run. Copying clones a branch
// that needs it and keeps a null one null.
TEST(BranchInstantTask, RunsTheChosenBranchAndCopiesWhatIsPresent) {
    struct Case {
        const char* label;
        bool condition;
        bool withFalse;
        Lines want;
    };
    const Case cases[] = {
        {"true runs doTrue", true, true, {"Do yes t"}},
        {"false runs doFalse", false, true, {"Do no t"}},
        {"false without doFalse does nothing", false, false, {}},
    };
    NamedTable t("t");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        BranchInstantTask branch;
        branch.condition = Constant(c.condition);
        branch.doTrue = std::make_shared<RecordInstant>("yes");
        if (c.withFalse) branch.doFalse = std::make_shared<RecordInstant>("no");
        branch.Do(&t);
        EXPECT_EQ(TakeJournal(), c.want);
    }

    auto branch = std::make_shared<BranchInstantTask>();
    EXPECT_EQ(TakeJournal(), Lines{});
    branch->Do(&t);  // default condition false, no branches
    EXPECT_EQ(TakeJournal(), Lines{});
    // The copied task in one branch is what forces the branch task itself to be cloned; with
    // shared children GetCopy would return the same pointer.
    branch->doTrue = std::make_shared<CopiedRecordInstant>();
    auto copy = std::dynamic_pointer_cast<BranchInstantTask>(GetCopy(InstantTaskPtr(branch)));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, branch);
    EXPECT_EQ(copy->condition, branch->condition);  // sources are shared, never copied
    EXPECT_NE(copy->doTrue, branch->doTrue);
    EXPECT_EQ(copy->doFalse, nullptr);
}

// The count is read once before the loop, so a source whose value changes during the runs cannot
// alter how many there are. Zero and negative counts run nothing: -2 gives 0 runs but still 1
// evaluation.
TEST(RepeatInstantTask, RunsTheCountEvaluatedOnce) {
    struct Case {
        int times;
        std::size_t runs;
    };
    for (const Case& c : {Case{3, 3}, Case{0, 0}, Case{-2, 0}}) {
        SCOPED_TRACE(c.times);
        int evaluations = 0;
        RepeatInstantTask repeat;
        repeat.times = Fn<int>([&](IVariableTable*) {
            ++evaluations;
            return c.times;
        });
        repeat.task = std::make_shared<RecordInstant>("r");
        repeat.Do(nullptr);
        EXPECT_EQ(TakeJournal().size(), c.runs);
        EXPECT_EQ(evaluations, 1);
    }
    RepeatInstantTask empty;
    empty.Do(nullptr);  // no child: nothing, not even the count
}

// Each element becomes the child's table for one run, replacing the table given to the loop, which
// is null here. The boxed 7 still counts as a run: the child gets a null table, journalled as "-".
TEST(ForeachInstantTask, RunsOncePerElementWithTheElementAsTable) {
    NamedTable a("a"), b("b");
    auto list = std::make_shared<std::vector<variables::object>>();
    list->push_back(variables::Box<IVariableTable*>(&a));
    list->push_back(variables::object(std::int32_t{7}));  // not a table: passed as none
    list->push_back(variables::Box<IVariableTable*>(&b));
    ForeachInstantTask each;
    each.targetList = Constant<variables::List<variables::object>>(list);
    each.task = std::make_shared<RecordInstant>("e");
    each.Do(nullptr);
    EXPECT_EQ(TakeJournal(), (Lines{"Do e a", "Do e -", "Do e b"}));
}

// The list's length has to be checked again at each step, since a length read at the start would
// end the walk after the first element.
TEST(ForeachInstantTask, ElementsAppendedDuringTheWalkAreReached) {
    NamedTable a("a"), b("b");
    auto list = std::make_shared<std::vector<variables::object>>();
    list->push_back(variables::Box<IVariableTable*>(&a));
    auto child = std::make_shared<RecordInstant>("e");
    child->action = [&](IVariableTable* table) {
        // Growing the vector moves its storage: the walk must not hold on to the old one.
        if (table == &a) {
            for (int i = 0; i < 64; ++i) list->push_back(variables::object());
            list->push_back(variables::Box<IVariableTable*>(&b));
        }
    };
    ForeachInstantTask each;
    each.targetList = Constant<variables::List<variables::object>>(list);
    each.task = child;
    each.Do(nullptr);
    const Lines journal = TakeJournal();
    // One run for a, 64 for the empty objects and one for b make 66; an empty object gives a run
    // without a table.
    ASSERT_EQ(journal.size(), 66u);
    EXPECT_EQ(journal.front(), "Do e a");
    EXPECT_EQ(journal.back(), "Do e b");
}

// Nothing is remembered between calls. Enter sees a and b; the list is then b and c, so c gets Do
// and Exit without an Enter, and a never gets its Exit. A child used here cannot count on paired
// calls.
TEST(ForeachDurationalTask, EachCallWalksTheListAsItIsThen) {
    NamedTable a("a"), b("b"), c("c");
    auto list = std::make_shared<std::vector<variables::object>>();
    list->push_back(variables::Box<IVariableTable*>(&a));
    list->push_back(variables::Box<IVariableTable*>(&b));
    ForeachDurationalTask each;
    each.targetList = Constant<variables::List<variables::object>>(list);
    each.task = std::make_shared<RecordDurational>("d", false);
    // The flag follows the child's and is only advice to the caller: Do, when called anyway, still
    // reaches the child.
    EXPECT_FALSE(each.needUpdate());
    each.Enter(nullptr);
    list->push_back(variables::Box<IVariableTable*>(&c));  // grew between Enter and Exit
    list->erase(list->begin());                            // a is gone before Exit
    each.Do(nullptr, 0.5f);                                // whatever the child's needUpdate
    each.Exit(nullptr);
    EXPECT_EQ(TakeJournal(),
              (Lines{"Enter d a", "Enter d b", "Do d b 0.5", "Do d c 0.5", "Exit d b", "Exit d c"}));

    // Without a child both flags read false instead of failing on the null task.
    ForeachDurationalTask empty;
    EXPECT_FALSE(empty.needCopy());
    EXPECT_FALSE(empty.needUpdate());
}

// Each adapter forwards just one of the three durational calls to its instant task, and only the
// update adapter asks for updates. The need for a copy comes from the wrapped task.
TEST(InstantTaskAdapters, EachRunsItsTaskAtItsOwnMomentAlsoAsCopies) {
    struct Case {
        const char* label;
        std::shared_ptr<InstantTaskAdapter> adapter;
        bool needUpdate;
        Lines want;  // after Enter, Do, Exit
    };
    // A wanted list pairs the journal line with the call that produced it: "Do c t" then "Enter"
    // means the task ran during Enter and that Do and Exit added nothing.
    Case cases[] = {
        {"enter", std::make_shared<EnterInstantTask>(), false, {"Do c t", "Enter"}},
        {"update", std::make_shared<UpdateInstantTask>(), true, {"Do c t", "Do"}},
        {"exit", std::make_shared<ExitInstantTask>(), false, {"Do c t", "Exit"}},
    };
    NamedTable t("t");
    for (Case& c : cases) {
        SCOPED_TRACE(c.label);
        c.adapter->task = std::make_shared<CopiedRecordInstant>("c");
        EXPECT_TRUE(c.adapter->needCopy());
        EXPECT_EQ(c.adapter->needUpdate(), c.needUpdate);
        const DurationalTaskPtr copy = GetCopy(DurationalTaskPtr(c.adapter));
        ASSERT_NE(copy, c.adapter);
        // The dynamic types must match, because the type decides at which moment the copy runs its
        // task.
        EXPECT_EQ(typeid(*copy), typeid(*c.adapter));
        Lines seen;
        copy->Enter(&t);
        // The journal is drained after each call so a line can be tied to that call. The comma
        // keeps both pushes in the loop body, so the label is added only when a line was written.
        for (auto& line : TakeJournal()) seen.push_back(line), seen.push_back("Enter");
        copy->Do(&t, 0.0f);
        for (auto& line : TakeJournal()) seen.push_back(line), seen.push_back("Do");
        copy->Exit(&t);
        for (auto& line : TakeJournal()) seen.push_back(line), seen.push_back("Exit");
        EXPECT_EQ(seen, c.want);
    }
}

}  // namespace
