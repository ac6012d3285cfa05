/*
 * Gathers a machine's states into one list and answers lookups by state name, number or action
 * tag. On a node-backed machine GatherFromNodes fills stateDatas and ValidateData then drops empty
 * entries, numbers the rest and indexes their names; states built in code enter through AddState
 * instead. InitData does its work once, rebuilding the name index and initialising the states. The
 * tag index has its own path: RegisterActionTag fills it, while ValidateData and InitData empty
 * it, so tags registered before either of those runs are lost.
 */
#include "actionplayer/state_machine_data.h"

#include "actionplayer/base_action_data.h"
#include "actionplayer/state_data.h"
#include "engine/log.h"
#include "engine/node.h"

namespace ActionPlayer {

// Returns -1 when there is no action or the action has no state, which keeps "none" apart from
// index 0. The number is read from the state at each call, so it follows a later renumbering.
int StateMachineData::ActionIndex::stateIndex() const {
    return actionData && actionData->stateData() ? actionData->stateData()->index : -1;
}

int StateMachineData::ActionIndex::actionIndex() const {
    return actionData ? actionData->index : -1;
}

StateMachineData::StateMachineData() = default;

// Moving head->next into head detaches the rest before the old node is deleted. With A, B, C, head
// takes B and A dies with an empty next, then the same for B and C.
StateMachineData::~StateMachineData() {
    // Iteratively drop long tag chains so destruction never recurses deeply.
    for (auto& [tag, head] : actionTagIndex) {
        while (head) head = std::move(head->next);
    }
}

void StateMachineData::ValidateData() {
    stateNameIndex.clear();
    actionTagIndex.clear();
    hasActionTagIndex = false;
    // Walking from the back means an erase shifts only entries already checked, and the warning
    // shows the original position. For [A, null, B], i = 1 is erased and B moves to 1, then A is
    // checked at 0.
    for (std::size_t i = stateDatas.size(); i-- > 0;) {
        if (!stateDatas[i]) {
            engine::Debug::LogWarning("State Data Index " + std::to_string(i) + " is NULL - " + name);
            stateDatas.erase(stateDatas.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    for (std::size_t i = 0; i < stateDatas.size(); ++i) {
        StateData* state = stateDatas[i];
        state->stateMachineData = this;
        state->index = static_cast<int>(i);
        state->ValidateData();
        // When two states share a name the later one wins: "Idle" at 1 and 4 is found as 4, and
        // the first stays reachable by number only.
        stateNameIndex[state->stateName] = static_cast<int>(i);
    }
    if (!defaulState && !stateDatas.empty()) defaulState = stateDatas.front();
}

namespace {

// Components of type T on the active nodes below `node` (not on `node` itself), in tree order.
template <class T>
void CollectBelow(const engine::Node& node, std::vector<T*>& out) {
    // An inactive child hides its whole subtree. The walk goes on below a match, so an action
    // under a nested state is listed for the outer state as well.
    for (const auto& child : node.children()) {
        if (!child->activeSelf()) continue;
        for (const auto& component : child->components()) {
            if (auto* t = dynamic_cast<T*>(component.get())) out.push_back(t);
        }
        CollectBelow(*child, out);
    }
}

}  // namespace

void StateMachineData::OnValidate() {
    GatherFromNodes();
    ValidateData();
}

void StateMachineData::GatherFromNodes() {
    m_gathered = true;
    name = node().name();
    stateDatas.clear();
    CollectBelow(node(), stateDatas);
    for (StateData* state : stateDatas) {
        state->nodeName = state->node().name();
        // A state without an authored name goes by its node's name, as machine files have it.
        if (state->stateName.empty()) state->stateName = state->nodeName;
        state->actionDatas.clear();
        CollectBelow(state->node(), state->actionDatas);
        for (BaseActionData* action : state->actionDatas) action->nodeName = action->node().name();
    }
}

void StateMachineData::VisitFields(engine::FieldVisitor& v) {
    if (v.reading()) nodeBacked = true;
    v.Field("name", name);
    v.Field("defaulState", defaulState);
    v.Field("actionLifeType", actionLifeType);
}

// The state must not be null, as it is dereferenced before the move empties the pointer. Its index
// and back pointer are set only when ValidateData runs.
StateData& StateMachineData::AddState(std::unique_ptr<StateData> state) {
    StateData& ref = *state;
    m_ownedStates.push_back(std::move(state));
    stateDatas.push_back(&ref);
    return ref;
}

void StateMachineData::InitData() {
    if (inited) return;
    // A clone carries only the fields: its tables are computed again from its own nodes.
    if (nodeBacked && !m_gathered) {
        GatherFromNodes();
        ValidateData();
    }
    BaseData::InitData();
    // Cleared before the states are initialised, so a tag registered during their InitData is
    // kept.
    stateNameIndex.clear();
    actionTagIndex.clear();
    hasActionTagIndex = false;
    for (std::size_t i = 0; i < stateDatas.size(); ++i) {
        // Empty entries are skipped here, not erased, so the indexed positions still match
        // stateDatas.
        if (!stateDatas[i]) continue;
        stateNameIndex[stateDatas[i]->stateName] = static_cast<int>(i);
        stateDatas[i]->InitData();
    }
    inited = true;
}

// Puts the new node at the head: registering A, then B under one tag gives B, A, and GetActionData
// returns B. Registering an action twice lists it twice.
void StateMachineData::RegisterActionTag(BaseActionData* actionData) {
    hasActionTagIndex = true;
    auto& head = actionTagIndex[actionData->actionTag()];
    auto node = std::make_unique<ActionIndex>();
    node->actionData = actionData;
    node->next = std::move(head);
    head = std::move(node);
}

StateData* StateMachineData::GetStateData(std::string_view stateName) const {
    if (stateName.empty()) return nullptr;
    auto it = stateNameIndex.find(stateName);
    // Going through the index overload adds a range check, so a number past the end of a shortened
    // list gives null.
    return it == stateNameIndex.end() ? nullptr : GetStateData(it->second);
}

StateData* StateMachineData::GetStateData(int index) const {
    if (index < 0 || index >= stateCount()) return nullptr;
    return stateDatas[static_cast<std::size_t>(index)];
}

const StateMachineData::ActionIndex* StateMachineData::FindTag(std::string_view tag) const {
    if (!hasActionTagIndex) return nullptr;
    auto it = actionTagIndex.find(tag);
    return it == actionTagIndex.end() ? nullptr : it->second.get();
}

BaseActionData* StateMachineData::GetActionData(std::string_view tag) const {
    const ActionIndex* node = FindTag(tag);
    return node ? node->actionData : nullptr;
}

std::vector<BaseActionData*> StateMachineData::GetActionDatas(std::string_view tag) const {
    std::vector<BaseActionData*> result;
    GetActionDatas(tag, result);
    return result;
}

// Appends to result without clearing it, newest registration first; an unknown tag adds nothing.
void StateMachineData::GetActionDatas(std::string_view tag, std::vector<BaseActionData*>& result) const {
    for (const ActionIndex* node = FindTag(tag); node; node = node->next.get())
        result.push_back(node->actionData);
}

}  // namespace ActionPlayer
