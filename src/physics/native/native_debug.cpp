#include "physics/native/native_debug.h"

#include "engine/log.h"
#include "native/plugin/native_box2d.h"

namespace {

// The plug-in may call these at any later time: they are plain functions, alive for the whole run.
void OnLog(const char* message) {
    engine::Debug::Log(message);
}
void OnWarning(const char* message) {
    engine::Debug::LogWarning(message);
}
void OnError(const char* message) {
    engine::Debug::LogError(message);
}

}  // namespace

void NativeDebug::Init() {
    SetDebugLog(OnLog);
    SetDebugLogWarning(OnWarning);
    SetDebugLogError(OnError);
}
