/*
 * Checks what validation and initialisation do to authored state machine data before a machine
 * runs on it. Validation puts ranges, names and indexes in order and drops null states, while
 * InitData links actions by tag for lookup. The builder's Build already validates, so tests read
 * the corrected values right after it, and one edits the data and validates again.
 */
#include "actionplayer/state_data.h"

#include <gtest/gtest.h>

#include "actionplayer/support/machine_fixture.h"

namespace {

using namespace aptest;

// The first four values are authored, the last four are what validation and the derived getters
// must give.
struct RangeCase {
    int start, end;
    bool instant, endless;
    int wantStart, wantEnd, wantEndFrame, wantFrameCount;
};

// For the non-instant cases frameCount is endFrame minus start. An endless action has endFrame 0,
// so a start of 4 gives 0 - 4 = -4, while an instant one has 0 frames wherever it starts.
TEST(ActionDataValidation, RangesAfterValidation) {
    const RangeCase cases[] = {
        {-3, 10, false, false, 0, 10, 10, 10},  // start clamped, end kept
        {5, 2, false, false, 5, 6, 6, 1},       // end raised to start + 1
        {7, 99, true, false, 7, 8, 0, 0},       // instant: end = start + 1
        {4, 9, false, true, 4, 5, 0, -4},       // endless: end = start + 1, frameCount -start
        {-2, 0, true, true, 0, 0, 0, 0},        // instant and endless: end untouched
    };
    for (const auto& c : cases) {
        MachineBuilder builder;
        StateData& state = builder.AddState({"S"});
        auto& action = builder.AddAction(
            state, std::make_unique<TraceActionData>("a", c.start, c.end, c.instant, c.endless));
        auto data = builder.Build();
        SCOPED_TRACE(testing::Message() << c.start << ".." << c.end);
        EXPECT_EQ(action.actionData.start, c.wantStart);
        EXPECT_EQ(action.actionData.end, c.wantEnd);
        EXPECT_EQ(action.endFrame(), c.wantEndFrame);
        EXPECT_EQ(action.frameCount(), c.wantFrameCount);
    }
}

// State names lose surrounding blanks and tabs. Actions are numbered by their order in the state,
// so "jump" is #1 as the second one, and an action without a name shows just its type.
TEST(ActionDataValidation, NamesAndPaths) {
    MachineBuilder builder("Hero");
    StateData& state = builder.AddState({"  Idle \t"});
    auto& unnamed = builder.Instant(state, "", 0);
    auto& named = builder.Instant(state, "jump", 1);
    auto data = builder.Build();
    EXPECT_EQ(state.stateName, "Idle");
    EXPECT_EQ(state.fullPathName(), "Hero/Idle");
    EXPECT_EQ(unnamed.displayName(), "aptest.TraceActionData");
    EXPECT_EQ(named.displayName(), "[jump] aptest.TraceActionData");
    EXPECT_EQ(named.fullPathName(), "Hero/Idle/#1 jump (aptest.TraceActionData)");
    EXPECT_EQ(named.index, 1);
}

TEST(StateMachineDataValidation, DropsEmptyStatesAndIndexesNames) {
    LogCapture log;
    MachineBuilder builder("M");
    builder.AddState({"A"});
    builder.AddState({"B"});
    auto data = builder.Build();
    // Puts the null between the two states, moving the second to position 2. Validation must close
    // the gap and give that state index 1 again, while the warning reports where the null stood.
    data->stateDatas.insert(data->stateDatas.begin() + 1, nullptr);
    data->stateDatas.back()->stateName = "A";  // duplicate: the later state owns the name
    // With no default set, validation falls back to the first state left in the list.
    data->defaulState = nullptr;
    data->ValidateData();
    ASSERT_EQ(data->stateDatas.size(), 2u);
    EXPECT_EQ(log.warnings, (std::vector<std::string>{"State Data Index 1 is NULL - M"}));
    EXPECT_EQ(data->stateNameIndex.at("A"), 1);
    EXPECT_EQ(data->stateDatas[1]->index, 1);
    EXPECT_EQ(data->defaulState, data->stateDatas[0]);
}

// A negative frameCount becomes 0 and a frameRate of 0 becomes 1. With no frames there are no
// keyframes either, and GetTotalFrames must cope with the empty list. Only the action with
// stateHooks set is listed for enter and exit, by its index.
TEST(StateMachineDataValidation, FrameLimitsAndEnterExitLists) {
    MachineBuilder builder;
    StateData& state = builder.AddState({"S", -5, 0});
    builder.Instant(state, "a", 0);
    builder.Instant(state, "b", 0).stateHooks = true;
    auto data = builder.Build();
    EXPECT_EQ(state.frameCount, 0);
    EXPECT_EQ(state.frameRate, 1);
    EXPECT_EQ(state.stateEnterExitInformList, (std::vector<int>{1}));
    EXPECT_TRUE(state.keyframeCollection.empty());
    EXPECT_EQ(state.GetTotalFrames(), 0);
}

// Actions sharing a tag form one chain across states, with the last one added at the head. A
// state's own lookup returns its latest match, so s0 gives h0 although the machine gives h2b.
TEST(StateMachineDataInit, TagChainsListLatestFirstAndInitOnce) {
    MachineBuilder builder;
    StateData& s0 = builder.AddState({"S0"});
    builder.AddState({"S1"});
    StateData& s2 = builder.AddState({"S2"});
    auto& hit0 = builder.Instant(s0, "h0", 0);
    auto& hit2 = builder.Instant(s2, "h2", 0);
    auto& hit2b = builder.Instant(s2, "h2b", 1);
    hit0.actionData.actionTag = hit2.actionData.actionTag = hit2b.actionData.actionTag = "hit";
    auto data = builder.Build();
    data->InitData();
    // The second call must change nothing; linking again would upset the chains.
    data->InitData();
    EXPECT_EQ(data->GetActionData("hit"), &hit2b);
    EXPECT_EQ(data->GetActionDatas("hit"), (std::vector<BaseActionData*>{&hit2b, &hit2, &hit0}));
    EXPECT_EQ(s2.GetActionData("hit"), &hit2b);
    EXPECT_EQ(s0.GetActionData("hit"), &hit0);
    EXPECT_EQ(data->GetActionData("miss"), nullptr);
    EXPECT_EQ(data->GetStateData(""), nullptr);
    // Three states use indexes 0 to 2, so 3 is just past the end and gives null.
    EXPECT_EQ(data->GetStateData(3), nullptr);
    EXPECT_EQ(data->GetStateData("S1"), data->stateDatas[1]);
}

// The actions use frames 2, 12 and 20, so the total is 20 and not the authored frameCount of 30.
TEST(StateDataValidation, TotalFramesIsLastSortedKeyframe) {
    MachineBuilder builder;
    StateData& state = builder.AddState({"S", 30});
    builder.Durational(state, "a", 2, 12);
    builder.Instant(state, "b", 20);
    auto data = builder.Build();
    EXPECT_EQ(state.GetTotalFrames(), 20);
}

}  // namespace
