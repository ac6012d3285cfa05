// Base of the authored data of a state machine: the machine, its states and their actions. They are
// data components: loaded with a template they sit on its nodes; built in code (or read by the
// machine-file checker) they are owned by their machine or state.
#pragma once

#include <string>

#include "actionplayer/value_sources.h"
#include "engine/component.h"
#include "engine/field_visitor.h"

namespace ActionPlayer {

class BaseData : public engine::Component, public IVariableHolder {
public:
    BaseData() = default;
    BaseData(const BaseData&) = delete;
    BaseData& operator=(const BaseData&) = delete;
    ~BaseData() override = default;

    /// The name the data runs under (its dataName).
    std::string name() const override { return dataName(); }
    virtual IVariableTable* variableTable() const = 0;
    IVariableTable* variableTable() override { return static_cast<const BaseData*>(this)->variableTable(); }
    /// Authoring-time validation: numbers, lists and tables stored with the data.
    virtual void ValidateData() {}
    /// Run-time initialisation (indexes); the data is restored whole by its loader before this.
    virtual void InitData() {}
    virtual std::string dataName() const { return nodeName; }
    virtual void set_dataName(const std::string& value) { nodeName = value; }
    std::string ToString() const { return dataName(); }

    /// Name of the authored node the data sits on.
    std::string nodeName;
};

}  // namespace ActionPlayer
