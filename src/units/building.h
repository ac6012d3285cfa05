// Least forms of the static destructible units that the match runtime tells apart, to be replaced
// by the units layer's buildings: a building, and the breakable wall that the desync report leaves
// out.
#pragma once

#include <cstdint>

#include "units/logic_unit.h"

class Building : public LogicUnit {
public:
    std::int32_t m_hp = 0;
    std::int32_t m_maxHp = 0;

    std::int32_t hp() const override { return m_hp; }
    void set_hp(std::int32_t value) override { m_hp = value; }
    std::int32_t maxHp() const override { return m_maxHp; }
    void set_maxHp(std::int32_t value) override { m_maxHp = value; }
    LogicUnitType unitType() const override { return LogicUnitType::Building; }

    void VisitFields(engine::FieldVisitor& v) override;
};

class BreakableWall : public Building {};
