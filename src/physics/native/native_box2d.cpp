#include "physics/native/native_box2d.h"

#include <exception>

#include "engine/guard.h"
#include "physics/native/native_debug.h"

namespace NativeBox2D {
namespace {

// The handlers catch their own failures; this is the last line so nothing unwinds through Box2D.
template <class F>
void Shield(F&& f) noexcept {
    engine::GuardedCall("a physics callback", std::forward<F>(f));
}

void BeginContact(NpContact* c, NpFixture* a, NpFixture* b, int32_t ua, int32_t ub) {
    if (API::OnBeginContact) Shield([&] { API::OnBeginContact(c, a, b, ua, ub); });
}
void EndContact(NpContact* c, NpFixture* a, NpFixture* b, int32_t ua, int32_t ub) {
    if (API::OnEndContact) Shield([&] { API::OnEndContact(c, a, b, ua, ub); });
}
void PreSolve(NpContact* c, int32_t ua, int32_t ub, const void* m) {
    if (API::OnPreSolve) Shield([&] { API::OnPreSolve(c, ua, ub, m); });
}
void PostSolve(NpContact* c, int32_t ua, int32_t ub, const void* i) {
    if (API::OnPostSolve) Shield([&] { API::OnPostSolve(c, ua, ub, i); });
}
bool ShouldCollide(NpFixture* a, NpFixture* b, int32_t ua, int32_t ub) {
    if (!API::OnShouldCollide) return true;
    bool result = false;
    Shield([&] { result = API::OnShouldCollide(a, b, ua, ub); });
    return result;
}

}  // namespace

void API::Init() {
    static const bool once = (NativeDebug::Init(), true);
    (void)once;
}

namespace {
// The binding's static initialisation registers the log bridge before any physics call. (Only
// the plug-in's callback pointers are written here; the engine log is reached only later.)
const bool g_bridgeRegistered = (API::Init(), true);
}  // namespace

NpWorld* API::CreateWorld(NativeVec2 gravity) {
    Init();
    return ::CreateWorld(gravity);
}

void API::CreateContactListener(NpWorld* world) {
    Init();
    ::CreateContactListener(world);
    ::SetContactListener(world, BeginContact, EndContact, PreSolve, PostSolve);
}

void API::CreateContactFilter(NpWorld* world) {
    Init();
    ::CreateContactFilter(world);
    ::SetContactFilter(world, ShouldCollide);
}

}  // namespace NativeBox2D
