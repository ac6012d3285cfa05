// Registration of the combat physics classes: their names in data files and the accessors of their
// exported variables.
#pragma once

/// Registers every class of this folder (and the units' least managers it relies on) and the
/// battle library's exported-variable accessors, once. Also run by a registrar when linked.
void RegisterCombatTypes();
