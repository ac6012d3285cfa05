// Named profiling samples around machine updates and action hooks; they record nothing here.
#pragma once

namespace ActionPlayer {

class StateMachineProfile {
public:
    static void Begin(const char* /*sample*/) {}
    static void End() {}
    static void DetailBegin(const char* /*sample*/) {}
    static void DetailEnd() {}
};

}  // namespace ActionPlayer
