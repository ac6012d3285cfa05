// The shared base of actions that act on a physics body: which body (a reference that defaults to
// the table's own "gpbody"), and which step time.
#pragma once

#include "actionplayer/base_action.h"
#include "actionplayer/base_action_data.h"
#include "physics/gp_body.h"
#include "variables/value_sources.h"

class GPActionBaseData : public ActionPlayer::BaseActionData {
public:
    GPActionBaseData();
    bool endless = false;
    Class<GPBody*>::Ref body;
    bool applyPlaySpeed = false;

    bool isEndless() const override { return endless; }
    void VisitFields(engine::FieldVisitor& v) override;
};

class GPActionBase : public ActionPlayer::BaseAction {
public:
    /// The data's body; when that reads none, the body of the machine's user data, which must then
    /// hold one (a NullReferenceException names the action otherwise).
    GPBody* GetGPBody() const;
    /// The state's scaled step with applyPlaySpeed, the machine's step otherwise.
    float GetDeltaTime() const;

protected:
    virtual const GPActionBaseData* baseData() const = 0;
};
