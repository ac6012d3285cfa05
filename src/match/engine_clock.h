// The battle runtime's only reads of engine time and the wall clock, kept in one file so that the
// lockstep boundary check lists them: the scaled frame time that paces the local and replay
// streams, the engine time scale that the driver holds at 0 until the match starts, and the local
// date that names a match. None of them reaches the simulated state: ticks advance logic time by
// the logic step only.
#pragma once

#include <string>

namespace EngineClock {

/// The engine's scaled duration of the rendered frame, in seconds.
float scaledFrameTime();
/// Sets the engine's time scale; a negative or non-finite value counts as 0.
void SetTimeScale(float value);
float timeScale();
/// The local date and time as "yyMMdd_HHmmss".
std::string LocalDateStamp();

}  // namespace EngineClock
