/*
 * Adds the development tables' accessors and the two development components to their process-wide
 * registries. A static object triggers this at start-up unless an explicit call comes first.
 */
#include "dev/dev_registration.h"

#include "dev/new_var_table_test.h"
#include "dev/var_table_benchmark.h"
#include "engine/type_registry.h"
#include "variables/variable_catalog.h"

namespace variables {
/// Generated: the accessors of the tables whose manifest build is "dev".
void RegisterExportedVariables_dev(VariableCatalog& catalog);
}  // namespace variables

void RegisterDevTypes() {
    // The initializer of a function-local static runs on the first call only, so later calls
    // register nothing twice.
    static const bool done = [] {
        variables::RegisterExportedVariables_dev(VariableCatalog::Instance());
        engine::TypeRegistry::Register<NewVarTableTest>("NewVarTableTest", "Test/New Var Table Test");
        engine::TypeRegistry::Register<VarTableBenchmark>("VarTableBenchmark", "Test/Var Table Benchmark");
        return true;
    }();
    (void)done;
}

namespace {

struct Registrar {
    Registrar() { RegisterDevTypes(); }
} registrar;

}  // namespace
