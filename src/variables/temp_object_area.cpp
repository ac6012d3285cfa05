/*
 * Registers the TempObjectArea asset class with the engine's type registry.
 */
#include "variables/temp_object_area.h"

#include "engine/type_registry.h"

FRAY_REGISTER_TYPE(TempObjectArea, "TempObjectArea", "Data/TempObjectArea");
