// Registers the units layer's authored types (tasks, value-source kinds, operators), once.
#pragma once

void RegisterUnitTypes();
