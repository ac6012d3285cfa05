#include <algorithm>
#include <memory>

#include "engine/coroutine.h"
#include "engine/exception.h"

#include "engine/invoke.h"
#include "engine/node.h"
#include "engine/player_loop.h"
#include "engine/support/engine_fixture.h"

namespace {

using engine::Node;
using Strings = std::vector<std::string>;

void Note(const std::string& s) {
    enginetest::Trace().push_back(s + "@" + std::to_string(engine::Time::frameCount()));
}

// Records every phase of a frame, and runs routines that note when they resume.
class Phases : public engine::Component {
public:
    void FixedUpdate() override { Note("fixed"); }
    void Update() override { Note("update"); }
    void LateUpdate() override { Note("late"); }

    engine::Coroutine EachWait() {
        Note("routine start");
        co_await engine::NextFrame{};
        Note("next frame");
        co_await engine::WaitForFixedUpdate{};
        Note("after fixed");
        co_await engine::WaitForEndOfFrame{};
        Note("end of frame");
        co_await engine::WaitForSeconds{0.05f};
        Note("seconds");
        co_await engine::WaitForSecondsRealtime{0.02f};
        Note("realtime");
    }
    engine::Coroutine Child() {
        co_await engine::NextFrame{};
        co_await engine::NextFrame{};
        Note("child done");
    }
    engine::Coroutine Parent() {
        co_await StartCoroutine(Child());
        Note("parent resumed");
    }
    engine::Coroutine AwaitOther(engine::CoroutineHandle other) {
        co_await other;
        Note("awaited");
    }
    engine::Coroutine Throws() {
        co_await engine::NextFrame{};
        throw engine::InvalidOperationException("routine failed");
    }
    engine::Coroutine Forever() {
        for (;;) {
            co_await engine::NextFrame{};
            Note("tick");
        }
    }
    engine::Coroutine UntilThenWhile() {
        co_await engine::WaitUntil{[this] { return open; }};
        Note("until");
        co_await engine::WaitWhile{[this] { return open; }};
        Note("while");
    }
    // Waits on predicates that hold a share of `token`, then on waits without a predicate.
    engine::Coroutine HoldsToken(std::weak_ptr<int> token) {
        engine::WaitUntil until{[held = token.lock(), this] { return open; }};
        co_await std::move(until);
        co_await engine::NextFrame{};
        engine::WaitWhile whileOpen{[held = token.lock(), this] { return open; }};
        co_await std::move(whileOpen);
        co_await engine::WaitForSeconds{100.0f};
    }
    void Fire() { Note("fire"); }
    bool open = false;
};
FRAY_INVOKABLE(Phases, Fire);

class CoroutineTest : public enginetest::EngineTest {
protected:
    Phases* Make() { return Node::Create("n")->AddComponent<Phases>(); }
    static Strings Only(const Strings& trace, const std::string& skipPrefix) {
        Strings out;
        for (auto& t : trace)
            if (t.rfind(skipPrefix, 0) != 0) out.push_back(t);
        return out;
    }
};

TEST_F(CoroutineTest, EachWaitResumesInItsPhase) {
    Phases* p = Make();
    Frames(1);
    TakeTrace();
    p->StartCoroutine(p->EachWait());  // outside a frame: frame 1 is over
    engine::PlayerLoop::AddHook(engine::PlayerLoopPhase::Render, [] { Note("render"); });
    Frames(5);
    EXPECT_EQ(TakeTrace(),
              (Strings{"routine start@1", "fixed@2",        "update@2",      "next frame@2", "late@2",
                       "render@2",        "fixed@3",        "after fixed@3", "update@3",     "late@3",
                       "render@3",        "end of frame@3", "fixed@4",       "update@4",     "late@4",
                       "render@4",        "fixed@5",        "update@5",      "late@5",       "render@5",
                       "fixed@6",         "update@6",       "seconds@6",     "late@6",       "render@6"}));
    Frames(1);
    EXPECT_EQ(Only(TakeTrace(), "fixed"), (Strings{"update@7", "realtime@7", "late@7", "render@7"}));
}

// A predicate is asked in the frame-routine phase of each later frame, not in the fixed or
// end-of-frame passes.
TEST_F(CoroutineTest, UntilAndWhileResumeInTheFramePhaseOnceThePredicateAllows) {
    Phases* p = Make();
    p->StartCoroutine(p->UntilThenWhile());
    Frames(2);
    p->open = true;
    Frames(2);
    p->open = false;
    Frames(1);
    const Strings trace = Only(Only(Only(TakeTrace(), "fixed"), "update"), "late");
    EXPECT_EQ(trace, (Strings{"until@3", "while@5"}));
}

// A wait's predicate, and whatever it holds, is let go as soon as the routine resumes from it, also
// when the next wait has no predicate of its own.
TEST_F(CoroutineTest, APredicateIsReleasedWhenItsRoutineResumes) {
    Phases* p = Make();
    auto token = std::make_shared<int>(0);
    p->StartCoroutine(p->HoldsToken(token));
    Frames(2);
    EXPECT_EQ(token.use_count(), 2);  // the WaitUntil predicate
    p->open = true;
    Frames(1);
    EXPECT_EQ(token.use_count(), 1);  // resumed: now waiting for the next frame
    Frames(1);
    EXPECT_EQ(token.use_count(), 2);  // the WaitWhile predicate
    p->open = false;
    Frames(1);
    EXPECT_EQ(token.use_count(), 1);  // waiting for seconds
}

TEST_F(CoroutineTest, AwaitingARoutineResumesWhenItFinishes) {
    Phases* p = Make();
    p->StartCoroutine(p->Parent());
    Frames(3);
    const Strings trace = Only(Only(Only(TakeTrace(), "fixed"), "update"), "late");
    EXPECT_EQ(trace, (Strings{"child done@2", "parent resumed@2"}));
}

// A routine waiting on another that is stopped (it never finishes by itself) resumes in the next
// frame pass; another routine's end meanwhile does not wake it.
TEST_F(CoroutineTest, AwaitingAStoppedRoutineResumesAfterTheStopAndNotBefore) {
    Phases* p = Make();
    Phases* other = Make();
    const auto awaited = p->StartCoroutine(p->Forever());
    const auto unrelated = other->StartCoroutine(other->Forever());
    p->StartCoroutine(p->AwaitOther(awaited));
    const auto quiet = [&] { return Only(Only(Only(Only(TakeTrace(), "fixed"), "update"), "late"), "tick"); };
    Frames(2);
    other->StopCoroutine(unrelated);
    Frames(2);
    EXPECT_TRUE(quiet().empty());
    p->StopCoroutine(awaited);
    Frames(2);
    EXPECT_EQ(quiet(), (Strings{"awaited@" + std::to_string(engine::Time::frameCount() - 1)}));
}

TEST_F(CoroutineTest, DeactivationAndStopEndRoutinesButDisablingDoesNot) {
    Phases* p = Make();
    auto h = p->StartCoroutine(p->Forever());
    p->set_enabled(false);
    Frames(1);
    EXPECT_EQ(Only(TakeTrace(), "x"), (Strings{"tick@1"}));
    EXPECT_TRUE(h.running());
    p->StopCoroutine(h);
    EXPECT_FALSE(h.running());
    h = p->StartCoroutine(p->Forever());
    p->node().SetActive(false);
    EXPECT_FALSE(h.running());
    Frames(1);
    EXPECT_TRUE(TakeTrace().empty());
}

// A handle is looked up among the entries by its id: after stops, compaction and new starts each
// handle still answers for its own routine, and a stop ends only its own.
TEST_F(CoroutineTest, HandlesAnswerForTheirOwnRoutineAcrossStopsAndCompaction) {
    Phases* a = Make();
    Phases* b = Make();
    std::vector<engine::CoroutineHandle> handles;
    for (int i = 0; i < 12; ++i) {
        Phases* owner = i % 2 == 0 ? a : b;
        handles.push_back(owner->StartCoroutine(owner->Forever()));
    }
    for (std::size_t i = 0; i < handles.size(); i += 3) a->StopCoroutine(handles[i]);
    Frames(1);
    handles.push_back(b->StartCoroutine(b->Forever()));
    a->StopCoroutine(handles[0]);  // stopped before: nothing else ends
    b->StopCoroutine(handles[4]);
    Frames(1);
    for (std::size_t i = 0; i < handles.size(); ++i) {
        const bool stopped = (i < 12 && i % 3 == 0) || i == 4;
        EXPECT_EQ(handles[i].running(), !stopped) << "routine " << i;
    }
    EXPECT_FALSE(engine::CoroutineHandle{}.running());
    EXPECT_FALSE(engine::CoroutineHandle(handles.back().id() + 1).running());
    TakeTrace();
}

TEST_F(CoroutineTest, StartOnInactiveNodeFailsAndDestroyEndsRoutines) {
    Phases* p = Make();
    p->node().SetActive(false);
    EXPECT_FALSE(p->StartCoroutine(p->Forever()));
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_NE(log_[0].find("inactive"), std::string::npos);
    p->node().SetActive(true);
    auto h = p->StartCoroutine(p->Forever());
    engine::Object::DestroyImmediate(&p->node());
    EXPECT_FALSE(h.running());
    Frames(1);
    EXPECT_TRUE(TakeTrace().empty());
}

// Notes when the frame of the routine holding it is freed.
struct FreedNote {
    ~FreedNote() { Note("freed"); }
};

// Holds a routine that outlives its owner: the second component's destroy hook starts it on the
// first after the first's routines were stopped, so the freed owner is found only by a pass.
class Holder : public engine::Component {
public:
    engine::Coroutine Held() {
        FreedNote note;
        for (;;) co_await engine::NextFrame{};
    }
};
class LateStarter : public engine::Component {
public:
    void OnDestroy() override { holder->StartCoroutine(holder->Held()); }
    Holder* holder = nullptr;
};

// The fixed-step and end-of-frame passes are left out while no routine waits on their kind, but
// not after an owner has gone: its routine ends in the first pass after, as every pass used to.
TEST_F(CoroutineTest, ARoutineWhoseOwnerIsFreedEndsInTheNextPass) {
    struct Case {
        const char* name;
        bool inRenderHook;  // else destroyed between frames
        Strings expected;   // the trace around the freeing; frames counted from the destroying one
    };
    const Case cases[] = {
        {"between frames: the fixed-step pass", false, {"fixed@1", "freed@1", "update@1"}},
        {"after late update: the end-of-frame pass", true, {"late@1", "freed@1", "fixed@2"}},
    };
    // "what@k" -> "what@<frame k after base>"
    auto Shift = [](const Strings& in, int base) {
        Strings out;
        for (const auto& t : in) {
            const auto cut = t.find('@');
            out.push_back(t.substr(0, cut + 1) + std::to_string(base + std::stoi(t.substr(cut + 1))));
        }
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::PlayerLoop::Reset();
        Phases* phases = Make();
        phases->StartCoroutine(phases->Forever());  // a routine that never waits on those kinds
        Node* n = Node::Create("owner");
        auto* holder = n->AddComponent<Holder>();
        n->AddComponent<LateStarter>()->holder = holder;
        Frames(1);
        bool destroyed = false;
        auto destroy = [&] {
            if (destroyed) return;
            destroyed = true;
            engine::Object::DestroyImmediate(n);
        };
        if (c.inRenderHook)
            engine::PlayerLoop::AddHook(engine::PlayerLoopPhase::Render, destroy);
        else
            destroy();
        const Strings expected = Shift(c.expected, engine::Time::frameCount());
        TakeTrace();
        Frames(2);
        ASSERT_TRUE(destroyed);
        const Strings trace = Only(Only(TakeTrace(), "tick"), "render");
        auto at = std::find(trace.begin(), trace.end(), expected[1]);
        ASSERT_NE(at, trace.end());
        ASSERT_GE(at - trace.begin(), 1);
        ASSERT_LE(at + 2, trace.end());
        EXPECT_EQ(Strings(at - 1, at + 2), expected);
        EXPECT_EQ(std::count(trace.begin(), trace.end(), expected[1]), 1);
        engine::Object::DestroyImmediate(&phases->node());
    }
}

TEST_F(CoroutineTest, ExceptionInARoutineIsLoggedAndEndsIt) {
    Phases* p = Make();
    auto h = p->StartCoroutine(p->Throws());
    Frames(1);
    EXPECT_FALSE(h.running());
    ASSERT_FALSE(log_.empty());
    EXPECT_EQ(log_.back(), "Exception: InvalidOperationException: routine failed");
}

TEST_F(CoroutineTest, InvokeCallsByNameAfterScaledDelay) {
    Phases* p = Make();
    p->Invoke("Fire", 0.03f);
    EXPECT_TRUE(p->IsInvoking("Fire"));
    Frames(3);  // t = 0.02, 0.04, 0.06
    EXPECT_EQ(Only(Only(Only(TakeTrace(), "fixed"), "update"), "late"), (Strings{"fire@2"}));
    EXPECT_FALSE(p->IsInvoking());
}

TEST_F(CoroutineTest, InvokeRepeatingRunsAtItsRateUntilCancelled) {
    Phases* p = Make();
    p->InvokeRepeating("Fire", 0.0f, 0.04f);
    Frames(5);  // t = 0.02 .. 0.10: due at 0, 0.04, 0.08
    EXPECT_EQ(Only(Only(Only(TakeTrace(), "fixed"), "update"), "late"),
              (Strings{"fire@1", "fire@2", "fire@4"}));
    p->CancelInvoke("Fire");
    Frames(3);
    EXPECT_EQ(Only(Only(Only(TakeTrace(), "fixed"), "update"), "late"), Strings{});
}

TEST_F(CoroutineTest, InvokeOfAnUnknownNameIsAnError) {
    Phases* p = Make();
    p->Invoke("Missing", 0.0f);
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_NE(log_[0].find("Missing"), std::string::npos);
    EXPECT_FALSE(p->IsInvoking());
}

}  // namespace
