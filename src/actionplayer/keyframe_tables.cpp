#include "actionplayer/keyframe_tables.h"

#include <algorithm>
#include <numeric>

namespace ActionPlayer {

namespace {

void AppendDeduplicated(KeyframeCollection& out, std::vector<ActionKeyframe>&& frame) {
    // First match among the arrays made so far; the tables are built once per validation.
    for (std::size_t i = 0; i < out.collection.size(); ++i) {
        if (out.collection[i] == frame) {
            out.index.push_back(static_cast<int>(i));
            return;
        }
    }
    out.index.push_back(static_cast<int>(out.collection.size()));
    out.collection.push_back(std::move(frame));
}

bool Covers(const KeyframeActionInfo& a, int k) {
    return a.start <= k && (k < a.end || a.isEndless);
}

}  // namespace

std::vector<ActionKeyframe> GenerateKeyframes(std::span<const KeyframeActionInfo> actions) {
    std::vector<ActionKeyframe> keyframes;
    for (std::size_t i = 0; i < actions.size(); ++i) {
        const auto& a = actions[i];
        const int index = static_cast<int>(i);
        if (a.isInstant) {
            keyframes.push_back(ActionKeyframe::CreateInstant(a.start, index));
        } else {
            const int endFrame = a.isEndless ? 0 : a.end;
            keyframes.push_back(ActionKeyframe::CreateEnter(a.start, index));
            keyframes.push_back(ActionKeyframe::CreateExit(endFrame, index));
        }
    }
    return keyframes;
}

std::vector<int> SortKeyframes(std::span<const ActionKeyframe> keyframes) {
    std::vector<int> order(keyframes.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
        const auto& a = keyframes[x];
        const auto& b = keyframes[y];
        if (a.frame != b.frame) return a.frame < b.frame;
        if (a.type != b.type) return static_cast<int>(a.type) < static_cast<int>(b.type);
        return a.index < b.index;
    });
    return order;
}

KeyframeCollection GenerateKeyframeCollection(std::span<const KeyframeActionInfo> actions, int frameCount) {
    KeyframeCollection out;
    for (int k = 0; k < frameCount; ++k) {
        std::vector<ActionKeyframe> frame;
        for (std::size_t i = 0; i < actions.size(); ++i) {
            const auto& a = actions[i];
            const int index = static_cast<int>(i);
            if (a.isInstant) {
                if (k == a.start) frame.push_back(ActionKeyframe::CreateInstant(0, index));
                continue;
            }
            if (k == a.start) frame.push_back(ActionKeyframe::CreateEnter(0, index));
            if (k == a.end && !a.isEndless) frame.push_back(ActionKeyframe::CreateExit(0, index));
            if (Covers(a, k) && a.needUpdate) frame.push_back(ActionKeyframe::CreateUpdate(0, index));
        }
        AppendDeduplicated(out, std::move(frame));
    }
    return out;
}

KeyframeCollection GenerateExitCollection(std::span<const KeyframeActionInfo> actions, int frameCount) {
    KeyframeCollection out;
    for (int k = 0; k < frameCount; ++k) {
        std::vector<ActionKeyframe> frame;
        for (std::size_t i = 0; i < actions.size(); ++i) {
            const auto& a = actions[i];
            if (!a.isInstant && Covers(a, k))
                frame.push_back(ActionKeyframe::CreateExit(0, static_cast<int>(i)));
        }
        AppendDeduplicated(out, std::move(frame));
    }
    return out;
}

}  // namespace ActionPlayer
