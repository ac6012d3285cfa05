/*
 * Tests how work is handed between threads: an action run from the main thread executes at once,
 * while one from another thread waits in a queue until a frame drains it. The cases also cover
 * queues made for a given thread id, the end of the logic loop and the replacement of the
 * singleton runner. Frames are stepped by hand through the fixture, so the checks can look at the
 * moment just before and just after queued work runs.
 */
#include "match/thread_runner.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "match/support/match_fixture.h"

namespace {

using namespace matchtest;

class ThreadRunnerTest : public BattleScene {};

TEST_F(ThreadRunnerTest, OtherThreadsHandWorkToTheMainQueueDrainedEveryRenderedFrame) {
    MakeManager();
    std::vector<int> ran;
    ThreadRunner::Run([&] { ran.push_back(0); });
    EXPECT_EQ(ran, std::vector<int>{0}) << "on the main thread an action runs at once";
    std::thread other([&] {
        // Only queued here. Both actions push from the main thread later, during Frame, so the
        // vector needs no lock. Their order is kept, hence 0, 1, 2 at the end.
        ThreadRunner::Run([&] { ran.push_back(1); });
        ThreadRunner::Run([&] { ran.push_back(2); });
    });
    other.join();
    EXPECT_EQ(ran.size(), 1u);
    EXPECT_EQ(ThreadRunner::mainThreadQueue().pendingCount(), 2u);
    Frame(0.02f);  // the driver drains the queue before its logic loop
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
}

TEST_F(ThreadRunnerTest, AnActionQueuedWhileTheQueueRunsRunsInTheNextPass) {
    ThreadRunner::ThreadActionQueue queue("Worker", std::this_thread::get_id());
    int runs = 0;
    queue.RunAction([&] {
        ++runs;
        // Queued during the pass, so runs is 1 after the first ActualExecute and 2 after the
        // second. An action that queues itself again therefore can't keep one pass going forever.
        queue.RunAction([&] { ++runs; });
    });
    queue.RunAction(nullptr);  // skipped
    queue.RunAction([] { throw std::runtime_error("boom"); });
    queue.ActualExecute();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(log.Has(engine::LogType::Exception, "boom"))
        << "a failing action is logged; the pass goes on";
    queue.ActualExecute();
    EXPECT_EQ(runs, 2);
}

TEST_F(ThreadRunnerTest, OneQueuePerThread) {
    std::thread::id worker;
    // The thread has ended once join returns. Its id serves purely as a key, and the test drains
    // that queue itself.
    std::thread([&] { worker = std::this_thread::get_id(); }).join();
    EXPECT_EQ(ThreadRunner::GetThreadQueue(worker), nullptr);
    int runs = 0;
    // Dropped rather than kept for a later queue: runs ends at 1, not 2.
    ThreadRunner::Run(worker, [&] { ++runs; });  // no queue: nothing
    auto queue = ThreadRunner::CreateThreadQueue(worker, "Worker");
    EXPECT_EQ(ThreadRunner::CreateThreadQueue(worker, "Again"), queue);
    EXPECT_TRUE(log.Has(engine::LogType::Error, "Thread Queue Already Exist"));
    ThreadRunner::Run(worker, [&] { ++runs; });
    EXPECT_EQ(queue->pendingCount(), 1u);
    queue->ActualExecute();
    EXPECT_EQ(runs, 1);
    EXPECT_NE(ThreadRunner::GetThreadQueue(std::this_thread::get_id()), nullptr) << "the main thread's queue";
}

TEST_F(ThreadRunnerTest, StoppingTheLogicFinishesInItsFirstStep) {
    ThreadRunner::set_logicRunning(true);
    const engine::CoroutineHandle stop = MTLS::GameManager::StopLogic();
    EXPECT_FALSE(stop.running());
    EXPECT_FALSE(ThreadRunner::logicRunning());
    EXPECT_TRUE(ThreadRunner::isLogicThreadStopped());
    EXPECT_TRUE(ThreadRunner::isMainThread());
    EXPECT_FALSE(ThreadRunner::isLogicThread());
}

TEST_F(ThreadRunnerTest, InitReplacesAnExistingRunner) {
    ThreadRunner::Init();
    const engine::Ref<ThreadRunner> first(ThreadRunner::instance());
    ASSERT_TRUE(first);
    ThreadRunner::Init();
    EXPECT_TRUE(log.Has(engine::LogType::Error, "ThreadRunner instance is not null !  auto destroy"));
    EXPECT_FALSE(first) << "the old runner's object is destroyed at once";
    EXPECT_NE(ThreadRunner::instance(), nullptr);
    // A runner added while another is the singleton removes itself.
    const engine::Ref<ThreadRunner> kept(ThreadRunner::instance());
    const engine::Ref<ThreadRunner> second(MakeNode("Second")->AddComponent<ThreadRunner>());
    Frame(0.02f);
    EXPECT_TRUE(kept);
    EXPECT_EQ(ThreadRunner::instance(), kept.get());
    EXPECT_FALSE(second) << "a runner made while another is the singleton removes itself";
}

}  // namespace
