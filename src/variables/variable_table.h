// The three kinds of variable tables and the holder interface of objects that run authored data.
#pragma once

#include <string>

class NumericModTable;
class IVariableTable;

/// An object that runs authored data; that data is evaluated against variableTable().
class IVariableHolder {
public:
    virtual ~IVariableHolder() = default;
    virtual std::string name() const = 0;
    virtual IVariableTable* variableTable() = 0;
};

/// Marker: the type declares exported members. Also the anchor through which boxed tables are cast.
class IVariableExporter {
public:
    virtual ~IVariableExporter() = default;
};

/// A table handed to accessors at run time; its variableTable() is itself.
class IVariableTable : public IVariableHolder, public IVariableExporter {
public:
    IVariableTable* variableTable() override { return this; }
    /// The table's modification stack; may be absent.
    virtual NumericModTable* modTable() = 0;
};

/// Marker: accessors of its members ignore the table they are handed and use the current instance.
class ISingletonVariableTable : public IVariableExporter {};

/// Marker: the exported members are static; accessors ignore the table.
class IStaticVariableTable : public IVariableExporter {};
