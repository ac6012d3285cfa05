// The authored data of one action: frame range, conditions, kind answers for the keyframe tables.
#pragma once

#include <memory>
#include <string>

#include "actionplayer/base_data.h"
#include "actionplayer/state_data.h"

namespace ActionPlayer {

class BaseAction;
class StateData;
class StateMachineData;

class BaseActionData : public BaseData {
public:
    struct ActionData {
        std::string actionName;
        std::string actionTag;
        bool actionEnabled = true;
        int start = 0;  // first frame, inclusive
        int end = 0;    // end frame, exclusive

        void VisitFields(engine::FieldVisitor& v) {
            v.Field("actionName", actionName);
            v.Field("actionTag", actionTag);
            v.Field("actionEnabled", actionEnabled);
            v.Field("start", start);
            v.Field("end", end);
        }
    };

    ActionData actionData;
    BoolSourcePtr enterCond;
    BoolSourcePtr updateCond;
    int id = 0;

    int index = 0;
    int m_displayIndex = 0;
    std::string m_fullPathName;

    /// The registered class name ("ActionPlayer.TweakSpeedActionData"); its full type name.
    virtual const char* typeName() const = 0;
    /// A runtime instance from the pool of the runtime class; none for kinds without one.
    virtual std::unique_ptr<BaseAction> CreateInstance() = 0;

    virtual bool needUpdate() const { return false; }
    virtual bool isInstant() const { return true; }
    virtual bool isEndless() const { return false; }
    virtual bool needStateEnterExit() const { return false; }
    virtual bool needLoad() const { return false; }
    virtual bool canPreview() const { return false; }
    virtual int contentStart() const { return -1; }
    virtual int contentEnd() const { return -1; }
    virtual void Preload(IVariableTable* /*table*/) {}
    virtual void Unload(IVariableTable* /*table*/) {}
    virtual std::string displayInfo() const { return typeName(); }
    std::string displayName() const;

    /// The authored fields: the common record and the conditions; kinds add theirs. (The authored
    /// `id` is not read at run time, and "id" numbers objects in data files.)
    void VisitFields(engine::FieldVisitor& v) override;

    /// Called by the owning state after it set index and stateData.
    void ValidateData() override;

    std::string dataName() const override { return actionData.actionName; }
    void set_dataName(const std::string& value) override { actionData.actionName = value; }
    IVariableTable* variableTable() const override;

    StateData* stateData() const { return m_stateData; }
    void set_stateData(StateData* value) { m_stateData = value; }
    StateMachineData* stateMachineData() const;
    int displayIndex() const { return m_displayIndex; }
    void set_displayIndex(int value) { m_displayIndex = value; }
    const std::string& actionName() const { return actionData.actionName; }
    const std::string& actionTag() const { return actionData.actionTag; }
    bool actionEnabled() const { return actionData.actionEnabled; }
    const std::string& fullPathName() const { return m_fullPathName; }

    int startFrame() const { return actionData.start; }
    int endFrame() const { return GetEndFrame(actionData.end, isInstant(), isEndless()); }
    int frameCount() const {
        return GetFrameCount(actionData.start, actionData.end, isInstant(), isEndless());
    }
    float startTime() const;
    float endTime() const;
    float duration() const;
    float normalizedStartTime() const;
    float normalizedEndTime() const;
    float normalizedDuration() const;

    static int GetStartFrame(int start) { return start; }
    static int GetEndFrame(int end, bool instant, bool endless) { return instant || endless ? 0 : end; }
    static int GetFrameCount(int start, int end, bool instant, bool endless) {
        return instant ? 0 : GetEndFrame(end, instant, endless) - start;
    }

    static bool PriorityCompare(const BaseActionData& a, const BaseActionData& b) {
        return a.index < b.index;
    }

private:
    float frameIntervalOfState() const;
    int stateFrameCount() const;

    StateData* m_stateData = nullptr;
};

/// Data with an update flag: "Set" (one instant keyframe) or "Update" (enter, updates, exit).
class BaseUpdatableActionData : public BaseActionData {
public:
    bool update = false;
    bool endless = false;

    bool isInstant() const override { return !update; }
    bool needUpdate() const override { return update; }
    bool isEndless() const override { return endless; }
    virtual std::string displayInfoType() const { return update ? "Update" : "Set"; }
    void VisitFields(engine::FieldVisitor& v) override;
};

/// Adds "Keep": entered and exited (value recorded and set back) without being instant.
class BaseKeepableActionData : public BaseUpdatableActionData {
public:
    bool keep = false;

    bool isInstant() const override { return !update && !keep; }
    std::string displayInfoType() const override {
        return keep ? "Keep" : BaseUpdatableActionData::displayInfoType();
    }
    void VisitFields(engine::FieldVisitor& v) override;
};

// Inline: an action's time is read by its task on every frame of its range.
inline float BaseActionData::frameIntervalOfState() const {
    return m_stateData ? m_stateData->frameInterval() : 0.0f;
}
inline float BaseActionData::startTime() const {
    return static_cast<float>(actionData.start) * frameIntervalOfState();
}
inline float BaseActionData::duration() const {
    return static_cast<float>(frameCount()) * frameIntervalOfState();
}

}  // namespace ActionPlayer
