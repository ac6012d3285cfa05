/*
 * Gives static access to the live logic manager's clock and keeps no state of its own. The manager
 * is looked up again on each access, so these calls also work before one exists or after it has
 * gone: the getters then return a neutral value and the setters do nothing.
 */
#include "core/logic_time.h"

#include "core/int_arith.h"

#include "core/logic_manager.h"

float LogicTime::logicTime() {
    LogicManager* m = LogicManager::liveInstance();
    return m != nullptr ? m->logicTime() : 0.0f;
}
float LogicTime::logicTimeNext() {
    LogicManager* m = LogicManager::liveInstance();
    // One step ahead of now: time 2.0 with a step of 0.5 gives 2.5.
    return m != nullptr ? m->logicTime() + m->logicDeltaTime() : 0.0f;
}
float LogicTime::logicDeltaTime() {
    LogicManager* m = LogicManager::liveInstance();
    return m != nullptr ? m->logicDeltaTime() : 0.0f;
}
int32_t LogicTime::logicFrame() {
    LogicManager* m = LogicManager::liveInstance();
    return m != nullptr ? m->logicFrame() : 0;
}
float LogicTime::logicTimeScale() {
    LogicManager* m = LogicManager::liveInstance();
    // The neutral scale is 1, not 0, so a product with it is unchanged.
    return m != nullptr ? m->logicTimeScale() : 1.0f;
}
void LogicTime::set_logicTimeScale(float value) {
    if (LogicManager* m = LogicManager::liveInstance()) m->set_logicTimeScale(value);
}
bool LogicTime::paused() {
    LogicManager* m = LogicManager::liveInstance();
    return m != nullptr && m->paused;
}
void LogicTime::set_paused(bool value) {
    if (LogicManager* m = LogicManager::liveInstance()) m->paused = value;
}
float LogicTime::updateTime() {
    LogicManager* m = LogicManager::liveInstance();
    return m != nullptr ? m->updateTime() : 0.0f;
}
float LogicTime::deltaUpdateTime() {
    LogicManager* m = LogicManager::liveInstance();
    return m != nullptr ? m->updateDeltaTime() : 0.0f;
}
float LogicTime::compensiteTime() {
    LogicManager* m = LogicManager::liveInstance();
    return m != nullptr ? m->compensiteTime() : 0.0f;
}
bool LogicTime::sparseUpdate() {
    const int32_t interval = sparseUpdateFrameInterval();
    // A rate below 10 leaves no interval; the remainder by 0 would have no value.
    if (interval == 0) return false;
    // With an interval of 3, frames 0, 3 and 6 return true.
    return intarith::Mod(logicFrame(), interval) == 0;
}
