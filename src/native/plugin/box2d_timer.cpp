// Box2D times the phases of every step with the wall clock, dozens of clock reads per step, only to
// fill b2World's profile, which the plug-in never reads. The simulation reads no wall clock, and in a
// headless battle those reads were 3-4 % of the time: the plug-in defines the timer instead of the
// library. The library calls its timer through the procedure linkage table, so a program linked with
// these definitions runs them in its place (the CMake file makes the linker take this object); the
// profile then reads zero.
#include <box2d/b2_timer.h>

b2Timer::b2Timer() = default;

void b2Timer::Reset() {}

float b2Timer::GetMilliseconds() const {
    return 0.0f;
}
