#include "physics/native/native_box2d.h"

#include "physics/native/native_debug.h"

namespace NativeBox2D {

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
    ::SetContactListener(world, OnBeginContact, OnEndContact, OnPreSolve, OnPostSolve);
}

void API::CreateContactFilter(NpWorld* world) {
    Init();
    ::CreateContactFilter(world);
    ::SetContactFilter(world, OnShouldCollide);
}

}  // namespace NativeBox2D
