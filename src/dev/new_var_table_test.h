// Development component that exercises the accessor kinds on live tables and logs what it reads:
// one instance accessor on two tables, a singleton and a static read without a table, and a
// reference-typed reference whose accessor yields objects of other classes. Its event task listens
// from its start to its destruction (by default for the development event on its own dispatcher).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "actionplayer/tasks/event_task.h"
#include "core/game_event_dispatcher.h"
#include "dev/dev_tables.h"
#include "variables/authored_bases.h"
#include "variables/numeric_mod_table.h"
#include "variables/value_sources.h"

class NewVarTableTest : public VHBehaviour, public IVariableTable, public IGameEventDispatcher {
public:
    /// Binds the references to the development tables' variables; authored data may rebind them.
    NewVarTableTest();
    ~NewVarTableTest() override;

    /// Read on tableA and on tableB: "string {0} vs {1}".
    Struct<std::int32_t>::Ref tableValue;
    /// Read without a table: "Test Singleton Value {0}".
    Struct<std::int32_t>::Ref singletonValue;
    /// Read without a table: "Test Static Value {0}".
    Struct<std::int32_t>::Ref staticValue;
    /// Read on tableA and on tableB: a TestVTA is not a TestVTB and reads null.
    Class<TestVTB*>::Ref tableBRef;
    /// Read on tableA, whose component member holds a component that is not a TestVTB.
    Class<TestVTB*>::Ref componentRef;

    TestVTA tableA{"TestVTA"};
    TestVTB tableB{"TestVTB"};
    /// Entered at Start, exited at destruction. The default listens for TestGameEvent on this
    /// table's own dispatcher and runs no task.
    std::shared_ptr<ActionPlayer::EventTask> eventTask;

    std::string name() const override;
    /// Created on the first request and kept.
    NumericModTable* modTable() override;
    GameEventDispatcher& dispatcher() override { return m_dispatcher; }

    /// Sends a TestGameEvent carrying testGameEvent = 125 through this table's dispatcher.
    void SendTestGameEvent();

    /// Enters the event task, then runs the reads in order and logs each result; a failing read
    /// ends the run and reaches the engine, which logs it.
    void Start() override;
    /// Exits the event task.
    void OnDestroy() override;

    void VisitFields(engine::FieldVisitor& v) override;

private:
    /// Its events carry this table as their sender.
    GameEventDispatcher m_dispatcher{static_cast<IVariableTable*>(this), "NewVarTableTest"};
    std::unique_ptr<NumericModTable> m_modTable;
};
