// One keyframe of a state: which hook an action gets on a frame.
#pragma once

namespace ActionPlayer {

class ActionKeyframe {
public:
    /// The numeric order (Exit < Instant < Enter < Update) is the sort order of the flat list.
    enum class ActionKeyframeType : int { Exit = -1, Instant = 0, Enter = 1, Update = 2 };

    ActionKeyframeType type = ActionKeyframeType::Instant;
    int frame = 0;
    int index = 0;

    static ActionKeyframe CreateEnter(int frame, int index) {
        return {ActionKeyframeType::Enter, frame, index};
    }
    static ActionKeyframe CreateInstant(int frame, int index) {
        return {ActionKeyframeType::Instant, frame, index};
    }
    static ActionKeyframe CreateExit(int frame, int index) {
        return {ActionKeyframeType::Exit, frame, index};
    }
    static ActionKeyframe CreateUpdate(int frame, int index) {
        return {ActionKeyframeType::Update, frame, index};
    }

    friend bool operator==(const ActionKeyframe&, const ActionKeyframe&) = default;
};

using ActionKeyframeType = ActionKeyframe::ActionKeyframeType;

}  // namespace ActionPlayer
