/*
 * Pins which fields of a unit report decide equality: a case changes at most one field of a fresh
 * copy and checks both == and !=. Position and velocity are compared with a tolerance, id,
 * rotation and state exactly, and hp not at all.
 */
#include "match/unit_report_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

UnitReportData Base() {
    UnitReportData r;
    r.id = 7;
    r.pos = {10.0f, 1.0f, -4.0f};
    r.hp = 100;
    r.rot = 45.0f;
    r.velocity = {1.0f, 0.0f, 2.0f};
    r.stateIndex = 3;
    r.stateTime = 0.5f;
    return r;
}

TEST(UnitReportDataEquality, ComparesWhatClientsMustAgreeOn) {
    struct Case {
        const char* what;
        std::function<void(UnitReportData&)> change;
        bool equal;
    };
    // The tolerance for position and velocity lies between 1e-6 and 1e-4. The smaller change does
    // register in the data: floats near 10 are about 9.5e-7 apart, so pos.x really moves by one
    // step.
    const Case cases[] = {
        {"nothing", [](UnitReportData&) {}, true},
        {"hp only", [](UnitReportData& r) { r.hp = 1; }, true},
        {"position by 1e-6", [](UnitReportData& r) { r.pos.x += 1e-6f; }, true},
        {"velocity by 1e-6", [](UnitReportData& r) { r.velocity.z += 1e-6f; }, true},
        {"position by 1e-4", [](UnitReportData& r) { r.pos.y += 1e-4f; }, false},
        {"velocity by 1e-4", [](UnitReportData& r) { r.velocity.x -= 1e-4f; }, false},
        {"id", [](UnitReportData& r) { r.id = 8; }, false},
        {"rotation by one step", [](UnitReportData& r) { r.rot = std::nextafter(r.rot, 90.0f); }, false},
        {"state index", [](UnitReportData& r) { r.stateIndex = -1; }, false},
        {"state time by one step", [](UnitReportData& r) { r.stateTime = std::nextafter(r.stateTime, 1.0f); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UnitReportData other = Base();
        c.change(other);
        EXPECT_EQ(Base() == other, c.equal);
        EXPECT_EQ(Base() != other, !c.equal);
    }
}

}  // namespace
