/*
 * Turns the frame ranges of a state's actions into keyframes in two shapes: a flat list that
 * carries real frame numbers, and per-frame tables whose keyframes carry frame 0 because the table
 * position already gives the frame. Both table builders walk the frames upwards, gather one
 * frame's keyframes in action order and pass them to AppendDeduplicated. Keyframes name an action
 * by its position in the input span, so reordering the actions changes every result.
 */
#include "actionplayer/keyframe_tables.h"

#include <algorithm>
#include <numeric>

namespace ActionPlayer {

namespace {

// The arrays of a table are distinct, so a frame matches at most one of them: the previous frame's
// array, tried first, is the match most of the time. A new array is copied from the scratch one, whose
// storage serves every frame.
void AppendDeduplicated(KeyframeCollection& out, const std::vector<ActionKeyframe>& frame) {
    if (!out.index.empty()) {
        const int last = out.index.back();
        if (out.collection[static_cast<std::size_t>(last)] == frame) {
            out.index.push_back(last);
            return;
        }
    }
    for (std::size_t i = 0; i < out.collection.size(); ++i) {
        if (out.collection[i] == frame) {
            out.index.push_back(static_cast<int>(i));
            return;
        }
    }
    // The size is read before the push, so it is the position the new array is about to take.
    // Frames with contents A, B, A give index 0, 1, 0 and two stored arrays.
    out.index.push_back(static_cast<int>(out.collection.size()));
    out.collection.push_back(frame);
}

// The range is half open: start 2, end 5 covers frames 2, 3 and 4. An endless action ignores its
// end.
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
            // An endless action has no end frame, so its Exit gets 0, and SortKeyframes places it
            // among the entries of frame 0.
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
        // The numeric values of the keyframe types decide the order within a frame, so renumbering
        // them changes the result.
        if (a.type != b.type) return static_cast<int>(a.type) < static_cast<int>(b.type);
        return a.index < b.index;
    });
    return order;
}

KeyframeCollection GenerateKeyframeCollection(std::span<const KeyframeActionInfo> actions, int frameCount) {
    KeyframeCollection out;
    // A negative count would become a huge size in the cast. It reserves nothing here, and the
    // loop then makes no pass.
    out.index.reserve(static_cast<std::size_t>(std::max(frameCount, 0)));
    std::vector<ActionKeyframe> frame;
    for (int k = 0; k < frameCount; ++k) {
        frame.clear();
        for (std::size_t i = 0; i < actions.size(); ++i) {
            const auto& a = actions[i];
            const int index = static_cast<int>(i);
            if (a.isInstant) {
                if (k == a.start) frame.push_back(ActionKeyframe::CreateInstant(0, index));
                continue;
            }
            // The order of these tests is the order within a frame. With start 2, end 4 and
            // needUpdate, frame 2 holds Enter and Update, frame 3 Update, frame 4 only Exit. When
            // start equals end, that frame holds Enter and Exit without Update.
            if (k == a.start) frame.push_back(ActionKeyframe::CreateEnter(0, index));
            if (k == a.end && !a.isEndless) frame.push_back(ActionKeyframe::CreateExit(0, index));
            if (Covers(a, k) && a.needUpdate) frame.push_back(ActionKeyframe::CreateUpdate(0, index));
        }
        AppendDeduplicated(out, frame);
    }
    return out;
}

KeyframeCollection GenerateExitCollection(std::span<const KeyframeActionInfo> actions, int frameCount) {
    KeyframeCollection out;
    out.index.reserve(static_cast<std::size_t>(std::max(frameCount, 0)));
    std::vector<ActionKeyframe> frame;
    for (int k = 0; k < frameCount; ++k) {
        frame.clear();
        for (std::size_t i = 0; i < actions.size(); ++i) {
            const auto& a = actions[i];
            // With start 2 and end 4 the action exits on frames 2 and 3 only; on frame 4 the
            // regular table already holds its Exit.
            if (!a.isInstant && Covers(a, k))
                frame.push_back(ActionKeyframe::CreateExit(0, static_cast<int>(i)));
        }
        AppendDeduplicated(out, frame);
    }
    return out;
}

}  // namespace ActionPlayer
