// Frame-rate independent easing for presentation followers (camera rig, follow components).
#pragma once

namespace NumberExt {

/// 1 - (1 - lerpSpeed)^dt with dt the last rendered frame's delta: a per-frame lerp factor that closes
/// the same share of a gap per second at any frame rate. Reads the frame clock: presentation only.
float GetFrameLerp(float lerpSpeed);

}  // namespace NumberExt
