/*
 * Checks that the static calls of the frame stream stay harmless with no stream, a stream of
 * another command type or a destroyed one. Queries then answer false or null, and commands are
 * dropped without an error.
 */
#include "match/frame_stream.h"

#include <gtest/gtest.h>

#include "match/input_command.h"
#include "match/local_frame_stream.h"
#include "match/support/match_fixture.h"

namespace {

using namespace matchtest;

// A stream of another command type.
class TextStream : public MTLS::LocalFrameStream<int> {
public:
    void Start() override {}
};

class FrameStreamTest : public BattleScene {};

TEST_F(FrameStreamTest, WithoutAStreamNothingRunsAndCommandsAreDropped) {
    EXPECT_FALSE(MTLS::FrameStream<>::LoopControlEnter(0));
    EXPECT_FALSE(MTLS::FrameStream<>::ExecuteFrame(0));
    MTLS::FrameStream<>::OnGameLoaded();
    MTLS::FrameStream<InputCommand>::AddCommand(0, InputCommand::Item(1));
    EXPECT_EQ(MTLS::FrameStream<InputCommand>::derivedInstance(), nullptr);
    EXPECT_FALSE(log.Has(engine::LogType::Error));
}

TEST_F(FrameStreamTest, CommandsForAStreamOfAnotherTypeAreDropped) {
    auto* stream = MakeNode("Stream")->AddComponent<TextStream>();
    MTLS::FrameStream<InputCommand>::AddCommand(0, InputCommand::Item(1));
    EXPECT_EQ(MTLS::FrameStream<InputCommand>::derivedInstance(), nullptr);
    // The same stream takes an int, so the drop above came from the type; a count of one shows
    // that the item command left nothing behind.
    MTLS::FrameStream<int>::AddCommand(0, 42);
    EXPECT_EQ(stream->pendingCount(), 1u);
}

TEST_F(FrameStreamTest, ADestroyedStreamCountsAsNone) {
    auto* stream = MakeNode("Stream")->AddComponent<LocalFrameStream>();
    engine::Object::DestroyImmediate(&stream->node());
    EXPECT_EQ(MTLS::FrameStream<>::instance(), nullptr);
    EXPECT_FALSE(MTLS::FrameStream<>::LoopControlEnter(0));
    // Nothing is asserted here: the call only has to return without reaching the destroyed
    // component.
    LocalFrameStream::AddCommand(0, InputCommand::Item(1));
}

}  // namespace
