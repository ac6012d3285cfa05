// The per-frame keyframe tables of a state, computed from its actions' frame ranges.
#pragma once

#include <span>
#include <vector>

#include "actionplayer/action_keyframe.h"

namespace ActionPlayer {

/// What the table builder needs to know of one action (its validated range and kind answers).
struct KeyframeActionInfo {
    int start = 0;
    int end = 0;
    bool isInstant = true;
    bool isEndless = false;
    bool needUpdate = false;
};

/// Frames with identical keyframes share one array: index[k] names the array of frame k.
struct KeyframeCollection {
    std::vector<std::vector<ActionKeyframe>> collection;
    std::vector<int> index;

    friend bool operator==(const KeyframeCollection&, const KeyframeCollection&) = default;
};

/// The flat list: Instant(start) for an instant action, else Enter(start) and Exit(endFrame).
std::vector<ActionKeyframe> GenerateKeyframes(std::span<const KeyframeActionInfo> actions);
/// Positions of the flat list sorted by frame, then type, then action index.
std::vector<int> SortKeyframes(std::span<const ActionKeyframe> keyframes);
/// Keyframes walked on each frame 0 .. frameCount-1, deduplicated.
KeyframeCollection GenerateKeyframeCollection(std::span<const KeyframeActionInfo> actions, int frameCount);
/// Exit keyframes used when the state exits on each frame, deduplicated.
KeyframeCollection GenerateExitCollection(std::span<const KeyframeActionInfo> actions, int frameCount);

}  // namespace ActionPlayer
