/*
 * Binds five references to accessors looked up by path and reads them on two tables when the
 * component starts, logging what comes back. The constructor binds first and then sets identifiers
 * and the default event task. Start and OnDestroy hand the task the same table, this component,
 * for entering and exiting.
 */
#include "dev/new_var_table_test.h"

#include "core/game_event_type_info.h"
#include "dev/dev_registration.h"
#include "engine/format.h"
#include "engine/log.h"
#include "engine/node.h"
#include "variables/variable_catalog.h"
#include "variables/variable_index.h"

// The development event's identifier, so that authored event tasks can select it.
FRAY_GAME_EVENT_ID(TestGameEvent, "TstGmEvt125", "Test");

namespace {

// Registration comes before the lookup because the order of static initialization across source
// files is unspecified: a component built that early could run ahead of the registrar object.
std::shared_ptr<Variable<>> DevAccessor(const char* path) {
    RegisterDevTypes();
    return VariableCatalog::Instance().Create(VariableTypeInfo::GetVariableType(path));
}

std::string TextOf(const TestVTB* table) {
    return table != nullptr ? table->name() : "null";
}

}  // namespace

NewVarTableTest::NewVarTableTest()
    : tableValue(DevAccessor("TestVTA.testField0")),
      singletonValue(DevAccessor("TestSingletonVT.testValue")),
      staticValue(DevAccessor("TestVTA.testStaticField")),
      tableBRef(DevAccessor("TestVTA.testSelf")),
      componentRef(DevAccessor("TestVTA.testScriptComponent")) {
    // These identifiers repeat the keys that VisitFields uses for the same members.
    tableValue.identifier = "tableValue";
    singletonValue.identifier = "singletonValue";
    staticValue.identifier = "staticValue";
    tableBRef.identifier = "tableBRef";
    componentRef.identifier = "componentRef";
    eventTask = std::make_shared<ActionPlayer::EventTask>();
    eventTask->dispatcher =
        Class<IGameEventDispatcher*>::Ref(VariableCatalog::Instance().Create("GetSelfScriptVariable"));
    // This text has to stay equal to the identifier given to FRAY_GAME_EVENT_ID above.
    eventTask->gameEvent = GameEventSelector("TstGmEvt125");
}

NewVarTableTest::~NewVarTableTest() = default;

std::string NewVarTableTest::name() const {
    return node().name();
}

NumericModTable* NewVarTableTest::modTable() {
    if (!m_modTable) m_modTable = std::make_unique<NumericModTable>(this);
    return m_modTable.get();
}

void NewVarTableTest::SendTestGameEvent() {
    auto* message = GameEvent::Create<TestGameEvent>();
    message->testGameEvent = 125;
    m_dispatcher.SendMessage(message);
}

void NewVarTableTest::Start() {
    using engine::Debug;
    using engine::Format;
    // Entered ahead of the reads, so the task is already listening if one of them throws and ends
    // Start.
    if (eventTask) eventTask->Enter(this);
    const std::int32_t onA = tableValue.GetValue(&tableA);
    const std::int32_t onB = tableValue.GetValue(&tableB);
    Debug::Log(Format("string {0} vs {1}", onA, onB));
    Debug::Log(Format("Test Singleton Value {0}", singletonValue.GetValue(nullptr)));
    // With the default binding this logs 125 unless the static was written since: constructing
    // tableB set it.
    Debug::Log(Format("Test Static Value {0}", staticValue.GetValue(nullptr)));

    // Only an empty reference is filled, so an earlier assignment stays. A null member could not
    // show how an object of another class is read.
    if (!tableA.testScriptComponent) tableA.testScriptComponent = this;
    Debug::Log(Format("TestVTB Ref On TestVTA {0}", TextOf(tableBRef.GetValue(&tableA))));
    Debug::Log(Format("TestVTB Ref On TestVTB {0}", TextOf(tableBRef.GetValue(&tableB))));
    Debug::Log(Format("TestVTB Ref On Component {0}", TextOf(componentRef.GetValue(&tableA))));
}

void NewVarTableTest::OnDestroy() {
    if (eventTask) eventTask->Exit(this);
}

void NewVarTableTest::VisitFields(engine::FieldVisitor& v) {
    v.Field("tableValue", tableValue);
    v.Field("singletonValue", singletonValue);
    v.Field("staticValue", staticValue);
    v.Field("tableBRef", tableBRef);
    v.Field("componentRef", componentRef);
    v.Field("eventTask", eventTask);
}
