// Speed segments of a state and the merge that builds them from speed requests.
#pragma once

#include <algorithm>
#include <vector>

#include "actionplayer/value_sources.h"

namespace ActionPlayer {

class TweakPlaySpeed {
public:
    int startFrame = 0;
    FloatSourcePtr playSpeedScale;
};

/// A speed request gathered while a state validates; endFrame -1 means "to the end and beyond".
struct TweakSpeedCache {
    int startFrame = 0;
    int endFrame = -1;
    FloatSourcePtr playSpeedScale;
};

/// Boundaries at every request's start and end plus 0 and frameCount; each takes the source of the
/// most recent request covering it, else `one`; neighbours with the same source object merge.
inline std::vector<TweakPlaySpeed> MergeSpeedTweaks(const std::vector<TweakSpeedCache>& requests,
                                                    int frameCount, const FloatSourcePtr& one) {
    std::vector<int> bounds;
    bounds.reserve(requests.size() * 2 + 2);
    for (const auto& r : requests) {
        bounds.push_back(r.startFrame);
        bounds.push_back(r.endFrame);
    }
    bounds.push_back(0);
    bounds.push_back(frameCount);
    std::sort(bounds.begin(), bounds.end());

    std::vector<TweakPlaySpeed> tweaks;
    for (std::size_t i = 0; i < bounds.size(); ++i) {
        const int b = bounds[i];
        if (i > 0 && b == bounds[i - 1]) continue;
        FloatSourcePtr source = one;
        for (auto r = requests.rbegin(); r != requests.rend(); ++r) {
            if (r->startFrame <= b && (b < r->endFrame || r->endFrame == -1)) {
                source = r->playSpeedScale;
                break;
            }
        }
        tweaks.push_back({b, std::move(source)});
    }
    for (std::size_t i = tweaks.size(); i-- > 1;) {
        if (tweaks[i].playSpeedScale == tweaks[i - 1].playSpeedScale) tweaks.erase(tweaks.begin() + i);
    }
    return tweaks;
}

}  // namespace ActionPlayer
