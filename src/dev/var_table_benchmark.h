// Development component that times variable reads against the keyed and indexed containers a
// lookup by name would use, once when it starts, and logs the elapsed milliseconds.
#pragma once

#include <cstdint>

#include "engine/ref.h"
#include "variables/authored_bases.h"
#include "variables/value_sources.h"

class VarTableBenchmark : public VHBehaviour {
public:
    /// Reads per measurement.
    std::int32_t testTimes = 100000;
    /// A component that is a variable table; tableVariable is read on it.
    engine::Ref<engine::Component> table;
    Struct<std::int32_t>::Ref tableVariable;
    /// An int variable of a singleton table, read without a table.
    Struct<std::int32_t>::Ref singletonVariable;

    /// Times an empty loop, then testTimes reads of each kind, logging "Compare Base {0}",
    /// "Get Script Variable {0}", "Get Singleton Script Variable {0}", "String Dict Get {0}",
    /// "Int Dict Get {0}", "Test Array Get {0}" and "Test List Get {0}" in that order.
    void Start() override;

    void VisitFields(engine::FieldVisitor& v) override {
        v.Field("testTimes", testTimes);
        v.Field("table", table);
        v.Field("tableVariable", tableVariable);
        v.Field("singletonVariable", singletonVariable);
    }
};
