// The rules' variables as authored data names them ("ControlPoint.occupationProgress"): each path
// resolves through the variable index to its generated accessor, which reads and writes the member
// (or calls the property) on the table or on the singleton's current instance.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/exception.h"
#include "modes/control_point.h"
#include "modes/critical_time.h"
#include "modes/dp_control_point.h"
#include "modes/player_pp_manager.h"
#include "modes/res_load_game_mode.h"
#include "modes/single_point_game_mode.h"
#include "modes/support/mode_scene.h"
#include "physics/combat/combat_registration.h"
#include "variables/variable.h"
#include "variables/variable_catalog.h"
#include "variables/variable_index.h"

namespace {

// Gives the tests one route from a path to a typed accessor. They write through the accessor and
// read the member, or the other way round, so that both directions are covered.
class ModeVariables : public modestest::ModeScene {
protected:
    // Works in two steps: the index turns the path into an accessor name, and the catalogue
    // creates an object from that name. The checks here do not end the test, so a failed lookup
    // comes back as a null pointer and the caller has to test it before use.
    template <class T>
    static std::shared_ptr<Variable<T>> Var(const std::string& path) {
        const std::string accessor = VariableTypeInfo::GetVariableType(path);
        EXPECT_FALSE(accessor.empty()) << path << " is not in the index";
        // The cast gives null both when nothing was created and when the accessor holds another
        // value type, so asking for float where the member is an int32 fails here too.
        auto variable = std::dynamic_pointer_cast<Variable<T>>(VariableCatalog::Instance().Create(accessor));
        EXPECT_NE(variable, nullptr) << path << " has no accessor of that type in the battle library";
        return variable;
    }
};

TEST_F(ModeVariables, PointsReadAndWriteTheirMembersOnTheTableGiven) {
    RegisterCombatTypes();
    MakeMatch(2);
    auto* point = MakeBehaviour<ControlPoint>("Point");
    auto* dp = MakeBehaviour<DPControlPoint>("Load");
    Tick();
    const auto progress = Var<float>("ControlPoint.occupationProgress");
    const auto team = Var<LogicUnitTeam>("ControlPoint.controlTeam");
    const auto active = Var<bool>("ControlPoint.active");
    const auto dpTeam2 = Var<float>("DPControlPoint.team2OccupationProgress");
    const auto dpActive = Var<bool>("DPControlPoint.active");
    // Stops the test before a null accessor is dereferenced, which the non-fatal checks in Var
    // would not do.
    ASSERT_TRUE(progress && team && active && dpTeam2 && dpActive);

    // This value also prepares the activation check below: the bar must be away from 0 for its
    // reset to be visible.
    progress->SetValue(point, -0.5f);
    EXPECT_EQ(point->occupationProgress, -0.5f);
    point->controlTeam = LogicUnitTeam::Team2;
    EXPECT_EQ(team->GetValue(point), LogicUnitTeam::Team2);
    // Unlike the plain members above, active is a property: writing it runs code with side
    // effects, here the reset of the bar.
    active->SetValue(point, true);
    EXPECT_TRUE(point->active()) << "the property's setter runs";
    EXPECT_EQ(point->occupationProgress, 0.0f) << "activation resets the bar";
    // The point is activated before its progress is written, since activation may reset progress,
    // as it does for the ControlPoint above.
    dpActive->SetValue(dp, true);
    dp->team2OccupationProgress = 0.75f;
    EXPECT_EQ(dpTeam2->GetValue(dp), 0.75f);
    // A table of the wrong type is refused with an exception instead of being read as if it were a
    // ControlPoint.
    EXPECT_THROW(progress->GetValue(dp), engine::NullReferenceException) << "a table of another type";
}

// These accessors get nullptr as their table throughout: they find their object through the
// singleton's current instance, so the components must exist before a value is read or written.
TEST_F(ModeVariables, SingletonsAnswerForTheirCurrentInstance) {
    RegisterCombatTypes();
    MakeMatch(2);
    auto* critical = MakeBehaviour<CriticalTime>("Critical");
    auto* single = MakeBehaviour<SinglePointGameMode>("Single");
    auto* res = MakeBehaviour<ResLoadGameMode>("ResLoad");
    auto* pp = MakeBehaviour<PlayerPPManager>("PP");
    Tick();
    const auto scale = Var<float>("CriticalTime.criticalTimeScale");
    const auto finished = Var<bool>("CriticalTime.criticalTimeFinished");
    const auto score = Var<float>("SinglePointGameMode.team2Score");
    const auto speed = Var<std::int32_t>("ResLoadGameMode.team1BucketScoreSpeed");
    const auto open = Var<bool>("ResLoadGameMode.isResPointOpen");
    const auto myPP = Var<std::int32_t>("PlayerPPManager.myPP");
    ASSERT_TRUE(scale && finished && score && speed && open && myPP);

    scale->SetValue(nullptr, 0.5f);
    EXPECT_EQ(critical->criticalTimeScale, 0.5f);
    EXPECT_FALSE(finished->GetValue(nullptr));
    score->SetValue(nullptr, 42.0f);
    EXPECT_EQ(single->team2Score, 42.0f);
    res->team1BucketScoreSpeed = 2;
    EXPECT_EQ(speed->GetValue(nullptr), 2);
    open->SetValue(nullptr, true);
    EXPECT_TRUE(res->isResPointOpen);
    // Nothing has been paid or spent yet, so the local player's PP still equals the manager's
    // configured starting value.
    EXPECT_EQ(myPP->GetValue(nullptr), pp->startBaseValue) << "the local player's PP";
    // The created variable reports only the last part of its path, without the type in front.
    EXPECT_EQ(VariableCatalog::Instance()
                  .Create(VariableTypeInfo::GetVariableType("PlayerPPManager.myBounty"))
                  ->variableName(),
              "myBounty");
}

}  // namespace
