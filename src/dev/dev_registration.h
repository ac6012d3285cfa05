// Registration of the development components and of the development tables' accessors.
#pragma once

/// Registers NewVarTableTest and VarTableBenchmark with the type registry and the accessors of the
/// development tables with the accessor catalog, once. Runs from a registrar of its own object file
/// and from the development components' constructors.
void RegisterDevTypes();
